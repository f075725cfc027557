/*
 * Plays the desktop window through the fixture and judges it from outside, by the pixels of
 * captured frames and by the samples SDL's disk driver writes. The picture tests either run one
 * seeded match twice, with and without a swipe, or take two frames of a scene whose zombies stay
 * put, then count differing pixels in a box around the thing of interest. The sound test cuts the
 * driver's file by byte offsets noted before and after an event. Frames must be asked for in
 * rising order, since the app runs only forwards.
 */
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <gloamrest/engine/device/Prefs.h>
#include <gloamrest/match/EventManager.h>

#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/world/Physics.h>
#include "desktop/DesktopFixture.h"

namespace gloamrest::desktop::testing {
namespace {

// Whether two captured frames differ at a pixel by more than noise.
bool Differs(SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60; }

// A frame kept for comparison.
struct Shot {
  int w = 0;
  int h = 0;
  std::vector<SDL_Color> pixels;
  SDL_Color At(SDL_Point p) const {
    // Outside the frame reads as transparent black, so a box that hangs over the window's edge can
    // still be compared. Two shots agree there, which adds to a box's total but not to its changed
    // count.
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return {0, 0, 0, 0};
    return pixels[static_cast<std::size_t>(p.y * w + p.x)];
  }
};

class WorldMotion : public DesktopFixture {
protected:
  Shot Keep() const {
    Shot s;
    const SDL_Surface* c = app_->captured();
    // Without a captured surface the shot stays 0 by 0, and At then answers black for any point.
    if (!c) return s;
    s.w = c->w;
    s.h = c->h;
    // Row by row, so that pixel (x, y) lands at index y * w + x, where At looks for it.
    for (int y = 0; y < c->h; ++y)
      for (int x = 0; x < c->w; ++x) s.pixels.push_back(At({x, y}));
    return s;
  }
  // Runs up to `frame` (counted as the window counts them), capturing it.
  Shot RunTo(long frame) {
    while (app_->frames() + 1 < frame) EXPECT_TRUE(app_->Frame());
    // The loop stops one short of the target, so this is the frame asked for. With 2 frames run
    // and a target of 3 the loop does nothing and this runs the third. A target already passed
    // still runs one more frame.
    EXPECT_TRUE(app_->Frame(true));
    return Keep();
  }
  // How many pixels of a box differ between two shots, and how many it has.
  static std::pair<int, int> Changed(const Shot& a, const Shot& b, SDL_Rect box) {
    int changed = 0;
    int all = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x, ++all) changed += Differs(a.At({x, y}), b.At({x, y}));
    return {changed, all};
  }
};

// Frames until a plain zombie walks in the open, facing the player: where on
// the window a swipe across it starts.
struct Sighting {
  // Stays 0 when no zombie was found, which is what the caller tests for.
  long frame = 0;
  SDL_Point at{};
};
// Steps the app frame by frame, at most `patience` times, and returns the first zombie that passes
// each filter below. The app is left at that frame, so its number can be used to time a replay.
Sighting SightPlainZombie(DesktopApp& app, int patience) {
  gloam::Engine& engine = app.engine();
  const float h = static_cast<float>(engine.screenHeight());
  for (int i = 0; i < patience; ++i) {
    if (!app.Frame()) return {};
    for (const auto& root : engine.activeScene().roots()) {
      gloam::SceneObject& o = *root;
      if (!o.activeInHierarchy() || !o.CompareTag("Zombie")) continue;
      const auto* z = o.GetComponent<AI::Zombie>();
      // A zombie with one of these four flags set is passed over.
      if (!z || z->Left || z->Right || z->Down || z->All) continue;
      // Aims one unit above the object's origin, so the point lies on the body and not at its
      // base.
      const gloam::Vector3 s = engine.mainCamera()->WorldToScreenPoint(o.transform().position() + gloam::Vector3{0, 1, 0});
      // The margin on the right is wider because the swipe runs rightwards for a third of the
      // window's height. A z of 0 or less is not in front of the camera.
      if (s.z <= 0 || s.x < 0.2f * h || s.x > engine.screenWidth() - 0.7f * h || s.y < 0.55f * h || s.y > 0.85f * h)
        continue;
      gloam::RaycastHit hit;
      // The ray must meet this same zombie first; anything nearer would be touched in its place.
      if (!engine.Raycast(engine.mainCamera()->ScreenPointToRay(s), hit, 1000) || &hit.gameObject() != &o) continue;
      // Screen points count y from the bottom and the window counts it from the top, hence the
      // flip: at a height of 720, 500 becomes 220.
      return {app.frames(), {static_cast<int>(s.x), static_cast<int>(h - s.y)}};
    }
  }
  return {};
}

TEST_F(WorldMotion, ASwipeLeavesATrailSwingsTheHandsAndItsKillPopsUpWhereItHappened) {
  DesktopOptions options = Options();
  options.level = "forest";
  // The runs below share this seed, so the frame and the place seen now hold for them too.
  options.seed = 5;
  options.unpaced = true;
  Open(options);
  const Sighting seen = SightPlainZombie(*app_, 900);
  ASSERT_GT(seen.frame, 0) << "no plain zombie came into the open";

  // The same match again with a swipe across it, then once more without.
  const int reach = kHeight / 3;
  const std::filesystem::path script = root_ / "swipe.txt";
  std::ofstream(script) << seen.frame + 1 << " press " << seen.at.x << " " << seen.at.y << "\n"
                        << seen.frame + 2 << " move " << seen.at.x + reach / 2 << " " << seen.at.y << "\n"
                        << seen.frame + 3 << " release " << seen.at.x + reach << " " << seen.at.y << "\n";
  // Press, move and release take three successive frames after the sighting. Seen at frame 100,
  // the swipe ends at 103.
  const long released = seen.frame + 3;
  DesktopOptions swiped = options;
  swiped.script = script.string();
  // Each replay gets its own profile folder, so nothing one match stores carries over into the
  // next.
  swiped.profileDir = (root_ / "swiped").string();
  Open(swiped);
  const Shot trail = RunTo(released);
  const Shot swing = RunTo(released + 8);
  // The hands' rest, where their fists are drawn.
  const gloam::Vector3 hands = app_->engine().Find("Hands")->transform().position();
  // Projected while the swiped match is open; the later Open replaces the app these points come
  // from.
  const SDL_Point left = Projected(hands + gloam::Vector3{-0.75f, -0.35f, 0});
  const SDL_Point right = Projected(hands + gloam::Vector3{0.75f, -0.35f, 0});
  long popped = 0;
  gloam::Vector3 killedAt{};
  // Ends at the first frame with a live kill pop-up, or gives up after 400 frames with `popped`
  // still 0.
  for (int i = 0; i < 400 && !popped; ++i) {
    ASSERT_TRUE(app_->Frame());
    for (const auto& p : app_->feedback().popUps().live()) {
      if (p.text != "kill") continue;
      popped = app_->frames();
      killedAt = p.at;
    }
  }
  ASSERT_GT(popped, 0) << "the swiped zombie's kill did not pop up";
  const Shot pop = RunTo(popped + 6);
  const SDL_Point word = Projected(killedAt + gloam::Vector3{0, 2.4f, 0});

  // These options carry no script, so this run differs from the swiped one by the swipe and its
  // profile folder. It captures the same three frame numbers.
  options.profileDir = (root_ / "still").string();
  Open(options);
  const Shot trailStill = RunTo(released);
  const Shot swingStill = RunTo(released + 8);
  const Shot popStill = RunTo(popped + 6);

  // The trail: bright along the swipe's path, where the match without it has none.
  int bright = 0;
  int brightStill = 0;
  const int samples = 20;
  for (int k = 0; k < samples; ++k) {
    // Multiplying before dividing matters in integers: k / samples alone would be 0 for each k
    // here.
    const SDL_Point p{seen.at.x + reach * k / samples, seen.at.y};
    auto white = [](SDL_Color c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    bright += white(trail.At(p));
    brightStill += white(trailStill.At(p));
  }
  // Of 20 points more than 15 must be white with the swipe, and fewer than 5 without it.
  EXPECT_GT(bright, samples * 3 / 4) << "the trail is not drawn along the swipe";
  EXPECT_LT(brightStill, samples / 4);

  // The hands: a swing moves their pixels.
  const SDL_Rect handsBox{left.x - kHeight / 8, std::min(left.y, right.y) - kHeight / 6, right.x - left.x + kHeight / 4,
                          kHeight / 3};
  const auto [swung, handsAll] = Changed(swing, swingStill, handsBox);
  EXPECT_GT(swung, handsAll / 20) << swung << " of " << handsAll << " pixels changed by the swing";

  // The kill's word, over where it landed.
  const SDL_Rect wordBox{word.x - kHeight / 6, word.y - kHeight / 6, kHeight / 3, kHeight / 6 + kHeight / 20};
  // The floors fall from red to blue, so a slightly yellow white counts while a bluish one does
  // not.
  auto warmWhite = [](const Shot& s, SDL_Rect box) {
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) {
        const SDL_Color c = s.At({x, y});
        n += c.r > 225 && c.g > 205 && c.b > 190;
      }
    return n;
  };
  EXPECT_GT(warmWhite(pop, wordBox), 30) << "no pop-up over the kill at " << word.x << ", " << word.y;
  EXPECT_LT(warmWhite(popStill, wordBox), 5);
  // The word must also differ from the same place in the still match, so a bright background
  // cannot pass for it.
  EXPECT_GT(Changed(pop, popStill, wordBox).first, 30);
}

// One walking and one standing zombie, neither going anywhere.
std::string StandingScene() {
  // `components` is pasted straight after the collider, so it must be empty or begin with a comma
  // to keep the JSON valid.
  auto body = [](const char* name, float x, const char* components) {
    return std::string(R"({"name": ")") + name + R"(", "tag": "Zombie", "position": [)" + std::to_string(x) +
           R"(, 0, 6], "rotation": [0, 180, 0], "components": [{"type": "CapsuleCollider", "fields": {"center": [0, 1,
           0], "radius": 0.5, "height": 2}})" + components + "]}";
  };
  return R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 2.5, -2], "rotation": [10, 0, 0],
             "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]}, )" +
         body("Walker", -1.5f, R"(, {"type": "Animator", "fields": {"defaultState": "Run"}})") + ", " +
         body("Stander", 1.5f, "") + "]}";
}

