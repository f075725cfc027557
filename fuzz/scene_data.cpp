// Scene data: a scene file (which may include the built-in parts) is loaded
// and, when it loads, runs a few frames. A file that does not load must say so
// with a SceneLoadError; nothing else may escape.
#include "FuzzSupport.h"
#include "platform/engine/scenedata/SceneJson.h"

namespace {

// The scene parser reads every text the JSON library reads, to the same
// value, and reads on where the library gives up at a number past a double.
// (Such a number is not always kept: like any value, it gives way to a later
// duplicate of its key.)
void CheckAgainstTheLibrary(std::string_view text) {
  nlohmann::json ours;
  try {
    ours = gloam::scenedata::ParseSceneJson("fuzz.json", text);
  } catch (const gloam::SceneLoadError&) {
    return;
  }
  try {
    GLOAMFUZZ_CHECK(nlohmann::json::parse(text) == ours);
  } catch (const nlohmann::json::out_of_range&) {
  } catch (const nlohmann::json::parse_error&) {
    GLOAMFUZZ_CHECK(false);  // we read a text that is not JSON
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = gloamfuzz::Text(data, size);
  CheckAgainstTheLibrary(text);
  gloam::Engine engine{gloamfuzz::OfflineOptions()};
  try {
    engine.LoadSceneFromText("fuzz.json", text);
  } catch (const gloam::SceneLoadError&) {
    return 0;
  }
  for (int frame = 0; frame < 3; ++frame) engine.Step(1.0f / 60);
  return 0;
}
