// The preference store file (prefs.sqlite): any bytes as the file. A file that
// is not a preference database must give a StoreError and stay as it was;
// one that is must answer reads and take a write.
#include "FuzzSupport.h"
#include "ScratchFile.h"
#include "platform/services/SqlitePreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = gloamfuzz::Text(data, size);
  const std::filesystem::path file = gloamfuzz::WriteScratch("prefs.sqlite", bytes);
  std::unique_ptr<gloam::SqlitePreferenceStore> store;
  try {
    store = std::make_unique<gloam::SqlitePreferenceStore>(file);
  } catch (const gloam::StoreError&) {
    GLOAMFUZZ_CHECK(gloamfuzz::ReadScratch(file) == bytes);  // a file that is not ours is never changed
    return 0;
  }
  try {
    for (const auto& entry : store->entries()) {
      GLOAMFUZZ_CHECK(store->HasKey(entry.key));
      store->GetInt(entry.key);
      store->GetFloat(entry.key);
      store->GetString(entry.key);
    }
    store->SetInt("fuzz", 1);
    GLOAMFUZZ_CHECK(store->GetInt("fuzz") == 1);
    store->DeleteKey("fuzz");
  } catch (const gloam::StoreError&) {
    // A damaged page shows on a read or write; the store says so.
  }
  return 0;
}
