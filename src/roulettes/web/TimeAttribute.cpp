#include "roulettes/TimeAttribute.h"

#include <regex>

namespace gloamrest::roulettes {

// ECMAScript patterns have no look-behind: the same leftmost match, with the
// digits as the first group.
std::optional<std::string_view> FirstTimeAttribute(std::string_view page) {
  static const std::regex pattern(R"(\btime="([^"]*))");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(page.begin(), page.end(), match, pattern)) return std::nullopt;
  return page.substr(static_cast<std::size_t>(match.position(1)), static_cast<std::size_t>(match.length(1)));
}

}  // namespace gloamrest::roulettes
