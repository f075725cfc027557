// The secure store file (secure.sqlite): any bytes as the file. A file that is
// not a secure store must give a StoreError and stay as it was; one that is
// must answer reads and take a write.
#include "FuzzSupport.h"
#include "ScratchFile.h"
#include "platform/services/SqliteSecureStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = gloamfuzz::Text(data, size);
  const std::filesystem::path file = gloamfuzz::WriteScratch("secure.sqlite", bytes);
  std::unique_ptr<gloam::SqliteSecureStore> store;
  try {
    store = std::make_unique<gloam::SqliteSecureStore>(file);
  } catch (const gloam::StoreError&) {
    GLOAMFUZZ_CHECK(gloamfuzz::ReadScratch(file) == bytes);  // a file that is not ours is never changed
    return 0;
  }
  try {
    if (store->HasKey("1")) store->Read("1");
    store->Write("fuzz", "value");
    GLOAMFUZZ_CHECK(store->Read("fuzz") == "value");
  } catch (const gloam::StoreError&) {
    // A damaged page shows on a read or write; the store says so.
  }
  return 0;
}
