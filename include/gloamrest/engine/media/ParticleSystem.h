#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

/// A particle effect. Headless, it keeps what a renderer would read: whether
/// it plays and its start size; a front-end draws it where a Renderer on the
/// same object says (DrawView::Effect). Scene type name "ParticleSystem".
class ParticleSystem : public Component {
public:
  /// The main settings' start size, a constant, in world units.
  float startSize = 1.0f;
  /// Plays each time the component is enabled.
  bool playOnAwake = true;

  /// Starts the effect; it plays until Stop (there is no duration here).
  void Play() { playing_ = true; }
  /// Stops the effect at once.
  void Stop() { playing_ = false; }
  /// Playing, and the component enabled on an active object.
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }

  /// Scene-data fields: startSize, playOnAwake.
  static void Reflect(TypeBuilder<ParticleSystem>& t);

protected:
  /// Plays when playOnAwake.
  void OnEnable() override {
    if (playOnAwake) playing_ = true;
  }

private:
  bool playing_ = false;
};

}  // namespace gloam
