/*
 * Switches a two-state widget: a pointer release leads to Click, which checks that the widget can
 * be used and flips it through SetIsOn, where the callbacks run.
 */
#include <gloamrest/engine/ui/Toggle.h>

#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/scenedata/Registration.h>

namespace gloam::ui {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  onValueChanged.Invoke();
}

bool Toggle::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::OnPointerUp(const PointerEventData& event) {
  // Climbing the parents lets a release over a child object count as one on the toggle itself.
  for (SceneObject* o = event.objectUnderPointer; o; o = o->parent()) {
    if (o == &gameObject()) {
      Click();
      return;
    }
  }
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
  t.Field("interactable", &Toggle::interactable)
      .Field("isOn", &Toggle::isOn_)
      .Field("onValueChanged", &Toggle::onValueChanged);
}

}  // namespace gloam::ui

GLOAM_REGISTER_COMPONENT(gloam::ui::Toggle, "UI::Toggle");
