#pragma once

#include <optional>
#include <string_view>

namespace gloamrest::roulettes {

// The time page's instant: what follows the first `time="` at a word
// boundary, up to the next double quote (a view into `page`). The native
// build matches it with PCRE2; the browser build, which has no PCRE2, with
// the standard library.
std::optional<std::string_view> FirstTimeAttribute(std::string_view page);

}  // namespace gloamrest::roulettes
