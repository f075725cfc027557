#pragma once

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace gloam {

// A particle effect. Headless, it keeps what a renderer would read.
class ParticleSystem : public Component {
public:
  float startSize = 1.0f;  // the main settings' start size, a constant
  bool playOnAwake = true;

  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }

  static void Reflect(TypeBuilder<ParticleSystem>& t);

protected:
  void OnEnable() override {
    if (playOnAwake) playing_ = true;
  }

private:
  bool playing_ = false;
};

}  // namespace gloam
