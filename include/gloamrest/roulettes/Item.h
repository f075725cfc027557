#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Transform.h>

// A picture on the slot strip: moves at the strip's common speed and goes back
// to the object pool when the strip is emptied.
class Item : public gloam::Component {
public:
  // The clone's own transform, looked up on first use and kept.
  gloam::Transform& cachedTransform();
  void RecycleThis();

protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

private:
  gloam::Transform* _cachedTransform = nullptr;
};
