#pragma once

#include <gloamrest/engine/media/Animator.h>

namespace AI {

/// The triggers of a zombie's animation controller, resolved once: a frame tick sets them without
/// comparing names.
struct ZombieTriggers {
  static inline const gloam::AnimatorParameter Run{"Run"};  ///< walking
  static inline const gloam::AnimatorParameter Attack{"Attack"};  ///< attacking the hands
  static inline const gloam::AnimatorParameter Hit{"Hit"};  ///< hit a wall, felled
  static inline const gloam::AnimatorParameter Dance{"Dance"};  ///< dancing (DanceEvent)
};

}  // namespace AI
