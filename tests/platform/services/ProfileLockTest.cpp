/*
 * Checks that a profile directory has one holder at a time, first through ProfileLock alone and
 * then through whole engines. A holder keeps the directory for as long as the object lives, so
 * inner braces, an optional and the order of declarations decide who holds it at each step. The
 * second holder gets a wait, and the tests compare the time spent on a steady clock and the text
 * of the error. Engine tests hand over the wait either in EngineOptions or in a settings.toml
 * inside the profile.
 */
#include "platform/services/ProfileLock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/device/Prefs.h>
#include "ErrorMessage.h"
#include "TempDir.h"

namespace gloam {
namespace {

using gloam::testing::MessageOf;
using ::testing::HasSubstr;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

TEST(ProfileLock, ASecondHolderIsRefusedAfterItsWaitWithTheFirstOnesProcessAndCommand) {
  testing::TempDir profile;
  ProfileLock first(profile.path(), 0ms);
  const auto start = Clock::now();
  // Both locks belong to this process, so the refusal must also work within one process and not
  // just between two.
  const std::string message = MessageOf<ProfileInUseError>([&] { ProfileLock second(profile.path(), 300ms); });
  const auto waited = Clock::now() - start;
  // The lower bound proves that the whole wait was used; the upper one leaves 1.7 s of slack for a
  // busy machine.
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 2s);
  EXPECT_THAT(message, HasSubstr("the profile \"" + profile.path().string() + "\" is in use by"));
  EXPECT_THAT(message, HasSubstr("another engine of this process (")) << "the holder is this test";
  EXPECT_THAT(message, HasSubstr("gloamrest_tests")) << "its command line";
  // The wait is reported in seconds: 300 ms becomes 0.3 s.
  EXPECT_THAT(message, HasSubstr("0.3 s"));
  EXPECT_THAT(message, HasSubstr("--profile"));
}

TEST(ProfileLock, TheFileNamesTheHolderAndTheLockEndsWithIt) {
  testing::TempDir profile;
  {
    ProfileLock held(profile.path(), 0ms);
    const std::string text = testing::ReadFile(profile / ProfileLock::kFileName);
    EXPECT_EQ(text.substr(0, text.find('\n')), std::to_string(getpid()));
    EXPECT_THAT(text, HasSubstr("gloamrest_tests"));
  }
  EXPECT_NO_THROW(ProfileLock(profile.path(), 0ms)) << "let go when the holder ends";
}

TEST(ProfileLock, AWaitingHolderGetsTheProfileWhenTheFirstLetsGoInTime) {
  testing::TempDir profile;
  // The optional lets the other thread end the first lock before this scope does.
  std::optional<ProfileLock> first;
  first.emplace(profile.path(), 0ms);
  std::thread release([&] {
    std::this_thread::sleep_for(200ms);
    first.reset();
  });
  const auto start = Clock::now();
  // 10 s is a limit and not a fixed delay: the lock comes free after about 200 ms.
  EXPECT_NO_THROW(ProfileLock second(profile.path(), 10s));
  // The sleep may begin before start is read, so slightly less than 200 ms can be measured.
  EXPECT_GE(Clock::now() - start, 150ms);
  // A thread that is still joinable when destroyed ends the program, and this one refers to first.
  release.join();
}

TEST(ProfileLock, ALockFileThatIsNotARegularFileIsReportedNotWaitedFor) {
  testing::TempDir profile;
  fs::create_directory(profile / ProfileLock::kFileName);
  const std::string message = MessageOf<StoreError>([&] { ProfileLock lock(profile.path(), 10s); });
  EXPECT_THAT(message, HasSubstr((profile / ProfileLock::kFileName).string()));
  EXPECT_THAT(message, HasSubstr("move"));
}

// --- the engine holds its profile ----------------------------------------

EngineOptions On(const fs::path& profile, int waitMs) {
  EngineOptions options;
  options.profileDir = profile;
  Settings settings;
  settings.profile.lockWaitMs = waitMs;
  options.settings = settings;
  return options;
}

TEST(EngineProfileLock, ASecondEngineOnTheProfileIsRefusedAndTheFirstKeepsWorking) {
  testing::TempDir profile;
  Engine first{On(profile.path(), 0)};
  Prefs::SetInt("coins", 3);
  const std::string message = MessageOf<ProfileInUseError>([&] { Engine second{On(profile.path(), 100)}; });
  EXPECT_THAT(message, HasSubstr("is in use by another engine of this process"));
  // The failed constructor must leave the current engine as it was, since the Prefs calls name no
  // engine.
  EXPECT_EQ(&Engine::Current(), &first) << "the refused engine is no longer current";
  Prefs::SetInt("coins", 4);
  EXPECT_EQ(Prefs::GetInt("coins"), 4);
}

TEST(EngineProfileLock, TheWaitComesFromTheProfilesSettingsFile) {
  testing::TempDir profile;
  // Neither engine is given settings in its options, so the wait of 0 ms is read from this file.
  testing::WriteFile(profile / "settings.toml", "[profile]\nlock_wait_ms = 0\n");
  EngineOptions firstOptions;
  firstOptions.profileDir = profile.path();
  Engine first{std::move(firstOptions)};
  EngineOptions secondOptions;
  secondOptions.profileDir = profile.path();
  const auto start = Clock::now();
  EXPECT_THROW(Engine second{std::move(secondOptions)}, ProfileInUseError);
  EXPECT_LT(Clock::now() - start, 1s);
}

TEST(EngineProfileLock, EnginesOneAfterAnotherAndOnOtherProfilesNeverWait) {
  testing::TempDir a;
  testing::TempDir b;
  { Engine once{On(a.path(), 0)}; }
  // The engine above ended with its block, so even a wait of 0 ms is enough here.
  Engine again{On(a.path(), 0)};
  EXPECT_NO_THROW(Engine other{On(b.path(), 0)});
  EXPECT_NO_THROW(Engine inMemory{EngineOptions{}});
}

}  // namespace
}  // namespace gloam
