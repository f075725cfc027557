#pragma once

#include <string>
#include <string_view>

namespace gloam {

/// What became of an address handed to the browser.
struct BrowserOutcome {
  bool handedOver = false;  ///< the opener took it (it may still fail to show it)
  std::string problem;      ///< why not, when it was not handed over
};

/// The system's browser, or whatever app the system picks for an address.
class Browser {
public:
  virtual ~Browser() = default;
  /// Hands the address on without waiting for it to show. An implementation that opens
  /// anything refuses what IsWebAddress refuses, and says why in the outcome rather than
  /// throwing.
  virtual BrowserOutcome OpenURL(std::string_view address) = 0;
};

/// Only web addresses are handed on: an opener also runs files and other
/// schemes, which a link made from settings must never reach. True for "http://" or
/// "https://" (any case) followed by a host, with no control characters.
bool IsWebAddress(std::string_view address);

}  // namespace gloam
