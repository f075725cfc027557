#pragma once

#include <string_view>
#include <vector>

namespace gloamrest::desktop {

// How wide a line of text is in the window's font; the painter's font gives
// it, a test may give a fixed advance.
class TextMeasure {
public:
  virtual ~TextMeasure() = default;
  // Pixel width of `text` on one line at a font `size` pixels high.
  virtual float Width(std::string_view text, float size) const = 0;
  // Pixels from one line's top to the next at `size`.
  virtual float LineHeight(float size) const { return size * 1.17f; }
};

// A text laid out in its box: the size it is drawn at and its lines.
struct FittedText {
  float size = 0;
  std::vector<std::string_view> lines;  // views into the text given
  float width = 0;                      // the widest line
  float height = 0;                     // all lines
};

// The largest size, at most `wanted`, at which `text` fits `boxW` x `boxH`:
// on one line when it can, else wrapped at spaces into as few lines as fit.
// A word is never broken: a word wider than the box makes the text smaller
// instead. Below `smallest` it stays at `smallest`, on one line (the painter
// cuts it at the box).
FittedText FitText(std::string_view text, float boxW, float boxH, float wanted, float smallest,
                   const TextMeasure& measure);

}  // namespace gloamrest::desktop
