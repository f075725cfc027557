#include <gloamrest/roulettes/Item.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/roulettes/Roulette.h>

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
  if (engine.pool().IsParked(&gameObject()))
    engine.Destroy(&gameObject());
  else
    gloam::ObjectPool::RecycleObject(&gameObject());
}

GLOAM_REGISTER_COMPONENT(Item, "Item");
