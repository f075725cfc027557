#pragma once

// The game's side of the match facts: the test every raise point makes first,
// the raise, and the note of the blow a death will name. Not installed: hosts
// listen, only the game raises.
#include <cstddef>

#include <gloamrest/match/MatchFacts.h>

namespace gloam {
class Template;
}

namespace gloamrest::facts::internal {

// Listeners attached on this thread. Read at every raise point before a fact
// is made, so a match nobody listens to pays one load and a branch.
inline thread_local std::size_t listeners = 0;

inline bool Listening() { return listeners != 0; }

// Hands `fact` to the thread's listeners, in the order they were attached.
void Raise(const Fact& fact);

// A spawner brought `clone` (null: nothing came) from `prefab`, or showed the
// telekinetic zombie (no template).
void RaiseSpawn(const gloam::Template* prefab, gloam::SceneObject* clone);
inline void TellSpawn(const gloam::Template* prefab, gloam::SceneObject* clone) {
  if (Listening()) RaiseSpawn(prefab, clone);
}

// The attack step whose blow took the health from above 0 to 0 or below: the
// next death names it. Noted whether anyone listens, so that a listener
// attached between the blow and the death still hears the right cause.
void NoteFatalBlow(gloam::SceneObject* attacker, Kind kind);
// Health is full again (Restore): a blow noted before no longer decides anything.
void ForgetFatalBlow();
// The death fact, named after the noted blow, which it uses up.
void RaiseDeath();

}  // namespace gloamrest::facts::internal
