// `play --record FILE` and `gloamrest replay FILE`: the match plays again from
// the file alone and gives a byte-identical summary; a damaged replay, or one
// from another version, is refused with a sentence.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

namespace {

using gloamrest::testing::Cli;
using gloamrest::testing::Outcome;
using gloamrest::testing::RunCommand;
using ::testing::HasSubstr;

// Fixture for recording a match and playing it again, each in a process of its own, so that only
// the replay file and the scratch profile carry anything from one run to the next. `Run` sends
// stderr to a file, which leaves `output` with stdout alone: the byte comparison and the JSON
// parsing below depend on that.
class Replay : public Cli {
protected:
  // stdout only, on the fixture's profile.
  Outcome Run(const std::string& args) {
    // The command goes through a shell. `args` is pasted in unquoted so that it can hold several
    // words, which is why callers put their own quotes round a path.
    return RunCommand(std::string(GLOAMREST_BINARY) + " --profile '" + profile.path().string() + "' " + args +
                      " 2>'" + (profile / "stderr").string() + "'");
  }
  // Holds the stderr of the latest `Run`, since `2>` empties the file each time. Read it before
  // the next `Run`.
  std::string Errors() const { return gloam::testing::ReadFile(profile / "stderr"); }
  std::string ReplayFile() const { return (profile / "match.replay").string(); }
};

// The setup steps depend on their order: the coins must be there before the purchases, and Red
// must be bought before it is selected.
TEST_F(Replay, GivesTheRecordedMatchsSummaryByteForByteOnTheStateItTookUp) {
  // Stored state the match takes up: coins for Red, Red selected, a save-me, a best score.
  for (const char* setup : {"prefs set coins 700", "shop buy red", "energy select red", "shop buy saveme",
                            "play --seconds 20 --seed 3"})
    ASSERT_EQ(Run(setup).exitCode, 0) << setup << "\n" << Errors();

  // Mode, length, seed and bot skill are given here only. The replay below gets just the file, so
  // equal output means the file carries them.
  const Outcome text = Run("play --mode bosses --seconds 90 --seed 8 --bot-skill 0.4 --record '" + ReplayFile() + "'");
  ASSERT_EQ(text.exitCode, 0) << Errors();
  // Shows that the recorded match really took up the stored selection; without this, a recording
  // that ignored the profile could still equal its replay.
  EXPECT_THAT(text.output, HasSubstr("energy Red"));
  // Read after the recording and not before it, because playing may itself change the stored
  // state; what is compared later is the effect of the replay alone.
  const std::string prefsBefore = Run("prefs list").output;

  const Outcome again = Run("replay '" + ReplayFile() + "'");
  ASSERT_EQ(again.exitCode, 0) << Errors();
  EXPECT_EQ(again.output, text.output);
  EXPECT_EQ(Run("prefs list").output, prefsBefore) << "a replay leaves the profile alone";

  // The same for the JSON summary, and on a profile that has nothing stored.
  const Outcome json = RunCommand(std::string(GLOAMREST_BINARY) + " --fresh play --level winter --seconds 60 --seed 2 " +
                                  "--json --record '" + ReplayFile() + "'");
  ASSERT_EQ(json.exitCode, 0) << Errors();
  // Only the output form is asked for again; the level "winter" has to come out of the file.
  const Outcome jsonAgain = RunCommand(std::string(GLOAMREST_BINARY) + " replay '" + ReplayFile() + "' --json");
  EXPECT_EQ(jsonAgain.output, json.output);
  EXPECT_EQ(nlohmann::json::parse(jsonAgain.output)["level"], "winter");
}

// One way to spoil a sound recording. `change` edits the file's bytes in place, and `says` is a
// part of the sentence expected both on stderr and in the JSON error.
struct Damage {
  // Becomes the test's name through the generator at the end of the suite, so it may hold only
  // what GoogleTest allows there: letters, digits and underscores, and no name twice.
  const char* what;
  std::function<void(std::string&)> change;
  const char* says;
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* out) { *out << d.what; }

// `Replay` already is a test fixture, so the parameter comes in through `WithParamInterface`;
// `TestWithParam` would bring a second `Test` base.
class ReplayRefuses : public Replay, public ::testing::WithParamInterface<Damage> {};

// Each case starts from a recording made just now, so the edit in `change` is the one thing wrong
// with the file.
TEST_P(ReplayRefuses, WithExitTwoAndASentence) {
  ASSERT_EQ(Run("play --seconds 20 --seed 4 --record '" + ReplayFile() + "'").exitCode, 0) << Errors();
  std::string bytes = gloam::testing::ReadFile(ReplayFile());
  GetParam().change(bytes);
  gloam::testing::WriteFile(ReplayFile(), bytes);
  // With `--json` a refusal appears twice: as a sentence on stderr, and as an object with `ok` and
  // `error` on stdout. Both are checked.
  const Outcome run = Run("replay '" + ReplayFile() + "' --json");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr(GetParam().says));
  const nlohmann::json failure = nlohmann::json::parse(run.output);
  EXPECT_EQ(failure["ok"], false);
  EXPECT_THAT(failure["error"].get<std::string>(), HasSubstr(GetParam().says));
}

