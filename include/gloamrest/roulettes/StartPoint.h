#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/match/Event.h>

namespace gloam {
class Collider2D;
}

/// The entry of the slot strip ("Canvas/Roulette/Start" in the menu): announces each item that has
/// cleared its 2D shape.
class StartPoint : public gloam::Component {
public:
  /// Raised when a 2D shape leaves the entry; the strip then brings the next item in. Belongs to
  /// the thread; subscribers leave it when destroyed.
  static inline thread_local other::Event ItemExit;

protected:
  void OnTriggerExit2D(gloam::Collider2D& other) override;
};
