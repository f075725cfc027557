/*
 * Drives a match scene through the hub's static events, its public methods and real button
 * presses, then checks what a player would notice: visible objects, camera flags, time scale,
 * health and saved counts. Stored preferences and static settings have to be written before the
 * scene loads, because the expected values show up straight after loading. The death tests step
 * game time to either side of a one-second wait, and the save-me, again and menu tests leave from
 * within that wait or from the frozen state after it. Where order matters, a recorder subscribes
 * after loading and logs the events as they are raised.
 */
#include <gloamrest/match/EventManager.h>

#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/engine/media/Renderer.h>
#include "match/MatchFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using matchtest::EventRecorder;
using matchtest::MatchTest;
using other::EventManager;
using AI::PlayerController;

namespace {

// --- settings applied at match start ---------------------------------------

struct FpsCase {
  const char* what;
  // Empty leaves the key unwritten, which is a different case from a stored 0.
  std::optional<int> stored;
  int expected;
};
// GoogleTest finds this overload through the argument's namespace and prints the case label
// instead of the struct's raw bytes. The other case types do the same.
void PrintTo(const FpsCase& c, std::ostream* os) { *os << c.what; }

class HubFps : public MatchTest, public ::testing::WithParamInterface<FpsCase> {};

TEST_P(HubFps, SetsTheFrameRateOnCreationBeforeAnyStep) {
  if (GetParam().stored) gloam::Prefs::SetInt(keys::Fps, *GetParam().stored);
  // Loads the scene directly and steps nothing, so the frame count of 0 proves the rate was
  // applied while the scene was being created.
  engine->LoadSceneFromText("match.json", matchtest::kMatchScene);
  EXPECT_EQ(engine->frameCount(), 0u);
  EXPECT_EQ(engine->targetFrameRate(), GetParam().expected);
}

// A stored 0 falls back to 60 just as a missing key does, while 30 is taken as it is.
INSTANTIATE_TEST_SUITE_P(Table, HubFps,
                         ::testing::Values(FpsCase{"absent", std::nullopt, 60}, FpsCase{"zero", 0, 60},
                                           FpsCase{"thirty", 30, 30}));

struct VolumeCase {
  const char* what;
  std::optional<float> music;
  std::optional<float> main;
  float expectedMusic;  // the scene sets 0.5
  float expectedMaster;  // the engine starts at 1
};
void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.what; }

class HubVolume : public MatchTest, public ::testing::WithParamInterface<VolumeCase> {};

// The two volumes are independent: storing only 0.2 for music leaves the master at 1, and storing
// only 0.3 for the master leaves the scene's music at 0.5.
TEST_P(HubVolume, AppliesOnlyTheStoredVolumes) {
  const VolumeCase& c = GetParam();
  if (c.music) gloam::Prefs::SetFloat(keys::MusicVolume, *c.music);
  if (c.main) gloam::Prefs::SetFloat(keys::MainVolume, *c.main);
  LoadMatch();
  EXPECT_FLOAT_EQ(engine->Find("Music")->GetComponent<gloam::AudioSource>()->volume, c.expectedMusic);
  EXPECT_FLOAT_EQ(engine->masterVolume(), c.expectedMaster);
}

// The last row stores 0 for music and expects 0, so a volume applies because its key exists and
// not because it is non-zero. A muted player must stay muted.
INSTANTIATE_TEST_SUITE_P(Table, HubVolume,
                         ::testing::Values(VolumeCase{"none", std::nullopt, std::nullopt, 0.5f, 1.0f},
                                           VolumeCase{"mainOnly", std::nullopt, 0.3f, 0.5f, 0.3f},
                                           VolumeCase{"musicOnly", 0.2f, std::nullopt, 0.2f, 1.0f},
                                           VolumeCase{"both", 0.0f, 0.7f, 0.0f, 0.7f}));

struct ResolutionCase {
  const char* what;
  std::optional<const char*> stored;
  int width;  // the screen starts at 800 x 600, windowed
  int height;
  bool fullScreen;
};
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.what; }

