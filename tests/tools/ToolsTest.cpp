// The library's tools as a C++ host uses them: the match, the bot
// environment and the study plan whose parts join into one study.
#include <gloamrest/tools/MatchEnv.h>
#include <gloamrest/tools/Play.h>
#include <gloamrest/tools/Study.h>
#include <gloamrest/tools/ToolError.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/TempDir.h"

namespace {

using gloamrest::tools::Action;
using gloamrest::tools::MatchEnv;
using gloamrest::tools::MatchEnvOptions;
using gloamrest::tools::StudyPart;
using gloamrest::tools::StudyPlan;
using gloamrest::tools::ToolError;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk, so the text can be compared byte for byte with
// a string in memory. A file that cannot be opened reads as an empty text, which then fails the
// caller's check on the contents.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so a reader on
// the next line finds the whole file. A file already there is overwritten.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The lines of a table, one a row.
std::vector<std::string> Lines(const std::string& text) {
  // Every line handed back ends in a newline, even a last one that had none: "a\nb" gives "a\n"
  // and "b\n". So a line can be compared with a match row as it stands, or put in front of more
  // rows as a heading. An empty text gives no lines.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

TEST(ToolsPlay, RefusesOptionsOutOfRangeWithTheCommandLineSentence) {
  gloamrest::tools::PlayOptions o;
  o.level = "moon";
  // The check returns its sentence, while Play throws for the same options, so both ways of
  // refusing are tried on one set.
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

// The files a match writes hold what it gave back, and its replay plays the same match.
TEST(ToolsPlay, WritesTheFilesAskedAndItsReplayPlaysTheSameMatch) {
  gloam::testing::TempDir dir;
  gloamrest::tools::PlayOptions o;
  o.seconds = 12;
  o.seed = 5;
  // The yardstick for the rest of the test: same seed and length, but no events and no files. Both
  // the run that writes files and the replay are held against its summary.
  const auto plain = gloamrest::tools::Play(o);
  o.events = true;
  o.eventsFile = (dir.path() / "events.jsonl").string();
  o.recordFile = (dir.path() / "match.replay").string();
  o.timelineFile = (dir.path() / "timeline.svg").string();
  std::vector<double> told;
  o.progress = [&](const gloamrest::tools::PlayProgress& p) { told.push_back(p.seconds); };
  const auto out = gloamrest::tools::Play(o);

  std::string lines;
  // The event lines carry no newline of their own; the file has one after each, the last included.
  for (const std::string& line : out.eventLines) lines += line + "\n";
  ASSERT_FALSE(out.eventLines.empty());
  EXPECT_EQ(Read(*o.eventsFile), lines);
  ASSERT_FALSE(out.timelineSeries.empty());
  EXPECT_THAT(Read(*o.timelineFile), HasSubstr("<svg"));
  EXPECT_THAT(out.summaryJson, HasSubstr(",\"timeline\":{\"file\":\"" + *o.timelineFile + "\""));
  EXPECT_THAT(out.summaryText, ::testing::EndsWith(" series drawn to " + *o.timelineFile + ".\n"));
  // The timeline is added as a last key, so the plain summary without its closing brace must begin
  // the longer one. With {"a":1} against {"a":1,"timeline":...}, both are cut to the six
  // characters {"a":1 and agree.
  EXPECT_EQ(out.summaryJson.substr(0, plain.summaryJson.size() - 1),
            plain.summaryJson.substr(0, plain.summaryJson.size() - 1))
      << "the files change nothing of the match";
  ASSERT_GE(told.size(), 11u) << "once a game second";
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

  gloamrest::tools::PlayOptions again;
  again.seed = 99;  // the replay's own setup wins
  again.replayFile = *o.recordFile;
  // No timeline is asked for here, so the summaries must be equal as a whole, not just up to the
  // closing brace.
  EXPECT_EQ(gloamrest::tools::Play(again).summaryJson, plain.summaryJson);
  again.replayFile = (dir.path() / "missing.replay").string();
  try {
    gloamrest::tools::Play(again);
    ADD_FAILURE() << "replayed a file that is not there";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.kind, ToolError::Kind::BadInput);
    EXPECT_THAT(e.what(), HasSubstr("missing.replay"));
  }
}

// Plays one episode from a fresh reset and boils each step down to one number: reward, health and
// zombie count added up, so a change in one of them shows. Steps 3, 10, 17 and so on swipe, the
// others do nothing. An episode that ends early gives a shorter list, so its length is compared
// too.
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
  // Ten seconds are 600 frames or 150 steps at 4 frames a step, so the time limit does not cut
  // these 100 steps short.
  const auto first = Rewards(a, 4, 100);
  EXPECT_EQ(Rewards(b, 4, 100), first);
  EXPECT_EQ(Rewards(a, 4, 100), first) << "a reset starts afresh";
}

TEST(ToolsMatchEnv, RefusesStepsOutsideAnEpisodeAndBadOptions) {
  MatchEnvOptions o;
  o.seconds = 0.5;
  MatchEnv env(o);
  // No reset has been made yet, so there is no episode to step.
  EXPECT_THROW(env.Step({}), ToolError);
  env.Reset(1);
  int steps = 0;
  // The count goes up before the condition is tested again, so the step that ends the episode is
  // counted as well: seven steps cover 28 frames, the eighth reaches the end.
  for (bool over = false; !over; ++steps) {
    const auto r = env.Step({});
    over = r.terminated || r.truncated;
    if (over) {
      // Running out of time is reported as truncated, which callers can tell from terminated.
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
  // The constructor itself refuses the options; no reset is needed to find out.
  EXPECT_THROW(MatchEnv{o}, ToolError);
}

// Two modes by three seeds make six matches, with the seeds running fastest: 0 to 2 are classic
// with seeds 1 to 3, 3 to 5 are bosses with the same seeds. The indices in the tests below rest on
// this order.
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
  // The ranges leave out their end: match 0, then 1 to 3, then 4 and 5. The middle part crosses
  // from classic into bosses, so a cut need not fall between modes.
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
  // Each part is sound by itself; what is refused is the order, a repeat or an empty list. The
  // last case is the exception: it keeps its match rows and minutes but has lost its lives rows.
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
  // The plan ends at 6, so a range up to 7 is refused, not shortened.
  EXPECT_THROW(plan.Run(4, 7), ToolError);
}

// A slice of every stride-th match, run on the calling thread or on several, hands its rows
// over in plan order, writes each match's events, and counts what the whole study counts.
TEST(ToolsStudy, AStridedRunHandsItsRowsOverInPlanOrderOnAnyNumberOfThreads) {
  const StudyPlan plan(SmallStudy());
  const std::vector<std::string> whole = Lines(plan.Run(0, plan.size()).matchLines);
  ASSERT_EQ(whole.size(), 6u);
  for (unsigned jobs : {1u, 3u}) {
    gloam::testing::TempDir dir;
    gloamrest::tools::StudyRun run;
    run.begin = 1;
    run.stride = 2;  // matches 1, 3 and 5: classic seed 2, bosses seeds 1 and 3
    run.jobs = jobs;
    run.eventsDir = dir.path().string();
    // The callbacks change these without a lock, so the test relies on Run making its calls one at
    // a time, also with three jobs.
    std::vector<std::size_t> indices;
    std::vector<std::string> rows;
    std::vector<std::thread::id> rowThreads;
    std::size_t lastDone = 0;
    run.rows = [&](const gloamrest::tools::StudyRows& r) {
      indices.push_back(r.index);
      rows.push_back(r.matchLine);
      rowThreads.push_back(std::this_thread::get_id());
    };
    run.progress = [&](const gloamrest::tools::StudyProgress& p) {
      // Progress climbs by exactly one a call, and its count is the slice's 3 matches, not the
      // plan's 6.
      EXPECT_EQ(p.done, lastDone + 1);
      EXPECT_EQ(p.count, 3u);
      lastDone = p.done;
    };
    const auto out = plan.Run(run);
    EXPECT_EQ(indices, (std::vector<std::size_t>{1, 3, 5})) << jobs << " jobs";
    EXPECT_EQ(rows, (std::vector<std::string>{whole[1], whole[3], whole[5]})) << jobs << " jobs";
    EXPECT_TRUE(out.part.matchLines.empty()) << "the rows went to the callback";
    EXPECT_EQ(out.figures.matches(), 3);
    EXPECT_EQ(lastDone, 3u);
    EXPECT_EQ(out.threads, jobs);
    if (jobs == 1) {
      EXPECT_THAT(rowThreads, ::testing::Each(std::this_thread::get_id())) << "one job runs on the calling thread";
    }
    for (const char* name : {"base-forest-classic-0.7-2.jsonl", "base-forest-bosses-0.7-1.jsonl",
                             "base-forest-bosses-0.7-3.jsonl"})
      EXPECT_THAT(Read(dir.path() / name), HasSubstr("\"frame\"")) << name;
    // With the three names found above, a count of three shows that no other match left a file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 3);
  }
  gloamrest::tools::StudyRun none;
  // A stride of zero would never move on from its first match.
  none.stride = 0;
  EXPECT_THROW(plan.Run(none), ToolError);
  none.stride = 1;
  none.begin = 7;
  try {
    plan.Run(none);
    ADD_FAILURE() << "ran past the plan";
  } catch (const ToolError& e) {
    EXPECT_EQ(std::string(e.what()), "a run from match 7 starts past the study's 0..6");
  }
}

// Slices written to files, given in any order, merge into the whole study's tables and figures.
TEST(ToolsStudy, SlicesOnFilesMergeIntoTheWholeStudy) {
  const StudyPlan plan(SmallStudy());
  const auto whole = gloamrest::tools::JoinStudyParts({plan.Run(0, plan.size())});
  gloam::testing::TempDir dir;
  std::vector<std::string> files;
  // Slice 1 (matches 1, 3, 5) is written and listed before slice 0 (matches 0, 2, 4), so the merge
  // has to interleave the rows, not just append them.
  for (std::size_t k : {1u, 0u}) {
    gloamrest::tools::StudyRun run;
    run.begin = k;
    run.stride = 2;
    const auto out = plan.Run(run);
    const std::string name = (dir.path() / ("slice" + std::to_string(k))).string();
    // A part's lines are rows without a heading, so the heading is borrowed from the whole study's
    // table.
    Write(name + ".csv", Lines(whole.matchesCsv).front() + out.part.matchLines);
    Write(name + "-lives.csv", Lines(whole.livesCsv).front() + out.part.lifeLines);
    Write(name + "-minutes.csv", out.figures.MinutesCsv());
    // The minutes file comes first of each three; the erase further down counts on that.
    files.insert(files.end(), {name + "-minutes.csv", name + ".csv", name + "-lives.csv"});
  }
  auto merged = gloamrest::tools::MergeStudyFiles(files);
  EXPECT_EQ(merged.matchesCsv, whole.matchesCsv);
  EXPECT_EQ(merged.livesCsv, whole.livesCsv);
  EXPECT_EQ(merged.figures.MinutesCsv(), whole.minutesCsv);
  EXPECT_EQ(merged.figures.SummaryJson(), whole.summaryJson);
  EXPECT_EQ(merged.figures.SummaryText(), whole.summaryText);

  // Drawing adds the plot to both summaries, so it must come after they are compared with the
  // whole study's.
  const auto series = merged.figures.Draw((dir.path() / "study.svg").string());
  EXPECT_FALSE(series.empty());
  EXPECT_THAT(merged.figures.SummaryJson(), HasSubstr("\"plot\":{\"file\""));
  EXPECT_THAT(merged.figures.SummaryText(), HasSubstr("series drawn to"));

  files.erase(files.begin());  // a slice's minutes missing
  try {
    gloamrest::tools::MergeStudyFiles(files);
    ADD_FAILURE() << "merged without every slice's minutes";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.kind, ToolError::Kind::BadInput);
    EXPECT_THAT(e.what(), HasSubstr("minutes"));
  }
}

TEST(ToolsStudy, RefusesSeedsTwiceAndNone) {
  auto o = SmallStudy();
  // The repeated 2 is not next to its twin, so comparing neighbours alone would miss it.
  o.seeds = {2, 1, 2};
  EXPECT_THROW(StudyPlan{o}, ToolError);
  o.seeds = {};
  EXPECT_THROW(StudyPlan{o}, ToolError);
  // Both ends of a seed range belong to it, unlike the ranges given to Run; a range that runs
  // backwards is an error, not an empty list.
  EXPECT_EQ(gloamrest::tools::ParseStudySeeds("3..5"), (std::vector<std::uint32_t>{3, 4, 5}));
  EXPECT_THROW(gloamrest::tools::ParseStudySeeds("5..3"), ToolError);
}

}  // namespace
