#include "roulettes/Item.h"

#include "platform/engine/Engine.h"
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

// A clone still on the strip goes back to the pool; one already parked there
// is not handed out any more, so it is destroyed, as the pool does with
// whatever it did not hand out. The pool makes new clones when it runs short.
void Item::RecycleThis() {
  gloam::Engine& engine = gloam::Engine::Current();
  if (engine.Pool().IsParked(&gameObject()))
    engine.Destroy(&gameObject());
  else
    gloam::ObjectPool::RecycleObject(&gameObject());
}

GLOAM_REGISTER_COMPONENT(Item, "Item");
