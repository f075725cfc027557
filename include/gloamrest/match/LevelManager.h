#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

/// The levels; `Water` is the sea shore.
enum class Level : std::int32_t { Forest = 0, Water = 1, Winter = 2 };

/// "Forest", "Water" or "Winter"; "Forest" for a value outside the enum.
const char* ToString(Level level);

/// Works out, when a game scene loads, which level is played, the chosen mode,
/// whether effects and shadows are on and which energy is selected, and
/// publishes them in its statics for the scene's components to read in their
/// first steps. On "Level Mgr" in every game scene.
///
/// The statics belong to the thread's engine: they keep their values across
/// scene loads and go back to the defaults below when the outermost engine of
/// the thread is destroyed.
class LevelManager : public gloam::Component {
public:
  /// From the scene's name: "game" Forest, "wintergame" Winter, "watergame"
  /// Water; any other scene Forest.
  static inline thread_local Level currentLevel = Level::Forest;
  /// On unless "EffectsOff" is stored with a value other than 1 (1 means on).
  static inline thread_local bool effects = false;
  /// On when "Shadows" is stored as 1.
  static inline thread_local bool shadows = false;
  /// "Blue", "Red" or "Black": the energy selected in the stored record
  /// ("energy"). Unset until a game scene first loads; a record naming no
  /// energy leaves the previous value in place.
  static inline thread_local std::optional<std::string> nameEnergy;
  /// The stored "Mode": 0 classic, 1 bosses only (0 when absent; other stored
  /// values are kept as they are and read as classic by the spawners).
  static inline thread_local std::int32_t mode = 0;

protected:
  // Set-up runs on creation, before any component of the scene takes its first step.
  void Awake() override;

private:
  void RestoreEffects();
  void RestoreEnergy();
};

}  // namespace other
