#include "platform/services/DesktopBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace gloam {
namespace {

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

DesktopBrowser::DesktopBrowser(std::string opener) : opener_(std::move(opener)) {}

// Openers still running are left to finish on their own; the ones done are
// reaped so they do not linger as zombies.
DesktopBrowser::~DesktopBrowser() { ReapFinished(); }

BrowserOutcome DesktopBrowser::OpenURL(std::string_view address) {
  ReapFinished();
  if (!IsWebAddress(address))
    return {false, "only http and https addresses are opened, not '" + std::string(address) + "'"};
  std::string program = opener_;
  std::string argument(address);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0)
    return {false, "cannot start " + opener_ + " (" + std::strerror(error) + "); install it (xdg-utils) or open the link by hand"};
  running_.push_back({pid, std::move(argument)});
  return {true, {}};
}

std::vector<DesktopBrowser::Finished> DesktopBrowser::WaitForOpeners() {
  std::vector<Finished> finished = std::move(finished_);
  finished_.clear();
  for (const Running& r : running_) {
    int status = 0;
    pid_t got = 0;
    do {
      got = waitpid(r.pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    finished.push_back({r.address, got == r.pid ? ExitCodeOf(status) : -1});
  }
  running_.clear();
  return finished;
}

void DesktopBrowser::ReapFinished() {
  std::erase_if(running_, [this](const Running& r) {
    int status = 0;
    const pid_t got = waitpid(r.pid, &status, WNOHANG);
    if (got == 0) return false;  // still running
    // Done (or not ours to wait for): its outcome is kept for WaitForOpeners.
    finished_.push_back({r.address, got == r.pid ? ExitCodeOf(status) : -1});
    return true;
  });
}

}  // namespace gloam
