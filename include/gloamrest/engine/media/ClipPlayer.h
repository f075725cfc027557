#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// Plays named animation clips (panel open/close, a wheel's spin), one at a
/// time. A clip plays for its length in game time (a time scale of 0 holds
/// it); looping clips play until stopped. Headless, it keeps which clip plays
/// and since when; the calls work on a disabled player too. Scene type name
/// "ClipPlayer".
class ClipPlayer : public Component {
public:
  /// The clips it can play by name, scene assets.
  std::vector<AnimationClip*> clips;
  /// The default clip: what Play() and playAutomatically play; may be null.
  AnimationClip* clip = nullptr;
  /// Plays the default clip each time the component is enabled.
  bool playAutomatically = false;
  /// Every clip of this player loops.
  bool loop = false;

  /// Starts the clip of that name (from `clips`, else the default clip if it
  /// has that name) from its beginning, replacing the one playing. False, and
  /// nothing changes, when the player has no clip of that name.
  bool Play(std::string_view name);
  /// Starts the default clip; false, and nothing changes, without one.
  bool Play();
  /// Stops the clip playing, if any.
  void Stop();
  /// Whether a clip plays now.
  bool isPlaying() const;
  /// Whether the clip of that name plays now.
  bool IsPlaying(std::string_view name) const;
  /// The clip playing now, or null.
  const AnimationClip* playing() const { return isPlaying() ? current_ : nullptr; }

  /// Scene-data fields: clips, clip, playAutomatically, loop.
  static void Reflect(TypeBuilder<ClipPlayer>& t);

protected:
  /// Plays the default clip when playAutomatically.
  void OnEnable() override;

private:
  AnimationClip* current_ = nullptr;
  double startedAt_ = 0;
};

}  // namespace gloam
