#pragma once

#include <CLI/CLI.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

// `study`: a grid of matches on threads of one process; `study merge`: the
// summary of slices' CSVs.
void AddStudyCommand(CLI::App& app, AppContext& context);

}  // namespace gloamrest::app
