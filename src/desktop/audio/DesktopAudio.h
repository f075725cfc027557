#pragma once

#include <memory>

#include "SoundCue.h"

namespace gloam {
class Engine;
}

namespace gloamrest::desktop {

/// The window's sound: plays what the engine's sound notices tell, through
/// SDL2_mixer, with sounds of its own synthesised at start-up (a loop per
/// music track, the zombie groan, and a short chime of its own for any other
/// clip name), and the cues the window answers the match with. Destroy it
/// before SDL_Quit.
class DesktopAudio {
public:
  /// Opens SDL's audio subsystem and the mixer and synthesises the sounds.
  /// Without an audio device it prints one sentence to stderr saying that the
  /// window runs silent and returns false; every later call is then a no-op.
  bool Open();
  /// Once per frame after Engine::Step: starts and stops channels for the
  /// notices and applies each source's volume times the master volume. The
  /// first call on an engine starts its notices (Engine::Sounds().Listen).
  void Update(gloam::Engine& engine);
  /// Starts one of the window's own short sounds, at the engine's master
  /// volume as the last Update heard it (the music volume is the music's
  /// alone). A master of 0 plays nothing.
  void Play(SoundCue cue);
  ~DesktopAudio();

private:
  struct Mixer;
  static void Close(Mixer* mixer);
  // A plain deleter, so that the class needs no constructor of its own.
  std::unique_ptr<Mixer, void (*)(Mixer*)> mixer_{nullptr, &DesktopAudio::Close};
  bool tried_ = false;
};

}  // namespace gloamrest::desktop
