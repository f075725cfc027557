/*
 * Reads a whole regular file into memory up to a byte limit, and reports failure as a status with
 * a phrase instead of throwing. The file is opened once, and its type, size and content all come
 * from that one descriptor, so a path swapped in between cannot mix two files.
 */
#include "platform/services/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace gloam {
namespace {

// The phrases have no subject: callers put the file's name in front, as ReadId does.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a regular file";
  if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

std::string TooLarge(std::size_t limit) {
  // Whole multiples of 1048576 read as MiB: 2097152 gives "2 MiB", while 4096 gives "4096 bytes".
  if (limit % (1024 * 1024) == 0) return "is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB";
  return "is larger than " + std::to_string(limit) + " bytes";
}

// Closes the file on each return path of ReadInputFile. Copying is deleted because two owners
// would close the same number twice.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

}  // namespace

InputFile ReadInputFile(const std::filesystem::path& file, std::size_t limit) {
  // Non-blocking, so that opening a FIFO without a writer returns at once;
  // the type is then checked on what was opened, not on the name.
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    const int why = errno;
    if (why == ENOENT) return {InputFile::Status::Missing, {}, "does not exist"};
    return {InputFile::Status::Unreadable, {}, std::string("cannot be opened (") + std::strerror(why) + ")"};
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0)
    return {InputFile::Status::Unreadable, {}, std::string("cannot be examined (") + std::strerror(errno) + ")"};
  if (!S_ISREG(info.st_mode)) return {InputFile::Status::NotRegular, {}, KindOf(info.st_mode)};
  // The sign is tested first, since a negative size would turn into a huge one in the cast.
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > limit)
    return {InputFile::Status::TooLarge, {}, TooLarge(limit)};

  // The file may grow while it is read: one byte past the limit tells.
  InputFile result;
  // The spare byte lets a file of unchanged size reach its end without growing the buffer: 10
  // bytes get 11, one read may fill 10, and the next returns 0.
  result.text.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t have = 0;
  while (true) {
    if (have == result.text.size()) {
      if (have > limit) return {InputFile::Status::TooLarge, {}, TooLarge(limit)};
      // `have` is at most `limit` here, so the buffer gains at least one byte. Without free room
      // read would be asked for 0 bytes, and its 0 would pass for the end of the file. With a
      // limit of 4096 and 11 bytes read, min(4097, 4118) gives 4097.
      result.text.resize(std::min(limit + 1, have * 2 + 4096));
    }
    const ssize_t n = ::read(fd.get(), result.text.data() + have, result.text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {InputFile::Status::Unreadable, {}, std::string("cannot be read (") + std::strerror(errno) + ")"};
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > limit) return {InputFile::Status::TooLarge, {}, TooLarge(limit)};
  result.text.resize(have);
  return result;
}

}  // namespace gloam