// Changes the first match only. A text that is not found fails the test, so a change in the file's
// layout cannot quietly turn a case into one that damages nothing. For AnotherVersion, a version
// such as 1.2 becomes 9.1.2. The function must return void because `ASSERT_NE` leaves it with a
// plain return.
void Replace(std::string& bytes, const std::string& from, const std::string& to) {
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayRefuses,
    ::testing::Values(
        Damage{"ASeedChanged", [](std::string& b) { Replace(b, "\"seed\":4", "\"seed\":5"); },
               "is damaged (its checksum does not match)"},
        Damage{"AnInputFlipped",
               [](std::string& b) {
                 // The searched text is 10 characters long, so `at` lands on the first digit of
                 // the first input's frame number.
                 const std::size_t at = b.find("\"input\":[[") + 10;
                 // Swaps one digit for another, 3 to 4 or 9 to 8, so the file keeps its length and
                 // is still whole JSON; the damage is in the value alone.
                 b[at] = b[at] == '9' ? '8' : static_cast<char>(b[at] + 1);
               },
               "is damaged"},
        Damage{"Truncated", [](std::string& b) { b.resize(b.size() / 2); }, "is damaged (it is not whole JSON)"},
        Damage{"ChecksumGone", [](std::string& b) { Replace(b, "\"checksum\"", "\"checksun\""); },
               "its checksum is missing"},
        Damage{"AnotherVersion", [](std::string& b) { Replace(b, "\"version\":\"", "\"version\":\"9."); },
               "a match replays only on the version that recorded it"},
        Damage{"NotAReplay", [](std::string& b) { b = "{\"level\":\"forest\"}"; }, "is not a replay file"}),
    [](const auto& info) { return std::string(info.param.what); });

// A replay changed on purpose, its checksum made again (the checksum is
// public: it tells damage, not forgery), so the change reaches the fields.
void Forge(std::string& bytes, const std::function<void(nlohmann::ordered_json&)>& change) {
  // The ordered type keeps the keys in the order of the file. The plain `json` type sorts them,
  // and the checksum is taken over text, where order counts.
  nlohmann::ordered_json body = nlohmann::ordered_json::parse(bytes);
  body.erase("checksum");
  change(body);
  // 64-bit FNV-1a over the compact dump of everything but the checksum itself, which is why the
  // key is erased first.
  std::uint64_t h = 14695981039346656037ull;
  // `unsigned char` matters for bytes above 0x7f: a signed char would be widened with its sign and
  // flip the upper bits of the hash too.
  for (unsigned char c : body.dump()) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // 16 hex digits and the terminating zero.
  char hex[17];
  // Padded to 16 digits, so a hash with leading zeros keeps its full width. The cast matches
  // `%llx` where `uint64_t` is an `unsigned long`.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  // The key was erased above, so it is added again at the end of the object.
  body["checksum"] = hex;
  bytes = body.dump();
}

// Numbers that do not fit where they stand (converting them was undefined),
// and nesting deep enough to overflow the stack of anything that recurses.
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, ReplayRefuses,
    ::testing::Values(
        Damage{"NestedAHundredThousandDeep", [](std::string& b) { b = std::string(100000, '['); },
               "is damaged (it nests deeper than 32 levels)"},
        Damage{"NestedDeepInsideAReplay",
               [](std::string& b) {
                 // The brackets balance, so the text is still whole JSON and depth is the only
                 // complaint about its form. The checksum is not made again here, yet the expected
                 // sentence is the one about nesting: depth is reported ahead of a checksum
                 // mismatch.
                 Replace(b, "\"checksum\"", "\"deep\":" + std::string(100000, '[') + std::string(100000, ']') +
                                                 ",\"checksum\"");
               },
               "is damaged (it nests deeper than 32 levels)"},
        Damage{"AFloatFrame", [](std::string& b) { Forge(b, [](auto& j) { j["input"][0][0] = 1.5e300; }); },
               "a field is missing or of the wrong kind"},
        Damage{"ANegativeFrame", [](std::string& b) { Forge(b, [](auto& j) { j["input"][0][0] = -1; }); },
               "a field is missing or of the wrong kind"},
        Damage{"AFloatInputKind", [](std::string& b) { Forge(b, [](auto& j) { j["input"][0][1][0][0] = 1e20; }); },
               "a field is missing or of the wrong kind"},
        Damage{"ATouchIdPastAnInt",
               [](std::string& b) { Forge(b, [](auto& j) { j["input"][0][1][0][1] = 10000000000ll; }); },
               "a field is missing or of the wrong kind"},
        Damage{"APositionPastAFloat", [](std::string& b) { Forge(b, [](auto& j) { j["input"][0][1][0][2] = 1e39; }); },
               "a field is missing or of the wrong kind"},
        Damage{"ASeedPastThirtyTwoBits",
               [](std::string& b) { Forge(b, [](auto& j) { j["setup"]["seed"] = 4294967296ull; }); },
               "a field is missing or of the wrong kind"},
        Damage{"AStoredIntPastThirtyTwoBits",
               [](std::string& b) {
                 // Adds a stored value as a name, type and value triple. 3000000000 is above
                 // 2147483647, the largest 32-bit signed int, though it would fit an unsigned one.
                 Forge(b, [](auto& j) { j["prefs"].push_back({"forged", "int", 3000000000ll}); });
               },
               "a field is missing or of the wrong kind"},
        Damage{"AKeyWithSigns",
               [](std::string& b) { Forge(b, [](auto& j) { j["securePrefs"]["key"] = "+f+f+f+f+f+f+f+f"; }); },
               "a field is missing or of the wrong kind"},
        Damage{"AFormatThatIsNotText", [](std::string& b) { Forge(b, [](auto& j) { j["format"] = 1; }); },
               "is not a replay file"}),
    [](const auto& info) { return std::string(info.param.what); });

