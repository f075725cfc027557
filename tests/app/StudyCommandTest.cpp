// `gloamrest study`: a grid of matches on threads of one process. The same
// options give the same output whatever the job count, and slices of a grid
// merged give what the whole grid gives.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

namespace {

using gloamrest::testing::Outcome;
using gloamrest::testing::RunCommand;
using ::testing::HasSubstr;

// Two levels, two modes and two skills make 8 cells; three seeds in each make 24 matches. The
// counts asserted in the tests below follow from this.
constexpr const char* kGrid = "--levels forest,sea --modes classic,bosses --skills 0.3,0.8 --seeds 1..3 --seconds 40";

// A run that does not end within this many seconds is taken for a hang (timeout exits 124).
constexpr int kHangBound = 20;

class Study : public ::testing::Test {
protected:
  // stdout only; stderr goes to `errors`.
  Outcome Run(const std::string& args, int bound = kHangBound) {
    // `args` goes into a shell line as it stands, so paths that might hold spaces need the quotes
    // that Path() adds. A run stopped by timeout fails the exit code checks of its test.
    return RunCommand("timeout " + std::to_string(bound) + " " + GLOAMREST_BINARY + " " + args + " 2>'" +
                      (dir / "stderr").string() + "'");
  }
  // Each Run empties the stderr file again, so this returns the messages of the latest Run only.
  // Check them before starting another.
  std::string Errors() const { return gloam::testing::ReadFile(dir / "stderr"); }
  std::string File(const std::string& name) const { return gloam::testing::ReadFile(dir / name); }
  std::string Path(const std::string& name) const { return "'" + (dir / name).string() + "'"; }
  // --csv STEM.csv --lives-csv STEM-lives.csv --minutes-csv STEM-minutes.csv
  std::string Outputs(const std::string& stem) const {
    // Begins with a space, so it can be appended straight to other arguments.
    return " --csv " + Path(stem + ".csv") + " --lives-csv " + Path(stem + "-lives.csv") + " --minutes-csv " +
           Path(stem + "-minutes.csv");
  }
  // The built-in scenes, copied to a folder of the scratch dir.
  void CopyScenes(const std::string& name) const {
    // Tests may edit the copy, as the faster zombie one does, without touching the source tree.
    std::filesystem::copy(std::filesystem::path(GLOAMREST_SOURCE_DIR) / "scenes", dir / name,
                          std::filesystem::copy_options::recursive);
  }

