// The desktop browser starts its opener without a shell; a stand-in opener
// script records what it was given, so no real browser is involved.
#include "platform/services/DesktopBrowser.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/services/RecordingBrowser.h"

namespace gloam {
namespace {

using ::testing::HasSubstr;

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAreWebAddresses) {
  struct Case {
    const char* address;
    bool web;
  };
  // The scheme may be in either case, and spaces and non-ASCII text may follow the host. A missing
  // host or a control character, such as a newline or 0x7f, makes the address unfit.
  const Case cases[] = {
      {"https://twitter.com/share?text=Я играю&url=x", true},
      {"http://127.0.0.1:8080/a b", true},
      {"HTTPS://Example.com", true},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"/usr/bin/xterm", false},
      {"ftp://example.com", false},
      {"", false},
      {"https://example.com/\nrm -rf", false},
      {"https://example.com\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

class DesktopBrowserTest : public ::testing::Test {
protected:
  // An opener that writes its argument count and arguments, then exits with `code`.
  std::string Opener(int code = 0) {
    // Every call writes the same script path, and each run of the script replaces the args file,
    // so a test sees only the latest run's arguments.
    const auto script = dir / "opener";
    testing::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + (dir / "args").string() +
                                   "'\nexit " + std::to_string(code) + "\n");
    // The opener is started directly as a program, so the file needs its execute bit.
    chmod(script.c_str(), 0700);
    return script.string();
  }
  // The opener is a separate process: call this only after WaitForOpeners, or the file may be
  // absent or half written.
  std::string Args() const { return testing::ReadFile(dir / "args"); }

  testing::TempDir dir;
};

TEST_F(DesktopBrowserTest, TheAddressIsTheOpenersOneArgumentWhateverItHolds) {
  DesktopBrowser browser(Opener());
  // Nothing else creates this file, so its existence would mean that a part of the address was run
  // as a command.
  const std::string trap = (dir / "pwned").string();
  // Holds a separator, a pipe, both forms of command substitution and both kinds of quote, so a
  // shell reading it would have several chances to run touch.
  const std::string address = "https://example.test/?q=a b;touch " + trap + "&$(touch " + trap + ")|`touch " +
                              trap + "`'\"";
  const BrowserOutcome outcome = browser.OpenURL(address);
  EXPECT_TRUE(outcome.handedOver) << outcome.problem;
  const auto finished = browser.WaitForOpeners();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].exitCode, 0);
  EXPECT_EQ(finished[0].address, address);
  // The leading 1 is the argument count; had the address been split at its spaces, the count would
  // be higher.
  EXPECT_EQ(Args(), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(trap)) << "no shell ran the address";
}

TEST_F(DesktopBrowserTest, AddressesThatAreNotWebAddressesAreNotHandedOver) {
  DesktopBrowser browser(Opener());
  for (const char* address : {"file:///etc/passwd", "--help", "javascript:alert(1)"}) {
    const BrowserOutcome outcome = browser.OpenURL(address);
    EXPECT_FALSE(outcome.handedOver) << address;
    EXPECT_THAT(outcome.problem, HasSubstr("only http and https"));
  }
  // A refused address leaves no opener behind, so there is nothing to wait for or report.
  EXPECT_TRUE(browser.WaitForOpeners().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "args")) << "the opener never ran";
}

TEST_F(DesktopBrowserTest, TheOpenersFailureAndAMissingOpenerAreReported) {
  DesktopBrowser failing(Opener(3));
  // Handed over means only that the opener was started. Its exit code of 3 isn't known until
  // WaitForOpeners collects it.
  EXPECT_TRUE(failing.OpenURL("https://example.test").handedOver);
  const auto finished = failing.WaitForOpeners();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].exitCode, 3);

  // A program that can't be started is known at once, so this failure comes back from OpenURL
  // itself and not from WaitForOpeners.
  DesktopBrowser missing((dir / "no-such-opener").string());
  const BrowserOutcome outcome = missing.OpenURL("https://example.test");
  EXPECT_FALSE(outcome.handedOver);
  EXPECT_THAT(outcome.problem, HasSubstr("cannot start"));
}

TEST_F(DesktopBrowserTest, AnOpenerThatEndedBeforeTheNextOpenStillReportsItsExitCode) {
  DesktopBrowser browser(Opener(3));
  ASSERT_TRUE(browser.OpenURL("https://example.test/one").handedOver);
  // Let the first opener end, so the next open reaps it.
  while (!std::filesystem::exists(dir / "args")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The args file appears while the script is still running; the short pause gives it time to
  // reach its exit.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(browser.OpenURL("https://example.test/two").handedOver);
  const auto finished = browser.WaitForOpeners();
  // Reaping the first opener during the second OpenURL must not lose its result: both are
  // expected, in the order they were opened.
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0].address, "https://example.test/one");
  EXPECT_EQ(finished[0].exitCode, 3);
  EXPECT_EQ(finished[1].exitCode, 3);
  EXPECT_TRUE(browser.WaitForOpeners().empty()) << "each outcome is given once";
}

TEST_F(DesktopBrowserTest, ARecordingBrowserKeepsEachAddressAndWhatTheNextOneDid) {
  auto desktop = std::make_unique<DesktopBrowser>(Opener());
  // Taken before the pointer is moved into the recorder. The object itself stays where it is, so
  // the reference holds for as long as the recorder keeps it.
  DesktopBrowser& inner = *desktop;
  RecordingBrowser recorder(std::move(desktop));
  recorder.OpenURL("https://example.test/one");
  // A refused address is recorded like any other, with the refusal as its outcome, so the list has
  // two entries though only one opener runs.
  recorder.OpenURL("mailto:someone@example.test");
  ASSERT_EQ(recorder.opened().size(), 2u);
  EXPECT_EQ(recorder.opened()[0].address, "https://example.test/one");
  EXPECT_TRUE(recorder.opened()[0].outcome.handedOver);
  EXPECT_FALSE(recorder.opened()[1].outcome.handedOver) << "the desktop browser refused it";
  EXPECT_EQ(inner.WaitForOpeners().size(), 1u);
  EXPECT_EQ(Args(), "1\nhttps://example.test/one\n");

  // With no browser behind it the recorder reports success by itself, which lets code that opens
  // addresses be tested without starting a process.
  RecordingBrowser alone;
  EXPECT_TRUE(alone.OpenURL("https://example.test/two").handedOver);
  ASSERT_EQ(alone.opened().size(), 1u);
  EXPECT_EQ(alone.opened()[0].address, "https://example.test/two");
}

}  // namespace
}  // namespace gloam
