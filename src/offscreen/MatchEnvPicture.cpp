/*
 * Keeps an offscreen picture in step with a bot environment. The environment's watcher calls
 * restart, advance or drop the picture's view of the engine, and Render borrows that engine to
 * paint its present frame. The constructor registers the object as watcher and the destructor
 * unregisters it.
 */
#include "MatchEnvPicture.h"

#include <stdexcept>

#include <gloamrest/tools/ToolError.h>

namespace gloamrest::offscreen {

MatchEnvPicture::MatchEnvPicture(tools::MatchEnv& env, std::string fontFile)
    : env_(env), picture_(std::move(fontFile)) {
  env_.SetWatcher(this);
}

MatchEnvPicture::~MatchEnvPicture() { env_.SetWatcher(nullptr); }

void MatchEnvPicture::EpisodeStarted(gloam::Engine& engine) { picture_.Restart(engine); }
void MatchEnvPicture::FrameStepped(gloam::Engine& engine) { picture_.Follow(engine); }
void MatchEnvPicture::EpisodeEnded() { picture_.Forget(); }

const RgbImage& MatchEnvPicture::Render() {
  const RgbImage* image = nullptr;
  env_.WithEngine([&](gloam::Engine& engine) {
    try {
      image = &picture_.Paint(engine);
    } catch (const std::runtime_error& e) {
      throw tools::ToolError(std::string("render: ") + e.what(), tools::ToolError::Kind::Refused);
    }
  });
  // The pointer leads into picture_, so it outlives the WithEngine call; the next Render paints
  // over the same image.
  return *image;
}

}  // namespace gloamrest::offscreen
