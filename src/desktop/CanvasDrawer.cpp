#include "CanvasDrawer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/ui/Toggle.h>
#include "Paint2D.h"

namespace gloamrest::desktop {
namespace {

using gloam::DrawView;
using paint::Rgba;

// Places for the labels and bars the scene data gives no rectangle, in
// reference pixels (bottom left origin), like the rectangles of scene data.
struct HudPlace {
  std::string_view name;
  std::string_view parent;  // empty: any
  gloam::ui::ScreenArea area;
};
constexpr HudPlace kHud[] = {
    {"hpBar", "", {350, 1002, 330, 36}},  // right of the pause and gyroscope buttons
    {"Score", "", {710, 975, 500, 90}},
    {"coinsCountText", "", {1460, 990, 420, 64}},
    {"HitLabel", "", {610, 770, 700, 140}},
    {"Text", "Achievement", {460, 860, 1000, 90}},
    {"Fps", "", {1560, 12, 170, 44}},
    {"FpsFrameTime", "", {1740, 12, 170, 44}},
    {"BloodOverlay", "", {0, 0, 1920, 1080}},
    {"CountZombie", "Achievements", {400, 800, 900, 80}},
    {"BestScore", "Achievements", {400, 700, 900, 80}},
};

// Captions of buttons the scene gives no label, where the object's name does
// not read well on its own.
struct NamedCaption {
  std::string_view name;
  std::string_view parent;
  std::string_view caption;
};
constexpr NamedCaption kCaptions[] = {
    {"PauseButton", "", "II"},         {"OpenButton", "Settings", "settings"},
    {"Left", "", "<"},                 {"Right", "", ">"},
    {"CloseButton", "", "x"},          {"Restore", "Shop", "restore purchases"},
    {"Save", "Backup", "back up"},     {"Restore", "Backup", "restore backup"},
    {"Fps", "Panel", "fps cap"},       {"RollButton", "", "roll"},
    {"SaveButton", "", "save"},        {"SkillButton", "", ""},
};

std::string FromName(std::string_view name) {
  if (name.size() > 6 && name.ends_with("Button")) name.remove_suffix(6);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    const bool prevDigit = i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1])) != 0;
    if (i > 0 && ((upper && !std::isupper(static_cast<unsigned char>(name[i - 1]))) || (digit && !prevDigit)))
      out += ' ';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool HasTextChild(const gloam::SceneObject& o) {
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (o.GetChild(i)->GetComponent<gloam::ui::Text>()) return true;
  return false;
}

bool HasWidgetChildren(const gloam::SceneObject& o) {
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (o.GetChild(i)->GetComponent<gloam::ui::Rect>()) return true;
  return false;
}

// A panel over the menu (a picture holding widgets) dims what is behind it; a banner does not.
bool IsModalPanel(const DrawView::Widget& w) {
  return w.kind == DrawView::WidgetKind::Image && w.placed && !w.object->name().ends_with("Banner") &&
         !static_cast<const gloam::ui::Image*>(w.component)->sprite && HasWidgetChildren(*w.object);
}

SDL_Color FromColor(const gloam::Color& c) { return Rgba(c.r, c.g, c.b, c.a); }

SDL_Color EnergyTint(std::string_view name) {
  if (name.find("Red") != std::string_view::npos) return Rgba(0.95f, 0.2f, 0.15f);
  if (name.find("Black") != std::string_view::npos) return Rgba(0.12f, 0.08f, 0.16f);
  return Rgba(0.2f, 0.6f, 1.0f);
}

}  // namespace

gloam::ui::ScreenArea DropdownRow(const gloam::ui::ScreenArea& box, int index, int count, float screenHeight) {
  (void)screenHeight;
  const float h = box.height;
  const bool below = box.y - h * static_cast<float>(count) >= 0;
  const float y = below ? box.y - h * static_cast<float>(index + 1) : box.y + box.height + h * static_cast<float>(index);
  return {box.x, y, box.width, h};
}

