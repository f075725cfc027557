#pragma once

#include <memory>
#include <vector>

#include "SoundCue.h"

namespace gloam {
class Engine;
}

namespace gloamrest::web {

// The page's sound: what the window plays, by the same rules and from the
// same synthesised sounds (frontend::SoundMixerRules), played by audio.js
// through Web Audio. Browsers let a page sound only after a gesture, so it
// stays silent, taking no notices, until the first touch has audio.js's
// context running; it then makes each sound once at the context's rate and
// hands its samples to audio.js, which keeps one buffer per sound.
class PageAudio {
public:
  PageAudio();
  ~PageAudio();
  PageAudio(const PageAudio&) = delete;
  PageAudio& operator=(const PageAudio&) = delete;

  // Once per frame after Engine::Step: opens the sound once the context runs,
  // then starts and stops voices for the engine's notices.
  void Update(gloam::Engine& engine);
  // Starts the frame's cues (WorldFeedback::cues()) at the master volume;
  // nothing before the sound is open.
  void PlayCues(const std::vector<frontend::SoundCue>& cues);
  bool open() const;

private:
  struct Player;
  std::unique_ptr<Player> player_;
};

}  // namespace gloamrest::web
