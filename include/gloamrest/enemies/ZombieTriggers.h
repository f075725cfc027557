#pragma once

#include <gloamrest/engine/media/Animator.h>

namespace AI {

/// The triggers of a zombie's animation controller, resolved once: a frame tick sets them without
/// comparing names.
struct ZombieTriggers {
  static inline const gloam::AnimatorParameter Run{"Run"};
  static inline const gloam::AnimatorParameter Attack{"Attack"};
  static inline const gloam::AnimatorParameter Hit{"Hit"};
  static inline const gloam::AnimatorParameter Dance{"Dance"};
};

}  // namespace AI