class HubResolution : public MatchTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(HubResolution, AppliesAWellFormedStoredResolutionFullScreen) {
  const ResolutionCase& c = GetParam();
  // Starts from a known windowed size, so that a rejected string shows as all three values left
  // unchanged.
  engine->SetResolution(800, 600, false);
  if (c.stored) gloam::Prefs::SetString(keys::ResolutionSelected, *c.stored);
  LoadMatch();
  EXPECT_EQ(engine->screenWidth(), c.width);
  EXPECT_EQ(engine->screenHeight(), c.height);
  EXPECT_EQ(engine->fullScreen(), c.fullScreen);
}

// Only digits, one x and digits are accepted, and a bad half rejects the whole string. A lenient
// number parser would read 12 from "12a0" or 72 from "72o", which these rows rule out. 99999999999
// is all digits but does not fit a 32-bit int, so overflow counts as malformed too.
INSTANTIATE_TEST_SUITE_P(
    Table, HubResolution,
    ::testing::Values(ResolutionCase{"absent", std::nullopt, 800, 600, false},
                      ResolutionCase{"wellFormed", "1280x720", 1280, 720, true},
                      ResolutionCase{"noX", "1280720", 800, 600, false},
                      ResolutionCase{"empty", "", 800, 600, false},
                      ResolutionCase{"letterInWidth", "12a0x720", 800, 600, false},
                      ResolutionCase{"letterInHeight", "1280x72o", 800, 600, false},
                      ResolutionCase{"noHeight", "1280x", 800, 600, false},
                      ResolutionCase{"noWidth", "x720", 800, 600, false},
                      ResolutionCase{"secondX", "1280x720x2", 800, 600, false},
                      ResolutionCase{"sign", "-1280x720", 800, 600, false},
                      ResolutionCase{"spaces", "1280 x 720", 800, 600, false},
                      ResolutionCase{"tooLarge", "99999999999x720", 800, 600, false}));

struct EnergyCase {
  const char* what;
  std::optional<std::string> nameEnergy;
  const char* expectedTexture;  // the scene sets energyBlue
};
void PrintTo(const EnergyCase& c, std::ostream* os) { *os << c.what; }

class HubEnergy : public MatchTest, public ::testing::WithParamInterface<EnergyCase> {};

