/*
 * Records each address with its outcome, which is a ready-made true when no browser follows.
 */
#include "platform/services/RecordingBrowser.h"

namespace gloam {

BrowserOutcome RecordingBrowser::OpenURL(std::string_view address) {
  BrowserOutcome outcome = passOn_ ? passOn_->OpenURL(address) : BrowserOutcome{true, {}};
  opened_.push_back({std::string(address), outcome});
  return outcome;
}

}  // namespace gloam
