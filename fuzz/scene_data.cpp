// Scene data: a scene file (which may include the built-in parts) is loaded
// and, when it loads, runs a few frames. A file that does not load must say so
// with a SceneLoadError; nothing else may escape.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gloam::Engine engine{gloamfuzz::OfflineOptions()};
  try {
    engine.LoadSceneFromText("fuzz.json", gloamfuzz::Text(data, size));
  } catch (const gloam::SceneLoadError&) {
    return 0;
  }
  for (int frame = 0; frame < 3; ++frame) engine.Step(1.0f / 60);
  return 0;
}
