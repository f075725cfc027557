// The game's statics belong to the engine of the current thread: matches on
// several threads at once, and one after another in a thread, each give what
// the same match gives alone in a fresh process.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <gloamrest/autoplay/AutoPlayer.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/LevelManager.h>
#include <gloamrest/match/PlayerController.h>
#include <gloamrest/match/Score.h>

namespace {

struct MatchCase {
  const char* scene;
  int mode;
  std::uint32_t seed;
  float skill;
};

const MatchCase kCases[] = {
    {"game", 0, 3, 0.3f},       {"wintergame", 0, 5, 0.7f}, {"watergame", 1, 7, 0.5f},
    {"game", 1, 9, 0.9f},       {"wintergame", 1, 11, 0.2f}, {"watergame", 0, 13, 0.6f},
};

// Counts what the calling thread's hub raises.
struct Tally {
  int kills = 0;
  int deaths = 0;
  int hits = 0;
  void Kill() { ++kills; }
  void Death() { ++deaths; }
  void Hit() { ++hits; }
};

// A headless autoplayed match; what it did, as one line.
std::string Play(const MatchCase& c, float seconds = 40) {
  gloam::EngineOptions options;
  options.seed = c.seed;
  gloam::Engine engine{std::move(options)};
  gloam::Prefs::SetInt(keys::Mode, c.mode);
  Tally tally;
  using other::Callback;
  using other::EventManager;
  EventManager::KillZombieEvent.Subscribe(Callback::Bind(&tally, &Tally::Kill));
  EventManager::DeathEvent.Subscribe(Callback::Bind(&tally, &Tally::Death));
  EventManager::HitEvent.Subscribe(Callback::Bind(&tally, &Tally::Hit));
  int spawns = 0;
  engine.SetSpawnObserver([&](const gloam::Template&, gloam::SceneObject&) { ++spawns; });
  engine.LoadScene(c.scene);
  gloamrest::autoplay::AutoPlayer bot(engine, c.skill, c.seed);
  const float dt = engine.frameInterval();
  while (engine.time() < seconds && engine.unscaledTime() < seconds + 60) {
    bot.BeforeStep();
    engine.Step(dt);
  }
  const auto* score = engine.Find("Canvas/Score")->GetComponent<GUIScripts::score>();
  const std::string line =
      fmt::format("{} mode {} frames {} score {} kills {} deaths {} hits {} spawns {} hp {:.4f} level {} block {}",
                  c.scene, other::LevelManager::mode, engine.frameCount(), score->getCurrentScore(), tally.kills,
                  tally.deaths, tally.hits, spawns, AI::PlayerController::Hp, other::ToString(other::LevelManager::currentLevel),
                  EventManager::isAllBlock);
  engine.SetSpawnObserver(nullptr);
  EventManager::KillZombieEvent.Unsubscribe(Callback::Bind(&tally, &Tally::Kill));
  EventManager::DeathEvent.Unsubscribe(Callback::Bind(&tally, &Tally::Death));
  EventManager::HitEvent.Unsubscribe(Callback::Bind(&tally, &Tally::Hit));
  return line;
}

// Each case alone: first in a thread of its own, as in a fresh process.
std::vector<std::string> Alone() {
  std::vector<std::string> lines;
  for (const MatchCase& c : kCases) {
    std::string line;
    std::thread([&] { line = Play(c); }).join();
    lines.push_back(line);
  }
  return lines;
}

TEST(ThreadStatics, MatchesOnSeveralThreadsAtOnceEachGiveWhatTheyGiveAlone) {
  const std::vector<std::string> alone = Alone();
  // The cases differ (deaths, grabs, modes), so a shared static would show.
  EXPECT_EQ(std::set<std::string>(alone.begin(), alone.end()).size(), alone.size());

  std::vector<std::string> together(std::size(kCases));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    threads.emplace_back([&, i] { together[i] = Play(kCases[i]); });
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(together, alone);
}

TEST(ThreadStatics, AMatchAfterAnotherInOneThreadStartsAsFresh) {
  const std::vector<std::string> alone = Alone();
  // One thread, every case in turn: each engine finds the statics fresh, not
  // as the last match left them (a death, a grab, a bosses mode, a level).
  std::vector<std::string> inTurn;
  for (const MatchCase& c : kCases) {
    inTurn.push_back(Play(c));
    // What the match's components subscribed went with them.
    using E = other::EventManager;
    for (const other::Event* e : {&E::KillZombieEvent, &E::GiveCoinsEvent, &E::BlockEvent, &E::BlockOffEvent,
                                  &E::DestroyZombieEvent, &E::DeathEvent, &E::AgainEvent, &E::HitEvent,
                                  &E::RecycleZombieEvent, &E::DanceEvent, &E::UseEnergyEvent, &E::SpearsEvent,
                                  &E::SaveMeEvent, &E::WindEvent, &E::HealEvent, &E::StartZombieTelekinesisEvent,
                                  &E::KillZombieTelekinesisEvent})
      EXPECT_EQ(e->size(), 0u) << c.scene;
  }
  EXPECT_EQ(inTurn, alone);
}

TEST(ThreadStatics, AnEngineStartsWithFreshStaticsWhateverTheLastOneLeft) {
  {
    gloam::Engine engine;
    other::EventManager::isAllBlock = true;
    AI::PlayerController::Hp = -0.5f;
    AI::PlayerController::isDead = true;
    other::LevelManager::mode = 1;
    other::LevelManager::nameEnergy = "Black";
    other::LevelManager::currentLevel = other::Level::Winter;
  }
  gloam::Engine engine;
  EXPECT_FALSE(other::EventManager::isAllBlock);
  EXPECT_EQ(AI::PlayerController::Hp, 1.0f);
  EXPECT_FALSE(AI::PlayerController::isDead);
  EXPECT_EQ(other::LevelManager::mode, 0);
  EXPECT_FALSE(other::LevelManager::nameEnergy.has_value());
  EXPECT_EQ(other::LevelManager::currentLevel, other::Level::Forest);
}

}  // namespace
