#pragma once

#include <cstddef>

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/SceneObject.h>

// What a player reads off the screen about the zombies, shared by the autoplayer and the
// bot environment so that both aim injected input at the same ones.
namespace gloamrest::autoplay {

// A zombie that walks at the player: plain, jumping either way, or a boss.
inline bool IsWalker(const gloam::SceneObject& o) {
  return o.CompareTag("Zombie") || o.CompareTag("ZombieJump") || o.CompareTag("ZombieJumpRight") ||
         o.CompareTag("ZombieBoss");
}

// A zombie already knocked flies or lies down: a player sees it is done for.
inline bool Knocked(const gloam::SceneObject& o) {
  const auto* z = o.GetComponent<AI::Zombie>();
  return !z || z->Left || z->Right || z->Down || z->All;
}

// `fn` on `o` and every active object below it, parents first.
template <class Fn>
void ForActive(gloam::SceneObject& o, const Fn& fn) {
  if (!o.activeInHierarchy()) return;
  fn(o);
  for (std::size_t i = 0; i < o.childCount(); ++i) ForActive(*o.GetChild(i), fn);
}

}  // namespace gloamrest::autoplay
