#pragma once

#include <vector>

namespace gloam {

/// A display mode: pixels and refreshes per second.
struct Resolution {
  /// Pixels wide.
  int width = 0;
  /// Pixels high.
  int height = 0;
  /// Refreshes per second.
  int refreshRate = 60;
  /// All three equal.
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

/// The current engine's screen: the window size, full screen, and the display. Every call
/// throws std::logic_error when no engine is current on this thread.
class Screen {
public:
  /// The screen in pixels (EngineOptions::screenWidth and screenHeight until set).
  static int width();
  /// Height in pixels.
  static int height();
  /// True unless set otherwise.
  static bool fullScreen();
  /// Sets size and full screen; a width or height of 0 or less is ignored.
  static void SetResolution(int width, int height, bool fullScreen);
  /// The display's own mode (the largest it offers), and the modes it offers (largest last).
  static Resolution currentResolution();
  /// The modes the display offers, largest last.
  static const std::vector<Resolution>& resolutions();
};

}  // namespace gloam