TEST_P(HubEnergy, TintsBothParticleRenderers) {
  // The static choice has to be in place before the load, since the renderers are checked right
  // after it.
  other::LevelManager::nameEnergy = GetParam().nameEnergy;
  LoadMatch();
  for (const char* path : {"Energy/Particles1", "Energy/Particles2"}) {
    SCOPED_TRACE(path);
    gloam::Texture* texture = engine->Find(path)->GetComponent<gloam::Renderer>()->material().mainTexture;
    // Stops here on null, because the next line reads through the pointer.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, GetParam().expectedTexture);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HubEnergy,
                         ::testing::Values(EnergyCase{"unset", std::nullopt, "energyBlue"},
                                           EnergyCase{"Blue", "Blue", "energyBlue"},
                                           EnergyCase{"Red", "Red", "energyRed"},
                                           EnergyCase{"Black", "Black", "energyBlack"}));

TEST_F(MatchTest, EffectsOffHidesTheOldParticlesFromTheFirstFrame) {
  // A static setting, not a stored preference, so it is assigned directly and must precede the
  // load.
  other::LevelManager::effects = false;
  LoadMatch();
  EXPECT_FALSE(Shown("ParticlesOld"));
}

TEST_F(MatchTest, EffectsOnLeaveTheOldParticles) {
  other::LevelManager::effects = true;
  LoadMatch();
  EXPECT_TRUE(Shown("ParticlesOld"));
}

TEST_F(MatchTest, EveryFieldMustBeSetInSceneData) {
  // Each piece is cut out of the scene text exactly as written, with its trailing comma, so the
  // JSON stays valid and the only error left is the absent field.
  for (const char* field : {"\"saveMe\": \"Save Mgr\", ", "\"anim\": \"Main Camera\",\n"}) {
    SCOPED_TRACE(field);
    std::string json = matchtest::kMatchScene;
    const std::size_t at = json.find(field);
    // If the scene text is reformatted the search fails here, before erase would throw on a
    // position of npos.
    ASSERT_NE(at, std::string::npos);
    json.erase(at, std::string(field).size());
    try {
      engine->LoadSceneFromText("broken.json", json);
      ADD_FAILURE() << "expected a load error";
    } catch (const gloam::SceneLoadError& e) {
      // Takes the key between the first two quotes. For saveMe the second quote is at index 7, so
      // 7 - 1 = 6 characters are copied from index 1.
      const std::string name = std::string(field).substr(1, std::string(field).find('"', 1) - 1);
      EXPECT_THAT(e.what(), HasSubstr("missing: " + name));
      EXPECT_THAT(e.what(), HasSubstr("Event Mgr"));
    }
  }
}

// The settings chosen here would each touch an object the hub normally gets from scene data. With
// none of those fields set, the hub must skip that work and still run hit, death, freeze and
// restart.
TEST_F(MatchTest, AHubBuiltByCodeWithoutFieldsStillRunsTheFlow) {
  other::LevelManager::effects = false;
  other::LevelManager::nameEnergy = "Red";
  gloam::Prefs::SetFloat(keys::MusicVolume, 0.2f);
  auto* bare = engine->CreateObject("Event Mgr").AddComponent<EventManager>();
  engine->Step(kFrame);
  EventManager::Hit();
  EventManager::Death();
  // Just past the one-second wait after death, so the freeze has happened.
  Run(1.1f);
  EXPECT_FLOAT_EQ(engine->timeScale(), 0.0f);
  bare->ButtonAgain();
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f);
  EXPECT_TRUE(engine->log().entries().empty()) << "no step failed";
}

// --- hub flags -------------------------------------------------------------

TEST_F(MatchTest, StartingClearsAHoldLeftFromBefore) {
  // The flag is static and outlives a scene, so a match left in mid-hold would otherwise start the
  // next one blocked.
  EventManager::isAllBlock = true;
  LoadMatch();
  EXPECT_FALSE(EventManager::isAllBlock);
}

TEST_F(MatchTest, BlockFlagsFollowTheirEvents) {
  LoadMatch();
  EventManager::Block();
  EXPECT_TRUE(hub().isBlock);
  EventManager::BlockOff();
  EXPECT_FALSE(hub().isBlock);

  EventManager::StartZombieTelekinesis();
  EXPECT_TRUE(EventManager::isAllBlock);
  EventManager::KillZombieTelekinesis();
  EXPECT_FALSE(EventManager::isAllBlock);
}

TEST_F(MatchTest, AfterASceneChangeOnlyTheNewSceneIsSubscribed) {
  LoadMatch();
  // The total for one loaded scene is the baseline. A hub that stayed subscribed after the second
  // load would raise the total and make the death event hold 2 entries instead of 1.
  const std::size_t oneScene = matchtest::TotalSubscriptions();
  EXPECT_EQ(EventManager::DeathEvent.size(), 1u);
  LoadMatch();
  EXPECT_EQ(matchtest::TotalSubscriptions(), oneScene);
  EXPECT_EQ(EventManager::DeathEvent.size(), 1u);
  EventManager::Hit();
  EXPECT_TRUE(camera().GetBool("HitCam")) << "the new scene's hub answers";
}

// --- hit -------------------------------------------------------------------

TEST_F(MatchTest, AHitPulsesTheCameraForOneFrame) {
  LoadMatch();
  EventManager::Hit();
  EXPECT_TRUE(camera().GetBool("HitCam"));
  // The pulse is set at once by the event and cleared by the next frame's step.
  engine->Step(kFrame);
  EXPECT_FALSE(camera().GetBool("HitCam"));
}

