#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Routine.h>

namespace other {

/// A health pickup in the arena (the template "HpItem", tag "Hp", brought by other::HpSpawn): back
/// to the pool five seconds after each activation unless a tap takes it first (other::Controls
/// recycles it and raises HealEvent).
class HpItem : public gloam::Component {
public:
  /// Seconds of game time a pickup stays in the arena.
  static constexpr float kLifetime = 5.0f;

protected:
  void OnEnable() override;

private:
  gloam::Routine DestroyItem();
};

}  // namespace other