const std::string& CanvasDrawer::Caption(const gloam::SceneObject& object) {
  auto it = captions_.find(&object);
  if (it != captions_.end()) return it->second;
  const std::string_view parent = object.parent() ? std::string_view(object.parent()->name()) : std::string_view();
  std::string caption = FromName(object.name());
  for (const NamedCaption& c : kCaptions)
    if (c.name == object.name() && (c.parent.empty() || c.parent == parent)) {
      caption = std::string(c.caption);
      break;
    }
  return captions_.emplace(&object, std::move(caption)).first->second;
}

bool CanvasDrawer::Animated(gloam::Engine& engine, const gloam::SceneObject& object, float& scale, float& alpha,
                            SDL_FPoint& centre) {
  for (const gloam::SceneObject* o = &object; o; o = o->parent()) {
    const auto* player = o->GetComponent<gloam::ClipPlayer>();
    if (!player || !player->isActiveAndEnabled()) continue;
    const gloam::AnimationClip* clip = player->playing();
    if (!clip || clip->length <= 0) continue;
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const Animation& a) { return a.object == o && a.clip == clip; });
    if (it == animations_.end()) {
      animations_.push_back({o, clip, engine.time()});
      it = animations_.end() - 1;
    }
    const float p = std::clamp(static_cast<float>((engine.time() - it->startedAt) / clip->length), 0.0f, 1.0f);
    const std::string_view name = clip->name;
    if (name.find("Close") != std::string_view::npos) {
      scale = 1 - 0.2f * p;
      alpha = 1 - 0.8f * p;
    } else if (name.find("Open") != std::string_view::npos) {
      scale = 0.8f + 0.2f * p;
      alpha = 0.35f + 0.65f * p;
    } else {
      scale = 1 + 0.3f * std::sin(3.14159265f * p);
      alpha = 1;
    }
    gloam::ui::ScreenArea area{0, 0, width_, height_};
    if (const auto* rect = o->GetComponent<gloam::ui::Rect>()) area = rect->screenArea();
    centre = {area.x + area.width / 2, height_ - (area.y + area.height / 2)};
    return true;
  }
  return false;
}

void CanvasDrawer::Title() {
  DrawList& d = *out_;
  paint::Rect(d, {0, 0, width_, height_}, Rgba(0.07f, 0.06f, 0.14f), Rgba(0.30f, 0.16f, 0.22f));
  // A moon and a low graveyard skyline.
  paint::Disc(d, {width_ * 0.58f, height_ * 0.12f}, height_ * 0.075f, Rgba(0.93f, 0.90f, 0.78f), 40);
  for (int i = 0; i < 24; ++i) {
    const float x = width_ * static_cast<float>(i) / 23.0f;
    const float h = height_ * (0.05f + 0.04f * static_cast<float>((i * 7) % 5));
    paint::Rect(d, {x - width_ * 0.012f, height_ - h, width_ * 0.024f, h}, Rgba(0.05f, 0.04f, 0.08f));
    paint::Disc(d, {x, height_ - h}, width_ * 0.012f, Rgba(0.05f, 0.04f, 0.08f), 12);
  }
  paint::Rect(d, {0, height_ * 0.93f, width_, height_ * 0.07f}, Rgba(0.05f, 0.04f, 0.08f));
  d.AddText({"GLOAMREST", {width_ * 0.03f, height_ * 0.03f, width_ * 0.4f, height_ * 0.12f}, height_ * 0.1f,
             Rgba(0.95f, 0.55f, 0.3f), true, false});
}

SDL_FRect CanvasDrawer::LeftLabel(SDL_FRect control) const {
  const float w = kLabelWidth * width_ / gloam::ui::Rect::kReferenceWidth;
  return {control.x - w, control.y, w * 0.95f, control.h};
}

