#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/AppContext.h"

namespace gloamrest::app {

// A command's result: the JSON object with --json, else the text for people.
void PrintResult(const AppContext& context, const nlohmann::ordered_json& json, const std::string& text);

// A number a widget shows ("12", "0.5") as a JSON number; anything else as text.
nlohmann::ordered_json NumberOrText(const std::string& text);

}  // namespace gloamrest::app
