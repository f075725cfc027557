/*
 * Paints one frame of the engine's widgets as triangles and text runs, and in the same pass
 * records where they are: pointer hit boxes, drop-down rows and a layout report. Draw sets the
 * output list, window size and fit that the other methods read, so they work only inside it. It
 * goes through the view's widgets in order, finds a rectangle for each, lets Widget paint it at
 * rest, and then dims or animates just what was added. The slot strip, open list and toast follow
 * on top. Caches keyed by object address are dropped when the active scene changes.
 */
#include "CanvasDrawer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/ui/Toggle.h>
#include <gloamrest/match/Score.h>
#include <gloamrest/roulettes/Item.h>
#include <gloamrest/roulettes/RouletteRoulette.h>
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
// Draw looks here only for objects without a Rect of their own, comparing the object's name and,
// where given, its direct parent's name. An object that has a Rect ignores this table.
constexpr HudPlace kHud[] = {
    {"hpBar", "", {350, 1002, 330, 36}},  // right of the pause and gyroscope buttons
    {"Score", "", {710, 975, 500, 90}},
    {"coinsCountText", "", {1460, 990, 420, 64}},
    {"HitLabel", "", {610, 770, 700, 140}},
    {"Text", "Achievement", {460, 860, 1000, 90}},
    {"Fps", "", {1560, 2, 150, 34}},  // below the bottom row of buttons, which starts at 40
    {"FpsFrameTime", "", {1720, 2, 190, 34}},
    {"BloodOverlay", "", {0, 0, 1920, 1080}},
    {"CountZombie", "Achievements", {400, 800, 900, 80}},
    {"BestScore", "Achievements", {400, 700, 900, 80}},
    {"TimeLeft", "Wheel", {760, 130, 400, 60}},  // the coin wheel's countdown, under its roll button
};

// Captions of buttons the scene gives no label, where the object's name does
// not read well on its own.
struct NamedCaption {
  std::string_view name;
  std::string_view parent;
  std::string_view caption;
};
// Caption takes the first row that matches, so a row that names a parent must come before one for
// the same name without a parent. "Restore" reads "restore purchases" under Shop and "restore
// backup" under Backup.
constexpr NamedCaption kCaptions[] = {
    {"PauseButton", "", "II"},         {"OpenButton", "Settings", ""},
    {"Left", "", "<"},                 {"Right", "", ">"},
    {"CloseButton", "", "x"},          {"Restore", "Shop", "restore purchases"},
    {"Save", "Backup", "back up"},     {"Restore", "Backup", "restore backup"},
    {"Fps", "Panel", "fps cap"},       {"RollButton", "", "roll"},
    {"SaveButton", "", "save"},        {"SkillButton", "", ""},
    {"BuyHand", "Shop", "hand ·\u00a02"},   {"BuyShield", "Shop", "shield ·\u00a02"},
    {"BuySpears", "Shop", "spears ·\u00a02"}, {"BuySaveMe", "Shop", "save-me ·\u00a02"},
    {"BuyRed", "Shop", "red ·\u00a0500"},   {"BuyBlack", "Shop", "black ·\u00a0100"},
    {"Buy100", "Shop", "+100 coins"},  {"Buy250", "Shop", "+250 coins"},
    {"Buy500", "Shop", "+500 coins"},
};
// The prices are the shop's own fixed costs (a no-break space keeps "· 2" together) in coins (Purchaser's documented
// costs); the coin packs are sold by the store, which gives the window no price.

// A fixed advance per character, for a window without a font (and benchmarks).
class PlainMeasure final : public TextMeasure {
public:
  // UTF-8 continuation bytes start with the bits 10 and are not counted, so a two-byte character
  // such as the middle dot is one step wide. Two characters at size 10 measure 2 * 10 * 0.6 = 12.
  float Width(std::string_view text, float size) const override {
    float n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;  // code points
    return n * size * 0.6f;
  }
};
const PlainMeasure kPlainMeasure;

const char* KindName(DrawView::WidgetKind k) {
  switch (k) {
    case DrawView::WidgetKind::Text: return "text";
    case DrawView::WidgetKind::Image: return "image";
    case DrawView::WidgetKind::Slider: return "slider";
    case DrawView::WidgetKind::Button: return "button";
    case DrawView::WidgetKind::Dropdown: return "dropdown";
    case DrawView::WidgetKind::InputField: return "input";
    case DrawView::WidgetKind::Toggle: return "toggle";
  }
  // Reached only by a value outside the enum; the cases above return for the named kinds.
  return "widget";
}

// A circle's outline.
void Ring(DrawList& d, SDL_FPoint c, float r, float width, SDL_Color colour) {
  // The circle is drawn as 40 straight lines, each starting at the angle where the one before it
  // ended.
  constexpr int kSegments = 40;
  for (int i = 0; i < kSegments; ++i) {
    const float a0 = 6.2831853f * static_cast<float>(i) / kSegments;
    const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSegments;
    paint::Line(d, {c.x + r * std::cos(a0), c.y + r * std::sin(a0)}, {c.x + r * std::cos(a1), c.y + r * std::sin(a1)},
                width, colour);
  }
}

// The mode button of the mode the next match plays ("Mode": 0 classic, 1 bosses).
bool Chosen(gloam::Engine&, const gloam::SceneObject& o) {
  if (!o.parent() || o.parent()->name() != "Select") return false;
  // Read from the prefs on each call rather than cached, so a new choice of mode shows in the next
  // frame drawn.
  const int mode = gloam::Prefs::GetInt("Mode", 0);
  return (o.name() == "Classic" && mode == 0) || (o.name() == "Bosses" && mode == 1);
}

SDL_FRect ToSdl(const Box& b) { return {b.x, b.y, b.w, b.h}; }
Box FromSdl(const SDL_FRect& r) { return {r.x, r.y, r.w, r.h}; }

// A rounded fill with a rounded edge: the edge colour as a slightly larger
// rounded rectangle behind the fill, so no square corner shows.
void EdgedRoundRect(DrawList& d, SDL_FRect box, float radius, float edgeWidth, SDL_Color edge, SDL_Color top,
                    SDL_Color bottom) {
  // The inner radius shrinks by the edge width, which keeps both curves around the same centre:
  // radius 10 with an edge of 2 gives 8 inside. An edge wider than the radius gives square inner
  // corners.
  paint::RoundRect(d, box, radius, edge, edge);
  paint::RoundRect(d, {box.x + edgeWidth, box.y + edgeWidth, box.w - 2 * edgeWidth, box.h - 2 * edgeWidth},
                   std::max(0.0f, radius - edgeWidth), top, bottom);
}

