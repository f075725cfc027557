/*
 * Checks that an output file is replaced as a whole or left as it was. OutputFile gathers the new
 * content in a temporary file beside the target, and without a commit the target keeps its old
 * content; WriteOutputFile does the whole replacement in one call. CheckOutputWritable and
 * RefuseProfileFile turn down bad targets before any output is written. The tests read the target
 * back and use Leftovers to find stray temporaries, and two of them fork a child so that a kill or
 * a file size limit does not hit the test process.
 */
#include "platform/services/OutputFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/TempDir.h"

namespace {

namespace fs = std::filesystem;
using gloam::OutputFile;
using gloam::OutputFileError;
using gloam::testing::ReadFile;
using gloam::testing::TempDir;
using gloam::testing::WriteFile;
using ::testing::HasSubstr;

// Everything in `dir` but the names given: a temporary file left behind shows here.
std::vector<std::string> Leftovers(const TempDir& dir, std::vector<std::string> expected) {
  // Looks one level deep and compares names only. An expected name that is absent is not reported,
  // so the tests check the content of those files separately.
  std::vector<std::string> extra;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
  }
  return extra;
}

// An empty result means that no OutputFileError was thrown. Exceptions of other types pass through
// and fail the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OutputFileError& e) {
    return e.what();
  }
  return "";
}

mode_t ModeOf(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  // Keeps the nine permission bits and drops the file type: a regular file with st_mode 0100600
  // gives 0600.
  return info.st_mode & 0777;
}

TEST(OutputFile, ReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  WriteFile(dir / "out.json", "old");
  gloam::WriteOutputFile(dir / "out.json", "new content");
  EXPECT_EQ(ReadFile(dir / "out.json"), "new content");
  // Empty content is still an output: the file must come into being although nothing is written to
  // it.
  gloam::WriteOutputFile(dir / "fresh.json", "");
  EXPECT_EQ(ReadFile(dir / "fresh.json"), "");
  EXPECT_THAT(Leftovers(dir, {"out.json", "fresh.json"}), ::testing::IsEmpty());
}

TEST(OutputFile, KeyMaterialIsWrittenForTheOwnerOnly) {
  TempDir dir;
  WriteFile(dir / "replay.json", "old");
  ::chmod((dir / "replay.json").c_str(), 0644);  // a wider old file does not widen the new one
  gloam::WriteOutputFile(dir / "replay.json", "key", 0600);
  EXPECT_EQ(ModeOf(dir / "replay.json"), 0600u);
}

TEST(OutputFile, WithoutCommitTheOldFileStaysAndTheTemporaryGoes) {
  TempDir dir;
  WriteFile(dir / "out.txt", "old");
  {
    // The block ends the object's life without a commit, and the checks after it rely on its
    // destructor having run.
    OutputFile out(dir / "out.txt");
    out.Write("half of the new");
    EXPECT_EQ(Leftovers(dir, {"out.txt"}).size(), 1u);  // the temporary sits beside the target
  }
  EXPECT_EQ(ReadFile(dir / "out.txt"), "old");
  EXPECT_THAT(Leftovers(dir, {"out.txt"}), ::testing::IsEmpty());
}

