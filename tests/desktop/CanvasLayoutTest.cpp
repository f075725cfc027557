// The window's layout rules on their own: fitting the reference canvas to a
// screen, and fitting texts to their rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanvasFit.h"
#include "TextFit.h"

namespace gloamrest::desktop {
namespace {

// Every character as wide as half the font size: widths a test can work out.
class HalfEm final : public TextMeasure {
public:
  float Width(std::string_view text, float size) const override { return static_cast<float>(text.size()) * size / 2; }
  float LineHeight(float size) const override { return size; }
};

std::vector<std::string> Lines(const FittedText& f) { return {f.lines.begin(), f.lines.end()}; }

TEST(TextFit, ShrinksToItsBoxAndWrapsOnlyAtSpacesNeverInsideAWord) {
  const HalfEm m;
  struct Case {
    const char* text;
    float w, h, wanted;
    std::vector<std::string> lines;
    float size;
  } cases[] = {
      {"buy hand", 200, 40, 40, {"buy hand"}, 40},                 // fits as it is
      {"buy black", 100, 100, 40, {"buy", "black"}, 40},           // two lines at full size beat one small line
      {"buy black", 100, 40, 40, {"buy black"}, 21},               // no room for two lines: one line, smaller
      {"achievements", 60, 40, 40, {"achievements"}, 10},          // one long word shrinks, never splits
      {"Not owned: buy it in the shop", 120, 60, 30, {"Not owned:", "buy it in", "the shop"}, 20},
  };
  for (const Case& c : cases) {
    const FittedText f = FitText(c.text, c.w, c.h, c.wanted, 6, m);
    EXPECT_EQ(Lines(f), c.lines) << c.text;
    EXPECT_FLOAT_EQ(f.size, c.size) << c.text;
    EXPECT_LE(f.width, c.w) << c.text;
    EXPECT_LE(f.height, c.h * 1.05f) << c.text;
    for (const std::string& line : Lines(f))
      EXPECT_NE(std::string(c.text).find(line), std::string::npos) << "a line that is not a run of whole words: " << line;
  }
}

TEST(TextFit, BelowTheSmallestSizeItStaysOnOneLineAtThatSize) {
  const HalfEm m;
  const FittedText f = FitText("supercalifragilistic", 20, 10, 30, 8, m);
  EXPECT_FLOAT_EQ(f.size, 8);
  EXPECT_EQ(Lines(f), std::vector<std::string>{"supercalifragilistic"});
}

TEST(CanvasFit, KeepsTheAspectAtEveryScreenShapeAndAnchorsByThirds) {
  struct Size {
    float w, h, scale;
  } sizes[] = {{800, 600, 800.0f / 1920}, {1280, 720, 1280.0f / 1920}, {1920, 1080, 1}, {720, 1280, 720.0f / 1920},
               {2340, 1080, 1}};
  const gloam::ui::ScreenArea square{100, 100, 200, 200};  // bottom left of the reference
  const gloam::ui::ScreenArea topRight{1700, 900, 200, 100};
  for (const Size& s : sizes) {
    const CanvasFit fit(s.w, s.h);
    EXPECT_FLOAT_EQ(fit.scale(), s.scale) << s.w << "x" << s.h;
    const Box b = fit.Place(square, CanvasFit::AnchorOf(square));
    EXPECT_FLOAT_EQ(b.w, b.h) << "a square stays square at " << s.w << "x" << s.h;
    EXPECT_NEAR(b.x, 100 * s.scale, 0.01f) << "left third keeps to the left edge";
    EXPECT_NEAR(b.y + b.h, s.h - 100 * s.scale, 0.01f) << "bottom third keeps to the bottom edge";
    const Box t = fit.Place(topRight, CanvasFit::AnchorOf(topRight));
    EXPECT_NEAR(t.x + t.w, s.w - 20 * s.scale, 0.01f) << "right third keeps to the right edge";
    EXPECT_NEAR(t.y, 80 * s.scale, 0.01f) << "top third keeps to the top edge";
    // A click at a placed widget's centre reaches the engine's stretched screen at that widget.
    const gloam::Vector2 e = fit.ToEngine(t.x + t.w / 2, t.y + t.h / 2, CanvasFit::AnchorOf(topRight));
    EXPECT_NEAR(e.x, 1800 * s.w / 1920, 0.1f);
    EXPECT_NEAR(e.y, 950 * s.h / 1080, 0.1f);
  }
}

}  // namespace
}  // namespace gloamrest::desktop
