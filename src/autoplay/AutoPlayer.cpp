/*
 * Plays the game by injecting mouse presses and releases, choosing its targets from the scene
 * objects and widgets it finds. BeforeStep takes at most one action per call: a press made in one
 * call is released in the next, and a pause must then pass before another choice. The choices run
 * in a fixed order, from the end-of-life screen through urgent targets to the nearest walker.
 * Skill shapes the play through the reaction delay, the pause and the aim error, all fixed at
 * construction.
 */
#include <gloamrest/autoplay/AutoPlayer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Rect.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/world/Camera.h>
#include "autoplay/Walkers.h"

namespace gloamrest::autoplay {
namespace {

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Reads the stock from the label as a player would. A missing label, empty text or text that does
// not start with a digit counts as 0, so "3" gives 3 but "x3" gives 0.
int StockShown(gloam::Engine& engine) {
  gloam::SceneObject* label = engine.Find("Canvas/SkillButton/Count");
  const auto* text = label ? label->GetComponent<gloam::ui::Text>() : nullptr;
  if (!text || text->text.empty() || !std::isdigit(static_cast<unsigned char>(text->text.front()))) return 0;
  return std::atoi(text->text.c_str());
}

}  // namespace

// The delays and the error are derived from the clamped skill_, so it must be initialised before
// them. Skill 0.5 gives a reaction of 0.84, a pause of 0.325 and an aim error of 45.
AutoPlayer::AutoPlayer(gloam::Engine& engine, float skill, std::uint32_t seed)
    : engine_(engine),
      skill_(std::clamp(skill, 0.0f, 1.0f)),
      rng_(seed ^ 0x9e3779b9u),
      reaction_(Lerp(1.6f, 0.08f, skill_)),
      pause_(Lerp(0.6f, 0.05f, skill_)),
      aimError_(Lerp(90.0f, 0.0f, skill_)) {}

// The offset is drawn separately for x and y, so a shot lands within a square around the target
// and may miss it. At full skill the point comes back exact and no random number is used.
gloam::Vector2 AutoPlayer::Aim(gloam::Vector2 at) {
  if (aimError_ <= 0) return at;
  std::uniform_real_distribution<float> off(-aimError_, aimError_);
  return {at.x + off(rng_), at.y + off(rng_)};
}

void AutoPlayer::Tap(gloam::Vector2 at) {
  engine_.input().PressMouse(at.x, at.y);
  releasePending_ = true;
  releaseAt_ = at;
}

// Only the press happens here; BeforeStep sends the release dx to the side on its next call.
void AutoPlayer::Swipe(gloam::Vector2 at, float dx) {
  engine_.input().PressMouse(at.x, at.y);
  releasePending_ = true;
  releaseAt_ = {at.x + dx, at.y};
}

// Widgets are pressed at their exact centre, without aim error. False means nothing was pressed,
// so the caller can try something else.
bool AutoPlayer::TapWidget(const char* path) {
  gloam::SceneObject* o = engine_.Find(path);
  if (!o || !o->activeInHierarchy()) return false;
  const auto* rect = o->GetComponent<gloam::ui::Rect>();
  if (!rect) return false;
  Tap(rect->screenArea().center());
  return true;
}

// Tests a point one unit above the object's origin, and rejects it behind the camera or off the
// screen. The output is written only on success.
bool AutoPlayer::Visible(gloam::SceneObject& object, gloam::Vector2& screen) const {
  const gloam::Camera* camera = engine_.mainCamera();
  if (!camera) return false;
  const gloam::Vector3 p = camera->WorldToScreenPoint(object.transform().position() + gloam::Vector3{0, 1, 0});
  if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > static_cast<float>(engine_.screenWidth()) ||
      p.y > static_cast<float>(engine_.screenHeight()))
    return false;
  screen = {p.x, p.y};
  return true;
}

// The first call for an object starts its clock and later calls keep that start. This delay runs
// on time(), while the pause between actions runs on unscaledTime().
bool AutoPlayer::Ready(gloam::SceneObject& object) {
  auto [it, fresh] = firstSeen_.try_emplace(&object, engine_.time());
  return engine_.time() - it->second >= reaction_;
}

void AutoPlayer::BeforeStep() {
  if (releasePending_) {
    engine_.input().ReleaseMouse(releaseAt_.x, releaseAt_.y);
    releasePending_ = false;
    nextActionAt_ = engine_.unscaledTime() + pause_;
    return;
  }
  if (engine_.unscaledTime() < nextActionAt_) return;

  // The end-of-life screen: revive while stock lasts, else start again.
  if (gloam::SceneObject* again = engine_.Find("Canvas/AgainButton"); again && again->activeInHierarchy()) {
    if (!TapWidget("Canvas/SaveMeButton")) TapWidget("Canvas/AgainButton");
    return;
  }

  // What is on screen now.
  gloam::SceneObject* hands = engine_.Find("Hands");
  if (!hands) return;
  const gloam::Vector3 h = hands->transform().position();
  gloam::SceneObject* grabber = nullptr;
  gloam::SceneObject* pickup = nullptr;
  gloam::SceneObject* target = nullptr;
  float nearest = 1e9f;
  int close = 0;
  for (const auto& root : engine_.activeScene().roots()) {
    ForActive(*root, [&](gloam::SceneObject& o) {
      if (o.CompareTag("ZombieTelekinesis")) grabber = &o;
      if (o.CompareTag("Hp")) pickup = &o;
      // Knocked walkers neither become targets nor add to the crowd count.
      if (!IsWalker(o) || Knocked(o)) return;
      const float d = gloam::Vector3::Distance(o.transform().position(), h);
      if (d < 7) ++close;
      gloam::Vector2 s;
      // Ready stands last because it starts the reaction clock, which should not run for a walker
      // that is out of view or farther than the best so far.
      if (d < nearest && Visible(o, s) && Ready(o)) {
        nearest = d;
        target = &o;
      }
    });
  }
  // Forgetting inactive objects makes one that is later activated again wait out the full reaction
  // delay.
  std::erase_if(firstSeen_, [](const auto& e) { return !e.first->activeInHierarchy(); });

  gloam::Vector2 at;
  if (grabber && Visible(*grabber, at) && Ready(*grabber)) {
    Tap(Aim(at));
    return;
  }
  const auto* bar = engine_.Find("Canvas/hpBar") ? engine_.Find("Canvas/hpBar")->GetComponent<gloam::ui::Slider>() : nullptr;
  if (pickup && bar && bar->value() < 0.999f && Visible(*pickup, at) && Ready(*pickup)) {
    Tap(Aim(at));
    return;
  }
  // TapWidget comes last in the condition because it presses. If it cannot, the choice falls
  // through to the options below.
  if (close >= 3 && StockShown(engine_) > 0 && TapWidget("Canvas/SkillButton")) return;
  if (close >= 2) {
    gloam::SceneObject* wind = engine_.Find("Canvas/WindBar");
    const auto* fill = wind ? wind->GetComponent<gloam::ui::Image>() : nullptr;
    if (fill && fill->fillAmount >= 1.0f && TapWidget("Canvas/WindButton")) return;
  }
  if (target && Visible(*target, at)) {
    if (target->CompareTag("ZombieBoss")) {
      Tap(Aim(at));
    } else {
      // Fling it towards the nearer wall: screen right is world +x.
      const float dx = target->transform().position().x >= h.x ? 140.0f : -140.0f;
      // The aim error moves both ends of the swipe alike, so the direction survives a poor aim.
      Swipe(Aim(at), dx);
    }
  }
}

}  // namespace gloamrest::autoplay