// The control for the OutOfRange cases that use `Forge`: if its checksum were computed wrongly,
// this replay would be refused as well.
TEST_F(Replay, AForgedButSoundReplayStillPlays) {
  // The forging above changes only what it names: unchanged, a re-signed file plays.
  ASSERT_EQ(Run("play --seconds 20 --seed 4 --record '" + ReplayFile() + "'").exitCode, 0) << Errors();
  std::string bytes = gloam::testing::ReadFile(ReplayFile());
  // Changes nothing, so the file is only parsed, signed again and written out.
  Forge(bytes, [](auto&) {});
  gloam::testing::WriteFile(ReplayFile(), bytes);
  EXPECT_EQ(Run("replay '" + ReplayFile() + "'").exitCode, 0) << Errors();
}

// Files that are not replays at all, refused before a byte is read: none may
// hang (a FIFO without a writer) or take the memory (a device, a huge file).
struct OddReplay {
  const char* what;
  // Puts the odd file at the given path, or nothing at all for the Missing case. A plain function
  // pointer is enough because the lambdas capture nothing.
  void (*make)(const std::filesystem::path& at);
  const char* says;
};

void PrintTo(const OddReplay& o, std::ostream* out) { *out << o.what; }

class OddReplayFile : public Replay, public ::testing::WithParamInterface<OddReplay> {};

TEST_P(OddReplayFile, IsRefusedAtOnceWithASentence) {
  const std::filesystem::path file = profile / "odd.replay";
  GetParam().make(file);
  // Goes round `Run` to put `timeout` in front of the program, and joins stderr to stdout so that
  // the sentence is found in `run.output`.
  const Outcome run = RunCommand("timeout 20 " + std::string(GLOAMREST_BINARY) + " --profile '" +
                                 profile.path().string() + "' replay '" + file.string() + "' 2>&1");
  EXPECT_EQ(run.exitCode, 2) << run.output;  // a hang would end in 124
  // The sentence names the path and then the reason, so `says` has to read on from "it ".
  EXPECT_THAT(run.output, HasSubstr("cannot read the replay file '" + file.string() + "': it " + GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddReplayFile,
    ::testing::Values(
        OddReplay{"AFifo", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
                  "is a FIFO (named pipe), not a regular file"},
        OddReplay{"DevZero", [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); },
                  "is a device, not a regular file"},
        OddReplay{"AFolder", [](const auto& at) { std::filesystem::create_directory(at); },
                  "is a folder, not a regular file"},
        OddReplay{"ASparseThreeGigabytes",
                  [](const auto& at) {
                    // `truncate` sets the size without writing data, so the file claims 3 GiB
                    // while taking up next to no disk space.
                    ASSERT_EQ(RunCommand("truncate -s 3G '" + at.string() + "'").exitCode, 0);
                  },
                  "is larger than 64 MiB"},
        OddReplay{"Missing", [](const auto&) {}, "does not exist"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Replay, TheFileIsForItsOwnerOnlyAndReplacedWhole) {
  // It holds the secure-prefs key and salt.
  gloam::testing::WriteFile(ReplayFile(), "an older replay");
  ::chmod(ReplayFile().c_str(), 0644);
  // Records over a file that exists and that others may read. Merely opening and rewriting it
  // would leave its mode at 0644.
  ASSERT_EQ(Run("play --seconds 5 --seed 4 --record '" + ReplayFile() + "'").exitCode, 0) << Errors();
  struct stat info {};
  ASSERT_EQ(::stat(ReplayFile().c_str(), &info), 0);
  // The mask drops the file type bits that `st_mode` also holds and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_THAT(gloam::testing::ReadFile(ReplayFile()), HasSubstr("\"securePrefs\""));
}

// Goes through `Run`, unlike the Missing case above, and so shows that the sentence is on stderr.
TEST_F(Replay, AMissingFileIsRefused) {
  const Outcome run = Run("replay '" + (profile / "none.replay").string() + "'");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(Errors(), HasSubstr("cannot read the replay file"));
}

}  // namespace
