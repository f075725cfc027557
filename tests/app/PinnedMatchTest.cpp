// A fixed seed plays the same match in every commit, not only twice in one
// build: the figures and a hash of the summary and the event log are pinned
// here. A change that moves them on purpose (a new rule, new scene data) updates
// the pin in the same commit and says why; any other drift is a fault.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

namespace gloamrest::testing {
namespace {

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

struct PinnedMatch {
  const char* level;
  const char* mode;
  int seed;
  int frames;
  int score;
  int kills;
  int deaths;
  std::uint64_t hash;  // of the summary and the event log, as written
};

void PrintTo(const PinnedMatch& pin, std::ostream* out) { *out << pin.level << " " << pin.mode << " seed " << pin.seed; }

class PinnedMatchTest : public ::testing::TestWithParam<PinnedMatch> {};

TEST_P(PinnedMatchTest, AFixedSeedPlaysThePinnedMatch) {
  const PinnedMatch& pin = GetParam();
  gloam::testing::TempDir dir;
  const auto events = dir.path() / "events.jsonl";
  const Outcome run = RunCommand(std::string(GLOAMREST_BINARY) + " play --fresh --seconds 120 --json --level " +
                                 pin.level + " --mode " + pin.mode + " --seed " + std::to_string(pin.seed) +
                                 " --events '" + events.string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto summary = nlohmann::json::parse(run.output);
  const std::string log = gloam::testing::ReadFile(events);
  ASSERT_FALSE(log.empty());

  EXPECT_EQ(summary["frames"], pin.frames);
  EXPECT_EQ(summary["score"], pin.score);
  EXPECT_EQ(summary["kills"]["total"], pin.kills);
  EXPECT_EQ(summary["deaths"], pin.deaths);
  EXPECT_EQ(Fnv1a(run.output + log), pin.hash)
      << "the match drifted from its pin; if the change is meant, pin 0x" << std::hex << Fnv1a(run.output + log)
      << std::dec << " and say why in the commit\n"
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Matches, PinnedMatchTest,
                         ::testing::Values(PinnedMatch{"forest", "classic", 7, 7214, 4406, 60, 1, 0x606b0f20f3f07484},
                                           PinnedMatch{"winter", "bosses", 11, 7256, 1641, 16, 9, 0x9f267b16137630bc},
                                           PinnedMatch{"sea", "classic", 3, 7200, 7200, 69, 0, 0xa12f1729ce98eb7c}),
                         [](const auto& info) { return std::string(info.param.level) + "_" + info.param.mode; });

}  // namespace
}  // namespace gloamrest::testing
