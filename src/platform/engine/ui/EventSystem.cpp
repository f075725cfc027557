/*
 * Turns mouse and touch input into pointer events for UI objects. Process passes presses to Down
 * and releases to Up. Down finds the widget under the point, climbs to the nearest object with an
 * enabled handler and remembers it in presses_ by pointer id; Up sends the release to that same
 * object, wherever the pointer is by then. Button builds its click on this pair.
 */
#include <gloamrest/engine/ui/EventSystem.h>

#include <algorithm>
#include <functional>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Rect.h>

namespace gloam::ui {
namespace {

// Each hit overwrites the last, so a child wins over its parent and a later sibling over an
// earlier one. Children are tried even when the point is outside the parent's Rect, but an
// inactive object hides its whole subtree.
void Topmost(SceneObject& object, Vector2 point, SceneObject*& found) {
  if (!object.activeInHierarchy()) return;
  if (auto* rect = object.GetComponent<Rect>(); rect && rect->isActiveAndEnabled() && rect->screenArea().Contains(point))
    found = &object;
  for (std::size_t i = 0; i < object.childCount(); ++i) Topmost(*object.GetChild(i), point, found);
}

// The object that handles pointer events for a widget: itself or the nearest parent with a handler.
SceneObject* HandlerOf(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->parent())
    for (const auto& c : o->components())
      if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled()) return o;
  return nullptr;
}

template <class Fn>
void ForHandlers(Engine& engine, SceneObject* object, const char* what, Fn fn) {
  if (!object || object->isDestroyed()) return;
  const auto& components = object->components();
  // Goes by index and reads the size anew each round, because a handler may add components while
  // the loop runs.
  for (std::size_t i = 0; i < components.size(); ++i) {
    auto* handler = dynamic_cast<PointerHandler*>(components[i].get());
    if (!handler || !components[i]->isActiveAndEnabled()) continue;
    engine.Contain(components[i]->typeName() + "." + what + " on '" + object->path() + "'", [&] { fn(*handler); });
  }
}

}  // namespace

void Rect::Reflect(TypeBuilder<Rect>& t) {
  t.Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width).Field("height", &Rect::height);
}

SceneObject* EventSystem::WidgetAt(Vector2 point) const {
  SceneObject* found = nullptr;
  for (const auto& root : engine_.activeScene().roots()) Topmost(*root, point, found);
  return found;
}

void EventSystem::Down(int pointerId, Vector2 position) {
  SceneObject* target = HandlerOf(WidgetAt(position));
  // Drops an older press of this pointer even if the new one hits nothing, so that the next
  // release cannot reach the old target.
  std::erase_if(presses_, [&](const Press& p) { return p.pointerId == pointerId; });
  if (!target) return;
  presses_.push_back({pointerId, target});
  PointerEventData event{position, target, WidgetAt(position)};
  ForHandlers(engine_, target, "OnPointerDown", [&](PointerHandler& h) { h.OnPointerDown(event); });
}

SceneObject* EventSystem::PressedWidget(int pointerId) const {
  for (const Press& p : presses_)
    if (p.pointerId == pointerId && !p.target->isDestroyed()) return p.target;
  return nullptr;
}

void EventSystem::Up(int pointerId, Vector2 position) {
  auto it = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
  if (it == presses_.end()) return;
  SceneObject* target = it->target;
  // Erased before the handlers run, with the target already copied, so a handler that changes
  // presses_ does no harm here.
  presses_.erase(it);
  PointerEventData event{position, target, WidgetAt(position)};
  ForHandlers(engine_, target, "OnPointerUp", [&](PointerHandler& h) { h.OnPointerUp(event); });
}

void EventSystem::Process(const InputState& input) {
  // The mouse takes part as pointer -1. Down comes before Up, so a press and release within one
  // input state still make a click.
  if (input.GetMouseButtonDown(0)) Down(-1, {input.mousePosition().x, input.mousePosition().y});
  if (input.GetMouseButtonUp(0)) Up(-1, {input.mousePosition().x, input.mousePosition().y});
  for (const Touch& t : input.touches()) {
    if (t.phase == TouchPhase::Began) Down(t.fingerId, t.position);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) Up(t.fingerId, t.position);
  }
}

// A click: released over the button (or a widget inside it) that took the press.
void Button::OnPointerUp(const PointerEventData& event) {
  for (SceneObject* o = event.objectUnderPointer; o; o = o->parent()) {
    if (o == &gameObject()) {
      Click();
      return;
    }
  }
}

}  // namespace gloam::ui

GLOAM_REGISTER_COMPONENT(gloam::ui::Rect, "UI::Rect");
