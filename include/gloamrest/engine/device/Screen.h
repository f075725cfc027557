#pragma once

#include <vector>

namespace gloam {

/// A display mode: pixels and refreshes per second.
struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

/// The current engine's screen: the window size, full screen, and the display. Every call
/// throws std::logic_error when no engine is current on this thread.
class Screen {
public:
  /// The screen in pixels (EngineOptions::screenWidth and screenHeight until set).
  static int width();
  static int height();
  /// True unless set otherwise.
  static bool fullScreen();
  /// Sets size and full screen; a width or height of 0 or less is ignored.
  static void SetResolution(int width, int height, bool fullScreen);
  /// The display's own mode (the largest it offers), and the modes it offers (largest last).
  static Resolution currentResolution();
  static const std::vector<Resolution>& resolutions();
};

}  // namespace gloam
