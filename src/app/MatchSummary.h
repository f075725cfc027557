#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/MatchRun.h"

namespace gloamrest::app {

// A match's summary for people (several lines) and for machines (one object).
std::string SummaryText(const MatchResult& r);
nlohmann::ordered_json SummaryJson(const MatchResult& r);
// One event as a JSON line, without the newline.
std::string EventLine(const MatchEvent& e);

// Game seconds to the millisecond, as every summary shows them.
double Rounded(double seconds);

// What the summary's score is, in words.
inline constexpr const char* kScoreMeaning =
    "the game's counter at the end: a point a frame alive, back to 0 only when a life ends on a new best";

}  // namespace gloamrest::app
