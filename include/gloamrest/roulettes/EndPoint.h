#pragma once

#include <gloamrest/engine/core/Component.h>

namespace gloam {
class Collider2D;
}

/// The exit of the slot strip ("Canvas/Roulette/End" in the menu): every item whose 2D shape
/// reaches it goes back to the object pool.
class EndPoint : public gloam::Component {
protected:
  void OnTriggerEnter2D(gloam::Collider2D& other) override;
};