void CanvasDrawer::Widget(const DrawView::Widget& w, const HostWidgets& host, SDL_FRect box) {
  DrawList& d = *out_;
  const gloam::SceneObject& o = *w.object;
  const float textSize = std::clamp(box.h * 0.5f, 9.0f, 46.0f * unit_);
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Color panelTop = Rgba(0.12f, 0.14f, 0.24f);
  const SDL_Color panelBottom = Rgba(0.07f, 0.08f, 0.14f);
  const SDL_Color edge = Rgba(0.55f, 0.65f, 0.85f);
  const float corner = std::min(box.h, box.w) * 0.18f;

  switch (w.kind) {
    case DrawView::WidgetKind::Text: {
      const auto* text = static_cast<const gloam::ui::Text*>(w.component);
      if (text->text.empty()) return;
      SDL_Color colour = white;
      if (o.name() == "HitLabel") colour = Rgba(1.0f, 0.85f, 0.2f);
      if (o.name() == "coinsCountText" || o.name() == "Balance") colour = Rgba(1.0f, 0.82f, 0.25f);
      d.AddText({text->text, box, textSize, colour, false, false});
      return;
    }
    case DrawView::WidgetKind::Image: {
      const auto* image = static_cast<const gloam::ui::Image*>(w.component);
      const SDL_Color tint = FromColor(image->color);
      if (o.name() == "BloodOverlay") {
        const SDL_Color red = Rgba(0.7f, 0.0f, 0.02f, 0.75f * image->color.a);
        const SDL_Color clear = paint::WithAlpha(red, 0);
        const float e = std::min(box.w, box.h) * 0.3f;
        paint::Rect(d, box, paint::WithAlpha(red, 0.22f * image->color.a));
        paint::Rect(d, {box.x, box.y, box.w, e}, red, clear);
        paint::Rect(d, {box.x, box.y + box.h - e, box.w, e}, clear, red);
        // Left and right edges fade sideways: two triangles per edge with the colours across.
        paint::Tri(d, {box.x, box.y}, {box.x + e, box.y}, {box.x + e, box.y + box.h}, red, clear, clear);
        paint::Tri(d, {box.x, box.y}, {box.x + e, box.y + box.h}, {box.x, box.y + box.h}, red, clear, red);
        const float r = box.x + box.w;
        paint::Tri(d, {r, box.y}, {r - e, box.y}, {r - e, box.y + box.h}, red, clear, clear);
        paint::Tri(d, {r, box.y}, {r - e, box.y + box.h}, {r, box.y + box.h}, red, clear, red);
        return;
      }
      const std::string_view sprite = image->sprite ? std::string_view(image->sprite->name) : std::string_view();
      SDL_FPoint c{box.x + box.w / 2, box.y + box.h / 2};
      float r = std::min(box.w, box.h) * 0.42f;
      if (sprite.starts_with("skill")) {
        paint::Disc(d, c, r, Rgba(0.18f, 0.22f, 0.34f, 0.9f), 28);
        const SDL_Color ink = Rgba(0.95f, 0.9f, 0.7f);
        if (sprite.find("Hand") != std::string_view::npos) {
          paint::Disc(d, c, r * 0.45f, ink, 18);
          for (int i = 0; i < 4; ++i)
            paint::Disc(d, {c.x - r * 0.36f + r * 0.24f * static_cast<float>(i), c.y - r * 0.42f}, r * 0.14f, ink, 10);
        } else if (sprite.find("Shield") != std::string_view::npos) {
          paint::Quad(d, {c.x - r * 0.5f, c.y - r * 0.5f}, {c.x + r * 0.5f, c.y - r * 0.5f}, {c.x + r * 0.5f, c.y + r * 0.1f},
                      {c.x - r * 0.5f, c.y + r * 0.1f}, ink, ink);
          paint::Tri(d, {c.x - r * 0.5f, c.y + r * 0.1f}, {c.x + r * 0.5f, c.y + r * 0.1f}, {c.x, c.y + r * 0.65f}, ink);
        } else {
          for (int i = -1; i <= 1; ++i) {
            const float x = c.x + r * 0.3f * static_cast<float>(i);
            paint::Line(d, {x, c.y + r * 0.6f}, {x, c.y - r * 0.35f}, r * 0.1f, ink);
            paint::Tri(d, {x - r * 0.14f, c.y - r * 0.3f}, {x + r * 0.14f, c.y - r * 0.3f}, {x, c.y - r * 0.65f}, ink);
          }
        }
      } else if (sprite.starts_with("badge")) {
        const SDL_Color gold = paint::WithAlpha(Rgba(0.95f, 0.75f, 0.25f), image->color.a);
        paint::Disc(d, c, r, gold, 32);
        paint::Disc(d, c, r * 0.78f, paint::WithAlpha(Rgba(0.75f, 0.5f, 0.12f), image->color.a), 32);
      } else if (sprite.find("nergy") != std::string_view::npos) {
        const SDL_Color e = EnergyTint(sprite);
        if (o.GetComponent<gloam::ui::Button>()) {  // a shop button: the orb at its left, the caption beside it
          paint::RoundRect(d, box, corner, Rgba(0.32f, 0.46f, 0.70f), Rgba(0.20f, 0.30f, 0.50f));
          r = box.h * 0.32f;
          c = {box.x + box.h * 0.45f, box.y + box.h / 2};
        }
        paint::Disc(d, c, r * 1.15f, r * 1.15f, paint::WithAlpha(e, 0.35f), paint::WithAlpha(e, 0), 32);
        paint::Disc(d, c, r * 0.7f, r * 0.7f, e, paint::Shade(e, 0.6f), 32);
        if (tint.r != 255 || tint.g != 255 || tint.b != 255) paint::Frame(d, box, 3, tint);
      } else if (sprite.starts_with("prize")) {
        paint::Disc(d, c, r, Rgba(1.0f, 0.82f, 0.2f), 24);
      } else if (o.name() == "WindBar") {
        paint::RoundRect(d, box, box.h * 0.4f, Rgba(0.1f, 0.12f, 0.2f, 0.8f), Rgba(0.1f, 0.12f, 0.2f, 0.8f));
        const float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
        if (f > 0)
          paint::RoundRect(d, {box.x, box.y, box.w * f, box.h}, box.h * 0.4f, Rgba(0.6f, 0.9f, 1.0f),
                           Rgba(0.3f, 0.6f, 0.95f));
        return;
      } else if (HasWidgetChildren(o)) {
        paint::RoundRect(d, box, corner * 0.4f, panelTop, panelBottom);
        paint::Frame(d, box, 2, paint::WithAlpha(edge, 0.6f));
        return;
      } else {
        paint::RoundRect(d, box, corner, tint, paint::Shade(tint, 0.75f));
      }
      // Filled images show what is left (a cooldown): the rest is dimmed.
      if (image->fillAmount < 1) {
        const float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
        paint::Rect(d, {box.x, box.y, box.w, box.h * (1 - f)}, Rgba(0, 0, 0, 0.55f));
      }
      return;
    }
    case DrawView::WidgetKind::Button: {
      const auto* button = static_cast<const gloam::ui::Button*>(w.component);
      const bool overImage = o.GetComponent<gloam::ui::Image>() != nullptr;
      SDL_FRect b = box;
      if (!button->interactable) {
        if (!overImage) paint::RoundRect(d, b, corner, Rgba(0.32f, 0.32f, 0.35f, 0.6f), Rgba(0.25f, 0.25f, 0.28f, 0.6f));
        else paint::Rect(d, b, Rgba(0.2f, 0.2f, 0.2f, 0.55f));
      } else if (w.pressed) {
        b.y += 2;
        if (!overImage) paint::RoundRect(d, b, corner, Rgba(0.14f, 0.22f, 0.38f), Rgba(0.10f, 0.16f, 0.28f));
        else paint::Rect(d, b, Rgba(0, 0, 0, 0.35f));
        paint::Frame(d, b, 2, Rgba(1.0f, 0.85f, 0.4f));
      } else if (!overImage) {
        paint::RoundRect(d, {b.x, b.y + 3, b.w, b.h}, corner, Rgba(0, 0, 0, 0.35f), Rgba(0, 0, 0, 0.35f));
        paint::RoundRect(d, b, corner, Rgba(0.32f, 0.46f, 0.70f), Rgba(0.20f, 0.30f, 0.50f));
      }
      if (!HasTextChild(o)) {
        const std::string& caption = Caption(o);
        SDL_FRect where = b;
        if (overImage && o.GetComponent<gloam::ui::Image>()->sprite) where = {b.x + b.h * 0.8f, b.y, b.w - b.h * 0.9f, b.h};
        if (!caption.empty())
          d.AddText({caption, where, std::min(textSize, b.w * 0.4f), button->interactable ? white : Rgba(0.7f, 0.7f, 0.7f),
                     false, false});
      }
      return;
    }
    case DrawView::WidgetKind::Toggle: {
      const auto* toggle = static_cast<const gloam::ui::Toggle*>(w.component);
      paint::RoundRect(d, box, corner, Rgba(0.9f, 0.92f, 0.96f), Rgba(0.75f, 0.78f, 0.85f));
      if (toggle->isOn()) {
        const SDL_Color ink = Rgba(0.15f, 0.55f, 0.25f);
        paint::Line(d, {box.x + box.w * 0.2f, box.y + box.h * 0.55f}, {box.x + box.w * 0.42f, box.y + box.h * 0.78f},
                    box.w * 0.13f, ink);
        paint::Line(d, {box.x + box.w * 0.42f, box.y + box.h * 0.78f}, {box.x + box.w * 0.82f, box.y + box.h * 0.22f},
                    box.w * 0.13f, ink);
      }
      if (!toggle->interactable) paint::Rect(d, box, Rgba(0.2f, 0.2f, 0.2f, 0.5f));
      d.AddText({Caption(o), {box.x + box.w * 1.3f, box.y, box.w * 5, box.h}, textSize, white, true, false});
      return;
    }
    case DrawView::WidgetKind::Slider: {
      const auto* slider = static_cast<const gloam::ui::Slider*>(w.component);
      const float span = slider->maxValue - slider->minValue;
      const float f = span > 0 ? std::clamp((slider->value() - slider->minValue) / span, 0.0f, 1.0f) : 0;
      const bool health = o.name() == "hpBar";
      const SDL_FRect track{box.x, box.y + box.h * (health ? 0.1f : 0.35f), box.w, box.h * (health ? 0.8f : 0.3f)};
      paint::RoundRect(d, track, track.h / 2, Rgba(0.08f, 0.09f, 0.14f, 0.85f), Rgba(0.12f, 0.13f, 0.2f, 0.85f));
      if (f > 0) {
        const SDL_Color fill = health ? paint::Mix(Rgba(0.9f, 0.15f, 0.1f), Rgba(0.3f, 0.85f, 0.3f), f)
                                      : Rgba(0.45f, 0.7f, 1.0f);
        paint::RoundRect(d, {track.x, track.y, track.w * f, track.h}, track.h / 2, fill, paint::Shade(fill, 0.75f));
      }
      if (!health) {
        paint::Disc(d, {box.x + box.w * f, box.y + box.h / 2}, box.h * 0.42f, Rgba(0.95f, 0.95f, 1.0f), 20);
        d.AddText({Caption(o), LeftLabel(box), textSize, white, true, false});
      }
      return;
    }
    case DrawView::WidgetKind::Dropdown: {
      paint::RoundRect(d, box, corner, Rgba(0.16f, 0.19f, 0.28f), Rgba(0.11f, 0.13f, 0.2f));
      paint::Frame(d, box, 2, edge);
      const float s = box.h * 0.2f;
      const SDL_FPoint c{box.x + box.w - box.h * 0.5f, box.y + box.h / 2};
      paint::Tri(d, {c.x - s, c.y - s * 0.5f}, {c.x + s, c.y - s * 0.5f}, {c.x, c.y + s * 0.7f}, white);
      d.AddText({Caption(o), LeftLabel(box), textSize, white, true, false});
      (void)host;
      return;
    }
    case DrawView::WidgetKind::InputField: {
      const auto* field = static_cast<const gloam::ui::InputField*>(w.component);
      const bool focused = host.focusedField == field;
      paint::RoundRect(d, box, corner, Rgba(0.95f, 0.96f, 0.98f), Rgba(0.85f, 0.87f, 0.92f));
      paint::Frame(d, box, 2, focused ? Rgba(1.0f, 0.7f, 0.2f) : edge);
      d.AddText({field->text, {box.x + box.h * 0.25f, box.y, box.w - box.h * 0.5f, box.h}, textSize,
                 Rgba(0.1f, 0.1f, 0.15f), true, focused && host.caretOn});
      d.AddText({Caption(o), LeftLabel(box), textSize, white, true, false});
      return;
    }
  }
}

