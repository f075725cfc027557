/*
 * Finds the first time attribute in a page with a PCRE2 pattern that is compiled on the first call
 * and then reused. The result is a view into the caller's page, so it must not outlive that text.
 */
#include "roulettes/TimeAttribute.h"

#include <memory>
#include <stdexcept>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace gloamrest::roulettes {

namespace {

class TimeAttribute {
public:
  TimeAttribute() {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The look-behind keeps the prefix out of the match: time="123" gives 123, and time="" gives
    // an empty view, not nullopt. The word boundary passes over datetime="123".
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(R"((?<=\btime=")[^"]*)"), PCRE2_ZERO_TERMINATED, 0, &error,
                          &offset, nullptr);
    if (!code_) throw std::logic_error("the time page pattern does not compile");
  }
  // The destructor frees code_, so a copy would free it twice.
  TimeAttribute(const TimeAttribute&) = delete;
  TimeAttribute& operator=(const TimeAttribute&) = delete;
  ~TimeAttribute() { pcre2_code_free(code_); }

  std::optional<std::string_view> FirstMatch(std::string_view subject) const {
    // Made for each call and freed on every return path; the shared pattern is only read.
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(code_, nullptr), pcre2_match_data_free);
    if (!match) return std::nullopt;
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                               match.get(), nullptr);
    if (rc < 0) return std::nullopt;  // no match, or the match gave up
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    return subject.substr(ovector[0], ovector[1] - ovector[0]);
  }

private:
  pcre2_code* code_ = nullptr;
};

}  // namespace

std::optional<std::string_view> FirstTimeAttribute(std::string_view page) {
  static const TimeAttribute pattern;
  return pattern.FirstMatch(page);
}

}  // namespace gloamrest::roulettes
