// The screen's resolution and the frame rate the engine steps at.
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>

namespace {

struct ScreenTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(ScreenTest, ScreenAndFrameRate) {
  engine.SetResolution(1280, 720, false);
  EXPECT_EQ(engine.screenWidth(), 1280);
  EXPECT_FALSE(engine.fullScreen());
  engine.SetResolution(0, 720, true);  // nonsense is ignored
  EXPECT_EQ(engine.screenWidth(), 1280);
  EXPECT_EQ(engine.displayModes().back(), (gloam::Resolution{1920, 1080, 60}));
  engine.SetTargetFrameRate(30);
  engine.RunFor(1.0f);
  EXPECT_EQ(engine.frameCount(), 30u);
  engine.SetTargetFrameRate(0);  // the platform default
  engine.RunFor(1.0f);
  EXPECT_EQ(engine.frameCount(), 90u);
  engine.SetTargetFrameRate(2'000'000'000);  // a stored cap no display reaches
  engine.RunFor(0.01f);
  EXPECT_EQ(engine.frameCount(), 100u) << "stepped at the fastest refresh, 1000 a second";
}

}  // namespace