// Makes a readable caption from an object name: a trailing "Button" goes, a space comes before a
// new word or number, and the rest is lowercased. "Buy250" becomes "buy 250", while a run of
// capitals stays together. The size test keeps an object named just "Button" from losing its whole
// name.
std::string FromName(std::string_view name) {
  if (name.size() > 6 && name.ends_with("Button")) name.remove_suffix(6);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The casts to unsigned char below matter: the character functions are undefined for the
    // negative values a plain char can hold.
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

// Looks at direct children only. Widget uses it to decide whether a button or badge needs a
// caption drawn for it.
bool HasTextChild(const gloam::SceneObject& o) {
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (o.GetChild(i)->GetComponent<gloam::ui::Text>()) return true;
  return false;
}

// A button's own label: its first child with a text.
const gloam::ui::Text* LabelChild(const gloam::SceneObject& o) {
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (const auto* text = o.GetChild(i)->GetComponent<gloam::ui::Text>()) return text;
  return nullptr;
}

// Counts direct children with a rectangle. A picture that has some is treated as a panel, both for
// its look and for how its children are anchored.
bool HasWidgetChildren(const gloam::SceneObject& o) {
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (o.GetChild(i)->GetComponent<gloam::ui::Rect>()) return true;
  return false;
}

// A panel over the menu (a picture holding widgets) dims what is behind it; a banner does not.
bool IsModalPanel(const DrawView::Widget& w) {
  // The kind is tested first, and the cast to Image relies on that. A picture with a sprite is not
  // a panel here, even when it holds widgets.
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

// Words for an object that has none of its own, taken from kCaptions or else made from its name.
// The result is kept per object until the scene changes, so renaming an object within a scene does
// not change its caption.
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

// Finds the nearest playing clip on the object or its ancestors, so a panel's clip moves the
// widgets inside it as well. The three outputs are written only when it returns true; Draw sets
// them to rest values beforehand.
bool CanvasDrawer::Animated(gloam::Engine& engine, const gloam::SceneObject& object, SDL_FRect own, float& scale,
                            float& alpha, SDL_FPoint& centre) {
  for (const gloam::SceneObject* o = &object; o; o = o->parent()) {
    const auto* player = o->GetComponent<gloam::ClipPlayer>();
    if (!player || !player->isActiveAndEnabled()) continue;
    const gloam::AnimationClip* clip = player->playing();
    if (!clip || clip->length <= 0) continue;
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const Animation& a) { return a.object == o && a.clip == clip; });
    // Time is counted from the first frame in which the clip is seen here, not from the player's
    // own clock. Draw removes the entry once the player stops or changes clip, so a later replay
    // starts again from 0.
    if (it == animations_.end()) {
      animations_.push_back({o, clip, engine.time()});
      it = animations_.end() - 1;
    }
    const float p = std::clamp(static_cast<float>((engine.time() - it->startedAt) / clip->length), 0.0f, 1.0f);
    const std::string_view name = clip->name;
    // The name decides the movement. A "Close" clip shrinks to 0.8 and fades to 0.2, an "Open"
    // clip grows from 0.8 and fades in from 0.35, and the rest swell to 1.3 halfway and return. A
    // clip whose name holds both words counts as "Close".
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
    // Around the animated object's own place (a label without a rectangle: where it is drawn).
    SDL_FRect area = own;
    // The centre comes from the object that carries the clip, not from the widget being drawn. A
    // panel's children then scale about the panel's middle and keep their places within it.
    if (const auto* rect = o->GetComponent<gloam::ui::Rect>()) area = Place(rect->referenceArea(), AnchorFor(*o, rect->referenceArea()));
    centre = {area.x + area.w / 2, area.y + area.h / 2};
    return true;
  }
  return false;
}

// The backdrop for a view without a camera. Draw calls it before the widgets, so it lies behind
// them.
void CanvasDrawer::Title() {
  DrawList& d = *out_;
  paint::Rect(d, {0, 0, width_, height_}, Rgba(0.07f, 0.06f, 0.14f), Rgba(0.30f, 0.16f, 0.22f));
  // A moon and a low graveyard skyline.
  paint::Disc(d, {width_ * 0.58f, height_ * 0.12f}, height_ * 0.075f, Rgba(0.93f, 0.90f, 0.78f), 40);
  // The factor (i * 7) % 5 runs 0, 2, 4, 1, 3 and repeats, which gives uneven heights that are the
  // same in each frame. Dividing by 23 puts the first stone at the left edge and the last at the
  // right.
  for (int i = 0; i < 24; ++i) {
    const float x = width_ * static_cast<float>(i) / 23.0f;
    const float h = height_ * (0.05f + 0.04f * static_cast<float>((i * 7) % 5));
    paint::Rect(d, {x - width_ * 0.012f, height_ - h, width_ * 0.024f, h}, Rgba(0.05f, 0.04f, 0.08f));
    paint::Disc(d, {x, height_ - h}, width_ * 0.012f, Rgba(0.05f, 0.04f, 0.08f), 12);
  }
  paint::Rect(d, {0, height_ * 0.93f, width_, height_ * 0.07f}, Rgba(0.05f, 0.04f, 0.08f));
  // The name sits in the top left corner of the fitted canvas, clear of the
  // dance banner and the shop's balance.
  const SDL_FRect name = Place({60, 930, 760, 120}, {0, 0});
  const FittedText& fitted = Text("GLOAMREST", name, name.h * 0.85f, Rgba(0.95f, 0.55f, 0.3f), true);
  Report("Window/Title", "", "title", name, "GLOAMREST", &fitted);
}

// A column of fixed reference width to the left of a control, at the control's height. The text
// gets 95% of it, which leaves a gap before the control.
SDL_FRect CanvasDrawer::LeftLabel(SDL_FRect control) const {
  const float w = kLabelWidth * unit_;
  return {control.x - w, control.y, w * 0.95f, control.h};
}

