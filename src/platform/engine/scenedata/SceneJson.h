#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace gloam::scenedata {

// Lists and objects nest at most this deep in a scene file; the real scenes
// use a dozen levels, and the readers recurse.
inline constexpr int kMaxSceneNesting = 256;

// Parses the text of a scene-data file. Throws SceneLoadError naming the file
// with the line and column for text that is not JSON or nests too deep.
//
// A number too large for a double ("1e400") does not stop the parse: it is
// kept as its text, so that the field that holds it can be named when it is
// read (see IsOutOfRangeNumber).
nlohmann::json ParseSceneJson(const std::string& displayName, std::string_view text);

// A number of the scene text that no double holds.
bool IsOutOfRangeNumber(const nlohmann::json& value);
// Its text as written, "1e400".
std::string OutOfRangeNumberText(const nlohmann::json& value);

}  // namespace gloam::scenedata
