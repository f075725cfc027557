/*
 * Writes a command's result to standard output as JSON or as plain text, and turns the text of a
 * widget into a JSON value.
 */
#include "app/CommandOutput.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include <gloamrest/engine/core/Portability.h>

namespace gloamrest::app {

void PrintResult(const AppContext& context, const nlohmann::ordered_json& json, const std::string& text) {
  if (context.json)
    std::cout << json.dump() << "\n";
  else
    std::cout << text;
}

nlohmann::ordered_json NumberOrText(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  std::int64_t whole = 0;
  // Each parse must use up the whole text: "12" becomes an integer, "0.5" falls through to the
  // double, and "12/30" stays text.
  if (auto [at, error] = std::from_chars(begin, end, whole); error == std::errc{} && at == end) return whole;
  double number = 0;
  // "inf" and "nan" stay text, as JSON has no such numbers.
  if (auto [at, error] = gloam::portable::from_chars(begin, end, number); error == std::errc{} && at == end && std::isfinite(number))
    return number;
  return text;
}

}  // namespace gloamrest::app
