#pragma once

#include <string>
#include <vector>

#include "app/MatchRun.h"

namespace gloamrest::app {

// Draws one match on one time axis: health, the spawns and kills of each kind,
// the skills, deaths and revives. Needs the match's events. Gives the names of
// the series it drew; throws CommandError (exit 2) when it cannot write.
std::vector<std::string> DrawTimeline(const MatchResult& match, const std::string& file);

}  // namespace gloamrest::app
