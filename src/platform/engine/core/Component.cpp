#include <gloamrest/engine/core/Component.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::ChangeEnabled(bool enabled) {
  enabled_ = enabled;
  if (owner_ && !owner_->dormant_) owner_->engine().ActivationChanged(*this);
}

bool Component::isActiveAndEnabled() const { return live_; }

std::string Component::TypeName() const {
  if (const TypeInfo* info = ComponentRegistry::Global().Find(std::type_index(typeid(*this)))) return info->name;
  return typeid(*this).name();
}

RoutineId Component::StartRoutine(Routine routine) { return owner_->engine().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(RoutineId id) { owner_->engine().StopRoutine(*this, id); }

void Component::StopAllRoutines() { owner_->engine().StopAllRoutines(*this); }

}  // namespace gloam
