/*
 * Checks how an input script is read, from a string and from disk, and how its events are handed
 * out frame by frame. Parse and Load report a bad script by throwing DesktopError, and the tests
 * look for the parts of its message a user needs. Load is also given paths that would block or
 * never end if they were simply opened and read, so LoadProblem runs it on a second thread with a
 * time limit. The last test gives such a path to the real binary and checks its exit status and
 * stderr.
 */
#include "InputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "DesktopOptions.h"

namespace gloamrest::desktop {
namespace {

TEST(InputScript, ReadsTimedMouseEventsInFrameOrderAndHandsEachOutOnce) {
  // The text has a comment, a blank line, leading spaces and a release written ahead of the
  // earlier press, so both skipping and sorting are needed to pass.
  InputScript script = InputScript::Parse(
      "# a swipe\n\n  12 release 880 360\n10 press 400 360\n11 move 640 360\n", "swipe.txt");
  ASSERT_EQ(script.events().size(), 3u);
  std::vector<InputScript::Event::Kind> seen;
  // The earliest event is at frame 10, so frame 9 gets nothing.
  script.ForDue(9, [&](const InputScript::Event& e) { seen.push_back(e.kind); });
  EXPECT_TRUE(seen.empty());
  script.ForDue(11, [&](const InputScript::Event& e) { seen.push_back(e.kind); });
  // Asking again for the same frame must add nothing: two events are seen in the end, not four.
  script.ForDue(11, [&](const InputScript::Event& e) { seen.push_back(e.kind); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], InputScript::Event::Kind::Press);
  EXPECT_EQ(seen[1], InputScript::Event::Kind::Move);
  // The press and the move are used up, so a call far past frame 12 may hand out only the release;
  // either of the others would fail the check on its kind.
  script.ForDue(100, [&](const InputScript::Event& e) {
    EXPECT_EQ(e.kind, InputScript::Event::Kind::Release);
    EXPECT_EQ(e.x, 880);
  });
}

TEST(InputScript, ABadLineNamesTheFileTheLineAndTheForm) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Each text breaks one rule: no Y, a frame below 1, an unknown event, a negative coordinate, a
  // word too many. The comment ahead of the tap shows that a line after a skipped one is still
  // checked.
  for (const Case c : {Case{"10 press 1\n", "cannot read"}, Case{"0 press 1 2\n", "frame must be 1"},
                       Case{"# ok\n3 tap 1 2\n", "unknown event 'tap'"}, Case{"3 press -1 2\n", "not be negative"},
                       Case{"3 press 1 2 extra\n", "cannot read"}}) {
    try {
      InputScript::Parse(c.text, "bad.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DesktopError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("bad.txt:"), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      // Whatever the fault, the message repeats the expected form of a line.
      EXPECT_NE(what.find("FRAME press|move|release X Y"), std::string::npos) << what;
    }
  }
  EXPECT_THROW(InputScript::Load("/nonexistent/script.txt"), DesktopError);
}

// A folder for one test's files, removed with it.
class ScriptFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("gloamrest-script-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // What loading `path` says, or "" when it loads; a load still running after five seconds fails the
  // test (and is released by opening the FIFO's other end).
  static std::string LoadProblem(const std::filesystem::path& path) {
    // launch::async forces a real thread. Under the default policy the load could be deferred, and
    // wait_for would then report it as not ready without ever running it. The path is copied, so
    // the thread does not lean on the caller's variable.
    auto load = std::async(std::launch::async, [path]() -> std::string {
      try {
        InputScript::Load(path.string());
        return "";
      } catch (const DesktopError& e) {
        return e.what();
      }
    });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "loading " << path << " did not return";
      // Opening the write end lets a reader blocked in open go on, and closing it gives that
      // reader end of file. O_NONBLOCK keeps this open from blocking in turn: with no reader it
      // fails at once.
      const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    // get waits for the thread, and so would the future's destructor, which is why a blocked load
    // has to be released first.
    return load.get();
  }

  std::filesystem::path dir_;
};

TEST_F(ScriptFiles, AnythingButARegularFileOfAFewMegabytesIsRefusedAtOnceWithItsName) {
  const std::filesystem::path fifo = dir_ / "fifo";
  // Nobody writes to this FIFO, so a plain open for reading would wait for ever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path sparse = dir_ / "sparse";
  {
    // resize_file needs a file that exists; the block closes the stream before the size is
    // changed.
    std::ofstream touch(sparse);
  }
  // 3ull << 30 is 3,221,225,472, more than a 32-bit int holds, hence the unsigned long long.
  std::filesystem::resize_file(sparse, 3ull << 30);  // 3 GB of holes: nothing on the disk
  struct Case {
    std::filesystem::path path;
    const char* says;
    const char* todo;
  };
  // The first four exist but are refused for their type or size; the last is not there at all, so
  // its advice is to check the path.
  for (const Case& c : {Case{fifo, "is a FIFO (named pipe), not a regular file", "give a script file"},
                        Case{"/dev/zero", "is a device, not a regular file", "give a script file"},
                        Case{sparse, "is larger than 4 MiB", "give a script file"},
                        Case{dir_, "is a folder, not a regular file", "give a script file"},
                        Case{dir_ / "missing.txt", "does not exist", "check the path"}}) {
    SCOPED_TRACE(c.path.string());
    const std::string problem = LoadProblem(c.path);
    EXPECT_EQ(problem.rfind("--script " + c.path.string() + " " + c.says + "; " + c.todo, 0), 0u) << problem;
  }
}

TEST_F(ScriptFiles, ARegularFileLoadsAsItsText) {
  const std::filesystem::path file = dir_ / "swipe.txt";
  // The unnamed stream closes at the end of the statement, so the text is on file before Load
  // reads it.
  std::ofstream(file) << "10 press 400 360\n12 release 880 360\n";
  const InputScript script = InputScript::Load(file.string());
  ASSERT_EQ(script.events().size(), 2u);
  EXPECT_EQ(script.events()[1].x, 880);
  std::ofstream(file, std::ios::trunc) << "10 press 400\n";
  // Line numbers in messages count from 1.
  EXPECT_NE(LoadProblem(file).find(file.string() + ":1: cannot read"), std::string::npos);
}

TEST_F(ScriptFiles, TheWindowGivenAFifoAsItsScriptSaysSoAndExits) {
  const std::filesystem::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path err = dir_ / "stderr.txt";
  // `timeout` ends a hang the test would otherwise share.
  const std::string command = "timeout 20 '" + std::string(GLOAMREST_DESKTOP_BINARY) + "' --profile '" +
                              (dir_ / "profile").string() + "' --frames 1 --script '" + fifo.string() + "' 2>'" +
                              err.string() + "' >/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "124 is the timeout's";
  std::ifstream in(err);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("--script " + fifo.string() + " is a FIFO (named pipe), not a regular file"), std::string::npos)
      << said;
}

}  // namespace
}  // namespace gloamrest::desktop
