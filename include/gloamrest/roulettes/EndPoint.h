#pragma once

#include <gloamrest/engine/core/Component.h>

namespace gloam {
class Collider2D;
}

// The exit of the slot strip: every item that reaches it goes back to the pool.
class EndPoint : public gloam::Component {
protected:
  void OnTriggerEnter2D(gloam::Collider2D& other) override;
};