TEST_F(MatchTest, APulseIsHeldWhileTheGameIsPaused) {
  LoadMatch();
  hub().SetPause(true);
  EventManager::Hit();
  // Frames keep being stepped here while game time stands still, so the pulse must wait for
  // running time and not merely for the next frame.
  Run(0.5f);
  EXPECT_TRUE(camera().GetBool("HitCam"));
  hub().SetPause(false);
  engine->Step(kFrame);
  EXPECT_FALSE(camera().GetBool("HitCam"));
}

TEST_F(MatchTest, OverlappingHitsEachRunTheirOwnPulse) {
  LoadMatch();
  // Drops the changes recorded so far, so the list below holds only what the two hits write.
  camera().ClearChanges();
  EventManager::Hit();
  EventManager::Hit();
  engine->Step(kFrame);
  std::vector<bool> values;
  for (const auto& change : camera().changes())
    if (*change.name == "HitCam") values.push_back(change.value);
  // Both hits set the flag before the step, then each pulse clears it once. A single shared pulse
  // would leave only one false at the end.
  EXPECT_THAT(values, ElementsAre(true, true, false, false));
}

// --- death -----------------------------------------------------------------

class HubDeath : public MatchTest, public ::testing::WithParamInterface<int> {};

TEST_P(HubDeath, ShowsTheEndOfLifeButtonsAndFreezesOneSecondLater) {
  const int stock = GetParam();
  // The stock is written before the load and decides later whether the save-me button appears.
  SecurePrefs::SetInt(keys::SaveMe, stock);
  LoadMatch();
  PlayerController::Hp = 0;
  EventManager::Death();
  EXPECT_TRUE(camera().GetBool("DeathCam"));
  EXPECT_TRUE(PlayerController::isDead);

  // 0.9 s is short of the one-second wait and the further 0.2 s below brings it to 1.1 s, so the
  // two checks bracket the moment of the freeze.
  Run(0.9f);
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f) << "dying: the game still runs";
  EXPECT_TRUE(Shown("Canvas/PauseButton"));
  EXPECT_FALSE(Shown("Canvas/AgainButton"));
  // If this call restarted the wait, the freeze would move to about 1.9 s and the checks at 1.1 s
  // would fail.
  EventManager::Death();  // attackers keep calling; the guard holds

  Run(0.2f);
  EXPECT_FLOAT_EQ(engine->timeScale(), 0.0f);
  EXPECT_FALSE(Shown("Canvas/PauseButton"));
  EXPECT_TRUE(Shown("Canvas/AgainButton"));
  EXPECT_TRUE(Shown("Canvas/ExitButton"));
  EXPECT_EQ(Shown("Canvas/SaveMeButton"), stock >= 1);
  // No second wait may be left behind by the repeated death call.
  EXPECT_EQ(engine->pendingRoutines(), 0u);
}

// 0 hides the save-me button, 1 is the smallest stock that shows it.
INSTANTIATE_TEST_SUITE_P(Stock, HubDeath, ::testing::Values(0, 1, 2));

TEST_F(MatchTest, ASaveMeDuringTheWaitCancelsIt) {
  SecurePrefs::SetInt(keys::SaveMe, 1);
  LoadMatch();
  EventManager::Death();
  Run(0.5f);
  saveMe().StartSaveMe();
  EXPECT_FALSE(PlayerController::isDead);
  EXPECT_FALSE(camera().GetBool("DeathCam"));
  // Brings the time since death to 1.5 s, well past the point where an uncancelled wait would have
  // frozen the game.
  Run(1.0f);
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f);
  EXPECT_FALSE(Shown("Canvas/AgainButton"));
  EXPECT_FALSE(Shown("Canvas/ExitButton"));
  EXPECT_TRUE(Shown("Canvas/PauseButton"));
}

