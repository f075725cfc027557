#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace other {

/// The backup record: seven stored values as texts. Stored form: one JSON object without
/// whitespace, the members in field order, each a string.
class UserData {
public:
  /// The seven values as the store holds them, in decimal (energy: the energy record); the defaults
  /// are a fresh install's.
  std::string score = "0";  ///< "score"
  std::string countZombie = "0";  ///< "CountZombie"
  std::string energy = "100.0";  ///< "energy", the energy record
  std::string hands = "0";  ///< "hands"
  std::string shields = "0";  ///< "shields"
  std::string spears = "0";  ///< "spears"
  std::string saveme = "0";  ///< "saveme"

  /// The stored form; throws std::invalid_argument for a field that is not UTF-8.
  std::string ToJson() const;

  /// Why FromJson gave nothing.
  enum class ParseError { None, NotJson, NotARecord };
  /// Only an object holding exactly the seven members, each once and each a string, is a record;
  /// anything else gives nothing, and says why in `error` and `detail` (for tools) when they are
  /// given.
  static std::optional<UserData> FromJson(std::string_view text, ParseError* error = nullptr,
                                          std::string* detail = nullptr);

  /// All seven texts equal.
  friend bool operator==(const UserData&, const UserData&) = default;
};

}  // namespace other