TEST(OutputFile, AProcessKilledWhileWritingLeavesTheOldFile) {
  TempDir dir;
  WriteFile(dir / "out.txt", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL runs no destructors, so a temporary may stay behind and Leftovers is not asked here.
    // What counts is that the target was not touched while the content was still being written.
    OutputFile out(dir / "out.txt");
    out.Write(std::string(1 << 20, 'x'));
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An ordinary exit would mean that the child did not reach the kill, and the unchanged file
  // would then prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "old");
}

TEST(OutputFile, AFailedWriteKeepsTheOldFileAndSaysSo) {
  TempDir dir;
  WriteFile(dir / "out.txt", "old");
  // A child whose file size limit is below the write: the write fails with EFBIG,
  // as it would on a full disk.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit of 1024 bytes lies below the 4096 to be written. SIGXFSZ has to be ignored first,
    // because its default action would end the child before the write could return an error.
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = ErrorOf([&] { gloam::WriteOutputFile(dir / "out.txt", std::string(4096, 'x')); });
    // A failed expectation in the child would not reach the parent's results, so the verdict
    // travels as the exit code: 0 when the message has both the quoted path and the promise,
    // otherwise 1. Leaving through _exit also keeps the child from running the remaining tests a
    // second time.
    const bool named = error.find("'" + (dir / "out.txt").string() + "'") != std::string::npos &&
                       error.find("left as it was") != std::string::npos;
    ::_exit(named ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "old");
  EXPECT_THAT(Leftovers(dir, {"out.txt"}), ::testing::IsEmpty());
}

TEST(OutputFile, ALinkStaysALinkAndItsTargetIsReplaced) {
  TempDir dir;
  WriteFile(dir / "real.txt", "old");
  // The link holds a relative name, which is resolved from the link's own folder. Renaming a
  // temporary over link.txt itself would turn the link into a plain file and leave real.txt old.
  fs::create_symlink("real.txt", dir / "link.txt");
  gloam::WriteOutputFile(dir / "link.txt", "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFile(dir / "real.txt"), "new");
}

TEST(OutputFile, AnOutputThatCannotBeWrittenIsRefusedBeforeTheWork) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteFile(dir / "plain", "x");
  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    fs::path file;
    const char* problem;
  };
  std::vector<Case> cases = {
      {dir / "missing" / "out.json", "does not exist; create it or choose another path"},
      {dir / "folder", "it is a folder; name a file inside it instead"},
      {dir / "fifo", "it is a FIFO (named pipe); name a regular file instead"},
      {"/dev/null", "it is a device; name a regular file instead"},
      {dir / "plain" / "out.json", "is not a folder; choose another path"},
      {"", "empty path"},
  };
  // Root may create files in the locked folder, so just this case is left out and the others still
  // run.
  if (!gloam::testing::RunningAsRoot())
    cases.push_back({dir / "locked" / "out.json", "does not take new files (Permission denied)"});
  for (const Case& c : cases) {
    const std::string error = ErrorOf([&] { gloam::CheckOutputWritable(c.file); });
    EXPECT_THAT(error, HasSubstr(c.problem)) << c.file;
    // The message quotes the path as the caller gave it, even where the fault lies in the parent
    // folder; an empty path leaves nothing to quote.
    if (!c.file.empty()) {
      EXPECT_THAT(error, HasSubstr("'" + c.file.string() + "'"));
    }
  }
  EXPECT_EQ(ErrorOf([&] { gloam::CheckOutputWritable(dir / "new.json"); }), "");
  EXPECT_EQ(ErrorOf([&] { gloam::CheckOutputWritable(dir / "plain"); }), "");
  EXPECT_EQ(ReadFile(dir / "plain"), "x");  // checking leaves an existing file alone
  // The name new.json is not in the list on purpose: checking a path that does not exist yet must
  // not leave a file there.
  EXPECT_THAT(Leftovers(dir, {"folder", "fifo", "plain", "locked"}), ::testing::IsEmpty());
}

TEST(OutputFile, AnOutputOntoTheProfilesOwnFilesIsRefused) {
  TempDir dir;
  const fs::path profile = dir / "profile";
  fs::create_directory(profile);
  WriteFile(profile / "prefs.sqlite", "store");
  WriteFile(profile / "device-id", "id");
  fs::create_symlink(profile / "prefs.sqlite", dir / "alias");
  // A hard link is a second name with a path of its own, so resolving paths does not lead back to
  // device-id; the two names share only the file's identity.
  fs::create_hard_link(profile / "device-id", dir / "hard");
  struct Case {
    fs::path file;
    const char* name;  // empty: accepted
  };
  // The refusal names the profile's file, not the alias used to reach it. Both place and name
  // count: another name inside the profile is accepted, and so is a prefs.sqlite outside it.
  const Case cases[] = {
      {profile / "prefs.sqlite", "prefs.sqlite"},
      {dir / "profile" / ".." / "profile" / "prefs.sqlite", "prefs.sqlite"},
      {dir / "alias", "prefs.sqlite"},
      {dir / "hard", "device-id"},
      {profile / "prefs.sqlite-wal", "prefs.sqlite-wal"},  // not there yet, still the store's
      {profile / "secure.sqlite-journal", "secure.sqlite-journal"},
      {profile / "settings.toml", "settings.toml"},
      {profile / "profile.lock", "profile.lock"},
      {profile / "replay.json", ""},
      {dir / "prefs.sqlite", ""},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf([&] { gloam::RefuseProfileFile(c.file, profile, "the replay file"); });
    if (*c.name == '\0') {
      EXPECT_EQ(error, "") << c.file;
    } else {
      EXPECT_THAT(error, HasSubstr(std::string("is the profile's own ") + c.name)) << c.file;
      EXPECT_THAT(error, HasSubstr("the replay file '" + c.file.string() + "'"));
    }
  }
  // A relative path is resolved from the working folder.
  const fs::path here = fs::current_path();
  // The working folder belongs to the whole process, so it is put back before the result is
  // checked. ErrorOf turns the expected refusal into text, which lets the restoring line run.
  fs::current_path(profile);
  const std::string relative = ErrorOf([&] { gloam::RefuseProfileFile("./prefs.sqlite", profile, "the events file"); });
  fs::current_path(here);
  EXPECT_THAT(relative, HasSubstr("is the profile's own prefs.sqlite"));
}

}  // namespace
