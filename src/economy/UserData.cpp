/*
 * Converts a backup record of seven texts to JSON and back. Both directions walk the same member
 * table, and reading is strict: a record is returned just when the seven names are present once,
 * with string values and nothing beside them.
 */
#include <gloamrest/economy/UserData.h>

#include <array>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace other {

namespace {

// Pairs a JSON name with a pointer to the field, so a new field needs just a new row in the table.
// The names are part of the stored format: renaming one makes older backups unreadable.
struct Member {
  std::string_view name;
  std::string UserData::*field;
};

constexpr std::array<Member, 7> kMembers{{
    {"score", &UserData::score},
    {"countZombie", &UserData::countZombie},
    {"energy", &UserData::energy},
    {"hands", &UserData::hands},
    {"shields", &UserData::shields},
    {"spears", &UserData::spears},
    {"saveme", &UserData::saveme},
}};

}  // namespace

std::string UserData::ToJson() const {
  // The ordered type writes the members in table order.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const Member& m : kMembers) j[std::string(m.name)] = this->*m.field;
  try {
    return j.dump();
  } catch (const nlohmann::json::type_error& e) {
    throw std::invalid_argument(std::string("a backup field is not UTF-8 text: ") + e.what());
  }
}

std::optional<UserData> UserData::FromJson(std::string_view text, ParseError* error, std::string* detail) {
  const auto fail = [&](ParseError why, std::string what) -> std::optional<UserData> {
    if (error != nullptr) *error = why;
    if (detail != nullptr) *detail = std::move(what);
    return std::nullopt;
  };
  if (error != nullptr) *error = ParseError::None;
  // Members are counted as they are read: a repeated name would otherwise
  // silently keep one of its values.
  std::size_t topLevelKeys = 0;
  std::set<std::string> seen;
  bool repeated = false;
  const nlohmann::json::parser_callback_t count = [&](int depth, nlohmann::json::parse_event_t event,
                                                      nlohmann::json& parsed) {
    // Depth 1 means the keys of the outermost object; nested keys are deeper and not counted. For
    // a second "score", insert reports false and repeated is set.
    if (event == nlohmann::json::parse_event_t::key && depth == 1) {
      ++topLevelKeys;
      if (parsed.is_string() && !seen.insert(parsed.get<std::string>()).second) repeated = true;
    }
    return true;
  };
  // With exceptions off, broken text yields a discarded value, which is reported as NotJson and
  // kept apart from valid JSON of the wrong shape.
  const nlohmann::json j = nlohmann::json::parse(text, count, /*allow_exceptions=*/false);
  if (j.is_discarded()) return fail(ParseError::NotJson, "the text is not JSON");
  if (!j.is_object()) return fail(ParseError::NotARecord, "the JSON is not an object");
  if (repeated) return fail(ParseError::NotARecord, "a member appears twice");
  if (topLevelKeys != kMembers.size() || j.size() != kMembers.size())
    return fail(ParseError::NotARecord, "the object does not hold exactly the seven members");
  UserData data;
  for (const Member& m : kMembers) {
    const auto it = j.find(std::string(m.name));
    if (it == j.end()) return fail(ParseError::NotARecord, "the member \"" + std::string(m.name) + "\" is missing");
    if (!it->is_string())
      return fail(ParseError::NotARecord, "the member \"" + std::string(m.name) + "\" is not a string");
    data.*m.field = it->get<std::string>();
  }
  return data;
}

}  // namespace other
