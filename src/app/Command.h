#pragma once

#include <stdexcept>
#include <string>

namespace gloamrest::app {

// Exit codes: done, refused (the game or a service said no), bad input or file
// (options out of range, a damaged or missing file), and a command line that
// does not parse, and an error no command foresaw (sysexits' EX_SOFTWARE).
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitUsage = 64;
inline constexpr int kExitUnexpected = 70;

// A command that cannot do what was asked: the message says why and what to do.
class CommandError : public std::runtime_error {
public:
  // `reported`: the command's --json output already told the failure.
  explicit CommandError(const std::string& message, int code = kExitRefused, bool reported = false)
      : std::runtime_error(message), exitCode(code), reported(reported) {}
  int exitCode;
  bool reported;
};

}  // namespace gloamrest::app
