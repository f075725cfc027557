// What the command line reads from outside (scene data, settings files, path
// options) fails with a sentence that names the place, quickly, and leaves the
// profile as it was.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CliFixture.h"
#include "platform/services/TempDir.h"

namespace {

namespace fs = std::filesystem;
using gloamrest::testing::Outcome;
using gloamrest::testing::RunCommand;
using ::testing::HasSubstr;
using ::testing::Not;

// A run that does not end within this is taken for a hang (timeout exits 124).
constexpr const char* kHangBound = "timeout 20 ";

// Adds a time limit and an editable copy of the scenes to the command line fixture. The tests look
// at the stored entries or files afterwards to show that a refused command left no trace.
class OutsideInput : public gloamrest::testing::Cli {
protected:
  // Under timeout a hang comes back as exit code 124, so it fails an exit code check and does not
  // block the whole suite. Stderr is merged in because the tests read the error sentence.
  Outcome Bounded(const std::string& args) {
    return RunCommand(std::string(kHangBound) + GLOAMREST_BINARY + " --profile '" + profile.path().string() + "' " +
                      args + " 2>&1");
  }
  // A copy of the built-in scenes with `from` replaced by `to` in one file.
  void EditScene(const std::string& file, const std::string& from, const std::string& to) {
    // build.json marks that the copy was already made, so a second edit in one test adds to the
    // first and does not undo it.
    if (!fs::exists(scenes / "build.json"))
      fs::copy(fs::path(GLOAMREST_SOURCE_DIR) / "scenes", scenes.path(), fs::copy_options::recursive);
    std::string text = gloam::testing::ReadFile(scenes / file);
    const auto at = text.find(from);
    // If the scene no longer holds the text, the test must fail here; it would otherwise run on
    // unchanged scenes and blame the program.
    ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
    // Only the first occurrence is replaced, so from has to be specific enough to hit the intended
    // field.
    text.replace(at, from.size(), to);
    gloam::testing::WriteFile(scenes / file, text);
  }
  // Ends in a space, so a command can follow directly.
  std::string Scenes() const { return "--scenes '" + scenes.path().string() + "' "; }
  std::string Entries() { return Gloamrest("prefs list").output; }

  gloam::testing::TempDir scenes;
};

TEST_F(OutsideInput, ANumberPastADoubleInAMenuFileNamesFileObjectAndFieldAndStoresNothing) {
  // 1e400 is valid JSON, but a double ends near 1.8e308, so the fault shows only when the number
  // is converted.
  EditScene("menu/panels.json", "\"value\": 0.1", "\"value\": 1e400");  // the music volume's slider
  const Outcome run = Bounded(Scenes() + "settings show");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr((scenes / "menu/panels.json").string() +
                                    ": object 'Canvas/Settings/Panel/MusicVolume', component 'UI::Slider', "
                                    "field 'value': the number 1e400 is out of range"));
  // "terminate" is what the C++ runtime prints when an exception is not caught; the error has to
  // be reported by the program itself.
  EXPECT_THAT(run.output, Not(HasSubstr("terminate")));
  EXPECT_THAT(Entries(), HasSubstr("No entries")) << "the menu never ran";
}

TEST_F(OutsideInput, ANumberPastADoubleInAGameSceneNamesFileObjectAndFieldAndStoresNoMatch) {
  EditScene("game.json", "24.6", "-1e400");  // the first number: the x of "Hands"
  // The broken scene is not the menu's, so this run succeeds and ties the later failure to loading
  // the game scene.
  ASSERT_EQ(Gloamrest(Scenes() + "settings show").exitCode, 0) << "the menu itself loads";
  const Outcome run = Bounded(Scenes() + "play --seconds 5");
  EXPECT_NE(run.exitCode, 0) << run.output;
  // A timeout is also a nonzero exit, so the check above alone would accept a hang.
  EXPECT_NE(run.exitCode, 124) << "hung";
  EXPECT_THAT(run.output, HasSubstr((scenes / "game.json").string() +
                                    ": object 'Hands', field 'position[0]': the number -1e400 is out of range"));
  // The menu has run in this test, so the list need not be empty; only the entries a match writes
  // are looked for.
  const std::string entries = Entries();
  for (const char* key : {"score", "CountZombie", "coins"})
    EXPECT_THAT(entries, Not(HasSubstr(key))) << "nothing of a match that never ran";
}

