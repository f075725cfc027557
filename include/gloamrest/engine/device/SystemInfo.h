#pragma once

#include <string>

namespace gloam {

class SystemInfo {
public:
  // A text that stays the same for the install on this device.
  static const std::string& deviceUniqueIdentifier();
};

}  // namespace gloam
