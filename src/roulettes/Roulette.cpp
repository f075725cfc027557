/*
 * Runs a strip of prizes that speeds up, slows down and stops on a winner. Play starts the Spin
 * routine, which sets isPlay and isSpeedUp, and Update turns those flags into changes of the
 * shared speed. Each StartPoint::ItemExit event makes GenerateNewItem draw and spawn another item.
 * OnTriggerStay2D records the name of the touching object, and once speed is zero the routine
 * clears isPlay and raises the win events; ShowWinnerItem can then find the prize by that name.
 */
#include <gloamrest/roulettes/Roulette.h>

#include <string_view>

#include <fmt/format.h>

#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/RunningFlag.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/world/Collider2D.h>
#include <gloamrest/roulettes/StartPoint.h>
#include "platform/engine/core/ThreadStatics.h"

namespace {

constexpr std::string_view kCloneSuffix = "(Clone)";
constexpr float kRamp = 2.0f;      // speed units per second, both ways
constexpr int kTimeChoices = 3;    // minTime, minTime + 1 or minTime + 2 seconds
constexpr int kRareOdds = 25;      // a drawn Rare set keeps its place
constexpr int kRareHit = 1;        // one time in 25
constexpr float kStopTest = 1.0f;  // seconds between the tests for a stopped strip

using gloam::RunningFlag;

[[maybe_unused]] const bool kStripIsPerThread = gloam::ThreadStatics::Register([] { Roulette::speed = 0; });

}  // namespace

void Roulette::Start() {
  StartPoint::ItemExit.Subscribe(other::Callback::Bind(this, &Roulette::GenerateNewItem));
  // speed is static and Item reads it too, so a value left by an earlier Roulette must be cleared.
  speed = 0;
  isPlay = false;
  isSpeedUp = false;
  selectedItem.clear();
}

// ItemExit is static; without this it would go on calling into a destroyed component.
void Roulette::OnDestroy() { StartPoint::ItemExit.Unsubscribe(other::Callback::Bind(this, &Roulette::GenerateNewItem)); }

void Roulette::OnEnable() {
  // Deactivation mid-spin ends the routine but leaves isPlay set, which would
  // refuse every later Play; brake to a stop and pay instead.
  if (isPlay && !spinRunning_) StartRoutine(Brake());
}

void Roulette::Play() {
  if (!isPlay) StartRoutine(Spin());
}

gloam::Routine Roulette::Spin() {
  // OnEnable reads spinRunning_ to tell a live routine from one that deactivation has ended.
  RunningFlag running(spinRunning_);
  GenerateNewItem();
  Started.Invoke();
  if (StartedEvent.size() > 0) StartedEvent.Raise();
  isPlay = true;
  isSpeedUp = true;
  co_await gloam::WaitForSeconds{static_cast<float>(gloam::Random::Range(minTime, minTime + kTimeChoices))};
  // From here Update brakes the strip. The loop looks only once per kStopTest, so the win events
  // can come about a second after the strip has stopped.
  isSpeedUp = false;
  while (isPlay && speed != 0) co_await gloam::WaitForSeconds{kStopTest};
  isPlay = false;
  Win.Invoke();
  if (WinEvent.size() > 0) WinEvent.Raise();
}

// Repeats the second half of Spin, without a new item, start events or a timed run.
gloam::Routine Roulette::Brake() {
  RunningFlag running(spinRunning_);
  isSpeedUp = false;
  while (isPlay && speed != 0) co_await gloam::WaitForSeconds{kStopTest};
  isPlay = false;
  Win.Invoke();
  if (WinEvent.size() > 0) WinEvent.Raise();
}

void Roulette::Update() {
  if (!isPlay) return;
  const float dt = gloam::Time::deltaTime();
  const float top = static_cast<float>(maxSpeed);
  if (isSpeedUp) {
    // A step may carry speed a little past top; the next frame of speeding up sets it back to
    // exactly top.
    if (speed < top)
      speed += kRamp * dt;
    else
      speed = top;
  } else {
    // The last step can go below zero, as from 0.01 to -0.03 with a dt of 0.02. The next frame
    // then sets exactly 0, the value for which the routines wait.
    if (speed > 0)
      speed -= kRamp * dt;
    else
      speed = 0;
  }
}

void Roulette::GenerateNewItem() {
  if (items.empty()) return;
  // The upper bound is exclusive, so the index stays within items.
  const int index = gloam::Random::Range(0, static_cast<int>(items.size()));
  const ItemSet& drawn = items[static_cast<std::size_t>(index)];
  if (drawn.chance == Chance::Rare)
    TryChance(drawn.chance, index);
  else
    objectToSpawn = drawn.template_;
  if (objectToSpawn) SpawnAtOrigin(*objectToSpawn, pointOfStart);
}

