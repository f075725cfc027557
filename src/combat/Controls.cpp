/*
 * Turns mouse and touch input into orders for zombies, healing and broken grabs. A press stores a
 * ray and its x; the release casts that stored ray, so the target is whatever lies under the press
 * point, not the release point. Dispatch then picks the action by tag, and only swipes use the
 * release x. Mouse and touches share this one press state, so the latest press replaces any
 * earlier one. Boss and telekinesis progress is kept in counters from tap to tap, until the blow
 * that completes it resets them.
 */
#include <gloamrest/combat/Controls.h>

#include <charconv>
#include <string>

#include <gloamrest/enemies/ZombieBoss.h>
#include <gloamrest/enemies/ZombieJump.h>
#include <gloamrest/enemies/ZombieUsual.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/device/Input.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>
#include "match/MatchFactsRaise.h"

namespace other {

namespace facts = gloamrest::facts;

void Controls::Start() {
  countTouch = 0;
  countHitZombieTelekinesis = 0;
}

void Controls::Update() {
  // A pending telekinesis count keeps the label up.
  if (gloam::Time::time() - timeHit > kLabelTimeout && countHitZombieTelekinesis <= 0) hitLabel->text.clear();

  // Presses are handled before releases, so a click that begins and ends within one update still
  // has its ray.
  if (gloam::Input::GetMouseButtonDown(0)) Press(gloam::Input::mousePosition());
  if (gloam::Input::GetMouseButtonUp(0)) Release(gloam::Input::mousePosition().x);

  for (const gloam::Touch& touch : gloam::Input::touches()) {
    if (touch.phase == gloam::TouchPhase::Began) Press({touch.position.x, touch.position.y, 0});
    if (touch.phase == gloam::TouchPhase::Ended) Release(touch.position.x);
  }
}

void Controls::Press(gloam::Vector3 screenPoint) {
  // Without a camera the press aims at nothing, rather than at an older press's line.
  const gloam::Camera* camera = gloam::Camera::main();
  ray = camera ? camera->ScreenPointToRay(screenPoint) : gloam::Ray{};
  startTouch = screenPoint.x;
}

void Controls::Release(float endX) {
  const gloam::Vector3& d = ray.direction;
  if (d.x == 0 && d.y == 0 && d.z == 0) return;  // no press has made a ray yet
  // The cast is made at release time, against where the objects stand then.
  if (!gloam::Physics::Raycast(ray, hit)) return;
  Dispatch(hit.gameObject(), endX);
}

void Controls::Dispatch(gloam::SceneObject& picked, float endX) {
  // A tagged object without its component is ignored as a whole: no event,
  // no hands trigger, no count.
  const std::string& tag = picked.tag();
  if (tag == "Zombie") {
    if (auto* zombie = picked.GetComponent<AI::ZombieUsual>()) Swipe(*zombie, endX);
  } else if (tag == "ZombieJump" || tag == "ZombieJumpRight") {
    if (auto* zombie = picked.GetComponent<AI::ZombieJump>()) Swipe(*zombie, endX);
  } else if (tag == "ZombieBoss") {
    if (auto* boss = picked.GetComponent<AI::ZombieBoss>()) BossTap(*boss);
  } else if (tag == "Hp") {
    HealTap(picked);
  } else if (tag == "ZombieTelekinesis") {
    TelekinesisTap(picked);
  }
}

// Only the sign of the horizontal travel matters: a press at 300 released at 440 gives 140, an
// order to the right. With no travel nothing happens, so a plain tap spends no energy.
void Controls::Swipe(AI::Zombie& zombie, float endX) {
  endTouch = endX;
  const float dx = endTouch - startTouch;
  if (dx > 0) {
    EventManager::UseEnergy();
    anim->SetTrigger("Right");
    zombie.GiveOrder(facts::Order::Right, facts::Source::Swipe);
  } else if (dx < 0) {
    EventManager::UseEnergy();
    anim->SetTrigger("Left");
    zombie.GiveOrder(facts::Order::Left, facts::Source::Swipe);
  }
}

// Each tap adds a step that depends on the current energy name, and the boss falls once the sum
// reaches kBossFalls. countTouch holds that sum, while bossTaps holds the number of taps for the
// raised facts.
void Controls::BossTap(AI::Zombie& boss) {
  timeHit = gloam::Time::time();
  std::int32_t step = kPlainTap;
  if (LevelManager::nameEnergy == "Red")
    step = kRedTap;
  else if (LevelManager::nameEnergy == "Black")
    step = kBlackTap;
  countTouch += step;
  ++bossTaps;
  ShowCount("Hit", countTouch);
  hitAnimation->Play();
  const bool falls = countTouch >= kBossFalls;
  if (facts::internal::Listening()) {
    // Rounds up to the taps still needed at the present step. If 10 were needed, 4 reached and the
    // step 4, this gives (10 - 4 + 4 - 1) / 4 = 2.
    const std::int32_t left = falls ? 0 : (kBossFalls - countTouch + step - 1) / step;
    facts::internal::Raise(facts::BossTapped{&boss.gameObject(), bossTaps, left, countTouch, kBossFalls});
  }
  if (falls) {
    hitLabel->text.clear();
    EventManager::UseEnergy();
    anim->SetTrigger("Down");
    boss.GiveOrder(facts::Order::Down, facts::Source::Tap);
    countTouch = 0;
    // Raised before bossTaps is cleared, since the fact carries the total for this fall.
    if (facts::internal::Listening()) facts::internal::Raise(facts::BossFell{&boss.gameObject(), bossTaps});
    bossTaps = 0;
  }
}

void Controls::HealTap(gloam::SceneObject& pickup) {
  // Read before Heal, so that the fact can report the health on both sides of the pickup.
  const float before = AI::PlayerController::Hp;
  gloam::ObjectPool::RecycleObject(&pickup);
  EventManager::Heal();
  if (facts::internal::Listening())
    facts::internal::Raise(facts::PickupTaken{&pickup, before, AI::PlayerController::Hp});
}

void Controls::TelekinesisTap(gloam::SceneObject& zombie) {
  // It cannot be hurt before it holds the player.
  if (!EventManager::isAllBlock) return;
  ++countHitZombieTelekinesis;
  ShowCount("Hit ", countHitZombieTelekinesis);
  hitAnimation->Play();
  // The comparison is strict, so the grab breaks one tap after the limit: a limit of 5 would need
  // a sixth tap.
  if (countHitZombieTelekinesis > kTelekinesisTaps) {
    const std::int32_t taps = countHitZombieTelekinesis;
    // Zeroing the count also lets Update clear the label on timeout again; taps keeps the total
    // for the fact.
    countHitZombieTelekinesis = 0;
    hitLabel->text.clear();
    EventManager::KillZombieTelekinesis();
    if (facts::internal::Listening()) facts::internal::Raise(facts::GrabBroken{&zombie, taps});
  }
}

// An int32 takes up to 11 characters with its sign, so the prefix may have at most 21. No
// terminator is written because assign takes the range.
void Controls::ShowCount(const char* prefix, std::int32_t count) {
  // Short enough to stay in the text's own buffer: no allocation per tap.
  char buffer[32];
  char* end = buffer;
  for (const char* p = prefix; *p; ++p) *end++ = *p;
  end = std::to_chars(end, buffer + sizeof buffer, count).ptr;
  hitLabel->text.assign(buffer, end);
}

void Controls::Reflect(gloam::TypeBuilder<Controls>& t) {
  t.Field("anim", &Controls::anim)
      .Field("hitLabel", &Controls::hitLabel)
      .Field("hitAnimation", &Controls::hitAnimation)
      .Check([](const Controls& c) -> std::string {
        // Collects every missing reference into one message, and an empty string means none is
        // missing. The handlers use all three without testing them for null.
        std::string missing;
        auto need = [&](bool present, const char* what) {
          if (!present) missing += missing.empty() ? what : std::string(", ") + what;
        };
        need(c.anim != nullptr, "anim (the hands' Animator)");
        need(c.hitLabel != nullptr, "hitLabel (UI::Text)");
        need(c.hitAnimation != nullptr, "hitAnimation (ClipPlayer)");
        return missing.empty() ? std::string() : "combat input needs: " + missing;
      });
}

}  // namespace other

GLOAM_REGISTER_COMPONENT(other::Controls, "other::Controls");
