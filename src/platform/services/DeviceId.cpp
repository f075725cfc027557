/*
 * Prepares a profile folder and gives it a lasting identifier kept in a small text file. Loading
 * reads the file first; only when it is missing is a random id made, published under the final
 * name in one step, and read back. The reread makes processes that start together agree on one id.
 * Failures become StoreErrors that name the path and what the user can do. The folder must exist
 * before an id is loaded, since nothing on that path creates it.
 */
#include "platform/services/DeviceId.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>

#include <gloamrest/services/PreferenceStore.h>
#include "platform/services/Crypto.h"
#include "platform/services/InputFile.h"

namespace gloam {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "device-id";
// One line of an id; a larger file is not one.
constexpr std::size_t kMaxIdFileBytes = 4096;

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

std::string NewId() {
  std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  // Each 32-bit word fills four bytes, lowest byte first: 0x04030201 becomes 01 02 03 04, so the
  // text starts with "01020304".
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = source();
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  return crypto::ToLowerHex(bytes);
}

// Nothing when the file does not exist; throws when it exists but does not
// hold one usable line.
std::optional<std::string> ReadId(const fs::path& file) {
  const std::string keep =
      "; it was left as it is: restore it from a backup, or move it away to get a new device id "
      "(secure entries written under the old id will no longer be found)";
  InputFile read = ReadInputFile(file, kMaxIdFileBytes);
  switch (read.status) {
    case InputFile::Status::Read: break;
    // Missing is the one status that lets the caller make a new id. The others throw, so an id
    // that is there but cannot be read is not mistaken for a first run.
    case InputFile::Status::Missing: return std::nullopt;
    case InputFile::Status::NotRegular:
    case InputFile::Status::TooLarge:
      throw StoreError("the device id file " + Quoted(file) + " " + read.problem + keep);
    case InputFile::Status::Unreadable:
      throw StoreError("the device id file " + Quoted(file) + " " + read.problem +
                       "; check the permissions of the profile folder");
  }
  std::string text = std::move(read.text);
  // One line, its end of line optional.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // The order matters: "abc\r\n" loses the newline, then the carriage return, and gives "abc".
  // Only one line end goes, so "abc\n\n" keeps a newline and fails the test below.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // The cast keeps bytes from 0x80 up from comparing as negative where char is signed, so UTF-8
  // text passes; control characters and DEL do not.
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u != 0x7f;
  });
  if (text.empty()) throw StoreError("the device id file " + Quoted(file) + " is empty" + keep);
  if (!printable) {
    throw StoreError("the device id file " + Quoted(file) +
                     " does not hold a single line of text" + keep);
  }
  return text;
}

// Writes `id` to a temporary file and links it into place: the id file is
// never seen half-written, and an id made meanwhile by another process wins.
void Publish(const fs::path& file, const std::string& id) {
  // Made in the same folder because a hard link cannot cross file systems. mkstemp writes the
  // chosen name over the X's, so the string must be modifiable.
  std::string temp = (file.parent_path() / ".device-id.XXXXXX").string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    throw StoreError("cannot create the device id file " + Quoted(file) + " (" +
                     std::strerror(errno) + "); check that the profile folder is writable");
  }
  const std::string line = id + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                       ::fsync(fd) == 0;
  // Kept now, because close and unlink may change errno before the message is built.
  const int writeErrno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    throw StoreError("cannot write the device id file " + Quoted(file) + " (" +
                     std::strerror(writeErrno) + "); check free disk space");
  }
  const bool linked = ::link(temp.c_str(), file.c_str()) == 0;
  const int linkErrno = errno;
  ::unlink(temp.c_str());
  // EEXIST means another process published first. That is no failure: its file stays, and the
  // caller's second read picks up its id.
  if (!linked && linkErrno != EEXIST) {
    throw StoreError("cannot create the device id file " + Quoted(file) + " (" +
                     std::strerror(linkErrno) + "); check that the profile folder is writable");
  }
}

}  // namespace

void EnsureProfileDir(const fs::path& profileDir) {
  const std::string what = "pass another --profile or fix the folder's permissions";
  std::error_code ec;
  fs::create_directories(profileDir, ec);
  if (ec) {
    throw StoreError("cannot create the profile folder " + Quoted(profileDir) + " (" +
                     ec.message() + "); " + what);
  }
  // Asked separately so that a path which exists as something other than a folder gets its own
  // message.
  if (!fs::is_directory(profileDir, ec)) {
    throw StoreError("the profile path " + Quoted(profileDir) + " is not a folder; " + what);
  }
  // Permissions alone do not tell (root, read-only mounts): try a file.
  std::string probe = (profileDir / ".write-test.XXXXXX").string();
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    throw StoreError("cannot create files in the profile folder " + Quoted(profileDir) + " (" +
                     std::strerror(errno) + "); " + what);
  }
  ::close(fd);
  ::unlink(probe.c_str());
}

std::string LoadOrCreateDeviceId(const fs::path& profileDir) {
  const fs::path file = profileDir / kFileName;
  if (auto id = ReadId(file)) return *std::move(id);
  Publish(file, NewId());
  // Read back instead of returning the id just made, which may have lost to another process's.
  if (auto id = ReadId(file)) return *std::move(id);
  throw StoreError("the device id file " + Quoted(file) +
                   " vanished right after it was made; check what else uses the profile folder");
}

}  // namespace gloam
