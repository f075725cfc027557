#pragma once

#include <string>
#include <vector>

#include "CanvasFit.h"

namespace gloamrest::desktop {

// One widget of a frame as laid out: what `--layout FILE.json` writes, so
// that a test or a designer checks a layout without reading pixels.
struct LayoutEntry {
  std::string path;    // "Canvas/Shop/BuyHand"; the window's own widgets under "Window/"
  std::string parent;  // the parent's path, empty for a root
  std::string kind;    // text, image, button, slider, dropdown, input, toggle, panel, ...
  Box rect;            // window pixels, top left origin
  std::string text;    // the text drawn in it, if any
  float textWidth = 0;  // what the text takes, all lines
  float textHeight = 0;
  std::vector<std::string> lines;  // the text as wrapped
  bool visible = true;
};

// A frame's layout, in drawing order.
struct LayoutReport {
  int width = 0;
  int height = 0;
  std::vector<LayoutEntry> widgets;

  // {"size": [W, H], "widgets": [...]}.
  std::string ToJson() const;
  // Written to a temporary file beside `path` and renamed over it, so that a
  // reader never sees half a file. False, with `error` saying why, when it
  // cannot be written.
  bool Write(const std::string& path, std::string& error) const;
};

}  // namespace gloamrest::desktop
