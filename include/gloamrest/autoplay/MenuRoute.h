#pragma once

#include <string_view>

namespace gloamrest::autoplay {

/// The way into a match that a player takes: the menu's mode button, then a
/// level button, whose scene the menu loads in the background. The object
/// paths are those of the built-in menu.
struct LevelRoute {
  std::string_view name;    ///< "forest", "winter" or "sea"
  const char* scene;        ///< the scene the level button loads
  const char* button;       ///< the level button's object path
};

/// The three levels' routes, in build order.
inline constexpr LevelRoute kLevelRoutes[] = {{"forest", "game", "Canvas/Select/Forest"},
                                              {"winter", "wintergame", "Canvas/Select/Winter"},
                                              {"sea", "watergame", "Canvas/Select/Sea"}};

/// The level's route by name; null for a name that is not a level.
inline const LevelRoute* FindLevel(std::string_view name) {
  for (const LevelRoute& route : kLevelRoutes)
    if (route.name == name) return &route;
  return nullptr;
}

/// The mode button's object path by mode name ("classic", "bosses"); null
/// for a name that is not a mode.
inline const char* FindModeButton(std::string_view name) {
  if (name == "classic") return "Canvas/Select/Classic";
  if (name == "bosses") return "Canvas/Select/Bosses";
  return nullptr;
}

/// Seconds the menu may take to bring a level in before a host gives up.
inline constexpr float kLevelLoadPatience = 30;

}  // namespace gloamrest::autoplay
