#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include <gloamrest/engine/media/DrawView.h>
#include "CanvasFit.h"
#include "DrawList.h"
#include "FrameLayout.h"
#include "TextFit.h"

namespace gloam {
class Engine;
class SceneObject;
namespace ui {
class Dropdown;
class InputField;
}  // namespace ui
}  // namespace gloam

namespace gloamrest::desktop {

// What the window itself keeps of the widgets it drives: the drop-down whose
// list is open (and how far it is scrolled) and the input field being typed in.
struct HostWidgets {
  const gloam::ui::Dropdown* openDropdown = nullptr;
  int listScroll = 0;  // rows scrolled past at the top of a long open list
  const gloam::ui::InputField* focusedField = nullptr;
  bool caretOn = false;
};

// What the window adds over the canvas: the answer to the last press.
struct HostOverlay {
  const std::string* toast = nullptr;
  double toastAge = 0;  // 0 to 1 through its time
  const char* deathCause = nullptr;  // "plain bite", ...: what ended the life, when known
};

// Draws the canvas over the scene: every active widget at its place on the
// fitted canvas (CanvasFit) in the canvas's order, the labels the scene gives
// no rectangle (score, health bar, hit label, banners) at the window's own
// places, and the window's own screens (title, dimming behind the end-of-life
// and pause buttons, toasts). Texts are fitted to their rectangles here
// (TextFit), so that what is drawn and what the layout report says agree.
class CanvasDrawer {
public:
  void Draw(gloam::Engine& engine, const gloam::DrawView& view, const HostWidgets& host, DrawList& out,
            const HostOverlay& overlay = {});

  // The font's measure for fitting texts; without one a fixed advance is assumed.
  void SetMeasure(const TextMeasure* measure) { measure_ = measure; }
  // Whether each frame's layout report is kept (--layout).
  void SetRecording(bool on) { recording_ = on; }
  // Where the last frame put things.
  const FrameLayout& layout() const { return layout_; }

private:
  struct Animation {
    const gloam::SceneObject* object;
    const void* clip;
    double startedAt;
  };
  // A fitted text as offsets into its string: the string may move, its content is the key.
  struct Fit {
    float size = 0;
    float width = 0;
    float height = 0;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
  };
  static constexpr float kLabelWidth = 280;  // reference pixels left of a control for its name
  const std::string& Caption(const gloam::SceneObject& object);
  const std::string& PathOf(const gloam::SceneObject& object);
  SDL_FRect LeftLabel(SDL_FRect control) const;
  void Title();
  void Widget(gloam::Engine& engine, const gloam::DrawView::Widget& w, const HostWidgets& host, SDL_FRect box);
  void OpenList(const HostWidgets& host);
  bool EndOfLifeAndPause(gloam::Engine& engine, const char* cause);  // true when one is up (and drawn)
  void CoinWheel(gloam::Engine& engine);
  void Toast(const HostOverlay& overlay);
  void SlotStrip(gloam::Engine& engine);
  // Fits `text` into `box` and adds its lines; the fitted text for the report.
  const FittedText& Text(std::string_view text, SDL_FRect box, float wanted, SDL_Color colour, bool alignLeft,
                         bool caret = false);
  void Report(std::string path, std::string parent, std::string kind, SDL_FRect box, std::string_view text = {},
              const FittedText* fitted = nullptr, bool visible = true);
  // How an animated panel is scaled and faded now, around its centre.
  bool Animated(gloam::Engine& engine, const gloam::SceneObject& object, SDL_FRect own, float& scale, float& alpha,
                SDL_FPoint& centre);
  Anchor AnchorFor(const gloam::SceneObject& object, const gloam::ui::ScreenArea& reference);
  SDL_FRect Place(const gloam::ui::ScreenArea& reference, Anchor anchor) const;

  DrawList* out_ = nullptr;
  float width_ = 0;
  float height_ = 0;
  float unit_ = 1;  // window pixels per reference pixel (the fitted canvas's scale)
  CanvasFit fit_;
  const void* scene_ = nullptr;
  const TextMeasure* measure_ = nullptr;
  bool recording_ = false;
  FrameLayout layout_;
  std::unordered_map<const gloam::SceneObject*, std::string> captions_;
  std::unordered_map<const gloam::SceneObject*, std::string> paths_;
  std::unordered_map<const gloam::SceneObject*, std::string> lastLabels_;  // a button's last non-empty label
  std::unordered_map<const gloam::SceneObject*, Anchor> groupAnchors_;  // groups without a rectangle
  std::unordered_map<std::string, Fit> fits_;
  std::string fitKey_;
  std::vector<Animation> animations_;
  std::deque<std::string> hostTexts_;  // texts the window makes up this frame (kept alive for the painter)
  FittedText lastFit_;
  std::vector<const gloam::SceneObject*> stripItems_;  // the slot strip's pictures this frame
};

}  // namespace gloamrest::desktop