  gloam::testing::TempDir dir;
};

TEST_F(Study, OneThreadAndEightGiveTheSameSummaryAndTables) {
  const Outcome one = Run(std::string("study ") + kGrid + " --jobs 1 --json" + Outputs("one"));
  const Outcome eight = Run(std::string("study ") + kGrid + " --jobs 8 --json" + Outputs("eight"));
  ASSERT_EQ(one.exitCode, 0) << Errors();
  ASSERT_EQ(eight.exitCode, 0) << Errors();
  // Compared as raw text: neither row order nor number format may depend on which thread finishes
  // first.
  EXPECT_EQ(eight.output, one.output);
  for (const char* table : {".csv", "-lives.csv", "-minutes.csv"})
    EXPECT_EQ(File(std::string("eight") + table), File(std::string("one") + table)) << table;

  const nlohmann::json summary = nlohmann::json::parse(one.output);
  EXPECT_EQ(summary["matches"], 24);
  EXPECT_THAT(summary["intervals"].get<std::string>(), HasSubstr("Student's t"));
  // A cell is one combination of level, mode and skill; its seeds are the repeated matches within
  // it.
  ASSERT_EQ(summary["cells"].size(), 8u);
  std::int64_t lives = 0;
  for (const auto& cell : summary["cells"]) {
    EXPECT_EQ(cell["variant"], "base");
    EXPECT_EQ(cell["matches"], 3);
    const auto& survival = cell["survival"];
    // A life ends either in a death or in being censored, so the two counts must use up the lives
    // with none left over or counted twice.
    EXPECT_EQ(survival["lives"].get<int>(), survival["deaths"].get<int>() + survival["censored"].get<int>());
    EXPECT_GE(survival["censored"].get<int>(), 1) << "a match that did not end on a death screen censors a life";
    // The median exists only if the survival curve comes down to one half; otherwise "over" gives
    // the time that was survived.
    EXPECT_TRUE(survival["median"].is_number() || survival["over"].is_number()) << survival;
    lives += survival["lives"].get<int>();
    // Every per-match mean carries its interval around it.
    for (const auto* mean : {&cell["deaths"], &cell["kills"]["plain"], &cell["kills"]["total"], &cell["score"],
                             &cell["coins"], &cell["killsPerMinute"]}) {
      ASSERT_TRUE((*mean)["low"].is_number()) << *mean;
      EXPECT_LE((*mean)["low"].get<double>(), (*mean)["mean"].get<double>());
      EXPECT_GE((*mean)["high"].get<double>(), (*mean)["mean"].get<double>());
    }
    // Minute by minute: 40 s of play is minute 0 only; its deaths are the cell's deaths.
    ASSERT_EQ(cell["minutes"].size(), 1u);
    EXPECT_EQ(cell["minutes"][0]["matches"], 3);
    EXPECT_EQ(cell["minutes"][0]["deaths"], survival["deaths"]);
    // The minute holds the kills of all three matches together, the cell a mean per match, hence
    // the factor 3. The tolerance leaves room for a rounded mean: 3 * 12.333 is 36.999, not 37.
    EXPECT_NEAR(cell["minutes"][0]["kills"].get<double>(), 3 * cell["kills"]["total"]["mean"].get<double>(), 0.01);
    EXPECT_FALSE(cell.contains("comparison")) << "one variant: nothing to compare";
  }
  // Bosses only: no plain kills, and deaths by a boss.
  const auto& bosses = summary["cells"][2];
  EXPECT_EQ(bosses["mode"], "bosses");
  EXPECT_EQ(bosses["kills"]["plain"]["mean"], 0);
  EXPECT_GT(bosses["kills"]["boss"]["mean"].get<double>(), 0);
  EXPECT_GT(bosses["deathCauses"]["boss attack"].get<int>(), 0);

  // Tidy tables: one value a cell, a row a match, a row a life.
  const std::string csv = File("one.csv");
  // 24 match rows and a header, with a newline after the last row too.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 25);
  EXPECT_EQ(csv.find(';'), std::string::npos);
  const std::string livesCsv = File("one-lives.csv");
  // `lives` was summed from the JSON cells, so this ties the table to the summary, plus one line
  // for the header.
  EXPECT_EQ(std::count(livesCsv.begin(), livesCsv.end(), '\n'), lives + 1);
  EXPECT_THAT(livesCsv, HasSubstr(",death,boss attack\n"));
  // A censored life ends with an empty cause after the comma, where a death names its cause.
  EXPECT_THAT(livesCsv, HasSubstr(",end,\n"));
  // Three matches of 40 s each give the 120.000 seconds played in minute 0.
  EXPECT_THAT(File("one-minutes.csv"), HasSubstr("base,0,forest,bosses,0.3,0,3,120.000,"));
}

TEST_F(Study, ALifeStillGoingAtTheEndIsCensoredAndAStudyWithoutDeathsSaysOverNSeconds) {
  // With these seeds nobody dies, so each of the five matches is one life of the full 60 s,
  // censored at its end. The curve never falls to one half, and the summary must say "over 60" in
  // place of a median.
  const Outcome run = Run("study --skills 0.8 --seeds 1..5 --seconds 60 --json");
  ASSERT_EQ(run.exitCode, 0) << Errors();
  const auto survival = nlohmann::json::parse(run.output)["cells"][0]["survival"];
  EXPECT_EQ(survival["deaths"], 0);
  EXPECT_EQ(survival["censored"], 5);
  EXPECT_TRUE(survival["median"].is_null());
  EXPECT_EQ(survival["over"], 60);
  EXPECT_EQ(survival["text"], "over 60.0 s");

  // The same grid without --json, because the printed table has to word the missing median the
  // same way.
  const Outcome table = Run("study --skills 0.8 --seeds 1..5 --seconds 60");
  EXPECT_THAT(table.output, HasSubstr("over 60.0 s"));
  EXPECT_THAT(table.output, HasSubstr("0/5"));
  EXPECT_THAT(table.output, ::testing::Not(HasSubstr("no deaths")));
}

TEST_F(Study, SlicesMergedGiveWhatTheWholeGridGivesVariantsIncluded) {
  // The copy stays unedited. As a second variant it doubles the grid to 48 matches in 16 cells.
  CopyScenes("same");
  const std::string grid = std::string(kGrid) + " --variant same=" + Path("same");
  const Outcome whole = Run("study " + grid + " --json" + Outputs("whole"));
  ASSERT_EQ(whole.exitCode, 0) << Errors();
  // Each turn puts two tables in front and the lives behind. After two slices the list reads
  // minutes 2, matches 2, minutes 1, matches 1, lives 1, lives 2, so a slice's files are not side
  // by side.
  std::string slices;
  for (int k = 1; k <= 3; ++k) {
    const std::string stem = "slice" + std::to_string(k);
    const Outcome slice = Run("study " + grid + " --shard " + std::to_string(k) + "/3 --jobs 2" + Outputs(stem));
    ASSERT_EQ(slice.exitCode, 0) << Errors();
    // In any order, the tables of a slice mixed with the others'.
    slices = " " + Path(stem + "-minutes.csv") + " " + Path(stem + ".csv") + slices + " " + Path(stem + "-lives.csv");
  }
  const Outcome merged = Run("study merge" + slices + " --json" + Outputs("merged"));
  ASSERT_EQ(merged.exitCode, 0) << Errors();
  // The merge sees only the CSV files, so equal output shows that they carry everything the
  // summary is worked out from.
  EXPECT_EQ(merged.output, whole.output);
  for (const char* table : {".csv", "-lives.csv", "-minutes.csv"})
    EXPECT_EQ(File(std::string("merged") + table), File(std::string("whole") + table)) << table;
  const nlohmann::json summary = nlohmann::json::parse(whole.output);
  ASSERT_EQ(summary["cells"].size(), 16u);
  // The variant changes fastest in the cell order: cell 1 is the same level, mode and skill as
  // cell 0, played on the other scenes. Its comparison is therefore against cell 0.
  EXPECT_EQ(summary["cells"][1]["variant"], "same");
  EXPECT_EQ(summary["cells"][1]["comparison"]["against"], "base");

  const Outcome table = Run("study " + grid);
  const Outcome mergedTable = Run("study merge" + slices);
  EXPECT_EQ(mergedTable.output, table.output);
  EXPECT_THAT(table.output, HasSubstr("same       forest  bosses"));
  EXPECT_THAT(table.output, HasSubstr("Compared with the first variant"));
  EXPECT_THAT(table.output, HasSubstr("Causes of death:"));
}

// Two variants of the scene data that differ in one zombie template's speed:
// the faster zombies shorten lives, and the comparison says so; a copy of the
// scenes under another name is no difference at all.
TEST_F(Study, AFasterZombieTemplateShortensLivesWithALogRankPUnderFivePercent) {
  CopyScenes("fast");
  CopyScenes("same");
  std::string arena = File("fast/shared/arena.json");
  // Finding the template's name first and then the next speed after it keeps an earlier template's
  // speed from being changed. If the name is absent, the second search starts at npos and also
  // finds nothing, which the assertion catches.
  const auto plain = arena.find("\"name\": \"ZombieUsual\"");
  const auto speed = arena.find("\"speed\": 4.0", plain);
  ASSERT_NE(speed, std::string::npos);
  // 12 is the length of the text "speed": 4.0 with its quotes, so exactly the old field is
  // replaced.
  arena.replace(speed, 12, "\"speed\": 8.0");
  gloam::testing::WriteFile(dir / "fast/shared/arena.json", arena);

  // 600 matches: a second here, longer under the sanitizers.
  const Outcome run = Run("study --skills 0.3 --seeds 1..200 --seconds 40 --json --variant fast=" + Path("fast") +
                              " --variant same=" + Path("same"),
                          100);
  ASSERT_EQ(run.exitCode, 0) << Errors();
  const nlohmann::json cells = nlohmann::json::parse(run.output)["cells"];
  ASSERT_EQ(cells.size(), 3u);
  const auto& base = cells[0];
  const auto& fast = cells[1];
  const auto& same = cells[2];
  ASSERT_EQ(fast["variant"], "fast");
  EXPECT_LT(fast["survival"]["median"].get<double>(), base["survival"]["median"].get<double>());
  // Differences are the variant minus the base: shorter lives make this one negative, while more
  // deaths make the one for deaths positive.
  EXPECT_LT(fast["comparison"]["survival"]["medianDifference"].get<double>(), 0);
  EXPECT_LT(fast["comparison"]["survival"]["p"].get<double>(), 0.05);
  // Expected deaths are those the variant would have if both groups shared one survival curve.
  // More observed than expected means that its lives end sooner.
  EXPECT_GT(fast["comparison"]["survival"]["observedDeaths"].get<double>(),
            fast["comparison"]["survival"]["expectedDeaths"].get<double>());
  EXPECT_GT(fast["comparison"]["deaths"]["difference"].get<double>(), 0);
  EXPECT_LT(fast["comparison"]["deaths"]["p"].get<double>(), 0.05);
  EXPECT_GT(fast["comparison"]["deaths"]["low"].get<double>(), 0) << "the interval leaves out no difference";

  ASSERT_EQ(same["variant"], "same");
  for (const char* what : {"survival", "kills", "deaths"})
    EXPECT_GT(same["comparison"][what]["p"].get<double>(), 0.05) << what;
  // Equal scenes and equal seeds play out alike, so the figures must be identical and not merely
  // close. This also shows that a variant's name does not affect its matches.
  EXPECT_EQ(same["survival"], base["survival"]);
}

TEST_F(Study, EventsDirHoldsOneEventFilePerMatchWhoseKillsAreTheMatchRowsKills) {
  const Outcome run =
      Run("study --modes classic,bosses --seeds 1..2 --seconds 20 --events-dir " + Path("events") + " --json");
  ASSERT_EQ(run.exitCode, 0) << Errors();
  const nlohmann::json cells = nlohmann::json::parse(run.output)["cells"];
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "events")) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".jsonl");
  }
  // Two modes times two seeds, one file for each match.
  EXPECT_EQ(files, 4);
  // The name is built from variant, level, mode, skill and seed. Forest and 0.7 are the defaults,
  // as the command gives neither option.
  const std::string events = File("events/base-forest-bosses-0.7-2.jsonl");
  int kills = 0;
  std::istringstream lines(events);
  for (std::string line; std::getline(lines, line);)
    kills += nlohmann::json::parse(line)["event"] == "KillZombieEvent";
  EXPECT_GT(kills, 0);
}

