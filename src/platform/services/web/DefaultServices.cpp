#include "platform/services/DefaultServices.h"

#include "platform/services/web/PageNetworkTransport.h"
#include "platform/services/web/PagePreferenceStore.h"
#include "platform/services/web/PageSecureStore.h"

// The browser build's defaults: a profile's stores are records of page storage
// (files under node, see PageStorage.h) named after the native files.
namespace gloam {

std::unique_ptr<PreferenceStore> OpenProfilePreferences(const std::filesystem::path& profileDir) {
  return std::make_unique<PagePreferenceStore>((profileDir / "prefs.json").string());
}

std::unique_ptr<SecureStore> OpenProfileSecureStore(const std::filesystem::path& profileDir) {
  return std::make_unique<PageSecureStore>((profileDir / "secure.json").string());
}

std::shared_ptr<NetworkTransport> MakeNetworkTransport() { return std::make_shared<PageNetworkTransport>(); }

}  // namespace gloam
