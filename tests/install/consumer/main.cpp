#include <iostream>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/match/LevelManager.h>

// Loads a built-in game scene: proves the headers, the library and the
// component registrations all arrive through find_package.
int main() {
  gloam::Engine engine{gloam::EngineOptions{}};
  engine.LoadScene("wintergame");
  engine.RunFor(0.5f);
  const bool ok = other::LevelManager::currentLevel == other::Level::Winter && engine.frameCount() == 30;
  std::cout << (ok ? "consumer ok" : "consumer FAILED") << "\n";
  return ok ? 0 : 1;
}