struct Refusal {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores, as GoogleTest requires.
  const char* what;
  const char* args;  // %s: the scratch dir
  // A fragment, not the whole message; it must appear both in the JSON error and on stderr.
  const char* says;
};

class StudyRefuses : public Study, public ::testing::WithParamInterface<Refusal> {};

TEST_P(StudyRefuses, WithExitTwoAndASentence) {
  gloam::testing::WriteFile(dir / "notes.txt", "not a study\n");
  // The name ends in .csv but the content is plain text, so the refusal has to come from reading
  // the file.
  gloam::testing::WriteFile(dir / "bad.csv", File("notes.txt"));
  // Outside files that are not study CSVs: a pipe no one writes, a file of
  // 3 GB that takes no room, a folder.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The comma expression first creates the empty file, which resize_file needs, and then yields
  // its path. 3ull makes the product 64 bits wide, since 3 GiB does not fit in a 32-bit int.
  std::filesystem::resize_file((gloam::testing::WriteFile(dir / "sparse.csv", ""), dir / "sparse.csv"),
                               3ull * 1024 * 1024 * 1024);
  std::filesystem::create_directory(dir / "folder");
  // A folder whose name passes the .csv check, so that the check for a folder is what refuses it.
  std::filesystem::create_directory(dir / "folder.csv");
  ::chmod(dir.path().c_str(), 0755);
  std::string args = GetParam().args;
  // Replaces every %s, as some cases hold two. The loop ends because the scratch path itself
  // contains no %s.
  for (std::size_t at; (at = args.find("%s")) != std::string::npos;) args.replace(at, 2, dir.path().string());
  const Outcome run = Run(args + " --json");
  EXPECT_EQ(run.exitCode, 2) << Errors();
  const nlohmann::json failure = nlohmann::json::parse(run.output);
  EXPECT_EQ(failure["ok"], false);
  EXPECT_THAT(failure["error"].get<std::string>(), HasSubstr(GetParam().says));
  EXPECT_THAT(Errors(), HasSubstr(GetParam().says));
}

