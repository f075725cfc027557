#pragma once

#include <filesystem>
#include <string>

namespace gloam {

// Makes the profile folder (and its parents) if needed and checks that files
// can be created in it. Throws StoreError naming the folder otherwise.
void EnsureProfileDir(const std::filesystem::path& profileDir);

// The device identifier of a profile: the one line of `device-id` in the
// folder, made once with 32 random lowercase hex digits and kept after. An
// existing file that is empty or unreadable is never replaced: it gives a
// StoreError naming it, because secure entries are hashed with the id.
std::string LoadOrCreateDeviceId(const std::filesystem::path& profileDir);

}  // namespace gloam
