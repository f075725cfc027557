// The backup record: any text in the device's secure store under the record's
// key, restored through the menu's backup button. A restore writes all seven
// values or nothing at all.
#include <gloamrest/economy/iCloud.h>
#include <gloamrest/engine/device/Prefs.h>
#include "FuzzSupport.h"
#include "ScratchFile.h"

namespace {

const std::filesystem::path& Scenes() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path dir = gloamfuzz::ScratchFolder() / "scenes";
    std::filesystem::create_directories(dir);
    gloamfuzz::WriteScratch("scenes/build.json", R"({"scenes": [{"name": "menu", "file": "menu.json"}]})");
    gloamfuzz::WriteScratch("scenes/menu.json", R"({"objects": [{"name": "Restore", "components": [
      {"type": "other::iCloud"},
      {"type": "UI::Button", "fields": {"onClick": [
        {"target": ".", "component": "other::iCloud", "method": "PopulateElementsFromCloud"}]}}]}]})");
    return dir;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gloam::EngineOptions options = gloamfuzz::OfflineOptions();
  options.sceneDir = Scenes();
  gloam::Engine engine{std::move(options)};
  engine.LoadScene(0);
  engine.Step(1.0f / 60);
  engine.secure().Write(other::iCloud::recordKey, gloamfuzz::Text(data, size));
  GLOAMFUZZ_CHECK(engine.Press("Restore"));
  const std::size_t written = gloam::Prefs::store().entries().size();
  if (other::iCloud::lastRestore.refusal == other::iCloud::RestoreRefusal::None)
    GLOAMFUZZ_CHECK(written == 7);
  else
    GLOAMFUZZ_CHECK(written == 0);
  return 0;
}
