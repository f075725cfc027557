/*
 * Passes a component's requests to the engine of the object that owns it. The enabled flag is only
 * a wish: the engine combines it with the object's state and keeps the result in live_.
 */
#include <gloamrest/engine/core/Component.h>
#include "platform/engine/core/EngineAccess.h"

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::ChangeEnabled(bool enabled) {
  enabled_ = enabled;
  // On a dormant object only the flag changes; Engine::Wake lets it take effect later.
  if (owner_ && !owner_->dormant_) internal::EngineAccess::ActivationChanged(owner_->engine(), *this);
}

bool Component::isActiveAndEnabled() const { return live_; }

std::string Component::typeName() const {
  // typeid(*this) gives the derived type; an unregistered one falls back to the compiler's own
  // spelling of its name.
  if (const TypeInfo* info = ComponentRegistry::Global().Find(std::type_index(typeid(*this)))) return info->name;
  return typeid(*this).name();
}

RoutineId Component::StartRoutine(Routine routine) { return internal::EngineAccess::StartRoutine(owner_->engine(), *this, std::move(routine)); }

void Component::StopRoutine(RoutineId id) { internal::EngineAccess::StopRoutine(owner_->engine(), *this, id); }

void Component::StopAllRoutines() { internal::EngineAccess::StopAllRoutines(owner_->engine(), *this); }

}  // namespace gloam
