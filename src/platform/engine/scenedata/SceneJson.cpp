/*
 * Turns scene text into a json tree and reports failures as SceneLoadError. The text is scanned by
 * hand before the library parses it: numbers that overflow a double are noted and blanked, and the
 * parser callback then puts each one's original spelling into the tree as a binary value. The two
 * passes meet on a running count of numbers, so both must count the same tokens in the same order.
 * JSON text has no binary type, so a binary value in the result can only be such a number.
 */
#include "platform/engine/scenedata/SceneJson.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <gloamrest/engine/core/Engine.h>

namespace gloam::scenedata {
namespace {

using nlohmann::json;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool InNumber(char c) { return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view t) {
  std::size_t i = 0;
  auto digits = [&] {
    // False when no digit was read, which refuses "1." and "1e".
    const std::size_t from = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    return i > from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  // A leading 0 stands alone: in "01" the scan stops at the 1, and the length test at the end
  // refuses the token.
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.' && (++i, !digits())) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// strtod gives infinity on overflow and needs a terminated string, hence the copy. A number too
// small, such as "1e-400", is not infinite and stays with the parser.
bool Overflows(std::string_view number) {
  const std::string text(number);
  return std::isinf(std::strtod(text.c_str(), nullptr));
}

std::string LineAndColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The numbers of the text that overflow a double, by their order among all
// numbers, with each blanked out of `patched` (to a 0 of the same length, so
// that positions in messages stay true).
struct Overflow {
  std::size_t index;
  std::string text;
};

std::vector<Overflow> BlankOverflows(std::string& patched) {
  std::vector<Overflow> found;
  std::size_t index = 0;
  bool inString = false;
  for (std::size_t i = 0; i < patched.size();) {
    const char c = patched[i];
    if (inString) {
      // Steps over the escaped character too, so that \" does not end the string.
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      ++i;
      continue;
    }
    if (c != '-' && !IsDigit(c)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < patched.size() && InNumber(patched[end])) ++end;
    const std::string_view token(patched.data() + i, end - i);
    // A malformed run such as "1e400-" stays as it is, so that the parser still reports it.
    if (IsJsonNumber(token) && Overflows(token)) {
      // The text is copied before the replace, because token points into patched.
      found.push_back({index, std::string(token)});
      patched.replace(i, end - i, "0" + std::string(end - i - 1, ' '));
    }
    // Counts the numbers that fit as well, since the parser callback counts them too.
    ++index;
    i = end;
  }
  return found;
}

}  // namespace

nlohmann::json ParseSceneJson(const std::string& displayName, std::string_view text) {
  std::string patched(text);
  const std::vector<Overflow> overflows = BlankOverflows(patched);
  std::size_t number = 0;
  std::size_t next = 0;
  bool tooDeep = false;
  const json::parser_callback_t keep = [&](int depth, json::parse_event_t event, json& parsed) {
    // The outermost container has depth 0, so 256 levels pass and the 257th is refused. Returning
    // false only drops the container and parsing goes on; the flag turns it into an error
    // afterwards.
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxSceneNesting) {
      tooDeep = true;
      return false;
    }
    if (event == json::parse_event_t::value && parsed.is_number()) {
      // In [1, 1e400, 2] the noted index is 1, so the second number seen here gets its text back.
      if (next < overflows.size() && overflows[next].index == number) {
        const std::string& t = overflows[next].text;
        parsed = json::binary(json::binary_t::container_type(t.begin(), t.end()));
        ++next;
      }
      ++number;
    }
    return true;
  };
  json root;
  // parse_error derives from json::exception, so its handler must come first to keep the position.
  try {
    root = json::parse(patched.begin(), patched.end(), keep);
  } catch (const json::parse_error& e) {
    throw SceneLoadError(displayName + ": not valid JSON at " + LineAndColumn(text, e.byte) + " (" +
                         std::string(e.what()) + "); fix the file");
  } catch (const json::exception& e) {
    throw SceneLoadError(displayName + ": cannot be read as JSON (" + std::string(e.what()) + "); fix the file");
  }
  if (tooDeep)
    throw SceneLoadError(displayName + ": lists and objects nest deeper than " + std::to_string(kMaxSceneNesting) +
                         " levels; flatten the file");
  return root;
}

bool IsOutOfRangeNumber(const nlohmann::json& value) { return value.is_binary(); }

std::string OutOfRangeNumberText(const nlohmann::json& value) {
  if (!value.is_binary()) return {};
  const auto& bytes = value.get_binary();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace gloam::scenedata
