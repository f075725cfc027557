#pragma once

#include <string>
#include <vector>

#include "app/Study.h"

namespace gloamrest::app {

// Throws CommandError (exit 2) when `file` is not a name a plot can be written to.
void CheckPlotFile(const std::string& file);

// Draws each cell's survival per life (its spread as a box and every life as a
// dot) and its kills per minute (mean bar and every match as a dot). Gives the
// series drawn, one per cell; throws CommandError (exit 2) when it cannot write.
std::vector<std::string> DrawStudy(const std::vector<StudyCell>& cells, const std::string& file);

}  // namespace gloamrest::app
