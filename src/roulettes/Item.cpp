#include "roulettes/Item.h"

#include "platform/engine/ObjectPool.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/scenedata/Registration.h"
#include "roulettes/Roulette.h"

namespace {

constexpr float kUnitsPerSpeed = 100.0f;  // world units per second at speed 1

}  // namespace

gloam::Transform& Item::cachedTransform() {
  if (!_cachedTransform) _cachedTransform = &transform();
  return *_cachedTransform;
}

// Made once per clone; a clone parked in the pool stays subscribed.
void Item::Start() { Roulette::RecycleItemsEvent.Subscribe(other::Callback::Bind(this, &Item::RecycleThis)); }

void Item::OnDestroy() { Roulette::RecycleItemsEvent.Unsubscribe(other::Callback::Bind(this, &Item::RecycleThis)); }

void Item::Update() {
  cachedTransform().Translate({-Roulette::speed * kUnitsPerSpeed * gloam::Time::deltaTime(), 0, 0}, gloam::Space::Self);
}

void Item::RecycleThis() { gloam::ObjectPool::RecycleObject(&gameObject()); }

GLOAM_REGISTER_COMPONENT(Item, "Item");
