// The bot environment's picture, painted without a display: its size, that it
// shows something, that it follows new episodes, and that it lets go of the
// environment's frames cleanly (a listener left behind would be heard after it
// is gone; the sanitizer build sees that).
#include "MatchEnvPicture.h"

#include <set>

#include <gtest/gtest.h>

#include <gloamrest/tools/ToolError.h>

namespace {

using gloamrest::offscreen::MatchEnvPicture;
using gloamrest::offscreen::RgbImage;
using gloamrest::tools::Action;
using gloamrest::tools::MatchEnv;
using gloamrest::tools::MatchEnvOptions;
using gloamrest::tools::ToolError;

MatchEnvOptions TenSeconds() {
  MatchEnvOptions o;
  o.seconds = 10;
  return o;
}

void StepNothing(MatchEnv& env, int steps) {
  for (int i = 0; i < steps; ++i) env.Step({});
}

std::size_t Colours(const RgbImage& image) {
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3)
    seen.insert(image.pixels[i] << 16 | image.pixels[i + 1] << 8 | image.pixels[i + 2]);
  return seen.size();
}

TEST(MatchEnvPicture, PaintsTheScreenAtItsSizeAndTheSameSeedTheSame) {
  MatchEnv a(TenSeconds()), b(TenSeconds());
  MatchEnvPicture pa(a), pb(b);
  a.Reset(3);
  b.Reset(3);
  StepNothing(a, 40);
  StepNothing(b, 40);
  const RgbImage& first = pa.Render();
  EXPECT_EQ(first.width, a.screenWidth());
  EXPECT_EQ(first.height, a.screenHeight());
  ASSERT_EQ(first.pixels.size(), static_cast<std::size_t>(first.width) * first.height * 3);
  EXPECT_GT(Colours(first), 500u) << "a flat picture: the world and the HUD are missing";
  EXPECT_EQ(pb.Render().pixels, first.pixels);
}

// A kill's blood is a particle system: its sparks must fall the same way for
// the same seed, whatever addresses the two engines' objects happen to get.
TEST(MatchEnvPicture, TheSameSeedPaintsTheSameSparksAfterAKill) {
  MatchEnvOptions minute;
  minute.seconds = 60;
  MatchEnv a(minute), b(minute);
  MatchEnvPicture pa(a), pb(b);
  gloamrest::tools::Observation seen = a.Reset(1);
  b.Reset(1);
  int paintedAfterKill = 0;
  for (int i = 0; i < 900 && paintedAfterKill < 6; ++i) {
    Action act;  // until the first kill, a swipe through the nearest plain zombie; the same for both
    for (const auto& z : seen.zombies) {
      if (z.kind != gloamrest::tools::SeenKind::Plain || paintedAfterKill > 0) continue;
      // From the zombie outwards, towards the nearer wall.
      const float dx = z.x >= static_cast<float>(a.screenWidth()) / 2 ? 140.0f : -140.0f;
      act = {Action::Type::Swipe, z.x, z.y, z.x + dx, z.y};
      break;
    }
    const gloamrest::tools::StepResult ra = a.Step(act);
    const gloamrest::tools::StepResult rb = b.Step(act);
    ASSERT_EQ(rb.kills, ra.kills);
    if (ra.terminated || ra.truncated) break;
    seen = ra.observation;
    if (ra.kills > 0) {
      ++paintedAfterKill;
      ASSERT_EQ(pa.Render().pixels, pb.Render().pixels) << "step " << i << ", after the kill";
    }
  }
  EXPECT_EQ(paintedAfterKill, 6) << "no swipe killed: the sparks were never painted";
}

TEST(MatchEnvPicture, RefusesBeforeAnEpisodeAndFollowsEachNewOne) {
  MatchEnv env(TenSeconds());
  MatchEnvPicture picture(env);
  try {
    picture.Render();
    FAIL() << "painted an episode that has not begun";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.kind, ToolError::Kind::Refused);
    EXPECT_NE(std::string(e.what()).find("reset()"), std::string::npos) << e.what();
  }
  env.Reset(1);
  StepNothing(env, 10);
  const std::vector<std::uint8_t> early = picture.Render().pixels;
  env.Reset(1);  // another engine: the picture starts over with it
  StepNothing(env, 10);
  EXPECT_EQ(picture.Render().pixels, early);
}

TEST(MatchEnvPicture, LetsGoOfTheEnvironmentsFramesWhenItGoes) {
  MatchEnv env(TenSeconds());
  env.Reset(2);
  {
    MatchEnvPicture picture(env);  // from the middle of an episode
    StepNothing(env, 5);
    EXPECT_GT(Colours(picture.Render()), 500u);
  }
  // Swipes across the middle keep the match's facts coming after the picture went.
  for (int i = 0; i < 200; ++i) {
    Action a;
    a.type = i % 5 == 0 ? Action::Type::Swipe : Action::Type::Nothing;
    a.x0 = 700, a.y0 = 560, a.x1 = 1200, a.y1 = 560;
    if (const auto r = env.Step(a); r.terminated || r.truncated) break;
  }
  MatchEnvPicture again(env);
  EXPECT_EQ(again.Render().width, env.screenWidth());
}

}  // namespace