void Roulette::TryChance(Chance chance, int index) {
  const int count = static_cast<int>(items.size());
  // With no other set to stand in, the search below would never end.
  if ((chance == Chance::Rare && gloam::Random::Range(0, kRareOdds) == kRareHit) || count < 2) {
    objectToSpawn = items[static_cast<std::size_t>(index)].template_;
    return;
  }
  int other = index;
  while (other == index) other = gloam::Random::Range(0, count);
  objectToSpawn = items[static_cast<std::size_t>(other)].template_;
}

gloam::SceneObject* Roulette::SpawnAtOrigin(const gloam::Template& prefab, gloam::SceneObject* parent) {
  gloam::SceneObject* clone = gloam::ObjectPool::SpawnObject(prefab, parent);
  if (clone) {
    // A reused clone keeps the local place it was recycled at.
    clone->transform().SetLocalPosition({});
    clone->transform().SetLocalRotation(gloam::Quaternion::identity());
  }
  return clone;
}

// Overwritten on each report, so the name is that of the last object to touch. It may still carry
// the clone suffix.
void Roulette::OnTriggerStay2D(gloam::Collider2D& other) { selectedItem = other.gameObject().name(); }

// "Coin(Clone)" gives "Coin". A name without the suffix comes back unchanged, so ShowWinnerItem
// can store the result and be called again.
std::string Roulette::GetWinnerItem() const {
  const auto at = selectedItem.find(kCloneSuffix);
  return at == std::string::npos ? selectedItem : selectedItem.substr(0, at);
}

void Roulette::ShowWinnerItem() {
  selectedItem = GetWinnerItem();
  gloam::Log::Info("Winner item is: " + selectedItem);
  // The first set whose template has the winner's name is used; when none matches, nothing is
  // spawned.
  for (const ItemSet& set : items) {
    if (set.template_ && set.template_->name() == selectedItem) {
      SpawnAtOrigin(*set.template_, &gameObject());
      return;
    }
  }
}

void Roulette::RecycleAllItems() {
  // The event comes first because Item::RecycleThis destroys a clone that is already parked;
  // raised after RecycleAllOf, it would destroy the clones just returned to the pool.
  if (RecycleItemsEvent.size() > 0) RecycleItemsEvent.Raise();
  // The strip's clones are those of its item templates.
  for (const ItemSet& set : items)
    if (set.template_) gloam::ObjectPool::RecycleAllOf(*set.template_);
}

void Roulette::ItemSet::Reflect(gloam::TypeBuilder<ItemSet>& t) {
  // The data key is "template", a C++ keyword, hence the underscore on the member.
  t.Field("template", &ItemSet::template_).Field("chance", &ItemSet::chance);
}

void Roulette::Reflect(gloam::TypeBuilder<Roulette>& t) {
  t.Field("maxSpeed", &Roulette::maxSpeed)
      .Field("minTime", &Roulette::minTime)
      .Field("items", &Roulette::items)
      .Field("pointOfStart", &Roulette::pointOfStart)
      .Field("Win", &Roulette::Win)
      .Field("Started", &Roulette::Started)
      .Method("Play", &Roulette::Play)
      .Method("ShowWinnerItem", &Roulette::ShowWinnerItem)
      .Method("RecycleAllItems", &Roulette::RecycleAllItems)
      .Method("GenerateNewItem", &Roulette::GenerateNewItem);
  // Returns the first problem found, or an empty string when there is none.
  t.Check([](const Roulette& r) -> std::string {
    if (r.items.empty()) return "items: the strip needs at least one item set";
    bool anyRare = false;
    for (std::size_t i = 0; i < r.items.size(); ++i) {
      const ItemSet& set = r.items[i];
      if (!set.template_) return fmt::format("items[{}]: needs a template, the prize it stands for", i);
      if (set.chance != Chance::Default && set.chance != Chance::Rare)
        return fmt::format("items[{}].chance: must be 0 (Default) or 1 (Rare)", i);
      anyRare = anyRare || set.chance == Chance::Rare;
    }
    // A lone Rare set would meet the count < 2 case in TryChance and be handed out on every draw.
    if (anyRare && r.items.size() < 2)
      return "items: a Rare set needs at least one other set to stand in for it; add another set";
    if (!r.pointOfStart) return "pointOfStart: needs the object new items appear under";
    return "";
  });
}

GLOAM_REGISTER_COMPONENT(Roulette, "Roulette");