// Grids of 100000 seeds would run into the time bound if they started, so exit 2 shows a refusal
// before play. 18446744073709551615 is 2^64 - 1, the value -1 becomes as an unsigned 64-bit
// number. MergeCsvInAMissingFolder also passes an unreadable study, yet expects the sentence about
// the folder: the output path is checked before the input is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, StudyRefuses,
    ::testing::Values(Refusal{"ShardZero", "study --shard 0/3", "--shard must be K/N"},
                      Refusal{"ShardPastTheEnd", "study --shard 4/3", "--shard must be K/N"},
                      Refusal{"ShardNotANumber", "study --shard half", "--shard must be K/N"},
                      Refusal{"SeedsBackwards", "study --seeds 5..1", "--seeds must be A..B"},
                      Refusal{"SkillOutOfRange", "study --skills 0.5,1.5", "--skills must each be between 0 and 1"},
                      Refusal{"PlotNeitherSvgNorPng", "study --seconds 1 --plot %s/plot.pdf", ".svg or .png"},
                      Refusal{"MergeOfANonCsv", "study merge %s/bad.csv", "is not a study CSV"},
                      Refusal{"MergeOfAMissingFile", "study merge %s/none.csv", "cannot read"},
                      Refusal{"MergeOfAFifo", "study merge %s/fifo", "is a FIFO (named pipe), not a regular file"},
                      Refusal{"MergeOfDevZero", "study merge /dev/zero", "is a device, not a regular file"},
                      Refusal{"MergeOfASparse3GbFile", "study merge %s/sparse.csv", "is larger than 256 MiB"},
                      Refusal{"MergeOfAFolder", "study merge %s/folder", "is a folder"},
                      Refusal{"ShardCountNegative", "study --shard 2/-1", "--shard must be K/N"},
                      Refusal{"ShardCountThatWouldWrap", "study --seeds 1..2 --shard 2/18446744073709551615",
                              "the grid has 2 matches, so N may be at most 2"},
                      Refusal{"ShardCountPastTheGrid", "study --seeds 1..2 --shard 1/3", "N may be at most 2"},
                      Refusal{"SeedsPastTheBound", "study --seeds 1..100000000", "is more than 1000000 seeds"},
                      Refusal{"JobsPastTheBound", "study --jobs 10000", "--jobs 10000 is more than"},
                      // A grid of hours: refused before its first match.
                      Refusal{"CsvInAMissingFolder", "study --seeds 1..100000 --seconds 600 --csv %s/none/x.csv",
                              "none' does not exist; create it or choose another path"},
                      Refusal{"CsvThatIsAFolder", "study --seeds 1..100000 --seconds 600 --csv %s/folder.csv",
                              "is a folder"},
                      Refusal{"CsvNamedParquet", "study --seeds 1..100000 --csv %s/x.parquet",
                              "--csv writes CSV only; name the file *.csv"},
                      Refusal{"LivesCsvNamedTxt", "study --seeds 1..100000 --lives-csv %s/x.txt",
                              "--lives-csv writes CSV only"},
                      Refusal{"MinutesCsvNamedJson", "study --seeds 1..100000 --minutes-csv %s/x.json",
                              "--minutes-csv writes CSV only"},
                      Refusal{"TwoOutputsOneFile", "study --csv %s/x.csv --lives-csv %s/x.csv",
                              "--lives-csv and --csv both name"},
                      Refusal{"EventsDirThatIsAFile", "study --events-dir %s/notes.txt", "is not a folder"},
                      Refusal{"VariantWithoutADir", "study --variant fast", "--variant must be NAME=SCENEDIR"},
                      Refusal{"VariantNameWithASlash", "study --variant a/b=%s", "--variant must be NAME=SCENEDIR"},
                      Refusal{"VariantDirWithoutScenes", "study --variant fast=%s/folder", "is not a scene folder"},
                      Refusal{"LevelTwice", "study --levels sea,forest,sea", "--levels names sea twice"},
                      Refusal{"SkillTwice", "study --skills 0.5,0.5", "--skills names 0.5 twice"},
                      Refusal{"MergeCsvInAMissingFolder", "study merge %s/bad.csv --csv %s/none/x.csv",
                              "none' does not exist; create it or choose another path"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Study, MergeRefusesASliceGivenTwiceAndASliceWithoutItsLivesOrMinutes) {
  // One complete slice of the default cell with seeds 1 and 2. The merges below spoil the set in a
  // different way each time.
  ASSERT_EQ(Run("study --seeds 1..2 --seconds 5" + Outputs("a")).exitCode, 0) << Errors();
  const std::string all = " " + Path("a.csv") + " " + Path("a-lives.csv") + " " + Path("a-minutes.csv");
  EXPECT_EQ(Run("study merge" + all + all).exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr("is in the files twice"));
  // Only the minutes are doubled. Matches and lives are still complete, so the refusal must come
  // from comparing the minutes with the matches.
  EXPECT_EQ(Run("study merge" + all + " " + Path("a-minutes.csv")).exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr("do not hold the matches of base forest classic skill 0.7 exactly once"));
  EXPECT_EQ(Run("study merge " + Path("a.csv")).exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr("needs each slice's three files"));
  ASSERT_EQ(Run("study --seeds 3..4 --seconds 5" + Outputs("b")).exitCode, 0) << Errors();
  // The second slice comes without its lives table. Its seeds are 3 and 4, so seed 3 is the first
  // match whose lives are missing.
  EXPECT_EQ(Run("study merge" + all + " " + Path("b.csv") + " " + Path("b-minutes.csv")).exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr("the lives of the match base forest classic skill 0.7 seed 3 are not all"));
}

TEST_F(Study, MergeRefusesACauseThatIsNotUtf8NamingFileAndLineEvenWithJson) {
  // Bosses at a low skill make deaths by a boss attack likely within 30 s, and the edit below
  // needs one such row.
  ASSERT_EQ(Run("study --modes bosses --skills 0.3 --seeds 1..2 --seconds 30" + Outputs("a")).exitCode, 0)
      << Errors();
  std::string lives = File("a-lives.csv");
  const auto at = lives.find("boss attack");
  ASSERT_NE(at, std::string::npos) << lives;
  const auto line = std::count(lives.begin(), lives.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
  // The bytes 0xff and 0xfe never occur in valid UTF-8. They replace "boss", so the row keeps its
  // columns and only the text of the cause is bad.
  lives.replace(at, 4, "b\xff\xfe");
  gloam::testing::WriteFile(dir / "a-lives.csv", lives);

  const Outcome run = Run("study merge " + Path("a.csv") + " " + Path("a-lives.csv") + " " + Path("a-minutes.csv") +
                          " --json");
  EXPECT_EQ(run.exitCode, 2) << Errors();
  const nlohmann::json failure = nlohmann::json::parse(run.output);  // valid UTF-8, so it parses
  EXPECT_THAT(failure["error"].get<std::string>(), HasSubstr("'" + (dir / "a-lives.csv").string() + "' line " +
                                                             std::to_string(line) + " is not a study row"));
}

// Seconds written past the millisecond, as another tool might write them.
std::string Finer(const std::string& csv) {
  // Adds 4999 after each number with exactly three decimals: 12.345 becomes 12.3454999. That is
  // still under the half millisecond, so rounding it gives 12.345 back.
  std::string finer;
  // isdigit is undefined for negative values, which a plain char can hold; hence the cast.
  auto digit = [&](std::size_t k) { return std::isdigit(static_cast<unsigned char>(csv[k])) != 0; };
  for (std::size_t i = 0; i < csv.size(); ++i) {
    finer += csv[i];
    // `i` stands on the third decimal, with the point three places before it. The bound on `i`
    // keeps the index from running below zero.
    const bool threeDecimals = i >= 4 && csv[i - 3] == '.' && digit(i - 2) && digit(i - 1) && digit(i);
    // A following digit means more than three decimals, so 0.1234 is left as it is.
    if (threeDecimals && (i + 1 == csv.size() || !digit(i + 1))) finer += "4999";
  }
  return finer;
}

TEST_F(Study, AMergeOfLivesPastTheMillisecondGivesTheSameSummaryWhenMergedAgain) {
  ASSERT_EQ(Run("study --modes bosses --skills 0.3 --seeds 1..4 --seconds 30" + Outputs("a")).exitCode, 0)
      << Errors();
  std::string inputs;
  for (const char* table : {".csv", "-lives.csv", "-minutes.csv"}) {
    const std::string finer = Finer(File(std::string("a") + table));
    // If a table held no number with three decimals, its copy would be unchanged and the test
    // would prove nothing about it.
    ASSERT_NE(finer, File(std::string("a") + table));
    gloam::testing::WriteFile(dir / (std::string("finer") + table), finer);
    inputs += " " + Path(std::string("finer") + table);
  }
  // The first merge reads the finer times, the second only what the first wrote. Were the summary
  // worked out from the extra digits while the tables drop them, the two summaries could differ.
  const Outcome once = Run("study merge" + inputs + " --json" + Outputs("once"));
  ASSERT_EQ(once.exitCode, 0) << Errors();
  const Outcome twice = Run("study merge " + Path("once.csv") + " " + Path("once-lives.csv") + " " +
                            Path("once-minutes.csv") + " --json" + Outputs("twice"));
  ASSERT_EQ(twice.exitCode, 0) << Errors();
  EXPECT_EQ(twice.output, once.output);
  for (const char* table : {".csv", "-lives.csv", "-minutes.csv"}) {
    EXPECT_EQ(File(std::string("twice") + table), File(std::string("once") + table)) << table;
    EXPECT_EQ(File(std::string("once") + table), File(std::string("a") + table))
        << table << ": kept to the millisecond, the times are the study's own";
  }
}

TEST_F(Study, AThreadThatCannotStartFailsTheCommandWithASentenceAfterTheOthersAreJoined) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit this test sets";
#endif
  // sysconf returns -1 when it cannot tell, so at least one core is assumed. With 16 cores the
  // command asks for 64 threads; at a common stack size of 8 MiB those alone reserve 512 MiB,
  // beyond the limit of 400000 KiB.
  const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
  // Room for the process and a few thread stacks, not for four per core.
  const Outcome run = RunCommand("ulimit -v 400000; " + std::string(GLOAMREST_BINARY) + " study --jobs " +
                                 std::to_string(4 * cores) + " --seeds 1..200 --seconds 1 2>&1");
  // With few cores the stacks can fit under the limit, and then there is no failure to look at.
  if (run.exitCode == 0) GTEST_SKIP() << "this machine started every thread under the limit";
  // Exit 1 marks a failure while running, as opposed to the 2 given for refused arguments.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("could not start thread"));
  EXPECT_THAT(run.output, HasSubstr("give fewer --jobs"));
  // The C++ runtime typically prints this word when std::terminate ends the process, as happens
  // when a std::thread is destroyed without being joined.
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("terminate")));
}

}  // namespace
