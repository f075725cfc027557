#pragma once

#include <string>
#include <vector>

#include "app/Study.h"

namespace gloamrest::app {

// Throws CommandError (exit 2) when `file` is not a name a plot can be written to.
void CheckPlotFile(const std::string& file);

// Draws a study for a designer: Kaplan–Meier survival curves per cell (colour
// by variant when there are several, else by level; line style by skill when
// there are several, else by mode; a panel for each value of what is left), the
// deaths per minute alive and the kills per minute by minute of match, and the
// kills by kind per match with their 95% intervals. Gives the series drawn;
// throws CommandError (exit 2) when it cannot write.
std::vector<std::string> DrawStudy(const StudyTally& tally, const std::string& file);

}  // namespace gloamrest::app
