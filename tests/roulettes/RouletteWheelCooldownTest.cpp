// The coin wheel gated by its NTP cooldown, against an NTP peer on 127.0.0.1.
#include <gloamrest/roulettes/RouletteWheelCooldown.h>

#include <atomic>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/roulettes/DateTime.h>
#include <gloamrest/roulettes/RouletteRoulette.h>
#include "platform/MockNetworkTransport.h"
#include "platform/services/LocalPeers.h"
#include "roulettes/WheelScene.h"

namespace {

using gloam::testing::NtpReply;
using gloam::testing::UdpPeer;

// NTP counts seconds from 1900, not 1970. Less the 2208988800 seconds between the two, this is
// 1704067200, midnight UTC on 1 January 2024.
constexpr std::uint32_t kSeconds2024 = 3'913'056'000u;
const DateTime kNtpTime(2024, 1, 1);

// Both components go on the "Wheel" object itself, which is why the gate's timer field names
// "Wheel" while its wheel field names the disc below it.
const std::string kGate = R"({"type": "roulette::TimeRoulette"},
  {"type": "roulette::WheelCooldown", "fields": {"wheel": "Wheel/Disc", "timer": "Wheel", "timeLeft": "Wheel/TimeLeft"}})";

class WheelCooldownTest : public ::testing::Test {
protected:
  // Tests that pass no transport reach the UDP peer below through the configured port; a test that
  // needs a failure passes a mock. The disc starts unavailable, so a test can see the gate switch
  // it on.
  void Open(std::shared_ptr<gloam::NetworkTransport> network = nullptr) {
    gloam::EngineOptions options;
    options.network = std::move(network);
    options.settings.emplace();
    options.settings->time.ntpServers = {"127.0.0.1"};
    options.settings->time.ntpPort = peer.port();
    engine.emplace(std::move(options));
    engine->LoadSceneFromText("wheel.json", R"({"objects": [)" + gloamrest::testing::WheelObjects(false, kGate) + "]}");
    gate = engine->Find("Wheel")->GetComponent<roulette::WheelCooldown>();
    wheel = engine->Find("Wheel/Disc")->GetComponent<roulette::roulette>();
    engine->Step(1.0f / 60);
  }
  std::string TimeLeft() const { return engine->Find("Wheel/TimeLeft")->GetComponent<gloam::ui::Text>()->text; }
  // The end is kept in SecurePrefs, unlike those of the page timers, which use plain Prefs. An
  // absent key is reported as no end.
  std::optional<DateTime> StoredEnd() const {
    if (!SecurePrefs::HasKey(keys::RouletteSavedTime)) return std::nullopt;
    return DateTime::Parse(SecurePrefs::GetString(keys::RouletteSavedTime));
  }

  // Atomic because the peer's handler reads it while a test may be moving the time on. It is
  // declared before the peer, and the peer before the engine, so that each is destroyed only after
  // its user.
  std::atomic<std::uint32_t> ntpSeconds{kSeconds2024};
  UdpPeer peer{[this](const std::string&) { return NtpReply(ntpSeconds, 0); }};
  std::optional<gloam::Engine> engine;
  // Both pointers refer to components owned by the engine's scene and are null until Open has run.
  roulette::WheelCooldown* gate = nullptr;
  roulette::roulette* wheel = nullptr;
};

TEST_F(WheelCooldownTest, WithNoCooldownTheCheckMakesTheWheelAvailable) {
  Open();
  EXPECT_FALSE(wheel->isAvaliable);
  gate->Check();
  EXPECT_TRUE(wheel->isAvaliable);
  EXPECT_EQ(StoredEnd(), std::nullopt) << "a check stores nothing";
}

TEST_F(WheelCooldownTest, ASpinRollsAndStartsAnHourOfCooldownThatTheNextSpinRespects) {
  Open();
  gate->Spin();
  EXPECT_TRUE(wheel->IsRoll());
  EXPECT_EQ(StoredEnd(), kNtpTime.AddHours(1));
  engine->Step(1.0f / 60);
  // One frame into the hour 3599.98 seconds are left. The fraction is dropped, which gives 59
  // minutes 59 seconds rather than a full hour.
  EXPECT_EQ(TimeLeft(), "0:59:59");
  while (wheel->IsRoll()) engine->Step(1.0f / 60);

  // The peer still reports the starting time, an hour before the end, so the spin is refused and
  // the wheel is also switched off.
  gate->Spin();
  EXPECT_FALSE(wheel->IsRoll());
  EXPECT_FALSE(wheel->isAvaliable);
  EXPECT_EQ(StoredEnd(), kNtpTime.AddHours(1)) << "a refused spin keeps the end";

  // 3601 seconds is one second past the stored end, so the spin goes through, and the new hour
  // runs from this time to 02:00:01, not from the old end.
  ntpSeconds = kSeconds2024 + 3601;
  gate->Spin();
  EXPECT_TRUE(wheel->IsRoll());
  EXPECT_EQ(StoredEnd(), kNtpTime.AddSeconds(3601).AddHours(1));
}

// The two seconds shrink to 1.5, 0.5 and then below zero, shown as whole seconds without padding:
// 1, 0 and 0. The text is cleared one step after the time has run out, not in the same one.
TEST_F(WheelCooldownTest, ARunningCooldownCountsDownToNothing) {
  Open();
  SecurePrefs::SetString(keys::RouletteSavedTime, kNtpTime.AddSeconds(2).ToStorageText());
  gate->Check();
  EXPECT_FALSE(wheel->isAvaliable);
  engine->Step(0.5f);
  EXPECT_EQ(TimeLeft(), "0:0:1");
  engine->Step(1.0f);
  EXPECT_EQ(TimeLeft(), "0:0:0");
  engine->Step(1.0f);
  EXPECT_EQ(TimeLeft(), "0:0:0");  // the frame that runs out
  engine->Step(1.0f);
  EXPECT_EQ(TimeLeft(), "");
}

TEST_F(WheelCooldownTest, AFailedFetchEndsTheSpinWithNoRollAndNoCooldown) {
  auto network = std::make_shared<::testing::StrictMock<gloam::testing::MockNetworkTransport>>();
  // The exception is thrown on every call, so the test holds however many servers or attempts the
  // fetch goes through.
  EXPECT_CALL(*network, UdpExchange).WillRepeatedly(::testing::Throw(gloam::NetworkError("no reply within 3000 ms")));
  Open(network);
  // Switched on first so that an untouched flag can be told from one the failed spin turned off.
  wheel->TurnOnAvailable();
  EXPECT_THROW(gate->Spin(), gloam::NetworkError);
  EXPECT_FALSE(wheel->IsRoll());
  EXPECT_TRUE(wheel->isAvaliable) << "unchanged";
  EXPECT_EQ(StoredEnd(), std::nullopt);
}

TEST(WheelCooldownScene, NeedsTheWheelAndTheTimer) {
  gloam::Engine engine{gloam::EngineOptions{}};
  EXPECT_THROW(engine.LoadSceneFromText("bad.json", R"({"objects": [{"name": "X", "components": [
      {"type": "roulette::WheelCooldown"}]}]})"),
               gloam::SceneLoadError);
}

}  // namespace
