#pragma once

#include <stdexcept>
#include <string>

namespace gloamrest::app {

// A command that cannot do what was asked: the message says why and what to do.
class CommandError : public std::runtime_error {
public:
  explicit CommandError(const std::string& message, int code = 1) : std::runtime_error(message), exitCode(code) {}
  int exitCode;
};

}  // namespace gloamrest::app
