#pragma once

#include <stdexcept>
#include <string>

namespace gloamrest::tools {

/// Why a tool call could not do what was asked; the message is the command line's sentence
/// (what was wrong and what to do).
class ToolError : public std::runtime_error {
public:
  /// What kind of failure it is.
  enum class Kind {
    BadOption,  ///< an option out of range (a level, a mode, the seconds, the skill, the seeds)
    BadInput,   ///< a file or a scene folder that does not load, an output that cannot be written
    Refused,    ///< anything else the match or a service turned down
  };
  /// A failure of `kind`, told by `message`.
  ToolError(const std::string& message, Kind kind) : std::runtime_error(message), kind(kind) {}
  /// What kind of failure it is.
  Kind kind;
};

}  // namespace gloamrest::tools
