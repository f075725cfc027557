#pragma once
// A command started directly (no shell between), so that a test knows its
// process id and can kill it at an instant of its choosing. What it writes to
// stdout and stderr goes to a file, which no amount of output can block.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/TempDir.h"

extern char** environ;

namespace gloamrest::testing {

class ChildProcess {
public:
  struct Ended {
    bool killed = false;  // ended by a signal
    int exitCode = -1;    // when not killed
    std::string output;
  };

  ChildProcess(const std::vector<std::string>& argv, std::filesystem::path outputFile)
      : outputFile_(std::move(outputFile)) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error(std::string("cannot start ") + args[0] + ": " + std::strerror(rc));
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept : outputFile_(std::move(other.outputFile_)), pid_(other.pid_) {
    other.pid_ = -1;
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  void Kill() const { ::kill(pid_, SIGKILL); }

  Ended Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    Ended ended;
    ended.killed = WIFSIGNALED(status);
    if (WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
    ended.output = gloam::testing::ReadFile(outputFile_);
    return ended;
  }

private:
  std::filesystem::path outputFile_;
  pid_t pid_ = -1;
};

// `gloamrest --profile DIR ARGS...`, started directly.
inline ChildProcess StartGloamrest(const std::filesystem::path& profile, const std::vector<std::string>& args,
                                   const std::filesystem::path& outputFile) {
  std::vector<std::string> argv{GLOAMREST_BINARY, "--profile", profile.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return ChildProcess(argv, outputFile);
}

}  // namespace gloamrest::testing
