/*
 * Picks the desktop classes behind the engine's service interfaces, with both stores as separate
 * SQLite files in the profile folder.
 */
#include "platform/services/DefaultServices.h"

#include "platform/services/SocketNetworkTransport.h"
#include "platform/services/SqlitePreferenceStore.h"
#include "platform/services/SqliteSecureStore.h"

namespace gloam {

std::unique_ptr<PreferenceStore> OpenProfilePreferences(const std::filesystem::path& profileDir) {
  // RefuseProfileFile in OutputFile.cpp lists both store names, so a rename here must be made
  // there too.
  return std::make_unique<SqlitePreferenceStore>(profileDir / "prefs.sqlite");
}

std::unique_ptr<SecureStore> OpenProfileSecureStore(const std::filesystem::path& profileDir) {
  return std::make_unique<SqliteSecureStore>(profileDir / "secure.sqlite");
}

std::shared_ptr<NetworkTransport> MakeNetworkTransport() { return std::make_shared<SocketNetworkTransport>(); }

}  // namespace gloam
