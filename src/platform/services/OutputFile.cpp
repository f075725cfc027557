/*
 * Replaces files in one step, so that a reader sees the old content or the whole new one. The
 * constructor checks the target and opens a temporary file beside it, Write appends to that file,
 * and Commit syncs it and renames it over the target. An object destroyed before Commit removes
 * its temporary file and leaves the target alone. Two fields carry the state: `fd_` is negative
 * once writing is over, and `temp_` is non-empty while a file remains to be removed. Further
 * helpers test a path in advance and keep output off the profile's own files.
 */
#include "platform/services/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

#include "platform/services/ProfileLock.h"

namespace gloam {
namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string Reason(int error) { return std::string(" (") + std::strerror(error) + ")"; }

fs::path FolderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  // A bare name such as "out.txt" has no parent path, and an empty path cannot be opened or
  // examined.
  return folder.empty() ? fs::path(".") : folder;
}

// Unique among the threads of this process by the counter and among
// processes by the pid; the random part keeps a stale leftover of a killed
// run with a reused pid from colliding for long (O_EXCL catches the rest).
fs::path TempNameBeside(const fs::path& target) {
  // The counter is shared by the threads and so is atomic; the generator is one per thread and
  // needs no lock. For "out/a.txt" in process 812 the first name looks like
  // "out/.a.txt.tmp-812-0-531904".
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" + std::to_string(random() % 1000000);
  return FolderOf(target) / name;
}

std::string NotAFileProblem(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder; name a file inside it instead";
  if (S_ISFIFO(mode)) return "it is a FIFO (named pipe); name a regular file instead";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device; name a regular file instead";
  if (S_ISSOCK(mode)) return "it is a socket; name a regular file instead";
  return "it is not a regular file; name one instead";
}

// The path written when `file` is a symbolic link: where it points, so the
// link stays a link.
fs::path Resolved(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_symlink(file, ec)) return file;
  const fs::path real = fs::weakly_canonical(file, ec);
  return ec ? file : real;
}

fs::path Normal(const fs::path& p) {
  std::error_code ec;
  fs::path absolute = fs::absolute(p, ec);
  if (ec) return p.lexically_normal();
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : canonical.lexically_normal();
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // An error, as when a file does not exist yet, falls through to comparing paths.
  if (fs::equivalent(a, b, ec) && !ec) return true;  // also a hard link, or a folder reached another way
  // Catches names still to be created: "prof/../prof/device-id" and "prof/device-id" normalize to
  // the same path.
  return Normal(a) == Normal(b);
}

}  // namespace

OutputFile::OutputFile(const fs::path& target, mode_t mode) : display_(target), target_(target) {
  if (target.empty()) throw OutputFileError("an output file was given an empty path; name a file to write");
  const fs::path real = Resolved(target);
  struct stat info {};
  // A target that does not exist yet is fine, so a failing stat is not an error. Other kinds are
  // refused because the rename would replace the device or pipe instead of writing to it.
  if (::stat(real.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    throw OutputFileError("cannot write " + Quoted(target) + ": " + NotAFileProblem(info.st_mode));

  const fs::path folder = FolderOf(real);
  if (::stat(folder.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT)
      throw OutputFileError("cannot write " + Quoted(target) + ": the folder " + Quoted(folder) +
                            " does not exist; create it or choose another path");
    throw OutputFileError("cannot write " + Quoted(target) + ": the folder " + Quoted(folder) +
                          " cannot be examined" + Reason(error) + "; choose another path");
  }
  if (!S_ISDIR(info.st_mode))
    throw OutputFileError("cannot write " + Quoted(target) + ": " + Quoted(folder) +
                          " is not a folder; choose another path");

  // Only a name already taken leads to another try with a fresh name; other errors would come back
  // each time, so they throw at once.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    // Placed beside the resolved target because rename works only within one file system.
    temp_ = TempNameBeside(real);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd_ < 0 && errno != EEXIST) {
      const int error = errno;
      temp_.clear();
      throw OutputFileError("cannot write " + Quoted(target) + ": the folder " + Quoted(folder) +
                            " does not take new files" + Reason(error) + "; choose a folder you can write to");
    }
  }
  if (fd_ < 0) {
    temp_.clear();
    throw OutputFileError("cannot write " + Quoted(target) + ": no free temporary name beside it; remove the '." +
                          real.filename().string() + ".tmp-*' files in " + Quoted(folder));
  }
  // From here on the real path is what gets replaced, while `display_` keeps the name the caller
  // gave, for messages.
  target_ = real;
}

OutputFile::~OutputFile() { Discard(); }

// Can be called repeatedly: both fields are reset, so a later call, such as the destructor's after
// Fail, does nothing.
void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

// Does not return. The error comes in as a value because the close and unlink in Discard may
// change errno.
void OutputFile::Fail(const std::string& what, int error) {
  Discard();
  throw OutputFileError("could not " + what + " " + Quoted(display_) + Reason(error) +
                        "; it is left as it was: free some space or choose another path, and run again");
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw OutputFileError("the output file " + Quoted(display_) + " is already closed");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("write", errno);
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OutputFile::Commit() {
  if (fd_ < 0) throw OutputFileError("the output file " + Quoted(display_) + " is already closed");
  // Synced before the rename, so that after a crash the final name does not stand for content that
  // never reached the disk.
  if (::fsync(fd_) != 0) Fail("finish", errno);
  const int fd = fd_;
  // Cleared before the close, because the descriptor must not be closed again by Discard if close
  // reports an error.
  fd_ = -1;
  if (::close(fd) != 0) Fail("finish", errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail("put in place", errno);
  // The temporary name is gone after the rename, so the destructor must not unlink it.
  temp_.clear();
  // The rename is durable once the folder's entry is on disk too. Some file
  // systems cannot sync a folder (EINVAL); the file is in place all the same.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(folder);
    // The new file is already in place here, so the message differs from Fail's, which says the
    // target was left as it was.
    if (!synced)
      throw OutputFileError("wrote " + Quoted(display_) + " but could not sync its folder" + Reason(error) +
                            "; check the disk before relying on the file");
  }
}

void WriteOutputFile(const fs::path& file, std::string_view bytes, mode_t mode) {
  OutputFile out(file, mode);
  out.Write(bytes);
  out.Commit();
}

// Without a Commit the target is not touched, so an existing file keeps its content.
void CheckOutputWritable(const fs::path& file) {
  // Making the temporary file is the one true test (permissions, read-only
  // mounts, quotas on inodes); it is removed again at once.
  OutputFile probe(file);
}

void RefuseProfileFile(const fs::path& file, const fs::path& profileDir, std::string_view what) {
  static constexpr const char* kStores[] = {"prefs.sqlite", "secure.sqlite"};
  // SQLite keeps these files beside a database, so each suffix is joined to each store name,
  // giving "prefs.sqlite-wal" for one. A new file in the profile folder needs an entry in this
  // function to be protected.
  static constexpr const char* kJournals[] = {"", "-wal", "-shm", "-journal"};
  std::vector<std::string> own;
  for (const char* store : kStores)
    for (const char* journal : kJournals) own.push_back(std::string(store) + journal);
  own.insert(own.end(), {"settings.toml", "device-id", ProfileLock::kFileName});
  for (const std::string& name : own)
    if (SameFile(file, profileDir / name))
      throw OutputFileError(std::string(what) + " " + Quoted(file) + " is the profile's own " + name +
                            ", which writing it would destroy; choose another path");
  if (SameFile(file, profileDir))
    throw OutputFileError(std::string(what) + " " + Quoted(file) + " is the profile folder; name a file to write");
}

}  // namespace gloam
