// A host with a component of its own: the Beacon (Beacon.h) is registered
// under a scene-data name, loaded from scene data given as text with a field
// set there, added in code too, and its hooks, routine and bound method are
// checked. Exits 0 when they all did what they should, so it is also a test.
#include <cstdio>
#include <string>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/SceneObject.h>

#include "Beacon.h"

namespace {

int failures = 0;
void Expect(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  gloam::Engine engine;  // in-memory stores, built-in settings

  //! [scene]
  // A tower with a beacon, and a button whose click rings it.
  constexpr const char* kScene = R"({"objects": [
    {"name": "Tower", "components": [
      {"type": "beacon::Beacon", "fields": {"period": 0.25, "label": "north"}}]},
    {"name": "Canvas", "children": [
      {"name": "RingButton", "components": [{"type": "UI::Button", "fields": {"onClick": [
        {"target": "Tower", "component": "beacon::Beacon", "method": "Ring"}]}}]}]}
  ]})";
  engine.LoadSceneFromText("beacon.json", kScene, "beacon");
  auto* tower = engine.Find("Tower")->GetComponent<beacon::Beacon>();
  //! [scene]
  Expect(tower->period == 0.25f && tower->label == "north", "the fields come from the scene data");
  Expect(tower->typeName() == "beacon::Beacon", "the component answers to its registered name");

  //! [code]
  // The same component added in code, its field set there.
  gloam::SceneObject& spare = engine.CreateObject("Spare");
  auto* spareBeacon = spare.AddComponent<beacon::Beacon>();
  spareBeacon->period = 1.0f;
  //! [code]

  //! [run]
  // 66 frames of 1/60 s: an Update each, and a flip each 0.25 s (4 by 1.1 s).
  for (int i = 0; i < 66; ++i) engine.Step(1.0f / 60);
  std::printf("tower: %d frames, %d flips; spare: %d frames, %d flips\n", tower->frames, tower->flips,
              spareBeacon->frames, spareBeacon->flips);
  engine.Press("Canvas/RingButton");  // the button's onClick calls Ring
  //! [run]
  Expect(tower->frames == 66 && spareBeacon->frames == 66, "an Update a frame");
  Expect(tower->flips == 4, "the routine flips every 0.25 s");
  Expect(spareBeacon->flips == 1, "the spare's routine flips every second");
  Expect(tower->rings == 1 && spareBeacon->rings == 0, "the button rings the tower's beacon");

  engine.Destroy(&spare);
  engine.Step(1.0f / 60);
  Expect(beacon::Beacon::destroyed == 1, "OnDestroy when its object goes");
  Expect(tower->frames == 67, "the tower still runs");

  //! [error]
  // Scene data naming a field the component does not have stops the load
  // with the file, the object and the field.
  try {
    engine.LoadSceneFromText("typo.json",
                             R"({"objects": [{"name": "Tower", "components": [
                                 {"type": "beacon::Beacon", "fields": {"perod": 1}}]}]})");
    Expect(false, "a misspelt field is refused");
  } catch (const gloam::SceneLoadError& e) {
    std::printf("refused: %s\n", e.what());
    Expect(std::string(e.what()).find("perod") != std::string::npos, "the error names the field");
  }
  //! [error]

  std::puts(failures == 0 ? "component ok" : "component FAILED");
  return failures == 0 ? 0 : 1;
}
