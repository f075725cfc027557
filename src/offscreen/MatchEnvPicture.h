#pragma once

#include <gloamrest/tools/MatchEnv.h>
#include "OffscreenPicture.h"

namespace gloamrest::offscreen {

// What a bot environment's screen shows, as the window would show it: follows
// every frame the environment steps (on its engine's thread) and paints the
// current one on request.
//
//   tools::MatchEnv env{options};
//   offscreen::MatchEnvPicture picture{env};
//   env.Reset(1);
//   env.Step(action);
//   const offscreen::RgbImage& image = picture.Render();  // engine's screen size
class MatchEnvPicture final : public tools::FrameWatcher {
public:
  // Follows `env` from now on; `env` outlives the picture.
  explicit MatchEnvPicture(tools::MatchEnv& env, std::string fontFile = {});
  ~MatchEnvPicture() override;
  MatchEnvPicture(const MatchEnvPicture&) = delete;
  MatchEnvPicture& operator=(const MatchEnvPicture&) = delete;

  // The screen now, RGB with rows from the top (so a zombie the observation
  // sees at (x, y) is in row height - y). Throws tools::ToolError: Refused
  // before the first reset, or when SDL cannot make the picture.
  const RgbImage& Render();

private:
  void EpisodeStarted(gloam::Engine& engine) override;
  void FrameStepped(gloam::Engine& engine) override;
  void EpisodeEnded() override;

  tools::MatchEnv& env_;
  OffscreenPicture picture_;
};

}  // namespace gloamrest::offscreen
