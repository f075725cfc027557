/*
 * Binds the fields of the effect components and runs the gaze pointer. Update casts a ray from the
 * screen center, finds a target through TargetOf and calls exit on the old target and enter on the
 * new one only when they differ. Trigger acts on the target that the last Update left, and
 * OnDisable ends the gaze.
 */
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/ParticleSystem.h>
#include <gloamrest/engine/media/Renderer.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/world/GazePointer.h>
#include <gloamrest/engine/world/Physics.h>

namespace gloam {

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
  t.Field("startSize", &ParticleSystem::startSize).Field("playOnAwake", &ParticleSystem::playOnAwake);
}

void Material::Reflect(TypeBuilder<Material>& t) { t.Field("mainTexture", &Material::mainTexture); }

void Renderer::Reflect(TypeBuilder<Renderer>& t) { t.Field("material", &Renderer::material_); }

void GazePointer::Reflect(TypeBuilder<GazePointer>& t) {
  // Listing Trigger as a method lets a call in scene data name it.
  t.Field("maxDistance", &GazePointer::maxDistance).Method("Trigger", &GazePointer::Trigger);
}

namespace {
// The gaze target on the hit object or the nearest of its parents.
GazeTarget* TargetOf(SceneObject* object, SceneObject*& holder) {
  for (SceneObject* o = object; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      // A disabled target does not end the search; it goes on with the next component, then the
      // parent.
      if (auto* t = dynamic_cast<GazeTarget*>(c.get()); t && c->isActiveAndEnabled()) {
        holder = o;
        return t;
      }
    }
  }
  holder = nullptr;
  return nullptr;
}
}  // namespace

void GazePointer::Update() {
  Camera* camera = Camera::main();
  GazeTarget* next = nullptr;
  SceneObject* nextObject = nullptr;
  // Without a camera or a hit, next stays null, and the old target gets its exit call below.
  if (camera) {
    const Engine& engine = gameObject().engine();
    const Ray ray = camera->ScreenPointToRay(
        {static_cast<float>(engine.screenWidth()) / 2, static_cast<float>(engine.screenHeight()) / 2, 0});
    RaycastHit hit;
    if (Physics::Raycast(ray, hit, maxDistance)) next = TargetOf(&hit.gameObject(), nextObject);
  }
  // A target that was recycled meanwhile is left without an exit call.
  if (current_ && currentObject_ && !currentObject_->activeInHierarchy()) {
    current_ = nullptr;
    currentObject_ = nullptr;
  }
  // A steady gaze causes no calls, and neither does looking at nothing twice in a row.
  if (next == current_) return;
  if (current_) current_->OnGazeExit();
  // Stored before the enter call, so a Trigger made from inside OnGazeEnter reaches the new
  // target.
  current_ = next;
  currentObject_ = nextObject;
  if (current_) current_->OnGazeEnter();
}

void GazePointer::OnDisable() {
  // As in Update, a target whose object is inactive gets no exit call.
  if (current_ && currentObject_ && currentObject_->activeInHierarchy()) current_->OnGazeExit();
  current_ = nullptr;
  currentObject_ = nullptr;
}

void GazePointer::Trigger() {
  if (current_) current_->OnGazeTrigger();
}

}  // namespace gloam

GLOAM_REGISTER_COMPONENT(gloam::ParticleSystem, "ParticleSystem");
GLOAM_REGISTER_COMPONENT(gloam::Renderer, "Renderer");
GLOAM_REGISTER_COMPONENT(gloam::GazePointer, "GazePointer");
