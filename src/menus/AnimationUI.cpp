/*
 * Plays a named clip on a panel and switches the panel off once its closing clip has ended.
 */
#include <gloamrest/menus/AnimationUI.h>

#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace GUIScripts {
namespace {

constexpr float kCheckInterval = 0.1f;

}  // namespace

void AnimationUI::ChangeAnimation(std::string name) {
  // Cancels a wait left from an earlier close; otherwise reopening the panel mid-close could still
  // end with it being switched off.
  StopAllRoutines();
  anim->Play(name);
  if (name == animationClose) StartRoutine(DisableAfterClose());
}

// Polls the clip player at intervals, so the panel goes off up to about 0.1 s after the clip ends.
gloam::Routine AnimationUI::DisableAfterClose() {
  while (anim->isPlaying()) co_await gloam::WaitForSeconds{kCheckInterval};
  objToDisable->SetActive(false);
}

void AnimationUI::Reflect(gloam::TypeBuilder<AnimationUI>& t) {
  t.Field("anim", &AnimationUI::anim)
      .Field("objToDisable", &AnimationUI::objToDisable)
      .Field("animationClose", &AnimationUI::animationClose)
      .Method("ChangeAnimation", &AnimationUI::ChangeAnimation);
  t.Check([](const AnimationUI& a) -> std::string {
    if (!a.anim) return "anim: needs the panel's clip player";
    if (!a.objToDisable) return "objToDisable: needs the panel to switch off after closing";
    if (a.animationClose.empty()) return "animationClose: needs the name of the closing clip";
    return "";
  });
}

}  // namespace GUIScripts

GLOAM_REGISTER_COMPONENT(GUIScripts::AnimationUI, "GUIScripts::AnimationUI");