TEST_F(MatchTest, AHealDuringTheWaitDoesNotCancelIt) {
  LoadMatch();
  PlayerController::Hp = 0;
  EventManager::Death();
  Run(0.5f);
  // Healing fills the health but leaves the dead flag set, so the pending freeze still goes ahead
  // at one second. Only a save-me or a restart brings the player back.
  EventManager::Heal();
  EXPECT_FLOAT_EQ(PlayerController::Hp, 1.0f);
  EXPECT_FALSE(PlayerController::isDead);
  Run(0.6f);
  EXPECT_FLOAT_EQ(engine->timeScale(), 0.0f);
  EXPECT_TRUE(Shown("Canvas/AgainButton"));
  EXPECT_TRUE(Shown("Canvas/ExitButton"));
}

TEST_F(MatchTest, TheSaveMeButtonResumesTheMatchFromDead) {
  SecurePrefs::SetInt(keys::SaveMe, 2);
  LoadMatch();
  // Raises the hold and its camera flag first, so the checks below can show that resuming clears
  // them along with the death camera.
  EventManager::StartZombieTelekinesis();
  // Damage makes the later checks meaningful: without it, health and bar could read 1 without
  // being restored.
  PlayerController::RemoveHp(1.5f);
  EventManager::Death();
  Run(1.1f);
  ASSERT_TRUE(Shown("Canvas/SaveMeButton"));

  EventRecorder recorder;
  recorder.Listen(EventManager::SaveMeEvent, "SaveMe");
  recorder.Listen(EventManager::RecycleZombieEvent, "RecycleZombie");
  // The press does its whole work before returning. No frame is stepped between it and the checks.
  ASSERT_TRUE(engine->Press("Canvas/SaveMeButton"));

  EXPECT_THAT(recorder.log, ElementsAre("SaveMe", "RecycleZombie"));
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f);
  EXPECT_TRUE(Shown("Canvas/PauseButton"));
  EXPECT_FALSE(Shown("Canvas/AgainButton")) << "hidden by the button's own wiring";
  EXPECT_FALSE(Shown("Canvas/SaveMeButton"));
  for (const char* parameter : {"DeathCam", "MoveToZombieTelekinesis", "HitCam"}) EXPECT_FALSE(camera().GetBool(parameter));
  EXPECT_FLOAT_EQ(PlayerController::Hp, 1.0f);
  EXPECT_FLOAT_EQ(bar().value(), 1.0f);
  EXPECT_FALSE(PlayerController::isDead);
  // One of the 2 save-mes is spent. The live counter and the stored value are checked separately
  // because either could be updated without the other.
  EXPECT_EQ(saveMe().countSaveMe.GetValue(), 1);
  EXPECT_EQ(SecurePrefs::GetInt(keys::SaveMe), 1) << "the button also saves";
}

TEST_F(MatchTest, SetPauseFalseWhileDeadRunsTimeWithTheButtonsStillShown) {
  LoadMatch();
  EventManager::Death();
  Run(1.1f);
  ASSERT_FLOAT_EQ(engine->timeScale(), 0.0f);
  // Unpausing only restarts time. It neither revives the player nor hides the end-of-life buttons,
  // so callers that want those must go through save-me or again.
  hub().SetPause(false);
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f);
  EXPECT_TRUE(Shown("Canvas/AgainButton"));
  EXPECT_TRUE(Shown("Canvas/ExitButton"));
}

TEST_F(MatchTest, ThePauseButtonPausesAndSetPauseFalseResumes) {
  LoadMatch();
  ASSERT_TRUE(engine->Press("Canvas/PauseButton"));
  EXPECT_FLOAT_EQ(engine->timeScale(), 0.0f);
  hub().SetPause(false);
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f);
}

// --- again -----------------------------------------------------------------

