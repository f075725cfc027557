#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/services/Browser.h>

namespace gloam {

// Opens web addresses with the desktop's opener (xdg-open). The opener is
// started directly, never through a shell, with the address as its one
// argument, so no character of a link can become a command.
class DesktopBrowser final : public Browser {
public:
  // `opener` is looked up on PATH unless it holds a '/'.
  explicit DesktopBrowser(std::string opener = "xdg-open");
  DesktopBrowser(const DesktopBrowser&) = delete;
  DesktopBrowser& operator=(const DesktopBrowser&) = delete;
  ~DesktopBrowser() override;

  BrowserOutcome OpenURL(std::string_view address) override;

  struct Finished {
    std::string address;
    int exitCode;  // the opener's exit code; 128 + signal when a signal ended it
  };
  // Waits for every opener started and not yet waited for, and gives each
  // one's outcome once, including those that ended while others started.
  std::vector<Finished> WaitForOpeners();

private:
  struct Running {
    pid_t pid;
    std::string address;
  };
  void ReapFinished();

  std::string opener_;
  std::vector<Running> running_;
  std::vector<Finished> finished_;  // reaped, not yet handed out
};

}  // namespace gloam
