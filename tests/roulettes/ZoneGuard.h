#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace gloam::testing {

// Sets the process time zone for one test and puts the previous one back.
class ZoneGuard {
public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = ::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;
  ~ZoneGuard() {
    if (previous_)
      ::setenv("TZ", previous_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

private:
  std::optional<std::string> previous_;
};

// POSIX zone strings, so no zone database is needed: three hours east of UTC,
// and US Eastern with its daylight rule.
inline constexpr const char* kUtcPlus3 = "XYZ-3";
inline constexpr const char* kUsEastern = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace gloam::testing