void CanvasDrawer::Draw(gloam::Engine& engine, const DrawView& view, const HostWidgets& host, DrawList& out) {
  out_ = &out;
  width_ = static_cast<float>(engine.screenWidth());
  height_ = static_cast<float>(engine.screenHeight());
  unit_ = height_ / gloam::ui::Rect::kReferenceHeight;
  if (scene_ != &engine.activeScene()) {  // object addresses are only good within one scene
    scene_ = &engine.activeScene();
    captions_.clear();
    animations_.clear();
  }
  std::erase_if(animations_, [](const Animation& a) {
    const auto* p = a.object->isDestroyed() ? nullptr : a.object->GetComponent<gloam::ClipPlayer>();
    return !p || p->playing() != a.clip;
  });

  if (!view.camera()) Title();

  const float sx = width_ / gloam::ui::Rect::kReferenceWidth;
  const float sy = height_ / gloam::ui::Rect::kReferenceHeight;
  for (const DrawView::Widget& w : view.widgets()) {
    gloam::ui::ScreenArea area = w.area;
    // A widget without a rectangle of its own goes where the window places it,
    // else in its parent's rectangle (a button's label), else nowhere.
    const HudPlace* place = nullptr;
    if (!w.object->GetComponent<gloam::ui::Rect>()) {
      const std::string_view parent = w.object->parent() ? std::string_view(w.object->parent()->name()) : "";
      for (const HudPlace& h : kHud)
        if (h.name == w.object->name() && (h.parent.empty() || h.parent == parent)) place = &h;
    }
    if (place)
      area = {place->area.x * sx, place->area.y * sy, place->area.width * sx, place->area.height * sy};
    else if (!w.placed)
      continue;
    const SDL_FRect box{area.x, height_ - (area.y + area.height), area.width, area.height};
    float scale = 1;
    float alpha = 1;
    SDL_FPoint centre{};
    const bool animated = Animated(engine, *w.object, scale, alpha, centre);
    if (IsModalPanel(w)) paint::Rect(out, {0, 0, width_, height_}, Rgba(0, 0, 0, 0.45f * alpha));
    const std::size_t firstVertex = out.vertices.size();
    const std::size_t firstText = out.texts.size();
    Widget(w, host, box);
    if (animated) {
      for (std::size_t i = firstVertex; i < out.vertices.size(); ++i) {
        SDL_Vertex& v = out.vertices[i];
        v.position = {centre.x + (v.position.x - centre.x) * scale, centre.y + (v.position.y - centre.y) * scale};
        v.color.a = static_cast<Uint8>(static_cast<float>(v.color.a) * alpha);
      }
      for (std::size_t i = firstText; i < out.texts.size(); ++i) {
        TextRun& t = out.texts[i];
        t.box = {centre.x + (t.box.x - centre.x) * scale, centre.y + (t.box.y - centre.y) * scale, t.box.w * scale,
                 t.box.h * scale};
        t.size *= scale;
        t.color.a = static_cast<Uint8>(static_cast<float>(t.color.a) * alpha);
      }
    }
  }

  // An open drop-down list goes over everything.
  if (host.openDropdown && host.openDropdown->isActiveAndEnabled()) {
    const auto* rect = host.openDropdown->gameObject().GetComponent<gloam::ui::Rect>();
    if (rect) {
      const gloam::ui::ScreenArea box = rect->screenArea();
      const auto& options = host.openDropdown->options;
      const int count = static_cast<int>(options.size());
      for (int i = 0; i < count; ++i) {
        const gloam::ui::ScreenArea row = DropdownRow(box, i, count, height_);
        const SDL_FRect r{row.x, height_ - (row.y + row.height), row.width, row.height};
        const bool chosen = i == host.openDropdown->value();
        paint::Rect(out, r, chosen ? Rgba(0.3f, 0.45f, 0.75f) : Rgba(0.12f, 0.14f, 0.22f, 0.97f));
        paint::Frame(out, r, 1, Rgba(0.4f, 0.5f, 0.7f));
        out.AddText({options[static_cast<std::size_t>(i)], {r.x + r.h * 0.3f, r.y, r.w, r.h},
                     std::clamp(r.h * 0.55f, 9.0f, 72.0f * unit_), SDL_Color{255, 255, 255, 255}, true, false});
      }
    }
  }
  out.CloseTriangles();
}

}  // namespace gloamrest::desktop
