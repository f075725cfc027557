#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/media/Assets.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

// Plays named animation clips (panel open/close, a wheel's spin). A clip plays
// for its length in game time; looping clips play until stopped.
class ClipPlayer : public Component {
public:
  std::vector<AnimationClip*> clips;
  AnimationClip* clip = nullptr;  // the default clip
  bool playAutomatically = false;
  bool loop = false;

  // False when the player has no clip of that name.
  bool Play(std::string_view name);
  bool Play();
  void Stop();
  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;
  const AnimationClip* playing() const { return isPlaying() ? current_ : nullptr; }

  static void Reflect(TypeBuilder<ClipPlayer>& t);

protected:
  void OnEnable() override;

private:
  AnimationClip* current_ = nullptr;
  double startedAt_ = 0;
};

}  // namespace gloam
