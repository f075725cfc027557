// The library's tools as a C++ host uses them: the match, the bot
// environment and the study plan whose parts join into one study.
#include <gloamrest/tools/MatchEnv.h>
#include <gloamrest/tools/Play.h>
#include <gloamrest/tools/Study.h>
#include <gloamrest/tools/ToolError.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using gloamrest::tools::Action;
using gloamrest::tools::MatchEnv;
using gloamrest::tools::MatchEnvOptions;
using gloamrest::tools::StudyPart;
using gloamrest::tools::StudyPlan;
using gloamrest::tools::ToolError;
using ::testing::HasSubstr;

TEST(ToolsPlay, RefusesOptionsOutOfRangeWithTheCommandLineSentence) {
  gloamrest::tools::PlayOptions o;
  o.level = "moon";
  EXPECT_EQ(gloamrest::tools::CheckPlayOptions(o), "the level must be forest, winter or sea, not 'moon'");
  try {
    gloamrest::tools::Play(o);
    FAIL() << "played on the moon";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.kind, ToolError::Kind::BadOption);
  }
}

TEST(ToolsPlay, KeepsTheEventsOnlyWhenAsked) {
  gloamrest::tools::PlayOptions o;
  o.seconds = 10;
  EXPECT_TRUE(gloamrest::tools::Play(o).eventLines.empty());
  o.events = true;
  const auto out = gloamrest::tools::Play(o);
  ASSERT_FALSE(out.eventLines.empty());
  EXPECT_THAT(out.summaryJson, HasSubstr("\"level\":\"forest\""));
}

std::vector<double> Rewards(MatchEnv& env, std::uint32_t seed, int steps) {
  env.Reset(seed);
  std::vector<double> rewards;
  for (int i = 0; i < steps; ++i) {
    Action a;
    a.type = i % 7 == 3 ? Action::Type::Swipe : Action::Type::Nothing;
    a.x0 = 960, a.y0 = 600, a.x1 = 1100, a.y1 = 600;
    const auto r = env.Step(a);
    rewards.push_back(r.reward + r.observation.health + static_cast<double>(r.observation.zombies.size()));
    if (r.terminated || r.truncated) break;
  }
  return rewards;
}

TEST(ToolsMatchEnv, TheSameSeedGivesTheSameEpisodeOnEnvironmentsSideBySide) {
  MatchEnvOptions o;
  o.seconds = 10;
  MatchEnv a(o), b(o);
  const auto first = Rewards(a, 4, 100);
  EXPECT_EQ(Rewards(b, 4, 100), first);
  EXPECT_EQ(Rewards(a, 4, 100), first) << "a reset starts afresh";
}

TEST(ToolsMatchEnv, RefusesStepsOutsideAnEpisodeAndBadOptions) {
  MatchEnvOptions o;
  o.seconds = 0.5;
  MatchEnv env(o);
  EXPECT_THROW(env.Step({}), ToolError);
  env.Reset(1);
  int steps = 0;
  for (bool over = false; !over; ++steps) {
    const auto r = env.Step({});
    over = r.terminated || r.truncated;
    if (over) {
      EXPECT_TRUE(r.truncated);
    }
  }
  EXPECT_EQ(steps, 8);  // 30 frames, 4 a step
  try {
    env.Step({});
    FAIL() << "stepped past the end";
  } catch (const ToolError& e) {
    EXPECT_THAT(e.what(), HasSubstr("call reset()"));
  }
  o.framesPerStep = 1;
  EXPECT_THROW(MatchEnv{o}, ToolError);
}

gloamrest::tools::StudyOptions SmallStudy() {
  gloamrest::tools::StudyOptions o;
  o.modes = {"classic", "bosses"};
  o.seeds = {1, 2, 3};
  o.seconds = 10;
  o.jobs = 2;
  return o;
}

TEST(ToolsStudy, PartsSplitAnywhereJoinIntoTheWholeStudy) {
  const StudyPlan plan(SmallStudy());
  ASSERT_EQ(plan.size(), 6u);
  const auto whole = gloamrest::tools::JoinStudyParts({plan.Run(0, plan.size())});
  const auto split = gloamrest::tools::JoinStudyParts({plan.Run(0, 1), plan.Run(1, 4, 1), plan.Run(4, 6)});
  EXPECT_EQ(split.matchesCsv, whole.matchesCsv);
  EXPECT_EQ(split.livesCsv, whole.livesCsv);
  EXPECT_EQ(split.minutesCsv, whole.minutesCsv);
  EXPECT_EQ(split.summaryJson, whole.summaryJson);
  EXPECT_EQ(split.summaryText, whole.summaryText);
}

TEST(ToolsStudy, PartsOutOfOrderTwiceOrMissingAreRefused) {
  const StudyPlan plan(SmallStudy());
  const StudyPart a = plan.Run(0, 3), b = plan.Run(3, 6);
  struct Case {
    std::vector<StudyPart> parts;
    const char* says;
  };
  for (const Case& c : {Case{{b, a}, "not in the order of their matches"}, Case{{a, a}, "twice"},
                        Case{{}, "hold no match"},
                        Case{{StudyPart{a.matchLines, "", a.minutesCsv}}, "lives"}}) {
    try {
      gloamrest::tools::JoinStudyParts(c.parts);
      ADD_FAILURE() << "joined: " << c.says;
    } catch (const ToolError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.says));
      EXPECT_EQ(e.kind, ToolError::Kind::BadInput);
    }
  }
  EXPECT_THROW(plan.Run(4, 7), ToolError);
}

TEST(ToolsStudy, RefusesSeedsTwiceAndNone) {
  auto o = SmallStudy();
  o.seeds = {2, 1, 2};
  EXPECT_THROW(StudyPlan{o}, ToolError);
  o.seeds = {};
  EXPECT_THROW(StudyPlan{o}, ToolError);
  EXPECT_EQ(gloamrest::tools::ParseStudySeeds("3..5"), (std::vector<std::uint32_t>{3, 4, 5}));
  EXPECT_THROW(gloamrest::tools::ParseStudySeeds("5..3"), ToolError);
}

}  // namespace
