#pragma once

#include <filesystem>
#include <memory>

#include <gloamrest/services/NetworkTransport.h>
#include <gloamrest/services/PreferenceStore.h>
#include <gloamrest/services/SecureStore.h>

// The services an engine makes for itself when its options name none. Each
// build links its own set: files and sockets on the desktop, the page's
// storage and origin in the browser (services/web/).
namespace gloam {

// The preference store of a profile directory.
std::unique_ptr<PreferenceStore> OpenProfilePreferences(const std::filesystem::path& profileDir);
// The device's secure store of a profile directory.
std::unique_ptr<SecureStore> OpenProfileSecureStore(const std::filesystem::path& profileDir);
// How the network time fetchers reach their servers.
std::shared_ptr<NetworkTransport> MakeNetworkTransport();

}  // namespace gloam
