#pragma once

#include <vector>

namespace gloam {

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

// The current engine's screen: the window size, full screen, and the display.
class Screen {
public:
  static int width();
  static int height();
  static bool fullScreen();
  static void SetResolution(int width, int height, bool fullScreen);
  // The display's own mode, and the modes it offers (largest last).
  static Resolution currentResolution();
  static const std::vector<Resolution>& resolutions();
};

}  // namespace gloam