// Settings files that are not regular files of at most 4 MiB, given with
// --settings or lying in the profile.
struct OddFile {
  // Doubles as the test's name, with underscores for spaces.
  const char* what;
  const char* problem;
  // Creates the odd file at a path that must still be free, as mkfifo and create_symlink fail on
  // an existing one. The lambdas of the table capture nothing, so they convert to this plain
  // pointer.
  void (*make)(const fs::path& at);
};

// GoogleTest finds this by argument type and uses it in failure messages; without it the struct
// would be shown as raw bytes.
void PrintTo(const OddFile& c, std::ostream* os) { *os << c.what; }

// OutsideInput is a plain fixture, so the parameter comes in through the interface class.
class OddSettingsFile : public OutsideInput, public ::testing::WithParamInterface<OddFile> {};

// The first two would hang a careless reader: opening a FIFO blocks until someone writes, and
// /dev/zero never ends. The device is reached through a symlink, so the check has to follow links.
// The large file is one TOML comment of 4194304 + 3 bytes, just past the limit and otherwise
// valid, which leaves its size as the only ground for refusal.
const OddFile kOddFiles[] = {
    {"a FIFO", "is a FIFO (named pipe), not a regular file",
     [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    {"a device", "is a device, not a regular file", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
    {"a folder", "is a folder, not a regular file", [](const fs::path& at) { fs::create_directory(at); }},
    {"too large", "is larger than 4 MiB",
     [](const fs::path& at) { gloam::testing::WriteFile(at, "# " + std::string(4 * 1024 * 1024, 'x') + "\n"); }},
};

TEST_P(OddSettingsFile, GivenWithSettingsIsRefusedAtOnceAndNoProfileIsMade) {
  gloam::testing::TempDir elsewhere;
  const fs::path file = elsewhere / "settings.toml";
  GetParam().make(file);
  // This folder does not exist yet, so its absence at the end proves that the settings file was
  // checked before the profile was made. The command is built by hand because Bounded would pass
  // the fixture's own profile.
  const fs::path fresh = profile / "fresh";
  const Outcome run = RunCommand(std::string(kHangBound) + GLOAMREST_BINARY + " --profile '" + fresh.string() +
                                 "' --settings '" + file.string() + "' shop show 2>&1");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr("settings file \"" + file.string() + "\" " + GetParam().problem));
  EXPECT_FALSE(fs::exists(fresh)) << "nothing is written for a command that cannot start";
}

TEST_P(OddSettingsFile, InTheProfileIsRefusedAtOnceAndNothingIsWritten) {
  GetParam().make(profile / "settings.toml");
  const Outcome run = Bounded("settings show");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr(GetParam().problem));
  // Neither the store nor the device id may appear, so the settings must be read before either is
  // created.
  EXPECT_FALSE(fs::exists(profile / "prefs.sqlite"));
  EXPECT_FALSE(fs::exists(profile / "device-id"));
}

INSTANTIATE_TEST_SUITE_P(Table, OddSettingsFile, ::testing::ValuesIn(kOddFiles),
                         [](const ::testing::TestParamInfo<OddFile>& info) {
                           // A test name may hold no spaces: "too large" becomes too_large.
                           std::string name = info.param.what;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST_F(OutsideInput, ASceneFileThatIsAFifoIsRefusedAtOnce) {
  // build.json now names the FIFO as the menu scene, so the first scene to load is the one that
  // could block; nothing ever writes to it.
  EditScene("build.json", "menu.json", "fifo.json");
  ASSERT_EQ(::mkfifo((scenes / "fifo.json").c_str(), 0600), 0);
  const Outcome run = Bounded(Scenes() + "shop show");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr((scenes / "fifo.json").string() + ": is a FIFO (named pipe), not a regular file"));
}

TEST_F(OutsideInput, AnEmptyPathOptionIsRefusedAndNotTakenForTheDefault) {
  gloam::testing::TempDir home;  // where the default profile would go
  for (const char* option : {"--profile", "--settings", "--scenes"}) {
    // The default profile is steered into a temporary folder, so a wrong fallback would show up
    // there and not touch the real one of whoever runs the tests. The shell passes '' on as an
    // argument that is present but empty.
    const Outcome run = RunCommand("XDG_DATA_HOME='" + home.path().string() + "' " + GLOAMREST_BINARY + " " +
                                   option + " '' shop show 2>&1");
    EXPECT_EQ(run.exitCode, 2) << option << ": " << run.output;
    EXPECT_THAT(run.output, HasSubstr(std::string(option) + " was given an empty path")) << option;
  }
  EXPECT_FALSE(fs::exists(home / "gloamrest")) << "the default profile was not touched";
}

TEST_F(OutsideInput, AnErrorNoCommandForesawEndsInOneSentenceNotAnAbort) {
  // The secure store takes UTF-8 only; the prefs command does not check first.
  const Outcome run = Gloamrest("prefs set note \"$(printf '\\377\\376')\" --secure");
  EXPECT_EQ(run.exitCode, 70) << run.output;
  // Exact equality leaves no room for an abort message or a second line.
  EXPECT_EQ(run.output, "gloamrest: a secure preference text must be UTF-8; this one is not\n");
}

// play's outputs onto the profile's own files: refused before the match opens
// the profile, and the store still opens with what it held.
TEST_F(OutsideInput, AnOutputOntoTheProfilesOwnFilesIsRefusedAndTheStoreStillOpens) {
  ASSERT_EQ(Gloamrest("prefs set coins 321").exitCode, 0);
  // Taken once before the loop; the list after each refused run must equal it, with coins still
  // 321 and no result of a match.
  const std::string before = Entries();
  const std::string p = profile.path().string();
  struct Case {
    const char* option;
    std::string file;
    const char* own;
  };
  // The second row reaches the same file by a detour through .. and ., which a comparison of the
  // path as typed would miss. The -wal row is the write-ahead log that SQLite keeps beside its
  // database, so overwriting it could damage the store as well.
  const Case cases[] = {
      {"--record", p + "/prefs.sqlite", "prefs.sqlite"},
      {"--record", p + "/../" + profile.path().filename().string() + "/./prefs.sqlite", "prefs.sqlite"},
      {"--events", p + "/prefs.sqlite-wal", "prefs.sqlite-wal"},
      {"--events", p + "/device-id", "device-id"},
      {"--timeline", p + "/secure.sqlite", "secure.sqlite"},
      {"--record", p + "/profile.lock", "profile.lock"},
  };
  for (const Case& c : cases) {
    const Outcome run = Bounded("play --seconds 5 " + std::string(c.option) + " '" + c.file + "'");
    EXPECT_EQ(run.exitCode, 2) << c.option << " " << c.file << ": " << run.output;
    EXPECT_THAT(run.output, HasSubstr("is the profile's own " + std::string(c.own))) << c.file;
    const Outcome list = Gloamrest("prefs list");
    // This one stops the test, because the later rows would only repeat the failure on a store
    // that is already broken.
    ASSERT_EQ(list.exitCode, 0) << "the store no longer opens after " << c.option << " " << c.file << ":\n"
                                << list.output;
    EXPECT_EQ(list.output, before) << "no match ran";
  }
}

// An output that cannot be written fails before the match, and leaves
// whatever the path held.
TEST_F(OutsideInput, AnUnwritableOutputFailsBeforeTheMatchRuns) {
  gloam::testing::TempDir out;
  fs::create_directory(out / "folder");
  ASSERT_EQ(::mkfifo((out / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* option;
    fs::path file;
    const char* problem;
  };
  // One row for each way a path can be useless: a missing parent folder, a folder, a FIFO, a
  // device and an empty string. Each must get its own sentence, so the user learns what to change.
  const Case cases[] = {
      {"--record", out / "missing" / "match.replay", "does not exist; create it or choose another path"},
      {"--events", out / "folder", "it is a folder; name a file inside it instead"},
      {"--events", out / "fifo", "it is a FIFO (named pipe); name a regular file instead"},
      {"--timeline", "/dev/null", "it is a device; name a regular file instead"},
      {"--record", "", "empty path"},
  };
  for (const Case& c : cases) {
    // Long enough that a match run first would blow the hang bound.
    const Outcome run = Bounded("play --seconds 86400 " + std::string(c.option) + " '" + c.file.string() + "'");
    EXPECT_EQ(run.exitCode, 2) << c.option << " " << c.file << ": " << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.problem)) << c.option << " " << c.file;
  }
  // Being refused is not enough: the folder and the FIFO must still be what they were, not
  // replaced by a regular file.
  EXPECT_TRUE(fs::is_directory(out / "folder"));
  EXPECT_TRUE(fs::is_fifo(out / "fifo"));
  // Checked once after all the rows, so a match run by any of them would be noticed.
  EXPECT_THAT(Entries(), Not(HasSubstr("score"))) << "no match ran";
}

}  // namespace
