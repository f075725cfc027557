/*
 * Checks how a profile folder is prepared and how the device id inside it is made, kept and
 * refused. The tests run in temporary folders and compare the id a call returns with the bytes of
 * the device-id file, since that file carries the id from one call to the next. Failures go
 * through MessageOf, which turns the expected StoreError into its text, so the wording of the
 * messages is pinned as well.
 */
#include "platform/services/DeviceId.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include <gloamrest/services/PreferenceStore.h>
#include "ErrorMessage.h"
#include "TempDir.h"

namespace gloam {
namespace {

using gloam::testing::MessageOf;

using ::testing::HasSubstr;
namespace fs = std::filesystem;


TEST(DeviceId, IsMadeOnceAsOneLineOf32HexDigitsAndStaysTheSame) {
  testing::TempDir dir;
  const std::string id = LoadOrCreateDeviceId(dir.path());
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  // The file is one byte longer than the id: 32 digits and a newline that the caller does not get.
  EXPECT_EQ(testing::ReadFile(dir / "device-id"), id + "\n");
  EXPECT_EQ(LoadOrCreateDeviceId(dir.path()), id);
  EXPECT_EQ(LoadOrCreateDeviceId(dir.path()), id);
  // Only the id file is left behind, no temporary files.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(DeviceId, DiffersBetweenProfiles) {
  testing::TempDir a;
  testing::TempDir b;
  EXPECT_NE(LoadOrCreateDeviceId(a.path()), LoadOrCreateDeviceId(b.path()));
}

TEST(DeviceId, KeepsAnIdWrittenByHand) {
  testing::TempDir dir;
  // One line end, \n or \r\n, is dropped from the returned id but stays in the file:
  // "my-phone\r\n" gives the 8 characters my-phone while the file keeps its 10 bytes.
  for (const auto& [content, id] : std::vector<std::pair<std::string, std::string>>{
           {"my-phone", "my-phone"}, {"my-phone\n", "my-phone"}, {"my-phone\r\n", "my-phone"}}) {
    testing::WriteFile(dir / "device-id", content);
    EXPECT_EQ(LoadOrCreateDeviceId(dir.path()), id);
    EXPECT_EQ(testing::ReadFile(dir / "device-id"), content);
  }
}

TEST(DeviceId, RefusesAnUnusableFileAndNeverReplacesIt) {
  testing::TempDir dir;
  const fs::path file = dir / "device-id";
  // The length 8 matters for the NUL case: built from the bare literal, the string would stop
  // after "nul" and pass as a usable id.
  for (const std::string& content :
       {std::string(""), std::string("\n"), std::string("two\nlines\n"),
        std::string("nul\0byte", 8), std::string("\x01\x02\x03")}) {
    SCOPED_TRACE(testing::ToHexForTrace(content));
    testing::WriteFile(file, content);
    const std::string message = MessageOf<StoreError>([&] { LoadOrCreateDeviceId(dir.path()); });
    EXPECT_THAT(message, HasSubstr(file.string()));
    EXPECT_THAT(message, HasSubstr("left as it is"));
    EXPECT_EQ(testing::ReadFile(file), content);
  }
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_THAT(MessageOf<StoreError>([&] { LoadOrCreateDeviceId(dir.path()); }), HasSubstr("not a regular file"));
}

TEST(DeviceId, ReportsAProfileWhereNoFileCanBeMade) {
  testing::TempDir dir;
  // The profile folder itself is absent here, and loading an id does not make it; that is the work
  // of EnsureProfileDir.
  EXPECT_THAT(MessageOf<StoreError>([&] { LoadOrCreateDeviceId(dir / "missing"); }),
              HasSubstr((dir / "missing" / "device-id").string()));
}

TEST(EnsureProfileDir, MakesMissingFoldersAndAcceptsExistingOnes) {
  testing::TempDir dir;
  const fs::path nested = dir / "a" / "b" / "profile";
  EnsureProfileDir(nested);
  EXPECT_TRUE(fs::is_directory(nested));
  EnsureProfileDir(nested);
  EXPECT_TRUE(fs::is_empty(nested));  // the write probe leaves nothing behind
}

TEST(EnsureProfileDir, ReportsPathsThatCannotBeAProfile) {
  testing::TempDir dir;
  testing::WriteFile(dir / "file", "keep");
  // The first path is a file itself, the second has a file as its parent, so neither can become a
  // folder.
  for (const fs::path& path : {dir / "file", dir / "file" / "below"}) {
    SCOPED_TRACE(path.string());
    const std::string message = MessageOf<StoreError>([&] { EnsureProfileDir(path); });
    EXPECT_THAT(message, HasSubstr(path.string()));
    EXPECT_THAT(message, HasSubstr("--profile"));
  }
  EXPECT_EQ(testing::ReadFile(dir / "file"), "keep");
}

TEST(EnsureProfileDir, ReportsAFolderWithoutWritePermission) {
  if (testing::RunningAsRoot()) GTEST_SKIP() << "root may write anywhere";
  testing::TempDir dir;
  fs::create_directory(dir / "locked");
  // Read and execute without write lets the folder be entered but takes no new entries, so both
  // the probe inside it and the making of a subfolder fail, each with its own message.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THAT(MessageOf<StoreError>([&] { EnsureProfileDir(dir / "locked"); }),
              HasSubstr("cannot create files in the profile folder"));
  EXPECT_THAT(MessageOf<StoreError>([&] { EnsureProfileDir(dir / "locked" / "sub"); }),
              HasSubstr("cannot create the profile folder"));
}

}  // namespace
}  // namespace gloam
