#pragma once

#include <gloamrest/services/PreferenceStore.h>  // StoreError

namespace gloam {

/// Thrown by the Engine's constructor when another engine, in this process or
/// another, holds the same profile folder and does not let go within
/// `[profile] lock_wait_ms` (ten seconds by default). The message names the
/// holder (its process id and command line) and what to do: close the other
/// program, or give this one a profile of its own. Nothing was read or written.
class ProfileInUseError : public StoreError {
public:
  using StoreError::StoreError;
};

}  // namespace gloam
