// The window's own screens as a player meets them: the layout at five screen
// shapes, the answer every press gets, the dimmed end-of-life and pause
// screens, the turning coin wheel. The clocks point at peers on 127.0.0.1
// (a closed port when the test wants no network time).
#include <algorithm>
#include <cctype>
#include <iterator>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include <gloamrest/engine/core/Transform.h>
#include <gloamrest/match/PlayerController.h>
#include "desktop/DesktopFixture.h"
#include "platform/services/LocalPeers.h"

namespace gloamrest::desktop::testing {
namespace {

// The fixed time the NTP peer answers with, so a run does not depend on the day. It is above
// 2,147,483,647 and needs the unsigned type.
constexpr std::uint32_t kSeconds2024 = 3'913'056'000u;

struct Size {
  int w;
  int h;
};
// Four landscape shapes and one portrait; EveryPanel names its profiles by width, so two entries
// of the same width would share one.
constexpr Size kSizes[] = {{800, 600}, {1280, 720}, {1920, 1080}, {720, 1280}, {2340, 1080}};

std::string Describe(const LayoutEntry& e) {
  std::ostringstream s;
  s << e.path << " (" << e.kind << ") at " << e.rect.x << "," << e.rect.y << " " << e.rect.w << "x" << e.rect.h;
  return s.str();
}

// True for a child after '/' and a part after '#': "Canvas/Shop/BuyBlack#caption" is within
// "Canvas/Shop/BuyBlack", but "Canvas/Shop2" is not within "Canvas/Shop". A path is not within
// itself, and the size test keeps the index in range.
bool Within(const std::string& path, const std::string& outer) {
  return path.size() > outer.size() && path.compare(0, outer.size(), outer) == 0 &&
         (path[outer.size()] == '/' || path[outer.size()] == '#');
}

// These may lie over anything, so CheckLayout leaves them out of the overlap test; they must still
// be on screen and hold their text.
bool Transient(const LayoutEntry& e) { return e.kind == "overlay" || e.kind == "toast"; }
bool Covers(const LayoutEntry& e) { return e.kind == "panel" || e.kind == "list"; }

// What the issue asks of every layout: no two visible widgets overlapping
// unless one lies on a panel drawn over the other, is part of it, or is a
// label inside a picture; every
// text inside its rectangle; everything on screen.
void CheckLayout(const LayoutReport& report, const std::string& where) {
  const Box screen{0, 0, static_cast<float>(report.width), static_cast<float>(report.height)};
  // The order of this list matters: a later entry is taken as drawn over an earlier one.
  const auto& ws = report.widgets;
  // An empty report would skip the loops below and pass.
  ASSERT_FALSE(ws.empty()) << where << ": nothing was laid out";
  for (std::size_t i = 0; i < ws.size(); ++i) {
    const LayoutEntry& a = ws[i];
    if (!a.visible) continue;
    EXPECT_TRUE(a.rect.Inside(screen, 1)) << where << ": off screen: " << Describe(a);
    if (!a.text.empty()) {
      EXPECT_LE(a.textWidth, a.rect.w + 1) << where << ": \"" << a.text << "\" wider than " << Describe(a);
      // A rectangle 50 high takes text up to 50 * 1.06 + 1 = 54.
      EXPECT_LE(a.textHeight, a.rect.h * 1.06f + 1) << where << ": \"" << a.text << "\" taller than " << Describe(a);
    }
    if (Transient(a)) continue;
    for (std::size_t j = i + 1; j < ws.size(); ++j) {
      const LayoutEntry& b = ws[j];
      // Pairs that belong together are passed over: the same path listed twice, or one widget part
      // of the other.
      if (!b.visible || Transient(b) || a.path == b.path || Within(b.path, a.path) || Within(a.path, b.path)) continue;
      if (Covers(a)) continue;  // b lies on the panel a
      if (a.kind == "image" && b.kind == "text" && b.rect.Inside(a.rect, 1)) continue;  // a label on a picture
      bool overPanel = false;   // a panel drawn between them holds b over a
      // k goes up to j itself. At k == j, b is the panel and hides a, wherever its edges lie;
      // before that, a panel excuses the pair only if b lies inside it. With a button at 2, a
      // panel at 5 and a caption at 7 inside that panel, the caption may cover the button.
      for (std::size_t k = i + 1; k <= j && !overPanel; ++k)
        overPanel = ws[k].visible && Covers(ws[k]) && (k == j || b.rect.Inside(ws[k].rect, 1));
      if (overPanel) continue;
      EXPECT_FALSE(a.rect.Overlaps(b.rect, 1)) << where << ": " << Describe(a) << " overlaps " << Describe(b);
    }
  }
}

// Adds a choice of network time, windows of any size and look-ups by path in the recorded layout.
// Clocks writes settings into the profile folder, so it comes before the window is opened.
class WindowScreens : public DesktopFixture {
public:
  void SetUp() override {
    DesktopFixture::SetUp();
    // An ofstream does not create folders, so without this Clocks would write nothing and report
    // nothing.
    std::filesystem::create_directories(root_ / "profile");
  }
  // Network time from a peer on this machine, or none at all (a closed port).
  void Clocks(bool answered) {
    // The HTTP port is closed in both cases, which leaves the NTP peer as the only one of the two
    // that can answer.
    std::ofstream(root_ / "profile" / "settings.toml")
        << "[time]\nntp_servers = [\"127.0.0.1\"]\nntp_port = " << (answered ? ntp_.port() : gloam::testing::ClosedPort())
        << "\nhttp_host = \"127.0.0.1\"\nhttp_port = " << gloam::testing::ClosedPort() << "\n";
  }
  // Another profile name gives a window with none of the first one's progress, yet with the same
  // settings, so Clocks still holds for it.
  DesktopApp& OpenAt(Size s, const std::string& level = "", const std::string& profile = "profile") {
    DesktopOptions o = Options();
    o.profileDir = (root_ / profile).string();
    if (profile != "profile") {
      std::filesystem::create_directories(root_ / profile);
      // Without a call to Clocks there is no settings file to copy. Overwriting lets a test open
      // the same profile name twice.
      if (std::filesystem::exists(root_ / "profile" / "settings.toml"))
        std::filesystem::copy_file(root_ / "profile" / "settings.toml", root_ / profile / "settings.toml",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    o.width = s.w;
    o.height = s.h;
    o.level = level;
    o.layout = (root_ / "layout.json").string();  // records the layout
    return Open(std::move(o));
  }
  // The pointer leads into the app's report, which later frames may rebuild and a new Open
  // destroys. Copy what is needed before running on, or look the path up again.
  const LayoutEntry* Entry(const std::string& path) const {
    for (const LayoutEntry& e : app_->layout().report.widgets)
      if (e.path == path) return &e;
    return nullptr;
  }
  void ClickOn(const std::string& path) {
    const LayoutEntry* e = Entry(path);
    ASSERT_NE(e, nullptr) << path << " is not on screen";
    // Layout rectangles already count y downwards, so the centre goes to Click without a flip.
    Click({static_cast<int>(e->rect.x + e->rect.w / 2), static_cast<int>(e->rect.y + e->rect.h / 2)});
  }
  const std::string* Toast() const {
    const LayoutEntry* e = Entry("Window/Toast");
    return e ? &e->text : nullptr;
  }
  // The captured frame's pixels, the bottom rows (the frame-rate readouts, which follow the wall clock) left out.
  std::vector<Uint8> Pixels() const {
    const SDL_Surface* s = app_->captured();
    std::vector<Uint8> out;
    if (!s) return out;
    for (int y = 0; y < s->h - s->h / 20; ++y) {
      const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
      out.insert(out.end(), row, row + s->w * 3);
    }
    return out;
  }
  // Counts pixels whose three channel differences add up to more than 30. From (100, 100, 100) to
  // (110, 110, 110) is exactly 30 and does not count; to (111, 111, 111) is 33 and does. Uint8
  // values are widened to int before the subtraction, so a negative difference does not wrap.
  static int Differing(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < std::min(a.size(), b.size()); i += 3)
      n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 30;
    return n;
  }
  // The mean over the channel values, from 0 to 255, or 0 with no capture.
  double Brightness() const {
    const std::vector<Uint8> p = Pixels();
    double sum = 0;
    for (Uint8 v : p) sum += v;
    return p.empty() ? 0 : sum / static_cast<double>(p.size());
  }
  // The condition is asked before each frame, so one that already holds runs none. It is asked
  // once more at the end and must bear being repeated.
  void RunUntil(const std::function<bool()>& done, int limit, const char* what) {
    for (int i = 0; i < limit && !done(); ++i) Run(1);
    ASSERT_TRUE(done()) << what << " did not happen in " << limit << " frames";
  }
  // Asks the engine's scene, where Entry asks what the window laid out. An object that is not
  // found counts as inactive.
  bool Active(const char* path) {
    const gloam::SceneObject* o = app_->engine().Find(path);
    return o && o->activeInHierarchy();
  }

  // Being a member, the peer outlives TearDown, so the app that may ask it for the time is closed
  // first.
  gloam::testing::UdpPeer ntp_{[](const std::string&) { return gloam::testing::NtpReply(kSeconds2024, 0); }};
};

// Each panel the issue names, opened as a player opens it.
struct Panel {
  const char* name;
  const char* level;  // a match's panels start in one
  std::function<void(WindowScreens&)> open;
  // Null means the panel has no sign of its own to look for and only its layout is checked.
  const char* shows = nullptr;  // what must be on screen once it is open
};

// The short runs before a click let the screen be laid out, since ClickOn aims at an entry of the
// report. The longer ones after it give a panel time to open before it is measured.
const Panel kPanels[] = {
    {"menu", "", [](WindowScreens& t) { t.Run(20); }},
    {"settings with its list open", "",
     [](WindowScreens& t) {
       t.Run(3);
       t.ClickOn("Canvas/Settings/OpenButton");
       t.Run(40);
       t.ClickOn("Canvas/Settings/Panel/Resolution");
       t.Run(3);
     },
     "Canvas/Settings/Panel/Resolution#list"},
    {"shop after a refused purchase", "",
     [](WindowScreens& t) {
       t.Run(3);
       // A new profile has no coins, which is what makes this purchase a refused one.
       t.ClickOn("Canvas/Shop/BuyBlack");
       t.Run(3);
     }},
    {"menu with the dance banner", "",
     [](WindowScreens& t) {
       t.Run(3);
       t.ClickOn("Canvas/DanceButton");
       t.Run(30);
     },
     "Canvas/DanceBanner"},
    {"energy", "",
     [](WindowScreens& t) {
       t.Run(3);
       t.ClickOn("Canvas/EnergyButton");
       t.Run(40);
     }},
    {"energy on one not owned", "",
     [](WindowScreens& t) {
       t.Run(3);
       t.ClickOn("Canvas/EnergyButton");
       t.Run(40);
       t.ClickOn("Canvas/Energy/Right");
       t.Run(20);
     },
     "Canvas/Energy/Closed"},
    {"achievements", "",
     [](WindowScreens& t) {
       t.Run(3);
       t.ClickOn("Canvas/AchievementsButton");
       t.Run(40);
     }},
    {"roulette", "",
     [](WindowScreens& t) {
       t.Run(3);
       t.ClickOn("Canvas/RouletteButton");
       t.Run(40);
     }},
    {"wheel", "",
     [](WindowScreens& t) {
       t.Run(3);
       t.ClickOn("Canvas/WheelButton");
       t.Run(40);
     },
     "Window/WheelPanel"},
    {"pause", "forest",
     [](WindowScreens& t) {
       t.Run(5);
       t.ClickOn("Canvas/PauseButton");
       t.Run(5);
     },
     "Window/PauseTitle"},
    {"death", "forest",
     [](WindowScreens& t) {
       t.Run(5);
       // Ends the life without waiting for a zombie. The screen follows some frames later, hence
       // the wait for its button.
       AI::PlayerController::RemoveHp(1.0f);
       t.RunUntil([&] { return t.Active("Canvas/ExitButton"); }, 600, "the end-of-life screen");
       t.Run(3);
     },
     "Window/DeathScore"},
};

// One panel a process, the five shapes in turn.
class EveryPanel : public WindowScreens, public ::testing::WithParamInterface<std::size_t> {
public:
  // The base's SetUp names its folder after the test, which a parameter makes unique.
};

TEST_P(EveryPanel, FitsAtEveryScreenShapeWithoutOverlapsAndWithEveryTextInsideItsRectangle) {
  const Panel& panel = kPanels[GetParam()];
  // The wheel opens only with network time, so the peer has to answer.
  Clocks(true);
  for (const Size s : kSizes) {
    const std::string where = std::string(panel.name) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
    SCOPED_TRACE(where);
    // A profile for each shape, so what a panel changed at one size is not there at the next.
    OpenAt(s, panel.level, "p" + std::to_string(s.w));
    panel.open(*this);
    Run(1);
    // CheckLayout measures against the report's own size, so a window that came up at another
    // width would pass there unnoticed.
    ASSERT_EQ(app_->layout().report.width, s.w);
    CheckLayout(app_->layout().report, where);
    if (panel.shows) {
      EXPECT_NE(Entry(panel.shows), nullptr) << where << ": " << panel.shows << " is not on screen";
    }
    // Assertions inside the helpers end only those helpers, so the loop has to look for failures
    // itself.
    if (HasFailure()) return;  // one broken layout is enough to read
  }
}

// The range stops before the array's size, so a panel added to kPanels gets its test without a
// change here.
INSTANTIATE_TEST_SUITE_P(WindowScreens, EveryPanel, ::testing::Range<std::size_t>(0, std::size(kPanels)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name;
                           // GoogleTest wants names of letters and digits, so "energy on one not
                           // owned" becomes "energyononenotowned". Two panels must not come out
                           // the same.
                           for (char c : std::string(kPanels[info.param].name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// Each press the issue lists, against the same frames without it.
TEST_F(WindowScreens, EveryListedPressChangesTheScreenComparedWithTheSameFramesWithoutIt) {
  // With no time to be had, the roulette and the wheel have to refuse, and their presses get an
  // answer too.
  Clocks(false);
  struct Press {
    const char* path;
    const char* answer;  // in the toast; empty: a highlight
  } presses[] = {
      {"Canvas/Select/Bosses", ""},
      {"Canvas/Shop/BuyHand", "a hand was not bought: not enough coins (the balance is 0); you have 0 hands"},
      {"Canvas/Shop/BuyRed", "Red was not bought: not enough coins (the balance is 0)"},
      {"Canvas/Backup/Save", "Backed up."},
      {"Canvas/Backup/Restore", "nothing was restored"},
      {"Canvas/Shop/Restore", "restore purchases:"},
      {"Canvas/RouletteButton", "the cooldown could not be checked: no reply from 127.0.0.1"},
      {"Canvas/WheelButton", "the coin wheel needs network time"},
  };
  int n = 0;
  for (const Press& p : presses) {
    SCOPED_TRACE(p.path);
    // Each press gets a new profile and so does its comparison, so no press sees what an earlier
    // one left behind.
    OpenAt({1280, 720}, "", "with-" + std::to_string(n));
    Run(3);
    ClickOn(p.path);
    Run(3);
    const std::vector<Uint8> pressed = Pixels();
    const std::string* toast = Toast();
    // An empty answer asks for no toast; that press has only to change the picture.
    if (*p.answer) {
      ASSERT_NE(toast, nullptr) << "no answer on screen";
      EXPECT_NE(toast->find(p.answer), std::string::npos) << *toast;
    }
    // Comparing through std::string compares the text; two char pointers would compare addresses.
    if (p.path == std::string("Canvas/WheelButton")) {
      EXPECT_EQ(Entry("Window/WheelPanel"), nullptr) << "the coin wheel stayed open with no wheel";
      EXPECT_FALSE(Active("Canvas/Wheel/Disc"));
    }
    if (p.path == std::string("Canvas/RouletteButton")) {
      const LayoutEntry* caption = Entry("Canvas/RouletteButton#caption");
      EXPECT_TRUE(caption && !caption->text.empty()) << "the button went blank";
    }
    // Opening again destroys the first app and its report. The pictures are a copy and survive,
    // but toast must not be read from here on. n goes up only now, so both windows of a turn carry
    // the same number.
    OpenAt({1280, 720}, "", "without-" + std::to_string(n++));
    Run(8);  // the same frames: 3, the click's 2, 3
    EXPECT_EQ(Toast(), nullptr);
    // 300 pixels out of the 1280 * 684 = 875,520 compared: more than a stray flicker, less than a
    // highlight.
    EXPECT_GT(Differing(pressed, Pixels()), 300) << "the press left the screen as it was";
  }
}

TEST_F(WindowScreens, TheAnswerToAPressGoesAfterTwoSeconds) {
  Clocks(false);
  OpenAt({1280, 720});
  Run(3);
  ClickOn("Canvas/Shop/BuyHand");
  Run(1);
  ASSERT_NE(Toast(), nullptr);
  // The frame of the release, one more and these make 112, under the 120 of two seconds; the 15
  // below bring it to 127.
  Run(110);  // under two seconds at 60 a second
  EXPECT_NE(Toast(), nullptr);
  Run(15);
  EXPECT_EQ(Toast(), nullptr);
}

TEST_F(WindowScreens, TheDeathScreenIsDarkerThanTheMatchAndShowsScoreAndBest) {
  Clocks(false);
  OpenAt({1280, 720}, "forest");
  Run(30);
  // Measured in the same match before it ends, as the scene's brightness is not known beforehand.
  // At 100 here the dimmed screen has to come in below 75.
  const double match = Brightness();
  AI::PlayerController::RemoveHp(1.0f);
  RunUntil([&] { return Active("Canvas/ExitButton"); }, 600, "the end-of-life screen");
  Run(2);
  EXPECT_LT(Brightness(), match * 0.75) << "the scene is not dimmed behind the buttons";
  const LayoutEntry* score = Entry("Window/DeathScore");
  ASSERT_NE(score, nullptr);
  // The score has to open the text, while the best may stand anywhere in it.
  EXPECT_EQ(score->text.rfind("score ", 0), 0u) << score->text;
  EXPECT_NE(score->text.find("best "), std::string::npos) << score->text;
}

TEST_F(WindowScreens, TheDeathScreenNamesWhatEndedTheLifeFromTheMatchsFacts) {
  Clocks(false);
  DesktopOptions o = Options();
  o.width = 1280;
  o.height = 720;
  o.level = "forest";
  // A fixed seed goes with a match left to play itself. The wait below may take 4000 frames, over
  // a minute at 60 a second, hence unpaced.
  o.seed = 2;
  o.unpaced = true;
  // OpenAt takes no seed and is not used here, so the layout has to be asked for by hand for Entry
  // to find the title.
  o.layout = (root_ / "layout.json").string();
  Open(std::move(o));
  // Nobody defends: the zombies end the life.
  RunUntil([&] { return Active("Canvas/ExitButton"); }, 4000, "a death with nobody playing");
  Run(1);
  const LayoutEntry* title = Entry("Window/DeathTitle");
  ASSERT_NE(title, nullptr);
  // Which attack comes last is up to the match, so one of four will do. A bare "you fell" is not
  // among them and fails.
  const std::set<std::string> causes = {"you fell: plain bite", "you fell: jumping bite", "you fell: boss attack",
                                        "you fell: telekinetic grab"};
  EXPECT_TRUE(causes.count(title->text)) << title->text;
  // Health taken from outside the game has no cause: none is guessed.
  ClickOn("Canvas/AgainButton");
  // A new match in the same window: the cause of the first death must not show up again on the
  // second.
  Run(5);
  AI::PlayerController::RemoveHp(1.0f);
  RunUntil([&] { return Active("Canvas/ExitButton"); }, 600, "the second end-of-life screen");
  Run(1);
  ASSERT_NE(Entry("Window/DeathTitle"), nullptr);
  EXPECT_EQ(Entry("Window/DeathTitle")->text, "you fell");
}

TEST_F(WindowScreens, ThePauseScreenDimsTheMatchAndShowsItsTitle) {
  Clocks(false);
  OpenAt({1280, 720}, "forest");
  Run(30);
  const double match = Brightness();
  ClickOn("Canvas/PauseButton");
  Run(3);
  // The panel is the engine's and the title the window's, so each is looked for on its own side.
  ASSERT_TRUE(Active("Canvas/PausePanel"));
  EXPECT_LT(Brightness(), match * 0.75);
  const LayoutEntry* title = Entry("Window/PauseTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "paused");
}

TEST_F(WindowScreens, TheCoinWheelsDiscTurnsAsTheRollTurnsIt) {
  Clocks(true);
  OpenAt({1280, 720});
  Run(3);
  ClickOn("Canvas/WheelButton");
  Run(40);
  ASSERT_NE(Entry("Window/WheelPanel"), nullptr) << "the wheel did not open with network time";
  ASSERT_NE(Entry("Window/WheelDisc/5"), nullptr) << "the disc's segments are not drawn";
  const std::vector<Uint8> still = Pixels();
  // The engine's angle is kept beside the picture, because the disc could turn in the scene while
  // the drawn wheel stood still.
  const float before = app_->engine().Find("Canvas/Wheel/Disc")->transform().eulerAngles().z;
  ClickOn("Canvas/Wheel/RollButton");
  Run(30);
  const std::vector<Uint8> turning = Pixels();
  const LayoutEntry* segment = Entry("Window/WheelDisc/5");
  // A copy, as the entry may be gone or changed after the next frames.
  const Box at30 = segment->rect;
  Run(5);
  EXPECT_NE(app_->engine().Find("Canvas/Wheel/Disc")->transform().eulerAngles().z, before);
  EXPECT_GT(Differing(still, turning), 2000) << "the disc looks the same while it turns";
  // The label counts as still only if it both overlaps its old place and has moved less than half
  // a pixel sideways; either one alone passes.
  EXPECT_FALSE(Entry("Window/WheelDisc/5")->rect.Overlaps(at30, at30.w * 0.05f) &&
               std::abs(Entry("Window/WheelDisc/5")->rect.x - at30.x) < 0.5f)
      << "the segment's label did not move with the disc";
}

TEST_F(WindowScreens, TheSlotStripShowsItsPrizesMovingWhileItSpins) {
  Clocks(true);
  OpenAt({1280, 720});
  Run(3);
  ClickOn("Canvas/RouletteButton");  // the ad, watched: the press arms the spin
  Run(10);
  ClickOn("Canvas/RouletteButton");
  Run(90);
  const LayoutEntry* band = Entry("Window/SlotStrip");
  ASSERT_NE(band, nullptr) << "no strip on screen while it spins";
  // The rectangle is copied so that both crops below come from the same place and have the same
  // size, which Differing needs to pair up their pixels.
  const Box b = band->rect;
  auto bandPixels = [&] {
    std::vector<Uint8> out;
    const SDL_Surface* s = app_->captured();
    for (int y = static_cast<int>(b.y); y < static_cast<int>(b.y + b.h); ++y) {
      // Three bytes a pixel: the row pointer steps to the band's left edge, and the copy ends
      // before its right edge.
      const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
      out.insert(out.end(), row + static_cast<int>(b.x) * 3, row + static_cast<int>(b.x + b.w) * 3);
    }
    return out;
  };
  const std::vector<Uint8> first = bandPixels();
  // Six frames on, the strip must look different within the band; changes elsewhere on the screen
  // do not help it pass.
  Run(6);
  EXPECT_GT(Differing(first, bandPixels()), 500) << "the strip's prizes stand still";
}

TEST_F(WindowScreens, TheBinaryWritesTheLastFramesLayoutAsJsonAndLeavesNoTemporaryFile) {
  const std::filesystem::path out = root_ / "out" / "layout.json";
  std::filesystem::create_directories(out.parent_path());
  // The real program runs here as its own process, so the command line, the exit status and the
  // file on disk are tested together.
  const std::string command = "'" + std::string(GLOAMREST_DESKTOP_BINARY) + "' --profile '" + (root_ / "profile").string() +
                              "' --size 800x600 --frames 5 --unpaced --layout '" + out.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(out);
  // Text that is not whole JSON makes parse throw, which fails the test.
  const nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j["size"], nlohmann::json::array({800, 600}));
  ASSERT_FALSE(j["widgets"].empty());
  std::set<std::string> paths;
  for (const auto& w : j["widgets"]) {
    for (const char* key : {"path", "parent", "kind", "rect", "text", "textExtent", "lines", "visible"})
      EXPECT_TRUE(w.contains(key)) << key << " missing in " << w.dump();
    paths.insert(w["path"].get<std::string>());
  }
  EXPECT_TRUE(paths.count("Canvas/Shop/BuyBlack#caption")) << "the shop's captions are not listed";
  std::size_t files = 0;
  // Each regular file adds one, so a temporary file beside the layout would make it 2.
  for (const auto& f : std::filesystem::directory_iterator(out.parent_path())) files += f.is_regular_file();
  EXPECT_EQ(files, 1u) << "a temporary file was left beside the layout";
  // A folder that does not exist: an error that names the path, exit 1.
  const std::string bad = "'" + std::string(GLOAMREST_DESKTOP_BINARY) + "' --profile '" + (root_ / "profile").string() +
                          "' --size 800x600 --frames 2 --unpaced --layout '" + (root_ / "no" / "such" / "l.json").string() +
                          "' >/dev/null 2>" + (root_ / "err.txt").string();
  // The folders no/such are never created, so the layout cannot be written and the program has to
  // say so and exit with 1.
  EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 1);
  std::ifstream err(root_ / "err.txt");
  const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("no/such"), std::string::npos) << message;
}

}  // namespace
}  // namespace gloamrest::desktop::testing
