#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

// The levels; `Water` is the sea shore.
enum class Level : std::int32_t { Forest = 0, Water = 1, Winter = 2 };

const char* ToString(Level level);

// Works out, when a game scene loads, which level is played, the chosen mode,
// whether effects and shadows are on and which energy is selected, and
// publishes them for the scene's components to read in their first steps.
class LevelManager : public gloam::Component {
public:
  static inline thread_local Level currentLevel = Level::Forest;
  static inline thread_local bool effects = false;
  static inline thread_local bool shadows = false;
  static inline thread_local std::optional<std::string> nameEnergy;  // unset until first assigned
  static inline thread_local std::int32_t mode = 0;                  // 0 classic, 1 bosses only

protected:
  // Set-up runs on creation, before any component of the scene takes its first step.
  void Awake() override;

private:
  void RestoreEffects();
  void RestoreEnergy();
};

}  // namespace other
