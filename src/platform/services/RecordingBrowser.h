#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/services/Browser.h>

namespace gloam {

// Keeps every address it is given instead of opening it (tests, headless
// runs), optionally passing each on to another browser as well.
class RecordingBrowser final : public Browser {
public:
  RecordingBrowser() = default;
  explicit RecordingBrowser(std::unique_ptr<Browser> passOn) : passOn_(std::move(passOn)) {}

  BrowserOutcome OpenURL(std::string_view address) override;

  struct Opened {
    std::string address;
    BrowserOutcome outcome;
  };
  const std::vector<Opened>& opened() const { return opened_; }
  // The browser addresses are passed on to, or null.
  Browser* passOn() const { return passOn_.get(); }

private:
  std::unique_ptr<Browser> passOn_;
  std::vector<Opened> opened_;
};

}  // namespace gloam
