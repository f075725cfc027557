/*
 * Takes an exclusive lock on a file in the profile folder and keeps it for the life of the object.
 * The constructor tries the lock without blocking and sleeps between tries until the deadline. On
 * success it writes this process's id and command line into the file; on timeout it reads that
 * same text back to name the holder in the error. The lock hangs on the open descriptor, so
 * closing it is what releases the profile.
 */
#include "platform/services/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace gloam {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLongestCommand = 300;

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// This process's command line, arguments joined by spaces.
std::string CommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  while (!line.empty() && line.back() == '\0') line.pop_back();
  std::replace(line.begin(), line.end(), '\0', ' ');
  // One line in the file, and a message of sensible length.
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  if (line.size() > kLongestCommand) line = line.substr(0, kLongestCommand) + "...";
  return line.empty() ? std::string("an unnamed program") : line;
}

struct Holder {
  // 0 means the holder is not known, and Refuse then speaks of "another process".
  long pid = 0;
  std::string command;
};

// What the lock file says of its holder: "pid\ncommand\n", or less while the
// holder is still writing it.
Holder ReadHolder(int fd) {
  // Ample room: the command is cut to 300 bytes and "..." before it is written, and the id adds
  // only some digits.
  std::array<char, 1024> buffer{};
  const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
  Holder holder;
  if (got <= 0) return holder;
  const std::string_view text(buffer.data(), static_cast<std::size_t>(got));
  const std::size_t end = text.find('\n');
  // Without a line end the id itself may be cut short, as "12" of "1234", so it is not used.
  if (end == std::string_view::npos) return holder;
  const std::string_view pid = text.substr(0, end);
  std::from_chars(pid.data(), pid.data() + pid.size(), holder.pid);
  std::string_view command = text.substr(end + 1);
  if (const std::size_t stop = command.find('\n'); stop != std::string_view::npos) command = command.substr(0, stop);
  holder.command = std::string(command);
  return holder;
}

// Rounds down to tenths: 2000 ms gives "2 s", 1500 gives "1.5 s" and 1250 gives "1.2 s".
std::string Seconds(std::chrono::milliseconds wait) {
  const auto ms = wait.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

}  // namespace

ProfileLock::ProfileLock(const fs::path& profileDir, std::chrono::milliseconds wait) {
  const fs::path file = profileDir / kFileName;
  // O_NONBLOCK: a named pipe in its place must not hang the open.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR);
  if (fd_ < 0) {
    throw StoreError("cannot open the profile's lock file " + Quoted(file) + " (" + std::strerror(errno) +
                     "); move away whatever has that name, or pass another --profile");
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw StoreError("the profile's lock file " + Quoted(file) +
                     " is not a regular file; move it away, or pass another --profile");
  }

  // The steady clock keeps the wait true when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
    const int error = errno;
    // A signal cut the call short, which says nothing about the lock, so it is tried again at
    // once.
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK) {
      ::close(fd_);
      throw StoreError("cannot lock the profile's lock file " + Quoted(file) + " (" + std::strerror(error) +
                       "); the profile folder must be on a file system that supports locks, or pass another "
                       "--profile");
    }
    const auto now = std::chrono::steady_clock::now();
    // Checked only after a failed try, so even a wait of zero tries once.
    if (now >= deadline) Refuse(profileDir, wait);
    // Pauses run 2, 4, 8, 16 and then 25 ms, and the last is cut to end at the deadline, which
    // leaves one more try there.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(25));
  }
  // Written only with the lock held, so a waiting process cannot overwrite the holder's text.
  WriteHolder();
}

ProfileLock::~ProfileLock() {
  // Closing the file lets go of the lock; the stale holder text stays, and the
  // next holder writes its own.
  if (fd_ >= 0) ::close(fd_);
}

void ProfileLock::WriteHolder() const {
  const std::string text = std::to_string(::getpid()) + "\n" + CommandLine() + "\n";
  // Best effort: the text only serves a refusal's message.
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, text.data(), text.size(), 0);
  }
}

void ProfileLock::Refuse(const fs::path& profileDir, std::chrono::milliseconds wait) const {
  // The text is read before the descriptor goes. It must be closed here, because the destructor
  // does not run for an object whose constructor throws.
  const Holder holder = ReadHolder(fd_);
  ::close(fd_);
  std::string who;
  // Possible because flock belongs to one opening of the file: a second open in the same process
  // is shut out too.
  if (holder.pid == ::getpid()) {
    who = "another engine of this process (" + holder.command + ")";
  } else if (holder.pid > 0) {
    who = "process " + std::to_string(holder.pid) + " (" + holder.command + ")";
  } else {
    who = "another process";
  }
  throw ProfileInUseError("the profile " + Quoted(profileDir) + " is in use by " + who + " and stayed so for the " +
                          Seconds(wait) + " waited; let that finish, or end it, then try again, or pass another "
                          "--profile");
}

}  // namespace gloam
