#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/match/Event.h>

namespace gloam {
class Collider2D;
}

// The entry of the slot strip: announces each item that has cleared it.
class StartPoint : public gloam::Component {
public:
  static inline thread_local other::Event ItemExit;

protected:
  void OnTriggerExit2D(gloam::Collider2D& other) override;
};
