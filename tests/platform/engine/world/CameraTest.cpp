// The camera's screen points and rays, and the ray picks they feed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/world/Collider.h>
#include <gloamrest/engine/world/Physics.h>

namespace {

struct CameraTest : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(CameraTest, CameraRaysAndScreenPointsAreInverseAndPicksHitTheFirstShape) {
  auto& camObject = engine.CreateObject("Main Camera");
  camObject.SetTag("MainCamera");
  auto* camera = camObject.AddComponent<gloam::Camera>();
  EXPECT_EQ(engine.mainCamera(), camera);

  auto& near = engine.CreateObject("Near");
  near.SetTag("Zombie");
  near.transform().SetPosition({1, 0, 10});
  auto* nearShape = near.AddComponent<gloam::CapsuleCollider>();
  auto& far = engine.CreateObject("Far");
  far.transform().SetPosition({1, 0, 20});
  far.AddComponent<gloam::SphereCollider>()->radius = 3;
  auto& box = engine.CreateObject("Box");
  box.transform().SetPosition({-5, 0, 10});
  box.AddComponent<gloam::BoxCollider>()->size = {2, 2, 2};

  const gloam::Vector3 screen = camera->WorldToScreenPoint(near.transform().position());
  EXPECT_GT(screen.x, 960) << "world +x is screen right";
  EXPECT_NEAR(screen.y, 540, 1e-2);
  EXPECT_NEAR(screen.z, 10, 1e-4);
  const gloam::Ray ray = camera->ScreenPointToRay(screen);
  EXPECT_NEAR(ray.GetPoint(10 / ray.direction.z).x, 1, 1e-3);

  gloam::RaycastHit hit;
  ASSERT_TRUE(gloam::Physics::Raycast(ray, hit));
  EXPECT_EQ(&hit.gameObject(), &near);
  EXPECT_NEAR(hit.distance, std::sqrt(1.0f + 100.0f) - 0.5f, 0.05f);

  nearShape->SetEnabled(false);  // a disabled shape is not picked
  ASSERT_TRUE(gloam::Physics::Raycast(ray, hit));
  EXPECT_EQ(&hit.gameObject(), &far);
  EXPECT_FALSE(gloam::Physics::Raycast(ray, hit, 5.0f)) << "beyond the distance";

  ASSERT_TRUE(gloam::Physics::Raycast(camera->ScreenPointToRay(camera->WorldToScreenPoint({-5, 0.5f, 9})), hit));
  EXPECT_EQ(&hit.gameObject(), &box);
  near.SetActive(false);
  nearShape->SetEnabled(true);
  ASSERT_TRUE(gloam::Physics::Raycast(ray, hit));
  EXPECT_EQ(&hit.gameObject(), &far) << "an inactive object is not picked";
}

// Shapes that tie on distance are picked in the order they were enabled; a
// removal must keep that order for the rest, whether it happens inside a frame
// (the hole closes at the frame's end) or outside one (holes close in bulk).
TEST_F(CameraTest, TiedShapesArePickedInEnableOrderThroughRemovalsInAndOutOfFrames) {
  std::vector<gloam::SphereCollider*> shapes;
  for (int i = 0; i < 6; ++i) {
    auto& object = engine.CreateObject("Shape" + std::to_string(i));
    object.transform().SetPosition({0, 0, 10});
    shapes.push_back(object.AddComponent<gloam::SphereCollider>());
  }
  const gloam::Ray ray{{0, 0, 0}, {0, 0, 1}};
  auto picked = [&] {
    gloam::RaycastHit hit;
    return engine.Raycast(ray, hit, 100) ? hit.collider : nullptr;
  };
  EXPECT_EQ(picked(), shapes[0]);

  struct Disabler : gloam::Component {
    std::vector<gloam::SphereCollider*> targets;
    void Update() override {
      for (auto* t : targets) t->SetEnabled(false);
    }
  };
  auto* disabler = engine.CreateObject("Disabler").AddComponent<Disabler>();
  disabler->targets = {shapes[0], shapes[2]};
  engine.Step(1.0f / 60);  // removed inside a frame
  EXPECT_EQ(picked(), shapes[1]);
  disabler->SetEnabled(false);

  for (int i = 1; i < 5; ++i) shapes[i]->SetEnabled(false);  // removed outside a frame, past half the list
  EXPECT_EQ(picked(), shapes[5]);
  shapes[0]->SetEnabled(true);  // enabled again: now after the one still on
  shapes[3]->SetEnabled(true);
  EXPECT_EQ(picked(), shapes[5]);
  shapes[5]->SetEnabled(false);
  EXPECT_EQ(picked(), shapes[0]);
  engine.Step(1.0f / 60);
  EXPECT_EQ(picked(), shapes[0]);
  shapes[0]->SetEnabled(false);
  EXPECT_EQ(picked(), shapes[3]);
}

}  // namespace