TEST_F(WorldMotion, AWalkingZombieMovesItsLimbsBetweenFramesWhereItStands) {
  Open();
  app_->engine().LoadSceneFromText("standing.json", StandingScene(), "standing");
  const Shot first = RunTo(3);
  const Shot later = RunTo(3 + 27);  // half a step cycle on
  auto box = [&](const char* name) {
    const gloam::Vector3 at = app_->engine().Find(name)->transform().position();
    const SDL_Point top = Projected(at + gloam::Vector3{0, 2.2f, 0});
    const SDL_Point bottom = Projected(at);
    // Half the body's height to each side makes the box square: top 200 and bottom 500 give half
    // 150 and a box of 300 by 300.
    const int half = (bottom.y - top.y) / 2;
    return SDL_Rect{bottom.x - half, top.y, 2 * half, bottom.y - top.y};
  };
  // Were it to move, its pixels would change without any limb moving.
  EXPECT_EQ(app_->engine().Find("Walker")->transform().position().x, -1.5f) << "it walks on the spot";
  const auto [walked, walkerAll] = Changed(first, later, box("Walker"));
  const auto [stood, standerAll] = Changed(first, later, box("Stander"));
  EXPECT_GT(walked, walkerAll / 25) << walked << " of " << walkerAll << " pixels of the walker changed";
  // Measured against the walker, so the bound follows how much a walk changes; the two boxes are
  // cut by the same rule.
  EXPECT_LT(stood, walked / 5) << "one without a controller only breathes";
}