// Paints one widget in its final box, as it looks at rest. Dimming and clip movement are applied
// by Draw afterwards to the vertices and texts added here, so neither belongs in this method.
void CanvasDrawer::Widget(gloam::Engine& engine, const DrawView::Widget& w, const HostWidgets& host, SDL_FRect box) {
  DrawList& d = *out_;
  const gloam::SceneObject& o = *w.object;
  // Half the box's height, but no less than 9 pixels and no more than 46 reference pixels. This is
  // the size asked for; Text may still choose another one to make the words fit.
  const float textSize = std::clamp(box.h * 0.5f, 9.0f, 46.0f * unit_);
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Color panelTop = Rgba(0.12f, 0.14f, 0.24f);
  const SDL_Color panelBottom = Rgba(0.07f, 0.08f, 0.14f);
  const SDL_Color edge = Rgba(0.55f, 0.65f, 0.85f);
  const float corner = std::min(box.h, box.w) * 0.18f;

  // The casts in the cases below are unchecked and rely on w.kind naming the real type of
  // w.component.
  switch (w.kind) {
    case DrawView::WidgetKind::Text: {
      const auto* text = static_cast<const gloam::ui::Text*>(w.component);
      if (text->text.empty()) return;
      SDL_Color colour = white;
      if (o.name() == "HitLabel") colour = Rgba(1.0f, 0.85f, 0.2f);
      if (o.name() == "coinsCountText" || o.name() == "Balance") colour = Rgba(1.0f, 0.82f, 0.25f);
      // A label on a picture (an achievement's count, an energy's "not owned")
      // keeps inside the picture's round part.
      SDL_FRect where = box;
      const gloam::SceneObject* parent = o.parent();
      // Applies only to a label without its own rectangle, whose box is therefore its parent's. In
      // a picture of 100 by 100 the text gets 66 by 40, starting at (17, 30). Labels on buttons
      // keep the full box.
      if (!o.GetComponent<gloam::ui::Rect>() && parent && parent->GetComponent<gloam::ui::Image>() &&
          !parent->GetComponent<gloam::ui::Button>())
        where = {box.x + box.w * 0.17f, box.y + box.h * 0.3f, box.w * 0.66f, box.h * 0.4f};
      const FittedText& fitted = Text(text->text, where, textSize, colour, false);
      Report(PathOf(o), o.parent() ? PathOf(*o.parent()) : "", "text", where, text->text, &fitted);
      return;
    }
    case DrawView::WidgetKind::Image: {
      const auto* image = static_cast<const gloam::ui::Image*>(w.component);
      const SDL_Color tint = FromColor(image->color);
      if (o.name() == "BloodOverlay") {
        // The strength follows the image's own alpha, so the game fades the overlay through its
        // colour: at alpha 0.5 the edges reach 0.375 and the middle 0.11.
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
      // Pictures are painted as simple shapes chosen by the sprite's name, and the first test that
      // matches wins. Without a sprite the name is empty and the object's own name or children
      // decide.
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
          // The branch for skill sprites that are neither hand nor shield: three shafts side by
          // side at -0.3r, 0 and 0.3r, each with a pointed tip.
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
        // The badge's words are drawn here only while the object has no text child, so a label
        // added to the scene later would not be doubled.
        if (o.name() == "Dance" && !HasTextChild(o)) {  // the one badge the scene gives no count
          const SDL_FRect inner{c.x - r * 0.62f, c.y - r * 0.3f, r * 1.24f, r * 0.6f};
          const FittedText& fitted = Text("dance", inner, inner.h * 0.8f, white, false);
          Report(PathOf(o) + "#caption", PathOf(o), "caption", inner, "dance", &fitted);
        }
      } else if (sprite.find("nergy") != std::string_view::npos) {
        // The test above leaves out the first letter, so names with "Energy" and "energy" both
        // match.
        const SDL_Color e = EnergyTint(sprite);
        if (o.GetComponent<gloam::ui::Button>()) {  // a shop button: the orb at its left, the caption beside it
          paint::RoundRect(d, box, corner, Rgba(0.32f, 0.46f, 0.70f), Rgba(0.20f, 0.30f, 0.50f));
          // Radius and centre are changed before the orb is painted, so the same drawing code
          // serves a shop button and a plain picture.
          r = box.h * 0.32f;
          c = {box.x + box.h * 0.45f, box.y + box.h / 2};
        }
        paint::Disc(d, c, r * 1.15f, r * 1.15f, paint::WithAlpha(e, 0.35f), paint::WithAlpha(e, 0), 32);
        paint::Disc(d, c, r * 0.7f, r * 0.7f, e, paint::Shade(e, 0.6f), 32);
        // A ring in the image's colour appears when that colour is not plain white. The orb itself
        // keeps its own colours, so the ring is where a tint set by the game shows.
        if (tint.r != 255 || tint.g != 255 || tint.b != 255) Ring(d, c, r * 0.95f, std::max(2.0f, r * 0.06f), tint);
      } else if (sprite.starts_with("prize")) {
        paint::Disc(d, c, r, Rgba(1.0f, 0.82f, 0.2f), 24);
      } else if (o.name() == "WindBar") {
        paint::RoundRect(d, box, box.h * 0.4f, Rgba(0.1f, 0.12f, 0.2f, 0.8f), Rgba(0.1f, 0.12f, 0.2f, 0.8f));
        // The wind's bar fills from left to right. The branch returns, so the dimming for partly
        // filled images further down is not laid over it.
        const float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
        if (f > 0)
          paint::RoundRect(d, {box.x, box.y, box.w * f, box.h}, box.h * 0.4f, Rgba(0.6f, 0.9f, 1.0f),
                           Rgba(0.3f, 0.6f, 0.95f));
        return;
      } else if (HasWidgetChildren(o)) {
        EdgedRoundRect(d, box, corner * 0.4f, 2, paint::WithAlpha(edge, 0.6f), panelTop, panelBottom);
        return;
      } else {
        paint::RoundRect(d, box, corner, tint, paint::Shade(tint, 0.75f));
      }
      // Filled images show what is left (a cooldown): the rest is dimmed.
      if (image->fillAmount < 1) {
        // The dark part hangs from the top and shrinks as the image fills: at 0.25 the upper three
        // quarters are dimmed.
        const float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
        paint::Rect(d, {box.x, box.y, box.w, box.h * (1 - f)}, Rgba(0, 0, 0, 0.55f));
      }
      return;
    }
    case DrawView::WidgetKind::Button: {
      const auto* button = static_cast<const gloam::ui::Button*>(w.component);
      // A button that shares its object with an image paints no plate of its own, just a shade
      // when it is disabled or pressed, so the picture stays visible.
      const bool overImage = o.GetComponent<gloam::ui::Image>() != nullptr;
      SDL_FRect b = box;
      if (!button->interactable) {
        if (!overImage) paint::RoundRect(d, b, corner, Rgba(0.32f, 0.32f, 0.35f, 0.6f), Rgba(0.25f, 0.25f, 0.28f, 0.6f));
        else paint::Rect(d, b, Rgba(0.2f, 0.2f, 0.2f, 0.55f));
      } else if (w.pressed) {
        // Moves the local box down by 2 pixels. The gear and the caption below are placed from it
        // and sink too, while the hit box recorded by Draw stays put.
        b.y += 2;
        if (!overImage) paint::RoundRect(d, b, corner, Rgba(0.14f, 0.22f, 0.38f), Rgba(0.10f, 0.16f, 0.28f));
        else paint::Rect(d, b, Rgba(0, 0, 0, 0.35f));
        if (!overImage) EdgedRoundRect(d, b, corner, 2, Rgba(1.0f, 0.85f, 0.4f), Rgba(0.14f, 0.22f, 0.38f), Rgba(0.10f, 0.16f, 0.28f));
      } else if (!overImage) {
        paint::RoundRect(d, {b.x, b.y + 3, b.w, b.h}, corner, Rgba(0, 0, 0, 0.35f), Rgba(0, 0, 0, 0.35f));
        if (Chosen(engine, o))  // the mode the next match plays stays marked
          EdgedRoundRect(d, b, corner, std::max(2.0f, b.h * 0.06f), Rgba(1.0f, 0.82f, 0.3f), Rgba(0.45f, 0.60f, 0.88f),
                         Rgba(0.28f, 0.40f, 0.66f));
        else
          paint::RoundRect(d, b, corner, Rgba(0.32f, 0.46f, 0.70f), Rgba(0.20f, 0.30f, 0.50f));
      }
      // A label the game has emptied (a countdown that could not start, with
      // no network time) keeps its last words, greyed, rather than leaving a
      // blank button.
      if (const gloam::ui::Text* label = LabelChild(o)) {
        // A label with words is painted by its own Text widget, so here they are just remembered.
        // Once it is empty the Text case paints nothing and the remembered words are drawn in its
        // place. A label that was empty from the start has nothing to show.
        if (!label->text.empty()) {
          lastLabels_[&o] = label->text;
        } else if (auto it = lastLabels_.find(&o); it != lastLabels_.end()) {
          const SDL_FRect where{b.x + b.h * 0.12f, b.y + b.h * 0.08f, b.w - b.h * 0.24f, b.h * 0.84f};
          const FittedText& fitted = Text(it->second, where, textSize, Rgba(0.72f, 0.72f, 0.76f), false);
          Report(PathOf(o) + "#caption", PathOf(o), "caption", where, it->second, &fitted);
        }
      }
      if (o.name() == "OpenButton" && o.parent() && o.parent()->name() == "Settings") {
        // A gear reads at any size, where the word "settings" would not fit.
        const SDL_FPoint c{b.x + b.w / 2, b.y + b.h / 2};
        const float r = std::min(b.w, b.h) * 0.3f;
        const SDL_Color ink = Rgba(0.93f, 0.94f, 1.0f);
        // Eight short spokes, 45 degrees apart, make the teeth. The disc then covers their inner
        // ends, and the smaller disc on top makes the hole, so the order of painting matters.
        for (int i = 0; i < 8; ++i) {
          const float a = 6.2831853f * static_cast<float>(i) / 8;
          paint::Line(d, {c.x + r * 0.6f * std::cos(a), c.y + r * 0.6f * std::sin(a)},
                      {c.x + r * 1.25f * std::cos(a), c.y + r * 1.25f * std::sin(a)}, r * 0.38f, ink);
        }
        paint::Disc(d, c, r, ink, 28);
        paint::Disc(d, c, r * 0.42f, Rgba(0.26f, 0.38f, 0.6f), 20);
      }
      if (!HasTextChild(o)) {
        const std::string& caption = Caption(o);
        SDL_FRect where = b;
        // On a button with a sprite the caption starts to the right of the picture, 0.8 of the
        // button's height from its left edge.
        if (overImage && o.GetComponent<gloam::ui::Image>()->sprite) where = {b.x + b.h * 0.8f, b.y, b.w - b.h * 0.9f, b.h};
        // Inset so that the caption stays clear of the rounded corners.
        where = {where.x + where.h * 0.12f, where.y + where.h * 0.08f, where.w - where.h * 0.24f, where.h * 0.84f};
        if (!caption.empty()) {
          const FittedText& fitted =
              Text(caption, where, textSize, button->interactable ? white : Rgba(0.7f, 0.7f, 0.7f), false);
          Report(PathOf(o) + "#caption", PathOf(o), "caption", where, caption, &fitted);
        }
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
      // The words stand to the right of the box, starting 1.3 box widths from its left edge and
      // five widths long.
      const SDL_FRect label{box.x + box.w * 1.3f, box.y, box.w * 5, box.h};
      const FittedText& fitted = Text(Caption(o), label, textSize, white, true);
      Report(PathOf(o) + "#label", o.parent() ? PathOf(*o.parent()) : "", "label", label, Caption(o), &fitted);
      return;
    }
    case DrawView::WidgetKind::Slider: {
      const auto* slider = static_cast<const gloam::ui::Slider*>(w.component);
      const float span = slider->maxValue - slider->minValue;
      // An empty or reversed range gives 0 instead of dividing by zero, and values outside the
      // range are held to the ends.
      const float f = span > 0 ? std::clamp((slider->value() - slider->minValue) / span, 0.0f, 1.0f) : 0;
      const bool health = o.name() == "hpBar";
      // The health bar uses 80% of the box's height and has neither knob nor label. Other sliders
      // get a thin track, a knob and a caption at the left.
      const SDL_FRect track{box.x, box.y + box.h * (health ? 0.1f : 0.35f), box.w, box.h * (health ? 0.8f : 0.3f)};
      paint::RoundRect(d, track, track.h / 2, Rgba(0.08f, 0.09f, 0.14f, 0.85f), Rgba(0.12f, 0.13f, 0.2f, 0.85f));
      if (f > 0) {
        const SDL_Color fill = health ? paint::Mix(Rgba(0.9f, 0.15f, 0.1f), Rgba(0.3f, 0.85f, 0.3f), f)
                                      : Rgba(0.45f, 0.7f, 1.0f);
        paint::RoundRect(d, {track.x, track.y, track.w * f, track.h}, track.h / 2, fill, paint::Shade(fill, 0.75f));
      }
      if (!health) {
        paint::Disc(d, {box.x + box.w * f, box.y + box.h / 2}, box.h * 0.42f, Rgba(0.95f, 0.95f, 1.0f), 20);
        {
          const FittedText& fitted = Text(Caption(o), LeftLabel(box), textSize, white, true);
          Report(PathOf(o) + "#label", o.parent() ? PathOf(*o.parent()) : "", "label", LeftLabel(box), Caption(o), &fitted);
        }
      }
      return;
    }
    case DrawView::WidgetKind::Dropdown: {
      // Paints the closed box, its arrow and its caption. The rows are left to OpenList at the end
      // of the frame, since widgets painted later would otherwise cover them.
      EdgedRoundRect(d, box, corner, 2, edge, Rgba(0.16f, 0.19f, 0.28f), Rgba(0.11f, 0.13f, 0.2f));
      const float s = box.h * 0.2f;
      const SDL_FPoint c{box.x + box.w - box.h * 0.5f, box.y + box.h / 2};
      paint::Tri(d, {c.x - s, c.y - s * 0.5f}, {c.x + s, c.y - s * 0.5f}, {c.x, c.y + s * 0.7f}, white);
      {
          const FittedText& fitted = Text(Caption(o), LeftLabel(box), textSize, white, true);
          Report(PathOf(o) + "#label", o.parent() ? PathOf(*o.parent()) : "", "label", LeftLabel(box), Caption(o), &fitted);
        }
      (void)host;
      return;
    }
    case DrawView::WidgetKind::InputField: {
      const auto* field = static_cast<const gloam::ui::InputField*>(w.component);
      const bool focused = host.focusedField == field;
      EdgedRoundRect(d, box, corner, 2, focused ? Rgba(1.0f, 0.7f, 0.2f) : edge, Rgba(0.95f, 0.96f, 0.98f),
                     Rgba(0.85f, 0.87f, 0.92f));
      const SDL_FRect typed{box.x + box.h * 0.25f, box.y, box.w - box.h * 0.5f, box.h};
      // The caret is asked for only in the field that has the focus, and only in the shown half of
      // its blink.
      const FittedText& fitted = Text(field->text, typed, textSize, Rgba(0.1f, 0.1f, 0.15f), true, focused && host.caretOn);
      Report(PathOf(o) + "#value", PathOf(o), "caption", typed, field->text, &fitted);
      {
          const FittedText& fitted = Text(Caption(o), LeftLabel(box), textSize, white, true);
          Report(PathOf(o) + "#label", o.parent() ? PathOf(*o.parent()) : "", "label", LeftLabel(box), Caption(o), &fitted);
        }
      return;
    }
  }
}


// The names from the root down, joined with slashes, as in "Canvas/Wheel/Disc". They are kept per
// object until the scene changes, so renaming or moving an object within a scene does not change
// its reported path.
const std::string& CanvasDrawer::PathOf(const gloam::SceneObject& object) {
  auto it = paths_.find(&object);
  if (it != paths_.end()) return it->second;
  std::string path = object.name();
  for (const gloam::SceneObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return paths_.emplace(&object, std::move(path)).first->second;
}

// Chooses the point of the window that a widget keeps to when the window's shape differs from the
// reference. Widgets that belong together must get the same anchor, or they would drift apart.
Anchor CanvasDrawer::AnchorFor(const gloam::SceneObject& object, const gloam::ui::ScreenArea& reference) {
  // A panel's children move with the panel; the widgets of a group without a
  // rectangle of its own (the shop's column, the mode and level buttons, the
  // coin wheel) move together by what they cover as a whole, so a column
  // stays a column.
  const gloam::SceneObject* outer = nullptr;
  // Ends with the outermost object that has a rectangle, counting the object itself but not the
  // root. The loop's condition also guarantees that `outer` has a parent, which the next test
  // uses.
  for (const gloam::SceneObject* o = &object; o && o->parent(); o = o->parent())
    if (o->GetComponent<gloam::ui::Rect>()) outer = o;
  // A rectangle directly under the root, or one that holds widgets, decides for everything inside
  // it. A button in a panel thus takes the panel's anchor and not one of its own.
  if (outer && (!outer->parent()->parent() || HasWidgetChildren(*outer)))
    return CanvasFit::AnchorOf(outer->GetComponent<gloam::ui::Rect>()->referenceArea());
  // Otherwise the group is the ancestor just below the root. The climb starts above the outermost
  // rectangle, or at the object itself when there is none.
  const gloam::SceneObject* group = outer ? outer->parent() : &object;
  while (group->parent() && group->parent()->parent()) group = group->parent();
  // An object with no group around it is anchored by the area the caller passed in.
  if (!group->parent() || group == &object) return CanvasFit::AnchorOf(reference);
  // Kept until the scene changes. The anchor is worked out from reference areas alone, so a
  // resized window does not make it stale.
  auto it = groupAnchors_.find(group);
  if (it != groupAnchors_.end()) return it->second;
  // Starts as an inside-out box that the first child with a rectangle replaces. If none counts, x1
  // stays below x0 and the test after the loop falls back to the caller's area.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (std::size_t i = 0; i < group->childCount(); ++i) {
    const gloam::SceneObject& child = *group->GetChild(i);
    const auto* rect = child.GetComponent<gloam::ui::Rect>();
    if (!rect || HasWidgetChildren(child)) continue;  // a panel goes by itself
    const gloam::ui::ScreenArea a = rect->referenceArea();
    x0 = std::min(x0, a.x);
    y0 = std::min(y0, a.y);
    x1 = std::max(x1, a.x + a.width);
    y1 = std::max(y1, a.y + a.height);
  }
  const Anchor anchor = x1 > x0 ? CanvasFit::AnchorOf({x0, y0, x1 - x0, y1 - y0}) : CanvasFit::AnchorOf(reference);
  return groupAnchors_.emplace(group, anchor).first->second;
}

SDL_FRect CanvasDrawer::Place(const gloam::ui::ScreenArea& reference, Anchor anchor) const {
  return ToSdl(fit_.Place(reference, anchor));
}

// Fits the words into the box, adds one run per line and returns the fit. The result lives in
// lastFit_, which the next call overwrites, so it has to be reported or read before Text is called
// again.
const FittedText& CanvasDrawer::Text(std::string_view text, SDL_FRect box, float wanted, SDL_Color colour,
                                     bool alignLeft, bool caret) {
  const TextMeasure& measure = measure_ ? *measure_ : kPlainMeasure;
  // The key holds the words, a separator character, and the box and wanted size in whole pixels.
  // Boxes 100.2 and 100.9 wide therefore share one fit.
  fitKey_.assign(text);
  fitKey_ += '\x1f';
  fitKey_ += std::to_string(static_cast<int>(box.w)) + "x" + std::to_string(static_cast<int>(box.h)) + "@" +
             std::to_string(static_cast<int>(wanted));
  auto it = fits_.find(fitKey_);
  if (it == fits_.end()) {
    // The whole cache is emptied rather than trimmed. Texts still in use are fitted again the next
    // time they are drawn.
    if (fits_.size() > 4096) fits_.clear();  // texts that change every frame (timers) would grow it
    const FittedText f = FitText(text, box.w, box.h, wanted, 7, measure);
    // Lines are stored as offset and length, not as views. The views from FitText point into this
    // call's text, which may be gone when the entry is used again.
    Fit fit{f.size, f.width, f.height, {}};
    for (std::string_view line : f.lines)
      fit.spans.emplace_back(static_cast<std::size_t>(line.data() - text.data()), line.size());
    it = fits_.emplace(fitKey_, std::move(fit)).first;
  }
  const Fit& fit = it->second;
  // Rebuilds the lines as views into the text passed now. Its bytes equal those in the key, so the
  // stored offsets hold.
  lastFit_.size = fit.size;
  lastFit_.width = fit.width;
  lastFit_.height = fit.height;
  lastFit_.lines.clear();
  for (const auto& [at, n] : fit.spans) lastFit_.lines.push_back(text.substr(at, n));
  // An empty field with the focus is handled apart: it gets a single run over the whole box to
  // carry the caret.
  if (text.empty() && caret) {
    out_->AddText({text, box, wanted, colour, alignLeft, caret, false});
    return lastFit_;
  }
  const float lineH = measure.LineHeight(fit.size);
  // Centres the block of lines in the box: three lines of 20 in a height of 100 start 20 down.
  // More lines than fit would stick out equally above and below.
  float y = box.y + (box.h - lineH * static_cast<float>(fit.spans.size())) / 2;
  // The caret goes to the last line only.
  for (std::size_t i = 0; i < lastFit_.lines.size(); ++i, y += lineH)
    out_->AddText({lastFit_.lines[i], {box.x, y, box.w, lineH}, fit.size, colour, alignLeft,
                   caret && i + 1 == lastFit_.lines.size(), true});
  return lastFit_;
}

void CanvasDrawer::Report(std::string path, std::string parent, std::string kind, SDL_FRect box, std::string_view text,
                          const FittedText* fitted, bool visible) {
  // With recording off, the report costs no more than building the arguments. Hit boxes and list
  // rows are stored elsewhere and do not depend on it.
  if (!recording_) return;
  LayoutEntry e;
  e.path = std::move(path);
  e.parent = std::move(parent);
  e.kind = std::move(kind);
  e.rect = FromSdl(box);
  e.text = std::string(text);
  // Sizes and lines are filled in only for real words, so an entry with empty text keeps its
  // defaults.
  if (fitted && !text.empty()) {
    e.textWidth = fitted->width;
    e.textHeight = fitted->height;
    for (std::string_view line : fitted->lines) e.lines.emplace_back(line);
  }
  e.visible = visible;
  layout_.report.widgets.push_back(std::move(e));
}

// Paints the rows of the open drop-down and records them for the pointer. A list whose box is
// inactive or has no rectangle is left out.
void CanvasDrawer::OpenList(const HostWidgets& host) {
  if (!host.openDropdown || !host.openDropdown->isActiveAndEnabled()) return;
  const gloam::SceneObject& o = host.openDropdown->gameObject();
  const auto* rect = o.GetComponent<gloam::ui::Rect>();
  if (!rect) return;
  const SDL_FRect box = Place(rect->referenceArea(), AnchorFor(o, rect->referenceArea()));
  // The list stays inside the panel that holds the box (else the window):
  // below the box when it fits, else above, else as many rows as fit and the
  // wheel scrolls the rest.
  SDL_FRect room{0, 0, width_, height_};
  // Takes the nearest ancestor with a rectangle and stops before the root. With none found, the
  // whole window is the room.
  for (const gloam::SceneObject* p = o.parent(); p && p->parent(); p = p->parent())
    if (const auto* r = p->GetComponent<gloam::ui::Rect>()) {
      room = Place(r->referenceArea(), AnchorFor(*p, r->referenceArea()));
      break;
    }
  const auto& options = host.openDropdown->options;
  const int count = static_cast<int>(options.size());
  const float rowH = box.h * 0.8f;
  const float below = room.y + room.h - (box.y + box.h);
  const float above = box.y - room.y;
  // Opens downwards when every row fits there or when there is at least as much room as above.
  // With rows of 40, six options, 150 below and 100 above, it opens down and shows three; with 300
  // above it opens up and shows all six.
  const bool down = below >= rowH * static_cast<float>(count) || below >= above;
  // At least one row is allowed, even in a room smaller than a row.
  const int fits = std::max(1, static_cast<int>((down ? below : above) / rowH));
  const int shown = std::min(count, fits);
  // Holds the scroll within the list: with six options and three shown, a scroll of 10 gives 3.
  // `shown` is never more than `count`, so the upper limit cannot fall below 0.
  const int first = std::clamp(host.listScroll, 0, count - shown);
  layout_.rowCount = count;
  layout_.firstRow = first;
  // A list that opens upwards ends at the box's top edge, so its start depends on how many rows
  // are shown.
  const float top = down ? box.y + box.h : box.y - rowH * static_cast<float>(shown);
  const SDL_FRect list{box.x, top, box.w, rowH * static_cast<float>(shown)};
  Report(PathOf(o) + "#list", PathOf(o), "list", list);
  for (int k = 0; k < shown; ++k) {
    const int i = first + k;
    const SDL_FRect r{box.x, top + rowH * static_cast<float>(k), box.w, rowH};
    const bool chosen = i == host.openDropdown->value();
    paint::Rect(*out_, r, chosen ? Rgba(0.3f, 0.45f, 0.75f) : Rgba(0.12f, 0.14f, 0.22f, 0.97f));
    paint::Rect(*out_, {r.x, r.y + r.h - 1, r.w, 1}, Rgba(0.4f, 0.5f, 0.7f));
    const SDL_FRect label{r.x + r.h * 0.3f, r.y, r.w - r.h * 0.6f, r.h};
    const std::string& option = options[static_cast<std::size_t>(i)];
    const FittedText& fitted = Text(option, label, r.h * 0.55f, SDL_Color{255, 255, 255, 255}, true);
    Report(PathOf(o) + "#list/" + std::to_string(i), PathOf(o) + "#list", "row", label, option, &fitted);
    // The pointer gets the full row and the option's real index, not its place on the screen, so a
    // choice is right in a scrolled list too.
    layout_.rows.push_back({FromSdl(r), i});
  }
  // Arrows say there is more above or below.
  const SDL_Color hint = Rgba(1, 1, 1, 0.8f);
  const float s = rowH * 0.18f;
  const float ax = box.x + box.w - rowH * 0.5f;
  if (first > 0) paint::Tri(*out_, {ax - s, top + s * 1.6f}, {ax + s, top + s * 1.6f}, {ax, top + s * 0.4f}, hint);
  if (first + shown < count) {
    const float b = top + list.h;
    paint::Tri(*out_, {ax - s, b - s * 1.6f}, {ax + s, b - s * 1.6f}, {ax, b - s * 0.4f}, hint);
  }
}

// Paints the dimming and the words for a paused or ended game, and returns whether either is up.
// The buttons are ordinary widgets that Draw paints afterwards.
bool CanvasDrawer::EndOfLifeAndPause(gloam::Engine& engine, const char* cause) {
  const gloam::SceneObject* exit = engine.Find("Canvas/ExitButton");
  const gloam::SceneObject* pause = engine.Find("Canvas/PausePanel");
  // The active exit button is the sign that the player has fallen; there is no separate flag here.
  // If the pause panel is active as well, the pause words win.
  const bool dead = exit && exit->activeInHierarchy();
  const bool paused = pause && pause->activeInHierarchy();
  if (!dead && !paused) return false;
  // The scene dims behind the buttons, so the screen reads as stopped.
  paint::Rect(*out_, {0, 0, width_, height_}, Rgba(0.02f, 0.0f, 0.04f, 0.62f));
  Report("Window/Dim", "", "overlay", {0, 0, width_, height_});
  const Anchor middle{0.5f, 0.5f};
  const SDL_FRect title = Place({560, 880, 800, 90}, middle);  // below the score at the top
  if (paused) {
    const FittedText& f = Text("paused", title, title.h * 0.7f, Rgba(0.95f, 0.93f, 0.85f), false);
    Report("Window/PauseTitle", "", "title", title, "paused", &f);
    return true;
  }
  // Without the score object or its component the title still appears and just the score line is
  // left out.
  const auto* score = engine.Find("Canvas/Score") ? engine.Find("Canvas/Score")->GetComponent<GUIScripts::score>() : nullptr;
  // Built text is stored in hostTexts_ because the fitted lines are views into it. A local string
  // would be gone when this method returns.
  hostTexts_.push_back(cause ? std::string("you fell: ") + cause : std::string("you fell"));
  const std::string& said = hostTexts_.back();
  const FittedText& f = Text(said, title, title.h * 0.7f, Rgba(0.95f, 0.35f, 0.3f), false);
  Report("Window/DeathTitle", "", "title", title, said, &f);
  if (!score) return true;
  hostTexts_.push_back("score " + std::to_string(score->getCurrentScore()) + "    best " +
                       std::to_string(score->getBestScore()));
  // Between the title and the save-me button (or "again").
  const SDL_FRect line = Place({560, 780, 800, 90}, middle);
  const FittedText& g = Text(hostTexts_.back(), line, line.h * 0.6f, Rgba(1.0f, 0.82f, 0.25f), false);
  Report("Window/DeathScore", "", "text", line, hostTexts_.back(), &g);
  return true;
}

// Draws the wheel from the positions of the disc's children, so the segments follow the scene's
// own layout and not a table here. It does nothing while the disc is missing or inactive.
void CanvasDrawer::CoinWheel(gloam::Engine& engine) {
  const gloam::SceneObject* disc = engine.Find("Canvas/Wheel/Disc");
  if (!disc || !disc->activeInHierarchy()) return;
  const auto* wheel = disc->GetComponent<roulette::roulette>();
  // The disc above the roll button, turned as the game turns it; each
  // segment where its collider sits on the disc, named by its prize.
  // A panel of its own, like the other panels, so the menu does not show through.
  const SDL_FRect panel = Place({560, 110, 800, 900}, {0.5f, 0.5f});
  paint::Rect(*out_, {0, 0, width_, height_}, Rgba(0, 0, 0, 0.45f));
  EdgedRoundRect(*out_, panel, panel.h * 0.03f, 2, Rgba(0.55f, 0.65f, 0.85f, 0.6f), Rgba(0.12f, 0.14f, 0.24f),
                 Rgba(0.07f, 0.08f, 0.14f));
  Report("Window/WheelPanel", "", "panel", panel);
  const SDL_FRect area = Place({700, 340, 520, 520}, {0.5f, 0.5f});
  const SDL_FPoint c{area.x + area.w / 2, area.y + area.h / 2};
  const float r = area.w / 2;
  // Degrees to radians: 90 becomes about 1.57.
  const float turn = disc->transform().eulerAngles().z * 3.14159265f / 180;
  const std::size_t n = disc->childCount();
  Report("Window/WheelDisc", "Window/WheelPanel", "wheel", area);
  paint::Disc(*out_, c, r * 1.04f, Rgba(0.85f, 0.7f, 0.3f), 64);
  const SDL_Color colours[2] = {Rgba(0.55f, 0.18f, 0.22f), Rgba(0.16f, 0.24f, 0.45f)};
  for (std::size_t i = 0; i < n; ++i) {
    const gloam::SceneObject& seg = *disc->GetChild(i);
    const gloam::Vector3 lp = seg.transform().localPosition();
    // Screen y goes down, the game's up: the angle is mirrored.
    const float a = std::atan2(-lp.y, lp.x) - turn;
    // Half of a segment's share of the circle: with eight segments, pi / 8 or 22.5 degrees to each
    // side of its middle.
    const float half = 3.14159265f / static_cast<float>(std::max<std::size_t>(n, 1));
    constexpr int kSteps = 8;
    // Eight thin triangles from the centre follow the curve of the rim. They are lighter at the
    // rim than at the centre.
    for (int k = 0; k < kSteps; ++k) {
      const float a0 = a - half + 2 * half * static_cast<float>(k) / kSteps;
      const float a1 = a - half + 2 * half * static_cast<float>(k + 1) / kSteps;
      paint::Tri(*out_, c, {c.x + r * std::cos(a0), c.y + r * std::sin(a0)}, {c.x + r * std::cos(a1), c.y + r * std::sin(a1)},
                 colours[i % 2], paint::Shade(colours[i % 2], 1.3f), paint::Shade(colours[i % 2], 1.3f));
    }
    // The name is centred two thirds of the way out and stays level while the disc turns, because
    // only its position follows the angle.
    const SDL_FRect label{c.x + r * 0.66f * std::cos(a) - r * 0.22f, c.y + r * 0.66f * std::sin(a) - r * 0.1f, r * 0.44f,
                          r * 0.2f};
    const FittedText& f = Text(seg.name(), label, label.h * 0.8f, SDL_Color{255, 255, 255, 255}, false);
    Report("Window/WheelDisc/" + seg.name(), "Window/WheelDisc", "text", label, seg.name(), &f);
  }
  paint::Disc(*out_, c, r * 0.12f, Rgba(0.9f, 0.8f, 0.45f), 24);
  // The pointer at the top, where the game's pointer reads the segment.
  paint::Tri(*out_, {c.x - r * 0.08f, area.y - r * 0.06f}, {c.x + r * 0.08f, area.y - r * 0.06f}, {c.x, area.y + r * 0.12f},
             Rgba(1.0f, 0.95f, 0.8f));
  // While the wheel is rolling it stays bright, even though it may already be marked as not
  // available.
  if (wheel && !wheel->isAvaliable && !wheel->IsRoll())
    paint::Disc(*out_, c, r, Rgba(0, 0, 0, 0.35f), 48);  // not available now: the disc dims like its button
}

void CanvasDrawer::SlotStrip(gloam::Engine& engine) {
  // The items are gathered by Draw's loop over the widgets in the same frame, so this has to run
  // after that loop.
  if (stripItems_.empty()) return;
  const gloam::SceneObject* strip = engine.Find("Canvas/Roulette/Strip");
  const gloam::SceneObject* start = engine.Find("Canvas/Roulette/Start");
  const gloam::SceneObject* end = engine.Find("Canvas/Roulette/End");
  if (!strip || !start || !end) return;
  // The strip's items move in the world from its start to its end; the
  // window shows that run as a band, the prize window in its middle.
  const float x0 = end->transform().position().x;
  const float x1 = start->transform().position().x;
  const float window = strip->transform().position().x;
  // The start must lie to the right of the end. The test also keeps the division for the scale
  // away from zero.
  if (x1 <= x0) return;
  const SDL_FRect band = Place({380, 290, 880, 150}, {0.5f, 0.5f});
  EdgedRoundRect(*out_, band, band.h * 0.2f, 2, Rgba(0.85f, 0.7f, 0.3f), Rgba(0.10f, 0.09f, 0.16f),
                 Rgba(0.06f, 0.05f, 0.10f));
  Report("Window/SlotStrip", "", "panel", band);
  // Pixels per world unit. For a run from -4 to 4 the band's width is divided by 8, and a prize
  // window at 0 lands in the band's middle.
  const float scale = band.w / (x1 - x0);
  const float midX = band.x + (window - x0) * scale;
  paint::Rect(*out_, {midX - band.h * 0.45f, band.y + 3, band.h * 0.9f, band.h - 6}, Rgba(1.0f, 0.85f, 0.3f, 0.25f));
  const float r = band.h * 0.36f;
  for (const gloam::SceneObject* item : stripItems_) {
    const float x = band.x + (item->transform().position().x - x0) * scale;
    if (x < band.x + r || x > band.x + band.w - r) continue;  // entering or leaving: hidden at the band's ends
    const SDL_FPoint c{x, band.y + band.h / 2};
    paint::Disc(*out_, c, r, Rgba(1.0f, 0.82f, 0.2f), 24);
    paint::Disc(*out_, c, r * 0.8f, Rgba(0.85f, 0.62f, 0.12f), 24);
    std::string name = item->name();
    // Leaves just the prize: "Image50(Clone)" becomes "50". The object itself is not renamed, as
    // this works on a copy.
    if (const auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at);
    if (name.starts_with("Image")) name.erase(0, 5);
    hostTexts_.push_back(std::move(name));
    const SDL_FRect label{c.x - r * 0.75f, c.y - r * 0.4f, r * 1.5f, r * 0.8f};
    Text(hostTexts_.back(), label, label.h * 0.8f, SDL_Color{255, 255, 255, 255}, false);
  }
}

void CanvasDrawer::Toast(const HostOverlay& overlay) {
  if (!overlay.toast) return;
  // Fades in and out over a tenth of its time at each end.
  const float t = static_cast<float>(overlay.toastAge);
  const float alpha = std::clamp(std::min(t, 1 - t) * 10, 0.0f, 1.0f);
  const SDL_FRect box = Place({60, 150, 1800, 84}, {0.5f, 1});
  paint::RoundRect(*out_, box, box.h * 0.3f, Rgba(0.05f, 0.05f, 0.08f, 0.88f * alpha), Rgba(0.08f, 0.07f, 0.12f, 0.88f * alpha));
  const SDL_FRect inside{box.x + box.h * 0.3f, box.y + box.h * 0.1f, box.w - box.h * 0.6f, box.h * 0.8f};
  // One line: a long answer gets smaller rather than wrapping.
  const TextMeasure& measure = measure_ ? *measure_ : kPlainMeasure;
  const float wanted = inside.h * 0.6f;
  const float wide = measure.Width(*overlay.toast, wanted);
  // Shrinks the size by the ratio of the room to the width: wanted 40, 1600 wide in a room of
  // 1200, gives 30. Rounding down errs towards fitting, and 7 is the floor, so a very long answer
  // can still run over.
  const float size = wide > inside.w ? std::max(7.0f, std::floor(wanted * inside.w / wide)) : wanted;
  const float lineH = measure.LineHeight(size);
  out_->AddText({*overlay.toast, {inside.x, inside.y + (inside.h - lineH) / 2, inside.w, lineH}, size,
                 Rgba(1, 1, 1, alpha), false, false, true});
  // Built by hand because this line skips Text, which might wrap it. Report needs the same
  // measurements for it as for the other texts.
  FittedText one{size, {std::string_view(*overlay.toast)}, measure.Width(*overlay.toast, size), lineH};
  Report("Window/Toast", "", "toast", inside, *overlay.toast, &one);
}

void CanvasDrawer::Draw(gloam::Engine& engine, const DrawView& view, const HostWidgets& host, DrawList& out,
                        const HostOverlay& overlay) {
  // Everything up to the scene check has to come first: the other methods paint through out_ and
  // place by fit_ and unit_. The window size is read again each frame, so a resize takes effect at
  // once.
  out_ = &out;
  width_ = static_cast<float>(engine.screenWidth());
  height_ = static_cast<float>(engine.screenHeight());
  fit_ = CanvasFit(width_, height_);
  unit_ = fit_.scale();
  layout_.Clear();
  layout_.fit = fit_;
  layout_.report.width = engine.screenWidth();
  layout_.report.height = engine.screenHeight();
  // Cleared at the start of a frame rather than at its end, so words built in one frame last until
  // the next one begins.
  hostTexts_.clear();
  stripItems_.clear();
  if (scene_ != &engine.activeScene()) {  // object addresses are only good within one scene
    // The text fits are not cleared here, because their keys hold words and sizes and no
    // addresses.
    scene_ = &engine.activeScene();
    captions_.clear();
    lastLabels_.clear();
    paths_.clear();
    groupAnchors_.clear();
    animations_.clear();
  }
  // Forgets clips that have stopped or been replaced. A destroyed object is recognised before its
  // components are asked for.
  std::erase_if(animations_, [](const Animation& a) {
    const auto* p = a.object->isDestroyed() ? nullptr : a.object->GetComponent<gloam::ClipPlayer>();
    return !p || p->playing() != a.clip;
  });

  if (!view.camera()) Title();

  bool endScreenDrawn = false;
  bool dimmed = false;  // the end-of-life or pause screen is up: the rest of the canvas stays behind it
  bool wheelDrawn = false;
  const gloam::SceneObject* exitButton = engine.Find("Canvas/ExitButton");
  const gloam::SceneObject* pausePanel = engine.Find("Canvas/PausePanel");
  // The order of the view is the order of painting, so later widgets cover earlier ones.
  for (const DrawView::Widget& w : view.widgets()) {
    gloam::ui::ScreenArea reference{};
    bool placed = false;
    bool overlay_ = false;
    // A widget without a rectangle of its own goes where the window places it,
    // else in its nearest placed parent's rectangle (a button's label), else nowhere.
    if (const auto* rect = w.object->GetComponent<gloam::ui::Rect>()) {
      reference = rect->referenceArea();
      placed = true;
    } else {
      const std::string_view parent = w.object->parent() ? std::string_view(w.object->parent()->name()) : "";
      for (const HudPlace& h : kHud)
        if (h.name == w.object->name() && (h.parent.empty() || h.parent == parent)) {
          reference = h.area;
          placed = true;
          overlay_ = h.name == "BloodOverlay";
        }
      // Widgets that the view marks as placed borrow the nearest ancestor's rectangle. They also
      // get that rectangle's anchor, since AnchorFor looks at the same ancestors.
      if (!placed && w.placed)
        for (const gloam::SceneObject* p = w.object->parent(); p; p = p->parent())
          if (const auto* rect = p->GetComponent<gloam::ui::Rect>()) {
            reference = rect->referenceArea();
            placed = true;
            break;
          }
    }
    if (!placed) {
      // Items of the slot strip have no rectangle and move in the world, so they are put aside for
      // SlotStrip. Other widgets without a place are not drawn.
      if (w.kind == DrawView::WidgetKind::Image && w.object->GetComponent<Item>()) stripItems_.push_back(w.object);
      continue;
    }
    // The end-of-life and pause buttons come over the dimmed scene.
    if (!endScreenDrawn && ((exitButton && (w.object == exitButton || w.object->parent() == pausePanel)) ||
                            w.object->name() == "AgainButton" || w.object->name() == "SaveMeButton")) {
      // Runs at the first widget that belongs to either screen. What was painted before ends up
      // under the dimming, and the buttons come out on top at full brightness.
      dimmed = EndOfLifeAndPause(engine, overlay.deathCause);
      endScreenDrawn = true;
    }
    // Walks up the ancestors, so a label inside one of these buttons counts as part of the screen
    // as well.
    bool onEndScreen = false;
    for (const gloam::SceneObject* o = w.object; o && !onEndScreen; o = o->parent())
      onEndScreen = o == exitButton || o == pausePanel || o->name() == "AgainButton" || o->name() == "SaveMeButton";
    // The coin wheel's panel and disc go under its first widget.
    if (!wheelDrawn && w.object->parent() && w.object->parent()->name() == "Wheel") {
      CoinWheel(engine);
      wheelDrawn = true;
    }
    const Anchor anchor = AnchorFor(*w.object, reference);
    // The blood overlay covers the whole window whatever its shape, while other widgets go through
    // the fit.
    const SDL_FRect box = overlay_ ? SDL_FRect{0, 0, width_, height_} : Place(reference, anchor);
    float scale = 1;
    float alpha = 1;
    SDL_FPoint centre{};
    const bool animated = Animated(engine, *w.object, box, scale, alpha, centre);
    const bool modal = IsModalPanel(w);
    // Darkens what has been painted so far. It is painted before the positions below are taken, so
    // the panel's clip does not shrink it; the clip's alpha is worked in by hand instead.
    if (modal) paint::Rect(out, {0, 0, width_, height_}, Rgba(0, 0, 0, 0.45f * alpha));
    // Marks where this widget's output begins. The dimming and the clip below change only what
    // lies past these marks, and plain indices stay valid when the lists grow.
    const std::size_t firstVertex = out.vertices.size();
    const std::size_t firstText = out.texts.size();
    const std::size_t firstEntry = layout_.report.widgets.size();
    const bool takesPointer = modal || w.kind == DrawView::WidgetKind::Button || w.kind == DrawView::WidgetKind::Toggle ||
                              w.kind == DrawView::WidgetKind::Slider || w.kind == DrawView::WidgetKind::Dropdown ||
                              w.kind == DrawView::WidgetKind::InputField;
    // Recorded in painting order, with the box at rest rather than in its animated place. A modal
    // panel is included although it is no control, but a widget without its own rectangle is not.
    if (takesPointer && w.object->GetComponent<gloam::ui::Rect>()) layout_.hits.push_back({FromSdl(box), anchor, w.object});
    if (w.kind != DrawView::WidgetKind::Text) {
      // The widget itself; its texts report themselves.
      const char* kind = modal ? "panel" : overlay_ ? "overlay" : KindName(w.kind);
      Report(PathOf(*w.object), w.object->parent() ? PathOf(*w.object->parent()) : "", kind, box);
    }
    Widget(engine, w, host, box);
    if (dimmed && !onEndScreen) {  // a HUD widget after the dimming is dimmed like the scene
      constexpr float kBehind = 0.38f;
      for (std::size_t i = firstVertex; i < out.vertices.size(); ++i) out.vertices[i].color = paint::Shade(out.vertices[i].color, kBehind);
      for (std::size_t i = firstText; i < out.texts.size(); ++i) out.texts[i].color = paint::Shade(out.texts[i].color, kBehind);
    }
    if (animated) {
      for (std::size_t i = firstVertex; i < out.vertices.size(); ++i) {
        SDL_Vertex& v = out.vertices[i];
        // Scales about the clip's centre: with the centre at 100 and a scale of 0.8, a vertex at
        // 120 moves to 116.
        v.position = {centre.x + (v.position.x - centre.x) * scale, centre.y + (v.position.y - centre.y) * scale};
        v.color.a = static_cast<Uint8>(static_cast<float>(v.color.a) * alpha);
      }
      for (std::size_t i = firstText; i < out.texts.size(); ++i) {
        // Texts are separate from the vertices and need the same treatment, including the letter
        // size, or the words would not shrink with their button.
        TextRun& t = out.texts[i];
        t.box = {centre.x + (t.box.x - centre.x) * scale, centre.y + (t.box.y - centre.y) * scale, t.box.w * scale,
                 t.box.h * scale};
        t.size *= scale;
        t.color.a = static_cast<Uint8>(static_cast<float>(t.color.a) * alpha);
      }
      // Mid-animation a widget is not where it rests: not "visible" for a layout check.
      if (alpha < 0.99f || std::fabs(scale - 1) > 0.01f)
        for (std::size_t i = firstEntry; i < layout_.report.widgets.size(); ++i) layout_.report.widgets[i].visible = false;
    }
  }
  // Covers frames in which no widget of those screens came up in the loop but one of them may
  // still be active. There are no widgets left to dim, so the result is not needed.
  if (!endScreenDrawn) EndOfLifeAndPause(engine, overlay.deathCause);

  SlotStrip(engine);
  // An open drop-down list goes over everything, then the answer to the last press.
  OpenList(host);
  Toast(overlay);
  out.CloseTriangles();
}

}  // namespace gloamrest::desktop
