// The engine's stand-ins for a renderer, physics, navigation and widgets: what
// game code reads back from them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/media/Animator.h>
#include <gloamrest/engine/media/AudioSource.h>
#include <gloamrest/engine/media/ClipPlayer.h>
#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/world/GazePointer.h>
#include <gloamrest/engine/world/NavMeshAgent.h>
#include <gloamrest/engine/world/Physics.h>
#include "platform/engine/core/Probe.h"

using ::testing::ElementsAre;

namespace {

// GoogleTest builds a new fixture for each test, so objects, time scale and frame count start
// afresh with the engine.
struct PlatformPieces : ::testing::Test {
  gloam::Engine engine{gloam::EngineOptions{}};
};

TEST_F(PlatformPieces, AnimatorKeepsTriggersBooleansStateAndARecord) {
  engine.KeepAnimatorChanges(true);
  auto* anim = engine.CreateObject("Z").AddComponent<gloam::Animator>();
  anim->defaultState = "Run";
  EXPECT_EQ(anim->currentState(), "Run");
  anim->SetTrigger("Attack");
  // Resetting a trigger that was never set is still recorded: Hit appears in the list below.
  anim->ResetTrigger("Hit");
  anim->SetBool("DeathCam", true);
  EXPECT_TRUE(anim->IsTriggerSet("Attack"));
  EXPECT_FALSE(anim->IsTriggerSet("Hit"));
  EXPECT_TRUE(anim->GetBool("DeathCam"));
  EXPECT_FALSE(anim->GetBool("HitCam"));
  // The state follows the last trigger set; the reset of Hit and the boolean set after it leave it
  // alone.
  EXPECT_EQ(anim->currentState(), "Attack");
  anim->ResetTrigger("Attack");
  EXPECT_FALSE(anim->IsTriggerSet("Attack"));
  std::vector<std::string> names;
  for (const auto& c : anim->changes()) names.push_back(*c.name);
  EXPECT_THAT(names, ElementsAre("Attack", "Hit", "DeathCam", "Attack"));

  // Five more changes than the record holds, so the oldest must drop out. The last index is
  // kChangesKept + 4, which picks Hit as long as kChangesKept is even; an odd size would end on
  // Run.
  for (std::size_t i = 0; i < gloam::Animator::kChangesKept + 5; ++i) anim->SetTrigger(i % 2 ? "Run" : "Hit");
  const auto kept = anim->changes();
  ASSERT_EQ(kept.size(), gloam::Animator::kChangesKept);
  EXPECT_EQ(*kept.back().name, "Hit") << "newest last";
}

TEST_F(PlatformPieces, AnAnimatorRecordsChangesOnlyWhileTheEngineKeepsThem) {
  static const gloam::AnimatorParameter attack{"Attack"};
  auto* anim = engine.CreateObject("Z").AddComponent<gloam::Animator>();
  anim->SetTrigger(attack);
  anim->SetBool("HitCam", true);
  EXPECT_EQ(anim->currentState(), "Attack") << "the state does not depend on the record";
  EXPECT_TRUE(anim->GetBool("HitCam"));
  EXPECT_TRUE(anim->changes().empty()) << "off by default";

  engine.KeepAnimatorChanges(true);
  anim->ResetTrigger(attack);
  engine.KeepAnimatorChanges(false);
  anim->SetTrigger("Run");
  // One entry, the reset: the trigger set before recording began and the one set after it stopped
  // are both absent. Switching the record off keeps what it already holds.
  ASSERT_EQ(anim->changes().size(), 1u);
  EXPECT_EQ(*anim->changes().front().name, "Attack");
  EXPECT_EQ(anim->changes().front().kind, gloam::Animator::Change::Kind::ResetTrigger);
  EXPECT_EQ(anim->currentState(), "Run");
}

TEST_F(PlatformPieces, AResolvedAnimatorParameterIsTheSameParameterAsItsName) {
  engine.KeepAnimatorChanges(true);
  static const gloam::AnimatorParameter attack{"Attack"};
  static const gloam::AnimatorParameter camera{"HitCam"};
  EXPECT_EQ(gloam::AnimatorParameter("Attack").id(), attack.id()) << "one name, one id";
  EXPECT_EQ(attack.name(), "Attack");
  auto* anim = engine.CreateObject("Z").AddComponent<gloam::Animator>();
  anim->SetTrigger("Attack");
  EXPECT_TRUE(anim->IsTriggerSet(attack));
  anim->ResetTrigger(attack);
  EXPECT_FALSE(anim->IsTriggerSet("Attack"));
  anim->SetTrigger(attack);
  EXPECT_EQ(anim->currentState(), "Attack");
  anim->SetBool(camera, true);
  EXPECT_TRUE(anim->GetBool("HitCam"));
  // More parameters than the controller keeps inside itself.
  for (int i = 0; i < 10; ++i) anim->SetBool("extra" + std::to_string(i), i % 2 == 0);
  // The loop gives even numbers true and odd ones false, so the last two added must read back as
  // true and false.
  EXPECT_TRUE(anim->GetBool("extra8"));
  EXPECT_FALSE(anim->GetBool(gloam::AnimatorParameter("extra9")));
  std::vector<std::string> names;
  for (const auto& c : anim->changes()) names.push_back(*c.name);
  // Only the first four entries are compared, as the ten extra booleans follow them. Changes made
  // by name and by resolved parameter must record the same name.
  EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 4),
              ElementsAre("Attack", "Attack", "Attack", "HitCam"));
  // No step has run since the changes were made, so the frame they carry is still the current one.
  EXPECT_EQ(anim->changes().front().frame, engine.frameCount());
}

