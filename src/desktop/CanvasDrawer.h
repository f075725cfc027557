#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <gloamrest/engine/media/DrawView.h>
#include "DrawList.h"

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
// list is open and the input field being typed in.
struct HostWidgets {
  const gloam::ui::Dropdown* openDropdown = nullptr;
  const gloam::ui::InputField* focusedField = nullptr;
  bool caretOn = false;
};

// The rows of an open drop-down list, one per option, below its box (above it
// when there is no room below), in engine screen pixels.
gloam::ui::ScreenArea DropdownRow(const gloam::ui::ScreenArea& box, int index, int count, float screenHeight);

// Draws the canvas over the scene: every active widget at its screen
// rectangle in the canvas's order, and the labels the scene gives no
// rectangle (score, health bar, hit label, banners) at the window's own places.
class CanvasDrawer {
public:
  void Draw(gloam::Engine& engine, const gloam::DrawView& view, const HostWidgets& host, DrawList& out);

private:
  struct Animation {
    const gloam::SceneObject* object;
    const void* clip;
    double startedAt;
  };
  static constexpr float kLabelWidth = 280;  // reference pixels left of a control for its name
  const std::string& Caption(const gloam::SceneObject& object);
  SDL_FRect LeftLabel(SDL_FRect control) const;
  void Title();
  void Widget(const gloam::DrawView::Widget& w, const HostWidgets& host, SDL_FRect box);
  // How an animated panel is scaled and faded now, around its centre.
  bool Animated(gloam::Engine& engine, const gloam::SceneObject& object, float& scale, float& alpha,
                SDL_FPoint& centre);

  DrawList* out_ = nullptr;
  float width_ = 0;
  float height_ = 0;
  float unit_ = 1;  // window pixels per reference pixel, vertically
  const void* scene_ = nullptr;
  std::unordered_map<const gloam::SceneObject*, std::string> captions_;
  std::vector<Animation> animations_;
};

}  // namespace gloamrest::desktop
