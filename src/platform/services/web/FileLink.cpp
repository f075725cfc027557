// Emscripten's C library has no hard links (link() always fails with EMLINK),
// but the profile's device id is published by linking a finished file into
// place, so that two first runs cannot both make one. Under node the real
// file system does it; a page has no profile folder, so there it still fails.
#include <cerrno>

#include <unistd.h>

#include <emscripten.h>

namespace {

// 0, or the failure's place in kErrors.
EM_JS(int, gloam_link, (const char* from, const char* to), {
  if (typeof window !== "undefined") return 9;
  try {
    require("fs").linkSync(UTF8ToString(from), UTF8ToString(to));
    return 0;
  } catch (e) {
    var codes = ["", "EEXIST", "ENOENT", "EACCES", "EPERM", "EXDEV", "ENOSPC", "EROFS", "ENOTDIR"];
    var at = codes.indexOf(e.code);
    return at > 0 ? at : 10;
  }
});

constexpr int kErrors[] = {0, EEXIST, ENOENT, EACCES, EPERM, EXDEV, ENOSPC, EROFS, ENOTDIR, EMLINK, EIO};

}  // namespace

extern "C" int link(const char* from, const char* to) {
  const int error = gloam_link(from, to);
  if (error == 0) return 0;
  errno = kErrors[error];
  return -1;
}