// Each step must face the agent along the line from where it stands now to its destination. A
// direction kept from an earlier step would be wrong after a warp, a new destination or a turn by
// hand, and the test tries all three.
TEST_F(PlatformPieces, AnAgentTurnsToItsNewLineWhenMovedOrGivenANewDestination) {
  auto& zombie = engine.CreateObject("Z");
  auto* agent = zombie.AddComponent<gloam::NavMeshAgent>();
  agent->SetDestination({0, 0, 10});
  engine.Step(0.25f);
  EXPECT_NEAR(zombie.transform().forward().z, 1, 1e-4);
  // From (10, 0, 10) to the destination (0, 0, 10) only x differs, which gives the direction (-1,
  // 0, 0).
  agent->Warp({10, 0, 10});  // moved by something else: the line now runs along -x
  engine.Step(0.25f);
  EXPECT_NEAR(zombie.transform().forward().x, -1, 1e-4);
  EXPECT_NEAR(zombie.transform().position().x, 10 - agent->speed * 0.25f, 1e-4);
  // The destination takes the zombie's own x, so the new line runs straight along +z.
  agent->SetDestination({zombie.transform().position().x, 0, 30});
  engine.Step(0.25f);
  EXPECT_NEAR(zombie.transform().forward().z, 1, 1e-4);
  zombie.transform().SetEulerAngles({0, 45, 0});  // turned by hand: the next step faces the line again
  engine.Step(0.25f);
  EXPECT_NEAR(zombie.transform().forward().z, 1, 1e-4);
}

TEST_F(PlatformPieces, NavigationAgentWalksTheGroundTowardsItsDestinationAndFacesIt) {
  auto& zombie = engine.CreateObject("Z");
  zombie.transform().SetPosition({0, 1, 10});
  auto* agent = zombie.AddComponent<gloam::NavMeshAgent>();
  agent->speed = 2;
  agent->stoppingDistance = 1;
  agent->SetDestination({0, 0, 0});
  // Speed 2 for half a second covers 1 unit, from z = 10 to z = 9.
  engine.Step(0.5f);
  EXPECT_NEAR(zombie.transform().position().z, 9, 1e-4);
  EXPECT_NEAR(zombie.transform().position().y, 1, 1e-6) << "the ground plane: height is kept";
  EXPECT_NEAR(zombie.transform().forward().z, -1, 1e-4);
  // The 8 units left to z = 1 take 4 seconds at speed 2. Ten seconds would carry the agent past
  // that point if the stopping distance of 1 were not kept.
  engine.RunFor(10);
  EXPECT_NEAR(zombie.transform().position().z, 1, 1e-3) << "stops at the stopping distance";

  agent->SetEnabled(false);
  agent->SetDestination({0, 0, 20});
  engine.Step(0.5f);
  EXPECT_NEAR(zombie.transform().position().z, 1, 1e-3) << "a disabled agent stands";
  // Warp works on a disabled agent too, and it sets the height as well (y goes from 1 to 0),
  // unlike walking.
  agent->Warp({5, 0, 5});
  EXPECT_EQ(zombie.transform().position(), (gloam::Vector3{5, 0, 5}));

  // The destination (0, 0, 20) is still far off and the agent is enabled again, so only the frozen
  // time can hold it here.
  engine.SetTimeScale(0);
  agent->SetEnabled(true);
  engine.Step(0.5f);
  EXPECT_EQ(zombie.transform().position(), (gloam::Vector3{5, 0, 5})) << "frozen game time holds agents";
}

