#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <gloamrest/services/ProfileInUseError.h>

namespace gloam {

// One profile, one writer: an exclusive lock (flock) on `profile.lock` in the
// profile folder, held for the object's life. Each component of the game loads
// its balances once and writes them back later, so two engines on one profile
// would write over each other's changes; with the lock the second one waits,
// and refuses if the first does not let go in time. The file holds the
// holder's process id and command line, for the refusal's message. The lock
// ends with the process, however it ends.
class ProfileLock {
public:
  /// Takes the lock, waiting up to `wait` (zero: not at all) while another
  /// holds it; then throws ProfileInUseError naming the holder. Throws
  /// StoreError when the lock file cannot be made.
  ProfileLock(const std::filesystem::path& profileDir, std::chrono::milliseconds wait);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  static constexpr const char* kFileName = "profile.lock";

private:
  void WriteHolder() const;
  [[noreturn]] void Refuse(const std::filesystem::path& profileDir, std::chrono::milliseconds wait) const;

  int fd_ = -1;
};

}  // namespace gloam