// The mixed samples the disk driver wrote, from byte `from` on.
std::vector<std::int16_t> Samples(const std::filesystem::path& file, std::uintmax_t from = 0) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  // An odd byte at the end, from a sample half written, is left out. A start beyond the end gives
  // no samples.
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
    std::int16_t s;
    std::memcpy(&s, bytes.data() + i, 2);
    samples.push_back(s);
  }
  return samples;
}
// Counts samples further than 300 from zero, so faint noise does not count as sound.
long Loud(const std::vector<std::int16_t>& samples) {
  long n = 0;
  for (std::int16_t s : samples) n += s > 300 || s < -300;
  return n;
}

TEST_F(WorldMotion, TheWindowSoundsAHappeningWhenItHappensAndIsSilentOtherwise) {
  const std::filesystem::path file = root_ / "mixed.raw";
  // SDL reads these when it opens the audio device, so they must be set before the window opens.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  // A match with its music at 0, its zombies sent away and none to come:
  // what is heard is the window's own.
  {
    gloam::EngineOptions stored;
    stored.profileDir = root_ / "profile";
    // Prefs are written while this engine lives, and the braces end it before the window starts
    // its own.
    gloam::Engine engine{std::move(stored)};
    gloam::Prefs::SetFloat("musicVolume", 0);
  }
  DesktopOptions options = Options();
  options.level = "forest";
  Open(options);
  gloam::Engine& engine = app_->engine();
  for (const char* spawner : {"Spawner", "SpawnPoints2", "JumpersLeft", "JumpersRight", "Telekinesis Spawner"})
    engine.Find(spawner)->SetActive(false);
  other::EventManager::RecycleZombie();
  Run(10);
  const std::uintmax_t quiet = std::filesystem::file_size(file);
  Run(30);
  const std::uintmax_t before = std::filesystem::file_size(file);
  EXPECT_GT(before, quiet + 4096) << "the driver writes as it goes";
  const std::vector<std::int16_t> still = Samples(file, quiet);
  // Halving turns bytes into 16-bit samples: 8192 bytes are 4096 samples. The file may have grown
  // since `before` was read, so the range is cut there.
  EXPECT_EQ(Loud({still.begin(), still.begin() + static_cast<std::ptrdiff_t>((before - quiet) / 2)}), 0)
      << "nothing happened, nothing is heard";

  // A pickup tapped as a player taps it.
  const float ahead = engine.Find("Hands")->transform().position().x;
  gloam::SceneObject* pickup = engine.pool().Spawn(*engine.activeScene().FindTemplate("HpItem"), {ahead, 0.5f, 5},
                                                    gloam::Quaternion::identity());
  Run(1);
  // Noted before the click, so the chime falls wholly after this offset.
  const std::uintmax_t tapped = std::filesystem::file_size(file);
  Click(Projected(pickup->transform().position() + gloam::Vector3{0, 0.5f, 0}));
  Run(30);
  app_.reset();  // the mixer lets go of the file
  EXPECT_GT(Loud(Samples(file, tapped)), 1000) << "the pickup's chime";
}

}  // namespace
}  // namespace gloamrest::desktop::testing
