/*
 * Builds the JSON text for a coin wheel that tests wrap in their own scene. Segments are placed
 * around a circle first, then inserted into a template with the pointer, labels and roll button.
 * Components refer to each other by paths from "Wheel", so the list must sit at the scene's root.
 */
#pragma once
// A coin wheel as scene data: a disc of eight named segments turning under a
// fixed pointer at its top, the roll button's picture and the balance label.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace gloamrest::testing {

// Names repeat, so a segment is identified by its index, not its name. Eight entries fill the
// circle at 45 degrees each; another count needs another step.
inline const std::vector<std::string> kSegments{"5", "25", "50", "100", "10", "25", "5", "50"};

// The wheel's objects (no braces around the list), under "Wheel".
inline std::string WheelObjects(bool available, const std::string& extraWheelComponents = "") {
  constexpr double kRadius = 200;
  std::string segments;
  for (std::size_t i = 0; i < kSegments.size(); ++i) {
    // Angles grow counterclockwise from the top: index 0 sits at (0, 200), right under the
    // pointer, and index 2 at 90 degrees sits at (-200, 0). Each segment is also rotated by its
    // own angle, so its box keeps the same orientation relative to the centre.
    const double degrees = 45.0 * static_cast<double>(i);
    const double radians = degrees * 3.14159265358979323846 / 180;
    if (!segments.empty()) segments += ",";
    segments += fmt::format(
        R"({{"name": "{}", "position": [{:.3f}, {:.3f}, 0], "rotation": [0, 0, {}],
             "components": [{{"type": "BoxCollider2D", "fields": {{"size": [160, 60]}}}}]}})",
        kSegments[i], -kRadius * std::sin(radians), kRadius * std::cos(radians), degrees);
  }
  // Doubled braces are fmt's escape for a literal brace; single ones mark the named arguments. The
  // pointer takes the same radius as the segments, so its collider meets theirs as the disc turns.
  return fmt::format(R"({{"name": "Wheel", "components": [{extra}], "children": [
      {{"name": "Disc", "components": [{{"type": "roulette::roulette", "fields": {{
          "arrowScript": "Wheel/Pointer", "isAvaliable": {available}, "colorButton": "Wheel/RollButton"}}}}],
       "children": [{segments}]}},
      {{"name": "Pointer", "position": [0, {radius}, 0], "components": [
          {{"type": "roulette::arrow", "fields": {{"text": "Wheel/Coins"}}}},
          {{"type": "BoxCollider2D", "fields": {{"size": [10, 10]}}}}]}},
      {{"name": "Coins", "components": [{{"type": "UI::Text"}}]}},
      {{"name": "TimeLeft", "components": [{{"type": "UI::Text"}}]}},
      {{"name": "RollButton", "components": [
          {{"type": "UI::Image", "fields": {{"color": {{"r": 0.9, "g": 0.5, "b": 0.1, "a": 1}}}}}},
          {{"type": "UI::Button", "fields": {{"onClick": [
            {{"target": "Wheel/Disc", "component": "roulette::roulette", "method": "Roll"}}]}}}}]}}]}})",
                     fmt::arg("extra", extraWheelComponents), fmt::arg("available", available ? "true" : "false"),
                     fmt::arg("segments", segments), fmt::arg("radius", kRadius));
}

}  // namespace gloamrest::testing
