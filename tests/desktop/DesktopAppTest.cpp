/*
 * Drives the desktop window with SDL events and scripts, and in the last tests starts the built
 * program as a separate process. The drawing tests compare views of one thing: the object in the
 * engine, the colour at the pixel where it projects, and what a ray through that pixel hits. SDL
 * counts pixel rows down from the top while the engine counts screen y up from the bottom, so y is
 * flipped between the two. The profile directory carries stocks and settings from one run to the
 * next, so a test that prepares a profile closes its engine before the next one opens it.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <SDL_image.h>

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/world/Physics.h>
#include <gloamrest/match/EventManager.h>
#include "desktop/DesktopFixture.h"

namespace gloamrest::desktop::testing {
namespace {

// Returns a message in place of a missing label, so a wrong path shows up in the failed comparison
// instead of crashing on a null pointer.
std::string LabelOf(gloam::Engine& engine, const char* path) {
  const gloam::SceneObject* o = engine.Find(path);
  const auto* text = o ? o->GetComponent<gloam::ui::Text>() : nullptr;
  return text ? text->text : "(no label at " + std::string(path) + ")";
}

// Five kinds standing side by side, and a pickup, in front of a camera placed
// as the arenas place theirs.
std::string KindsScene() {
  std::string objects =
      R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 4, -6], "rotation": [15, 0, 0],
          "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]})";
  const char* tags[] = {"Zombie", "ZombieJump", "ZombieJumpRight", "ZombieBoss", "ZombieTelekinesis"};
  // The kinds stand at x = -6, -3, 0, 3 and 6. Each capsule's centre is half its height above the
  // ground (1.75 for 3.5, 1 for 2), so every foot is at y = 0. The boss is the larger one, as its
  // test on the tag shows.
  for (int i = 0; i < 5; ++i) {
    const bool boss = std::string(tags[i]) == "ZombieBoss";
    objects += R"(, {"name": ")" + std::string(tags[i]) + R"(", "tag": ")" + tags[i] + R"(", "position": [)" +
               std::to_string(-6 + 3 * i) + R"(, 0, 10], "rotation": [0, 180, 0], "components": [{"type":
               "CapsuleCollider", "fields": {"center": [0, )" + (boss ? "1.75" : "1") + R"(, 0], "radius": )" +
               (boss ? "1" : "0.5") + R"(, "height": )" + (boss ? "3.5" : "2") + "}}]}";
  }
  objects += R"(, {"name": "Pickup", "tag": "Hp", "position": [0, 0.5, 4], "components": [{"type":
               "SphereCollider", "fields": {"center": [0, 0.5, 0], "radius": 0.7}}]})";
  return R"({"objects": [)" + objects + "]}";
}

// The pixel where a shape's lower body is drawn: the centre of its bottom
// sphere, clear of eyes, arms and horns.
gloam::Vector3 LowerBody(const gloam::SceneObject& o) {
  const auto* capsule = o.GetComponent<gloam::CapsuleCollider>();
  // The bottom sphere's centre is half the height less the radius below the capsule's centre: a
  // plain zombie gives 1 - 0.5, so y = 0.5, and the boss 1.75 - 1, so y = 1. A capsule shorter
  // than its own width counts as a sphere, and an object without one gives its position. The drop
  // is in world space, which suits upright shapes.
  const float r = capsule ? capsule->radius : 0;
  return o.transform().TransformPoint(capsule ? capsule->center : gloam::Vector3{}) -
         gloam::Vector3{0, capsule ? std::max(0.0f, capsule->height / 2 - r) : 0, 0};
}

TEST_F(DesktopFixture, TheMenuRendersAndAClickAtAShopButtonsCentreBuys) {
  DesktopApp& app = Open();
  // Frames have to run before a pixel can be read or a button clicked, since drawing and layout
  // happen in them.
  Run(2);
  gloam::Engine& engine = app.engine();
  EXPECT_EQ(engine.screenWidth(), kWidth);
  EXPECT_EQ(engine.screenHeight(), kHeight);
  // The button is drawn where its rectangle says, in the button's blue.
  const SDL_Point buy100 = CentreOf(*engine.Find("Canvas/Shop/Buy100"));
  const SDL_Color c = At(buy100);
  // Asks for clearly more blue than red and not for an exact shade. The bytes are widened to int,
  // so adding 40 can't wrap round.
  EXPECT_GT(c.b, c.r + 40) << "no button drawn at the centre of Buy100";
  EXPECT_EQ(LabelOf(engine, "Canvas/Shop/HandStock"), "now: 0");

  // Coins from the sandbox store, then a hand for two of them: both by clicks.
  Click(buy100);
  // The purchase is given some frames to finish before the balance is read.
  Run(10);
  EXPECT_EQ(LabelOf(engine, "Canvas/Shop/Balance"), "100");
  Click(CentreOf(*engine.Find("Canvas/Shop/BuyHand")));
  EXPECT_EQ(LabelOf(engine, "Canvas/Shop/HandStock"), "now: 1");
  // Closes the first app, so the labels below can come only from the stored profile. `app` and
  // `engine` must not be used after this.
  app_.reset();

  // The stock is stored: a fresh menu on the profile shows it.
  DesktopApp& again = Open();
  Run(2);
  EXPECT_EQ(LabelOf(again.engine(), "Canvas/Shop/HandStock"), "now: 1");
  EXPECT_EQ(LabelOf(again.engine(), "Canvas/Shop/Balance"), "98");
}

TEST_F(DesktopFixture, EachKindIsDrawnInItsOwnColourWhereItsPositionProjectsAndAPickThereHitsIt) {
  DesktopApp& app = Open();
  app.engine().LoadSceneFromText("kinds.json", KindsScene(), "kinds");
  Run(2);
  for (const KindLook& look : KindLooks()) {
    const gloam::SceneObject* o = app.engine().Find(look.tag == "Hp" ? "Pickup" : std::string(look.tag));
    ASSERT_NE(o, nullptr) << look.tag;
    // The pickup is sampled off its middle: 0.45 to the side at the height of the collider's
    // centre, which is still within the radius of 0.7.
    const gloam::Vector3 body = look.tag == "Hp" ? o->transform().position() + gloam::Vector3{0.45f, 0.5f, 0}
                                                 : LowerBody(*o);
    const SDL_Point p = Projected(body);
    EXPECT_TRUE(LooksLike(At(p), look.body)) << look.tag << " at " << p.x << ", " << p.y;
    // What is drawn there is what a tap there hits.
    gloam::RaycastHit hit;
    // Adding half a pixel aims at the pixel's centre, and subtracting from the height flips the
    // row: row 0 becomes kHeight - 0.5.
    const gloam::Ray ray = app.engine().mainCamera()->ScreenPointToRay({p.x + 0.5f, kHeight - p.y - 0.5f, 0});
    ASSERT_TRUE(app.engine().Raycast(ray, hit, 1000)) << look.tag;
    EXPECT_EQ(&hit.gameObject(), o) << look.tag;
  }
  // Kinds are told apart: no two share a colour.
  const auto& looks = KindLooks();
  for (std::size_t i = 0; i < looks.size(); ++i)
    for (std::size_t j = i + 1; j < looks.size(); ++j)
      EXPECT_FALSE(LooksLike(looks[i].body, looks[j].body)) << looks[i].tag << " and " << looks[j].tag;
}

TEST_F(DesktopFixture, ANearerZombieCoversAFartherOneWhicheverComesFirstInTheScene) {
  const std::string camera =
      R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 4, -6], "rotation": [15, 0, 0],
          "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]})";
  auto zombie = [](const char* name, const char* tag, float z) {
    return std::string(R"({"name": ")") + name + R"(", "tag": ")" + tag + R"(", "position": [0, 0, )" +
           std::to_string(z) + R"(], "rotation": [0, 180, 0], "components": [{"type": "CapsuleCollider", "fields":
           {"center": [0, 1, 0], "radius": 0.5, "height": 2}}]})";
  };
  const std::string nearer = zombie("Near", "Zombie", 6);
  const std::string farther = zombie("Far", "ZombieBoss", 14);
  // Both orders are tried because drawing in scene order would get one of them right by chance.
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "nearer one first" : "farther one first");
    DesktopApp& app = Open();
    const std::string objects = nearFirst ? nearer + ", " + farther : farther + ", " + nearer;
    app.engine().LoadSceneFromText("overlap.json", R"({"objects": [)" + camera + ", " + objects + "]}", "overlap");
    Run(2);
    // The far one's lower body lies behind the near one on screen.
    const SDL_Point behind = Projected(LowerBody(*app.engine().Find("Far")));
    EXPECT_TRUE(LooksLike(At(behind), BodyColour("Zombie")));
    gloam::RaycastHit hit;
    ASSERT_TRUE(app.engine().Raycast(
        app.engine().mainCamera()->ScreenPointToRay({behind.x + 0.5f, kHeight - behind.y - 0.5f, 0}), hit, 1000));
    EXPECT_EQ(hit.gameObject().name(), "Near");
    // Its top shows above the near one.
    const SDL_Point top = Projected(gloam::Vector3{0, 1.9f, 14});
    EXPECT_TRUE(LooksLike(At(top), BodyColour("ZombieBoss")));
  }
}

// Frames until a plain zombie walks in the open part of the screen: not
// knocked, the first thing a pick at its body hits, above the hands.
struct Sighting {
  long frame = 0;
  SDL_Point at{};
  gloam::SceneObject* zombie = nullptr;  // good only while the run that saw it lives
};

// Steps first and looks afterwards, so the frame number returned is the one in which the zombie
// was seen there. If `patience` frames pass without a match, the result has a null zombie, which
// the caller must check.
Sighting WaitForPlainZombie(DesktopFixture& f, DesktopApp& app, int patience, void (*step)(DesktopFixture&)) {
  gloam::Engine& engine = app.engine();
  for (int i = 0; i < patience; ++i) {
    step(f);
    for (const auto& root : engine.activeScene().roots()) {
      gloam::SceneObject& o = *root;
      if (!o.activeInHierarchy() || !o.CompareTag("Zombie")) continue;
      const auto* z = o.GetComponent<AI::Zombie>();
      // Any of these flags means the zombie is already knocked, so a swipe could not be shown to
      // be the cause.
      if (!z || z->Left || z->Right || z->Down || z->All) continue;
      const gloam::Vector3 s = engine.mainCamera()->WorldToScreenPoint(LowerBody(o) + gloam::Vector3{0, 0.5f, 0});
      // Drops points behind the camera and those outside a window of the screen. Here y still
      // counts from the bottom, so 300 to 480 is the upper part, 60 to 240 pixels from the top.
      if (s.z <= 0 || s.x < 150 || s.x > 810 || s.y < 300 || s.y > 480) continue;
      gloam::RaycastHit hit;
      // A pick that hits something else first means the zombie is covered, and a press there would
      // not reach it.
      if (!engine.Raycast(engine.mainCamera()->ScreenPointToRay(s), hit, 1000) || &hit.gameObject() != &o) continue;
      return {app.frames(), {static_cast<int>(s.x), static_cast<int>(540 - s.y)}, &o};
    }
  }
  return {};
}

// Callback::Static takes a plain function, which can't capture, so the count lives outside the
// test and has to be set back to 0 before use.
int kills = 0;
void CountKill() { ++kills; }

TEST_F(DesktopFixture, AScriptedDragAcrossAPlainZombieKnocksItAndTheKillIsCounted) {
  DesktopOptions options = Options();
  options.level = "forest";
  // The fixed seed makes the second match repeat the first, so a frame and a pixel found in one
  // are valid in the other.
  options.seed = 5;
  options.unpaced = true;  // the same frames, without waiting for the clock
  // A first run finds when and where a plain zombie walks in the open.
  DesktopApp& first = Open(options);
  auto frame = [](DesktopFixture& f) { ASSERT_TRUE(f.app_->Frame()); };
  const Sighting seen = WaitForPlainZombie(*this, first, 900, frame);
  ASSERT_NE(seen.zombie, nullptr) << "no plain zombie came into the open";
  // It is drawn in its colour where its body projects.
  Run(1);
  EXPECT_TRUE(LooksLike(At(Projected(LowerBody(*seen.zombie) + gloam::Vector3{0, 0.5f, 0})), BodyColour("Zombie")));

  // The same match again (same seed, same steps), with a swipe across it at that frame.
  const std::filesystem::path script = root_ / "swipe.txt";
  // The stream is a temporary, so the file is flushed and closed by the end of this statement,
  // before the second app reads it. Had the zombie been seen in frame 200 at x = 400, the press
  // would come in frame 201 at 400, the move in 202 at 520 and the release in 203 at 640.
  std::ofstream(script) << "# press on the zombie, drag right, release\n"
                        << seen.frame + 1 << " press " << seen.at.x << " " << seen.at.y << "\n"
                        << seen.frame + 2 << " move " << seen.at.x + 120 << " " << seen.at.y << "\n"
                        << seen.frame + 3 << " release " << seen.at.x + 240 << " " << seen.at.y << "\n";
  options.script = script.string();
  // A profile of its own keeps anything the first run stored from changing the second match.
  options.profileDir = (root_ / "second").string();
  DesktopApp& second = Open(options);
  kills = 0;
  other::EventManager::KillZombieEvent.Subscribe(other::Callback::Static(&CountKill));
  // Runs up to and including the release frame, when the knock should show but the kill may still
  // be to come.
  Run(static_cast<int>(seen.frame) + 3);
  gloam::SceneObject* target = nullptr;
  // Only the swipe knocks anything here: no autoplayer plays.
  for (const auto& root : second.engine().activeScene().roots()) {
    const auto* z = root->GetComponent<AI::Zombie>();
    if (root->activeInHierarchy() && root->CompareTag("Zombie") && z && z->Right) target = root.get();
  }
  ASSERT_NE(target, nullptr) << "no plain zombie was knocked to the right by the drag";
  // The kill is counted some time after the knock, so up to 300 more frames are allowed, stopping
  // at the first kill.
  for (int i = 0; i < 300 && kills == 0; ++i) Run(1);
  other::EventManager::KillZombieEvent.Unsubscribe(other::Callback::Static(&CountKill));
  EXPECT_GE(kills, 1) << "the knocked zombie's kill was not counted";
}

TEST_F(DesktopFixture, TheStoredFrameRateCapPacesTheWindowAndZeroMeansSixty) {
  struct Case {
    int stored;
    int expected;
    int frames;
  };
  for (const Case c : {Case{20, 20, 20}, Case{0, 60, 30}}) {
    SCOPED_TRACE("stored fps " + std::to_string(c.stored));
    {
      // A short-lived engine writes the cap into the profile. The block ends before the window
      // opens, so the setting is read back from the store.
      gloam::EngineOptions o;
      o.profileDir = root_ / ("fps" + std::to_string(c.stored));
      gloam::Engine store(std::move(o));
      store.prefs().SetInt("fps", c.stored);
    }
    DesktopOptions options = Options();
    options.profileDir = (root_ / ("fps" + std::to_string(c.stored))).string();
    DesktopApp& app = Open(options);
    // A target of 0 or less counts as 60 frames a second, which is what the stored 0 should lead
    // to.
    EXPECT_EQ(app.engine().targetFrameRate() > 0 ? app.engine().targetFrameRate() : 60, c.expected);
    // One frame runs before the clock starts, so opening costs don't count as pacing.
    Run(1);
    const auto start = std::chrono::steady_clock::now();
    Run(c.frames);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Never faster than the cap allows (slower is a busy machine's right).
    EXPECT_GE(seconds, 0.95 * c.frames / c.expected);
  }
}

TEST_F(DesktopFixture, AResizeChangesTheScreenTheEngineReportsAndTheCanvasFollows) {
  DesktopApp& app = Open();
  Run(2);
  const gloam::ui::ScreenArea before = app.engine().Find("Canvas/Shop/BuyHand")->GetComponent<gloam::ui::Rect>()->screenArea();
  SDL_SetWindowSize(app.window(), 640, 360);
  // The new size reaches the engine through the window's events some frames later, so the test
  // waits for it, for at most 60 frames.
  for (int i = 0; i < 60 && app.engine().screenWidth() != 640; ++i) Run(1);
  EXPECT_EQ(app.engine().screenWidth(), 640);
  EXPECT_EQ(app.engine().screenHeight(), 360);
  const gloam::ui::ScreenArea after = app.engine().Find("Canvas/Shop/BuyHand")->GetComponent<gloam::ui::Rect>()->screenArea();
  // Rectangles scale with the screen's width, so position and width shrink by the same factor, 640
  // / kWidth.
  EXPECT_FLOAT_EQ(after.x, before.x * 640 / kWidth);
  EXPECT_FLOAT_EQ(after.width, before.width * 640 / kWidth);
  // The game's own resolution choice reaches the window.
  app.engine().SetResolution(800, 450, false);
  for (int i = 0; i < 60; ++i) {
    Run(1);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(app.window(), &w, &h);
    if (w == 800 && h == 450) break;
  }
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(app.window(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 450);
}

TEST_F(DesktopFixture, OnceTheGyroscopeButtonTurnsItOnTheMouseWheelTurnsTheCamera) {
  DesktopOptions options = Options();
  options.level = "forest";
  DesktopApp& app = Open(options);
  Run(2);
  const gloam::Transform& camera = app.engine().mainCamera()->transform();
  // Sends ten events with a frame after each, so the turn builds up as it would under a hand. Each
  // event names the window it belongs to and fills both the whole and the precise wheel value.
  auto wheel = [&](int notches) {
    for (int i = 0; i < 10; ++i) {
      SDL_Event e{};
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = SDL_GetWindowID(app.window());
      e.wheel.y = notches;
      e.wheel.preciseY = static_cast<float>(notches);
      SDL_PushEvent(&e);
      Run(1);
    }
  };
  const gloam::Quaternion before = camera.rotation();
  wheel(2);
  EXPECT_EQ(camera.rotation(), before) << "the camera turned before its gyroscope was on";
  const gloam::SceneObject* button = app.engine().Find("Canvas/GyroButton");
  ASSERT_NE(button, nullptr);
  Click(CentreOf(*button));
  Run(10);
  const gloam::Quaternion on = camera.rotation();
  // A second wait without input shows that the camera rests once the gyroscope is on, so the
  // change after the wheel is the wheel's doing.
  Run(10);
  EXPECT_EQ(camera.rotation(), on) << "the camera turns without any input";
  wheel(2);
  EXPECT_NE(camera.rotation(), on) << "the wheel did not reach the gyroscope camera";
}

TEST_F(DesktopFixture, EscapePausesAMatchAndResumesItAndClosesAMenuPanel) {
  // Reads app_ at every call, so the same lambda sends the key to the menu's window first and to
  // the match's window after the second Open.
  auto escape = [&] {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(app_->window());
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    Run(2);
  };
  DesktopApp& menu = Open();
  Run(2);
  Click(CentreOf(*menu.engine().Find("Canvas/Settings/OpenButton")));
  // Leaves time for the panel to open; Escape has to find it open in order to close it.
  Run(20);
  ASSERT_TRUE(menu.engine().Find("Canvas/Settings/Panel")->activeInHierarchy());
  escape();
  Run(30);  // the panel's closing animation
  EXPECT_FALSE(menu.engine().Find("Canvas/Settings/Panel")->activeInHierarchy());

  DesktopOptions options = Options();
  options.level = "forest";
  DesktopApp& match = Open(options);
  Run(2);
  const gloam::SceneObject* pause = match.engine().Find("Canvas/PausePanel");
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->activeInHierarchy());
  escape();
  EXPECT_TRUE(pause->activeInHierarchy());
  // A visible panel isn't enough: the pause must also stop game time, and the second Escape must
  // start it again.
  EXPECT_EQ(match.engine().timeScale(), 0) << "the match did not pause";
  escape();
  EXPECT_FALSE(pause->activeInHierarchy());
  EXPECT_GT(match.engine().timeScale(), 0);
}

std::string Binary() { return GLOAMREST_DESKTOP_BINARY; }

// Runs the window's binary with `env` prefixed; its exit code and stderr.
int RunBinary(const std::string& env, const std::string& args, std::string& err, const std::filesystem::path& dir) {
  const std::filesystem::path errFile = dir / "stderr.txt";
  // std::system gives back only a status, so the error output goes through a file and the normal
  // output is dropped. `args` is pasted in as it stands, so callers put quotes around their own
  // paths.
  const std::string command = env + " '" + Binary() + "' " + args + " 2>'" + errFile.string() + "' >/dev/null";
  const int status = std::system(command.c_str());
  std::ifstream in(errFile);
  err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A process ended by a signal has no exit code and gives -1, which no normal exit can produce.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DesktopFixture, WithoutADisplayItSaysWhatToDoExitsTwoAndWritesNothing) {
  std::string err;
  const std::filesystem::path profile = root_ / "never";
  // `env -u` removes the variables that would lead SDL to a display or name a driver, for this one
  // command and not for the test process.
  const int code = RunBinary("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                             "--profile '" + profile.string() + "' --screenshot '" + (root_ / "shot.png").string() + "'",
                             err, root_);
  // Exit code 2 is kept apart from the 1 of a bad option. The error text must match in full, and
  // neither the profile nor the picture may exist, so the display check comes before any writing.
  EXPECT_EQ(code, 2);
  EXPECT_EQ(err, std::string(kNoDisplay) + "\n");
  EXPECT_FALSE(std::filesystem::exists(profile));
  EXPECT_FALSE(std::filesystem::exists(root_ / "shot.png"));
}

TEST_F(DesktopFixture, TheBinaryWritesAScreenshotOfItsLastFrame) {
  std::string err;
  const std::filesystem::path shot = root_ / "menu.png";
  const int code = RunBinary("", "--profile '" + (root_ / "p").string() + "' --size 640x360 --frames 3 --screenshot '" +
                                     shot.string() + "'",
                             err, root_);
  ASSERT_EQ(code, 0) << err;
  SDL_Surface* png = IMG_Load(shot.string().c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  EXPECT_EQ(png->w, 640);
  EXPECT_EQ(png->h, 360);
  // Not one flat colour: the menu's buttons and title are on it.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGB24, 0);
  ASSERT_NE(rgb, nullptr);
  // Counts samples that differ from the top left pixel, not different colours. Every seventh pixel
  // both ways gives 92 x 52 = 4784 samples, of which more than 100 must differ.
  int distinct = 0;
  Uint8 first[3] = {};
  const auto* px = static_cast<const Uint8*>(rgb->pixels);
  std::memcpy(first, px, 3);
  for (int y = 0; y < rgb->h; y += 7)
    for (int x = 0; x < rgb->w; x += 7)
      if (std::memcmp(px + y * rgb->pitch + x * 3, first, 3) != 0) ++distinct;
  EXPECT_GT(distinct, 100);
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(png);

  // A bad option is refused before a window opens.
  EXPECT_EQ(RunBinary("", "--size big", err, root_), 1);
  EXPECT_NE(err.find("WxH"), std::string::npos) << err;
}

TEST_F(DesktopFixture, TheWindowIsHeardTheMenuMusicReachesTheAudioDriver) {
  std::string err;
  const std::filesystem::path samples = root_ / "mixed.raw";
  {
    // A fresh profile keeps the music at 0 until the settings give it a volume.
    gloam::EngineOptions options;
    options.profileDir = root_ / "p";
    gloam::Engine engine{std::move(options)};
    // Set while an engine on this profile is alive. The block then closes it, so the volume is
    // stored before the program starts on the same directory.
    gloam::Prefs::SetFloat("musicVolume", 0.8f);
  }
  // SDL's disk audio driver writes the mixed sound to a file instead of a device, so the test
  // needs no sound card and can read what would have been heard.
  const int code = RunBinary("SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + samples.string() + "'",
                             "--profile '" + (root_ / "p").string() + "' --size 640x360 --frames 90", err, root_);
  ASSERT_EQ(code, 0) << err;
  std::ifstream in(samples, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4096u) << "the mixer wrote next to nothing";
  long loud = 0;
  // Reads the file as 16-bit samples; `i + 1` keeps an odd last byte from being read past the end.
  // Loud means beyond 500 out of 32767, about 1.5 per cent of full scale, so silence and faint
  // noise don't count.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::int16_t sample;
    std::memcpy(&sample, bytes.data() + i, 2);
    if (sample > 500 || sample < -500) ++loud;
  }
  EXPECT_GT(loud, 1000) << "the menu's music was not heard";
}

}  // namespace
}  // namespace gloamrest::desktop::testing
