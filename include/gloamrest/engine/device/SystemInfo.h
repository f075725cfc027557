#pragma once

#include <string>

namespace gloam {

/// What the device tells about itself. Throws std::logic_error when no engine is current.
class SystemInfo {
public:
  /// A text that stays the same for the install on this device: made once and kept in the
  /// profile dir, or EngineOptions::deviceId, or a fixed one without a profile.
  static const std::string& deviceUniqueIdentifier();
};

}  // namespace gloam
