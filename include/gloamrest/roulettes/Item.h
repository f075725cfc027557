#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Transform.h>

/// A picture on the slot strip (on the shop's item templates "Image5", "ImageHand5" ...): moves
/// left at Roulette::speed and goes back to the object pool when the strip is emptied.
class Item : public gloam::Component {
public:
  /// The clone's own transform, looked up on first use and kept.
  gloam::Transform& cachedTransform();
  /// Back to the pool; a clone already parked there is destroyed instead (the RecycleItemsEvent
  /// handler).
  void RecycleThis();

protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  gloam::Transform* _cachedTransform = nullptr;
};
