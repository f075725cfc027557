#include "InputScript.h"

#include <gtest/gtest.h>

#include "DesktopOptions.h"

namespace gloamrest::desktop {
namespace {

TEST(InputScript, ReadsTimedMouseEventsInFrameOrderAndHandsEachOutOnce) {
  InputScript script = InputScript::Parse(
      "# a swipe\n\n  12 release 880 360\n10 press 400 360\n11 move 640 360\n", "swipe.txt");
  ASSERT_EQ(script.events().size(), 3u);
  std::vector<InputScript::Event::Kind> seen;
  script.ForDue(9, [&](const InputScript::Event& e) { seen.push_back(e.kind); });
  EXPECT_TRUE(seen.empty());
  script.ForDue(11, [&](const InputScript::Event& e) { seen.push_back(e.kind); });
  script.ForDue(11, [&](const InputScript::Event& e) { seen.push_back(e.kind); });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], InputScript::Event::Kind::Press);
  EXPECT_EQ(seen[1], InputScript::Event::Kind::Move);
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
      EXPECT_NE(what.find("FRAME press|move|release X Y"), std::string::npos) << what;
    }
  }
  EXPECT_THROW(InputScript::Load("/nonexistent/script.txt"), DesktopError);
}

}  // namespace
}  // namespace gloamrest::desktop