TEST_F(MatchTest, AgainWhileHeldRestartsInTheSameSceneInItsOrder) {
  SecurePrefs::SetInt(keys::SaveMe, 1);
  LoadMatch();
  EventManager::StartZombieTelekinesis();
  ASSERT_TRUE(camera().GetBool("MoveToZombieTelekinesis"));
  PlayerController::RemoveHp(1.2f);
  EventManager::Death();
  Run(1.1f);
  ASSERT_TRUE(Shown("Canvas/SaveMeButton"));

  EventRecorder recorder;
  // These checks run inside the raise, so they see the state halfway through the restart, which is
  // gone by the time the press returns.
  recorder.Listen(EventManager::AgainEvent, "Again", [&] {
    // First step: the buttons, the bar and the time are still as death left them.
    EXPECT_FALSE(Shown("Canvas/PauseButton"));
    EXPECT_TRUE(camera().GetBool("DeathCam"));
    EXPECT_FLOAT_EQ(engine->timeScale(), 0.0f);
  });
  // By the second event the player, buttons, bar and camera are already reset, but time is still
  // stopped. Resuming earlier would let the old zombies act on the restored player.
  recorder.Listen(EventManager::RecycleZombieEvent, "RecycleZombie", [&] {
    EXPECT_FALSE(PlayerController::isDead);
    EXPECT_TRUE(Shown("Canvas/PauseButton"));
    EXPECT_FALSE(Shown("Canvas/AgainButton"));
    EXPECT_FLOAT_EQ(bar().value(), 1.0f);
    EXPECT_FALSE(camera().GetBool("DeathCam"));
    EXPECT_FLOAT_EQ(engine->timeScale(), 0.0f) << "time resumes after the recycle";
  });
  ASSERT_TRUE(engine->Press("Canvas/AgainButton"));

  EXPECT_THAT(recorder.log, ElementsAre("Again", "RecycleZombie"));
  // The restart reuses the loaded scene, so everything death changed has to be put back by hand,
  // which is what the checks below go through.
  EXPECT_EQ(engine->activeScene().name(), "match");
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(PlayerController::Hp, 1.0f);
  for (const char* path : {"Canvas/AgainButton", "Canvas/ExitButton", "Canvas/BackButton", "Canvas/SaveMeButton"})
    EXPECT_FALSE(Shown(path)) << path;
  EXPECT_TRUE(Shown("Canvas/PauseButton"));
  for (const char* parameter : {"DeathCam", "MoveToZombieTelekinesis", "HitCam"}) EXPECT_FALSE(camera().GetBool(parameter));
  EXPECT_EQ(saveMe().countSaveMe.GetValue(), 1) << "again spends no save-me";

  // A new life dies again.
  EventManager::Death();
  // Holds only if the restart cleared the dead flag, since a set flag makes further death calls do
  // nothing.
  EXPECT_TRUE(PlayerController::isDead);
}

TEST_F(MatchTest, AgainStopsAPendingFreeze) {
  LoadMatch();
  EventManager::Death();
  EventManager::Hit();
  Run(0.5f);
  hub().ButtonAgain();
  // Checked right after the call with no step between, so the routine must have been stopped and
  // not simply have run out.
  EXPECT_EQ(engine->pendingRoutines(), 0u);
  // 1.5 s after death. A surviving wait would have frozen the new life and shown the buttons
  // again.
  Run(1.0f);
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f);
  EXPECT_FALSE(Shown("Canvas/AgainButton"));
  EXPECT_TRUE(Shown("Canvas/PauseButton"));
}

// --- leaving ---------------------------------------------------------------

TEST_F(MatchTest, GoToMenuLoadsTheMenuAtFullSpeedAndUnsubscribesTheMatch) {
  LoadMatch();
  EventManager::Death();
  Run(1.1f);
  ASSERT_FLOAT_EQ(engine->timeScale(), 0.0f);
  // Leaves from the frozen state on purpose: if the time scale were not reset, the menu would open
  // with time stopped.
  hub().GoToMenu();
  EXPECT_FLOAT_EQ(engine->timeScale(), 1.0f);
  EXPECT_EQ(engine->activeScene().name(), "menu");
  EXPECT_EQ(engine->activeScene().buildIndex(), 0);
  // The events are process-wide, so a handler left here would outlive the match objects it points
  // to.
  EXPECT_EQ(matchtest::TotalSubscriptions(), 0u);
}

}  // namespace
