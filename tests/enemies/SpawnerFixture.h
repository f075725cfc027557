/*
 * Builds spawners in code and notes each clone the engine's pool brings in, with its place and
 * game time. SetUp opens the arena and hooks the observer; a test then adds spawners with Manager
 * or Walls, steps the engine and reads spawns.
 */
#pragma once

// The arena with a record of every clone the spawners bring in.
#include <functional>
#include <string>
#include <vector>

#include <gloamrest/enemies/SpawnManager.h>
#include <gloamrest/enemies/SpawnManagerAroundWalls.h>
#include "enemies/ArenaFixture.h"

namespace enemiestest {

struct SpawnRecord {
  std::string templateName;
  gloam::Vector3 position;
  gloam::Quaternion rotation;
  double time;
  // With recycling on, several records can point to the same reused clone.
  gloam::SceneObject* clone;
};

class SpawnerTest : public Arena {
protected:
  void SetUp() override {
    Arena::SetUp();
    // Place and rotation are copied before the clone is recycled, and onSpawn runs while it is
    // still out. The observer belongs to this engine, so a test that calls Open again must set it
    // anew.
    engine->SetSpawnObserver([this](const gloam::Template& t, gloam::SceneObject& clone) {
      spawns.push_back({t.name(), clone.transform().position(), clone.transform().rotation(), Now(), &clone});
      if (onSpawn) onSpawn();
      // Back to the pool at once, so that long runs stay small.
      if (recycleSpawns) engine->pool().Recycle(&clone);
    });
  }

  // `count` spawn points under `parent`, 10 units apart along x, each turned 30 degrees more.
  std::vector<gloam::SceneObject*> Points(gloam::SceneObject& parent, int count) {
    std::vector<gloam::SceneObject*> points;
    for (int i = 0; i < count; ++i) {
      gloam::SceneObject& p = engine->CreateObject("Point" + std::to_string(i + 1), &parent);
      // Gives x = 5, 15, 25 and so on, with turns of 180, 210, 240 degrees.
      p.transform().SetPosition({10.0f * static_cast<float>(i) + 5, 0, 40});
      p.transform().SetEulerAngles({0, 30.0f * static_cast<float>(i) + 180, 0});
      points.push_back(&p);
    }
    return points;
  }

  other::SpawnManager* Manager(const std::string& name, std::vector<const gloam::Template*> templates, int points,
                               int amount, float min, float max) {
    gloam::SceneObject& o = engine->CreateObject(name);
    auto* s = o.AddComponent<other::SpawnManager>();
    // Filled in after AddComponent but before the next step, so the spawner first runs with its
    // lists complete.
    s->mobTemplates = std::move(templates);
    s->spawnPoints = Points(o, points);
    s->amountOfEnemiesToSpawn = amount;
    s->yieldTimeMin = min;
    s->yieldTimeMax = max;
    return s;
  }

  other::SpawnManagerAroundWalls* Walls(const std::string& name, const gloam::Template* t, int points, int amount,
                                        float min, float max) {
    gloam::SceneObject& o = engine->CreateObject(name);
    auto* s = o.AddComponent<other::SpawnManagerAroundWalls>();
    s->mobTemplates = t;
    s->spawnPoints = Points(o, points);
    s->amountOfEnemiesToSpawn = amount;
    s->yieldTimeMin = min;
    s->yieldTimeMax = max;
    return s;
  }

  // Turn off for a test that needs its clones to stay in the arena.
  bool recycleSpawns = true;
  std::function<void()> onSpawn;
  std::vector<SpawnRecord> spawns;
};

}  // namespace enemiestest