TEST_F(PlatformPieces, CameraRaysAndScreenPointsAreInverseAndPicksHitTheFirstShape) {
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
  // 960 and 540 are the middle of a 1920 by 1080 screen. The z of a screen point is the depth in
  // front of the camera, in world units.
  EXPECT_GT(screen.x, 960) << "world +x is screen right";
  EXPECT_NEAR(screen.y, 540, 1e-2);
  EXPECT_NEAR(screen.z, 10, 1e-4);
  const gloam::Ray ray = camera->ScreenPointToRay(screen);
  // GetPoint takes a distance along the slanted ray, not a depth. Dividing the depth 10 by
  // direction.z gives the distance at which the ray reaches z = 10, where x must be 1 again.
  EXPECT_NEAR(ray.GetPoint(10 / ray.direction.z).x, 1, 1e-3);

  gloam::RaycastHit hit;
  ASSERT_TRUE(gloam::Physics::Raycast(ray, hit));
  EXPECT_EQ(&hit.gameObject(), &near);
  // The centre of the shape is sqrt(101), about 10.05, from the camera. The hit lies on the near
  // side, half a unit closer, at about 9.55; the tolerance allows for the curved surface.
  EXPECT_NEAR(hit.distance, std::sqrt(1.0f + 100.0f) - 0.5f, 0.05f);

  nearShape->SetEnabled(false);  // a disabled shape is not picked
  // At z = 20 the same ray has reached x = 2, one unit beside the centre of the far sphere, so its
  // radius of 3 is wide enough to be hit.
  ASSERT_TRUE(gloam::Physics::Raycast(ray, hit));
  EXPECT_EQ(&hit.gameObject(), &far);
  // The near shape is still disabled and the far sphere begins about 17 units away, well past the
  // limit of 5.
  EXPECT_FALSE(gloam::Physics::Raycast(ray, hit, 5.0f)) << "beyond the distance";

  // The point lies on the front face of the box: its centre is at z = 10 and its half size is 1,
  // which puts the face at z = 9.
  ASSERT_TRUE(gloam::Physics::Raycast(camera->ScreenPointToRay(camera->WorldToScreenPoint({-5, 0.5f, 9})), hit));
  EXPECT_EQ(&hit.gameObject(), &box);
  // The shape is enabled again after its object is made inactive, so the object's state alone must
  // keep it from being picked.
  near.SetActive(false);
  nearShape->SetEnabled(true);
  ASSERT_TRUE(gloam::Physics::Raycast(ray, hit));
  EXPECT_EQ(&hit.gameObject(), &far) << "an inactive object is not picked";
}

// Notes the calls in order, so the test can check their number and sequence together.
class Gazed : public gloam::Component, public gloam::GazeTarget {
public:
  std::vector<std::string> calls;
  void OnGazeEnter() override { calls.push_back("enter"); }
  void OnGazeExit() override { calls.push_back("exit"); }
  void OnGazeTrigger() override { calls.push_back("trigger"); }
};

// The hit shape belongs to a child while the target component sits on its parent, so the pointer
// has to look upwards from the shape it hits.
TEST_F(PlatformPieces, GazePointerTellsTheTargetUnderTheScreenCentre) {
  auto& camObject = engine.CreateObject("Main Camera");
  camObject.SetTag("MainCamera");
  camObject.AddComponent<gloam::Camera>();
  auto* pointer = camObject.AddComponent<gloam::GazePointer>();
  auto& boss = engine.CreateObject("Boss");
  boss.transform().SetPosition({0, 0, 10});
  auto& body = engine.CreateObject("Body", &boss);  // the shape sits on a child
  body.AddComponent<gloam::CapsuleCollider>();
  auto* gazed = boss.AddComponent<Gazed>();

  engine.Step(0.1f);
  // A second step with the gaze on the same target must not add another enter.
  engine.Step(0.1f);
  pointer->Trigger();
  // The child moves with its parent, so the ray through the screen centre now misses the shape.
  // The next step sends the exit, and a trigger after it has no target to reach.
  boss.transform().SetPosition({5, 0, 10});
  engine.Step(0.1f);
  pointer->Trigger();  // nothing under the gaze now
  EXPECT_THAT(gazed->calls, ElementsAre("enter", "trigger", "exit"));
}

