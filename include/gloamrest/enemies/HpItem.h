#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>

namespace other {

// A health pickup in the arena: back to the pool after five seconds unless a
// tap takes it first.
class HpItem : public gloam::Component {
public:
  static constexpr float kLifetime = 5.0f;

protected:
  void OnEnable() override;

private:
  gloam::Routine DestroyItem();
};

}  // namespace other
