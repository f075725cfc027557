/*
 * Pins what ReadInputFile returns for good and bad paths: the whole text, or a status with a short
 * problem phrase instead of an exception. The phrases leave out the file name and start with a
 * verb, so a caller can put the path in front. Files, folders and a pipe are made in a temporary
 * folder for each test.
 */
#include "platform/services/InputFile.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/TempDir.h"

namespace {

using gloam::InputFile;
using gloam::ReadInputFile;
using ::testing::HasSubstr;

TEST(InputFile, ReadsARegularFileWholeUpToTheLimit) {
  gloam::testing::TempDir dir;
  gloam::testing::WriteFile(dir / "a.toml", std::string(16, 'x'));
  const InputFile read = ReadInputFile(dir / "a.toml", 16);
  ASSERT_TRUE(read.ok()) << read.problem;
  EXPECT_EQ(read.text, std::string(16, 'x'));

  // The limit is inclusive: the same 16 bytes pass at 16 and are refused at 15, with no partial
  // text handed back.
  const InputFile larger = ReadInputFile(dir / "a.toml", 15);
  EXPECT_EQ(larger.status, InputFile::Status::TooLarge);
  EXPECT_EQ(larger.problem, "is larger than 15 bytes");
  EXPECT_TRUE(larger.text.empty());
}

TEST(InputFile, TheDefaultLimitIsFourMebibytes) {
  gloam::testing::TempDir dir;
  // One byte too many first, then exactly the limit, so an off-by-one in either direction shows.
  gloam::testing::WriteFile(dir / "big", std::string(gloam::kInputFileLimit + 1, ' '));
  EXPECT_EQ(ReadInputFile(dir / "big").problem, "is larger than 4 MiB");
  gloam::testing::WriteFile(dir / "big", std::string(gloam::kInputFileLimit, ' '));
  EXPECT_EQ(ReadInputFile(dir / "big").text.size(), gloam::kInputFileLimit);
}

TEST(InputFile, AnythingButARegularFileIsRefusedWithoutReadingIt) {
  gloam::testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: a blocking read would wait for ever
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::filesystem::path path;
    const char* problem;
  };
  // Reading /dev/zero would not reach an end either, so the kind of file has to be settled before
  // the first read.
  for (const Case& c : {Case{dir / "fifo", "is a FIFO (named pipe), not a regular file"},
                        Case{"/dev/zero", "is a device, not a regular file"},
                        Case{dir / "folder", "is a folder, not a regular file"}}) {
    const InputFile read = ReadInputFile(c.path);
    EXPECT_EQ(read.status, InputFile::Status::NotRegular) << c.path;
    EXPECT_EQ(read.problem, c.problem) << c.path;
  }
}

TEST(InputFile, TellsAMissingFileFromAnUnreadableOne) {
  gloam::testing::TempDir dir;
  EXPECT_EQ(ReadInputFile(dir / "none").status, InputFile::Status::Missing);
  EXPECT_EQ(ReadInputFile(dir / "none").problem, "does not exist");

  gloam::testing::WriteFile(dir / "locked", "x");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::none);
  // Permission bits do not stop root from reading, so only the rest is skipped; the checks for a
  // missing file have already run.
  if (gloam::testing::RunningAsRoot()) GTEST_SKIP() << "root reads any file";
  const InputFile read = ReadInputFile(dir / "locked");
  EXPECT_EQ(read.status, InputFile::Status::Unreadable);
  EXPECT_THAT(read.problem, HasSubstr("Permission denied"));
}

}  // namespace