TEST_F(PlatformPieces, SliderClampsAndButtonsClickThroughTheirLists) {
  auto& bar = engine.CreateObject("hpBar");
  auto* slider = bar.AddComponent<gloam::ui::Slider>();
  int changes = 0;
  slider->onValueChanged.AddListener([&] { ++changes; });
  slider->SetValue(0.25f);
  slider->SetValue(-3);
  // -3 and -4 both clamp to 0. The value already is 0 when -4 arrives, so the listener hears 0.25
  // and the first 0 but not the second.
  slider->SetValue(-4);
  EXPECT_FLOAT_EQ(slider->value(), 0);
  EXPECT_EQ(changes, 2) << "no change, no notice";

  // The click list comes from scene data: each entry names a target, a component, a method and an
  // argument. The two entries show that one press runs the whole list, on a component and on an
  // object itself.
  engine.LoadSceneFromText("ui.json", R"({"objects": [{"name": "Canvas", "children": [
      {"name": "Again", "components": [{"type": "UI::Button", "fields": {"onClick": [
          {"target": "Canvas/Target", "component": "test::Probe", "method": "Add", "argument": 2},
          {"target": "Canvas/Panel", "component": "GameObject", "method": "SetActive", "argument": true}]}}]},
      {"name": "Panel", "active": false},
      {"name": "Target", "components": [{"type": "test::Probe"}]}]}]})");
  auto* target = engine.Find("Canvas/Target")->GetComponent<probe::Probe>();
  EXPECT_TRUE(engine.Press("Canvas/Again"));
  EXPECT_EQ(target->count, 2);
  EXPECT_TRUE(engine.Find("Canvas/Panel")->activeSelf()) << "a call may show or hide an object";
  engine.Find("Canvas/Again")->SetActive(false);
  EXPECT_FALSE(engine.Press("Canvas/Again")) << "a hidden button takes no click";
  EXPECT_FALSE(engine.Press("Canvas/Nothing"));
  // Still 2, so neither refused press ran the list a second time.
  EXPECT_EQ(target->count, 2);
}

TEST_F(PlatformPieces, ClipsAndAudioPlayForTheirLength) {
  engine.LoadSceneFromText("clips.json", R"({
    "assets": {"animations": [{"name": "Open", "length": 0.5}], "audio": [{"name": "Song", "length": 2}]},
    "objects": [{"name": "Panel", "components": [{"type": "ClipPlayer", "fields": {"clips": ["Open"]}},
                                                 {"type": "AudioSource", "fields": {"clip": "Song"}}]}]})");
  auto* clips = engine.Find("Panel")->GetComponent<gloam::ClipPlayer>();
  auto* audio = engine.Find("Panel")->GetComponent<gloam::AudioSource>();
  // Close is not in the clips field of this player, so Play refuses it and returns false.
  EXPECT_FALSE(clips->Play("Close"));
  EXPECT_TRUE(clips->Play("Open"));
  audio->Play();
  engine.Step(0.25f);
  EXPECT_TRUE(clips->IsPlaying("Open"));
  engine.SetTimeScale(0);
  // The clip has played 0.25 of its 0.5 seconds and stays there with the time frozen. The song
  // goes on in real time and stands at 1.25 of its 2 seconds.
  engine.Step(1.0f);
  EXPECT_TRUE(clips->isPlaying()) << "clips run in game time";
  EXPECT_TRUE(audio->isPlaying());
  engine.SetTimeScale(1);
  // Another second ends both: the clip would be at 1.25 of 0.5 seconds, and the song at 2.25 of 2.
  engine.Step(1.0f);
  EXPECT_FALSE(clips->isPlaying());
  EXPECT_FALSE(audio->isPlaying()) << "music runs in real time";
  gloam::AudioListener::setVolume(1.5f);
  EXPECT_FLOAT_EQ(gloam::AudioListener::volume(), 1.0f);
}

// The frame count is never reset here, so each expectation adds to the one before: 30, then 60
// more at the default rate, then 10 more.
TEST_F(PlatformPieces, ScreenAndFrameRate) {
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
  // At the stored rate a hundredth of a second would take 20 million steps. Held to 1000 a second
  // it takes 10, which brings the count from 90 to 100.
  engine.RunFor(0.01f);
  EXPECT_EQ(engine.frameCount(), 100u) << "stepped at the fastest refresh, 1000 a second";
}

}  // namespace
