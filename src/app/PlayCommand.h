#pragma once

#include <CLI/CLI.hpp>

#include <gloamrest/tools/Play.h>
#include "app/AppContext.h"

namespace gloamrest::app {

void AddPlayCommand(CLI::App& app, AppContext& context);

// A match's options on the profile, settings and scenes the global options name;
// throws CommandError for one given an empty path, as every command does.
tools::PlayOptions OnProfile(const AppContext& context, tools::PlayOptions options);

// The summary as the command prints it: one JSON line with --json, else the text.
void PrintMatch(const AppContext& context, const tools::PlayOutput& out);

}  // namespace gloamrest::app
