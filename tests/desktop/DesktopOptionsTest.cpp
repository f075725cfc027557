// The window's command line: an empty path is refused as the command line refuses it.
#include "DesktopOptions.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace gloamrest::desktop {
namespace {

std::optional<int> Parse(std::vector<std::string> args, DesktopOptions& out) {
  // The name goes in before the pointers are taken: argv points into the strings of args, and a
  // later insert could move them.
  args.insert(args.begin(), "gloamrest-desktop");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseDesktopOptions(static_cast<int>(argv.size()), argv.data(), out);
}

TEST(DesktopOptions, AnEmptyProfileSettingsOrScenesPathIsRefusedWithExitTwo) {
  for (const char* option : {"--profile", "--settings", "--scenes"}) {
    SCOPED_TRACE(option);
    // Fresh for each option, so nothing parsed for one carries over to the next.
    DesktopOptions options;
    ::testing::internal::CaptureStderr();
    const std::optional<int> exit = Parse({option, ""}, options);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, kEmptyPathExit);
    // rfind from position 0 finds the text only at the very start, so this is a starts-with test.
    // The advice after "name " differs by option and is left open here.
    EXPECT_EQ(said.rfind("gloamrest-desktop: " + std::string(option) + " was given an empty path; name ", 0), 0u)
        << said;
    EXPECT_NE(said.find(", or leave the option out"), std::string::npos) << said;

    // "--profile=" is no value at all: the parser refuses it as a bad option.
    ::testing::internal::CaptureStderr();
    // The capture around this call only keeps the parser's message out of the test's output. The
    // exact code is left open; it just must not be 0.
    const std::optional<int> bare = Parse({std::string(option) + "="}, options);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bare.has_value());
    EXPECT_NE(*bare, 0);
  }
}

TEST(DesktopOptions, PathsGivenOrLeftOutStart) {
  DesktopOptions options;
  // No value means there is no exit code to leave with, so the window may start.
  EXPECT_EQ(Parse({"--profile", "p", "--settings", "s.toml", "--scenes", "scenes"}, options), std::nullopt);
  EXPECT_EQ(options.profileDir, "p");
  EXPECT_EQ(options.settingsFile, "s.toml");
  EXPECT_EQ(options.sceneDir, "scenes");
  DesktopOptions defaults;
  EXPECT_EQ(Parse({}, defaults), std::nullopt);
  EXPECT_TRUE(defaults.profileDir.empty()) << "left out: the default profile";
}

TEST(DesktopOptions, TheWindowRefusesAnEmptyProfileBeforeTouchingTheDefaultOne) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("gloamrest-desktop-options-" + std::to_string(::getpid()));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const std::filesystem::path err = home / "stderr.txt";
  // XDG_DATA_HOME moves the default data folder into the test's own, so the user's real profile
  // stays out of it and the last check can see whether a default was made. A hang ends after 20
  // seconds with status 124, which fails the test.
  const std::string command = "XDG_DATA_HOME='" + home.string() + "' timeout 20 '" + GLOAMREST_DESKTOP_BINARY +
                              "' --profile '' --frames 1 2>'" + err.string() + "' >/dev/null";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it is unpacked before it is compared.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream in(err);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole of stderr is compared, so a second message after the refusal would fail too.
  EXPECT_EQ(said, "gloamrest-desktop: --profile was given an empty path; name a profile folder, or leave the option out\n");
  EXPECT_FALSE(std::filesystem::exists(home / "gloamrest")) << "the default profile was not made";
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace gloamrest::desktop
