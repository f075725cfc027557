// A replay file: any bytes as what `gloamrest replay` reads. A file that does
// not load must say so with a CommandError. The checksum tells damage, not
// forgery, so an input that fails only on it is signed and loaded again: the
// fields are reached as a forger would reach them. What loads is written and
// read back to the same file.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "ScratchFile.h"
#include "app/Command.h"
#include "app/Replay.h"

namespace {

using gloamrest::app::CommandError;
using gloamrest::app::LoadRecording;
using gloamrest::app::Recording;

bool Load(const std::filesystem::path& file, Recording& recording, std::string& why) {
  try {
    recording = LoadRecording(file);
    return true;
  } catch (const CommandError& e) {
    GLOAMFUZZ_CHECK(e.exitCode == 2);
    why = e.what();
    return false;
  }
}

// The replay's own checksum (FNV-1a over the body without it), made again.
std::string Signed(const std::string& text) {
  nlohmann::ordered_json body = nlohmann::ordered_json::parse(text);
  body.erase("checksum");
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : body.dump()) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  body["checksum"] = hex;
  return body.dump();
}

void CheckRoundTrip(const Recording& recording) {
  const std::filesystem::path once = gloamfuzz::ScratchFolder() / "once.replay";
  const std::filesystem::path twice = gloamfuzz::ScratchFolder() / "twice.replay";
  gloamrest::app::SaveRecording(recording, once);
  Recording again;
  std::string why;
  GLOAMFUZZ_CHECK(Load(once, again, why));
  gloamrest::app::SaveRecording(again, twice);
  GLOAMFUZZ_CHECK(gloamfuzz::ReadScratch(once) == gloamfuzz::ReadScratch(twice));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(gloamfuzz::Text(data, size));
  Recording recording;
  std::string why;
  if (Load(gloamfuzz::WriteScratch("fuzz.replay", bytes), recording, why)) {
    CheckRoundTrip(recording);
    return 0;
  }
  // Past the nesting bound and the parser: only the checksum stood in the way.
  if (why.find("its checksum") == std::string::npos) return 0;
  if (Load(gloamfuzz::WriteScratch("fuzz.replay", Signed(bytes)), recording, why)) CheckRoundTrip(recording);
  return 0;
}
