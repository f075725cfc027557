#include "GameView.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>

namespace gloamrest::frontend {
namespace {

gloam::EngineOptions Screen(int width, int height) {
  gloam::EngineOptions options;
  options.seed = 1;
  options.screenWidth = width;
  options.screenHeight = height;
  return options;
}

// A host's frame loop without a window: the menu, stepped and described.
class GameViewTest : public ::testing::Test {
protected:
  void Open(int width, int height) {
    engine = std::make_unique<gloam::Engine>(Screen(width, height));
    view = std::make_unique<GameView>(*engine);
    view->SetRecording(true);
    engine->LoadScene("menu");
    Frame();
  }
  void Frame() {
    view->Step(kFrame);
    view->Build();
  }
  // Where the last frame drew `path`, in host points.
  Box Drawn(const std::string& path) const {
    for (const LayoutEntry& e : view->layout().report.widgets)
      if (e.path == path) return e.rect;
    ADD_FAILURE() << path << " is not drawn";
    return {};
  }
  // A finger's tap at the middle of where `path` is drawn, down and up within one frame.
  void Tap(const std::string& path) {
    const Box b = Drawn(path);
    const int x = static_cast<int>(b.x + b.w / 2);
    const int y = static_cast<int>(b.y + b.h / 2);
    view->input().Press(x, y);
    view->input().Release(x, y);
    for (int i = 0; i < 3; ++i) Frame();
  }

  static constexpr float kFrame = 1.0f / 60;
  std::unique_ptr<gloam::Engine> engine;
  std::unique_ptr<GameView> view;
};

// On a portrait screen the fitted canvas draws the widgets away from the
// engine's own (stretched) rectangles; a tap where a widget is drawn reaches it.
TEST_F(GameViewTest, TapsOnAPortraitScreenReachTheWidgetsWhereTheyAreDrawn) {
  Open(720, 1280);
  // The bottom row is drawn at the bottom edge, below its stretched rectangle.
  Tap("Canvas/SocialButton");
  const gloam::SceneObject* site = engine->Find("Canvas/Social/Site");
  ASSERT_NE(site, nullptr);
  EXPECT_TRUE(site->activeInHierarchy()) << "the tap on the drawn share button did not open its panel";
  Tap("Canvas/Social/Close");
  EXPECT_FALSE(site->activeInHierarchy());

  Tap("Canvas/Select/Classic");
  Tap("Canvas/Select/Forest");
  for (int i = 0; i < 600 && engine->activeScene().name() == "menu"; ++i) Frame();
  EXPECT_EQ(engine->activeScene().name(), "game");
  EXPECT_FALSE(view->list().batches.empty());
}

// A window's arrows stand in for the gyroscope; a phone's page feeds its own
// attitude, which the stand-in must not overwrite.
TEST_F(GameViewTest, TheGyroStandInTurnsWithTheArrowsAndStaysOffWhereTheDeviceFeedsIt) {
  Open(1280, 720);
  engine->input().gyroEnabled = true;
  const gloam::Quaternion phone{0.2f, 0.1f, 0.05f, std::sqrt(1 - 0.04f - 0.01f - 0.0025f)};

  view->input().SetGyroStandIn(false);
  view->input().SetArrows({.left = false, .right = true});
  engine->input().SetGyroAttitude(phone);
  Frame();
  Frame();
  EXPECT_NEAR(engine->input().gyroAttitude().x, phone.x, 1e-6f);
  EXPECT_NEAR(engine->input().gyroAttitude().w, phone.w, 1e-6f);

  view->input().SetGyroStandIn(true);
  for (int i = 0; i < 30; ++i) Frame();
  // Half a second of the right arrow: a yaw, no pitch.
  const gloam::Quaternion turned = engine->input().gyroAttitude();
  EXPECT_NEAR(turned.x, 0, 1e-4f);
  EXPECT_GT(std::abs(turned.y), 0.1f);
}

}  // namespace
}  // namespace gloamrest::frontend
