/*
 * Checks the pool that hands out clones of a template and parks them for reuse. Spawn gives a
 * parked clone when one is left and makes a new one otherwise; Recycle switches a clone off and
 * keeps it. The journal tells the two cases apart, since a new clone writes Awake and a reused one
 * only OnEnable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include "platform/engine/core/Probe.h"

using ::testing::ElementsAre;
using probe::Journal;
using probe::Probe;

namespace {

// Its routine has no end of its own, so a pending count of zero after Recycle can only come from
// the pool's ending it.
class Spinner : public gloam::Component {
public:
  int spins = 0;
  gloam::Routine Spin() {
    while (true) {
      co_await gloam::NextFrame{};
      ++spins;
    }
  }
};

struct ObjectPoolTest : ::testing::Test {
  void SetUp() override { Journal().clear(); }
  gloam::Engine engine{gloam::EngineOptions{}};
  // The label is set after AddComponent, yet the clones log "z.Awake": the hooks wait until this
  // function has finished building the object.
  std::unique_ptr<gloam::Template> zombie = gloam::Template::FromFunction("Zombie", [](gloam::SceneObject& root) {
    root.SetTag("Zombie");
    root.AddComponent<Probe>()->label = "z";
    root.AddComponent<Spinner>();
  });
  // Taken from the engine, so it must be declared after it; members are initialised in declaration
  // order.
  gloam::ObjectPool& pool = engine.pool();
};

TEST_F(ObjectPoolTest, SpawnMakesACloneWhoseAwakeAndEnableRunInsideTheCallAtItsPlace) {
  gloam::SceneObject* a = pool.Spawn(*zombie, {1, 2, 3}, gloam::Quaternion::identity());
  EXPECT_THAT(Journal(), ElementsAre("z.Awake", "z.OnEnable"));
  EXPECT_EQ(a->transform().position(), (gloam::Vector3{1, 2, 3}));
  EXPECT_EQ(a->tag(), "Zombie");
  EXPECT_EQ(a->sourceTemplate(), zombie.get());
  EXPECT_EQ(pool.CountSpawned(*zombie), 1u);
}

TEST_F(ObjectPoolTest, RecycleParksAndEndsRoutinesAndSpawnReusesTheParkedClone) {
  gloam::SceneObject* a = pool.Spawn(*zombie, {}, {});
  auto* spinner = a->GetComponent<Spinner>();
  spinner->StartRoutine(spinner->Spin());
  // Starting the routine runs it to its first wait; this frame resumes it once, so spins is 1.
  engine.Step(0.1f);
  EXPECT_EQ(spinner->spins, 1);

  pool.Recycle(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(engine.pendingRoutines(), 0u);
  pool.Recycle(a);  // already parked: not parked twice
  // A second entry for the same clone would let two spawns receive one object.
  EXPECT_EQ(pool.CountParked(*zombie), 1u);

  Journal().clear();
  gloam::SceneObject* b = pool.Spawn(*zombie, {5, 0, 0}, {});
  EXPECT_EQ(b, a);
  EXPECT_THAT(Journal(), ElementsAre("z.OnEnable")) << "a reused clone is enabled again, not woken again";
  EXPECT_EQ(b->transform().position().x, 5);
  gloam::SceneObject* c = pool.Spawn(*zombie, {}, {});
  EXPECT_NE(c, a) << "one parked clone serves one spawn";
  EXPECT_EQ(pool.CountParked(*zombie), 0u);
  // The reused clone and the new one are both out, hence two spawned and none parked.
  EXPECT_EQ(pool.CountSpawned(*zombie), 2u);
}

TEST_F(ObjectPoolTest, RecycleAllParksEveryCloneAndForeignObjectsAreDestroyed) {
  pool.Spawn(*zombie, {}, {});
  pool.Spawn(*zombie, {}, {});
  pool.Spawn(*zombie, {}, {});
  pool.RecycleAll(*zombie);
  EXPECT_EQ(pool.CountParked(*zombie), 3u);
  EXPECT_EQ(pool.CountSpawned(*zombie), 0u);

  gloam::SceneObject& foreign = engine.CreateObject("NotPooled");
  // The pool did not make this object and has no template to park it under, so it is destroyed.
  pool.Recycle(&foreign);
  EXPECT_TRUE(foreign.isDestroyed());
  pool.Recycle(nullptr);  // harmless
}

TEST_F(ObjectPoolTest, AParkedCloneDestroyedSinceIsNeitherCountedNorHandedOut) {
  gloam::SceneObject* a = pool.Spawn(*zombie, {}, {});
  gloam::SceneObject* b = pool.Spawn(*zombie, {}, {});
  pool.RecycleAll(*zombie);
  // Leaves a dead entry in the pool, which Spawn must pass over to reach a.
  engine.Destroy(b);  // the last parked: the next spawn looks at it first
  EXPECT_EQ(pool.CountParked(*zombie), 1u) << "only a waits";
  EXPECT_FALSE(pool.IsParked(b));
  EXPECT_EQ(pool.Spawn(*zombie, {}, {}), a);
  EXPECT_EQ(pool.CountParked(*zombie), 0u);
}

TEST_F(ObjectPoolTest, IsParkedHoldsOnlyForItsOwnRecycledClones) {
  gloam::SceneObject* a = pool.Spawn(*zombie, {}, {});
  EXPECT_FALSE(pool.IsParked(a));
  pool.Recycle(a);
  EXPECT_TRUE(pool.IsParked(a));
  EXPECT_EQ(pool.Spawn(*zombie, {}, {}), a);
  EXPECT_FALSE(pool.IsParked(a)) << "handed out again";
  gloam::SceneObject& foreign = engine.CreateObject("NotPooled");
  // Being inactive is not enough: the pool answers for clones it has parked, not for objects that
  // are switched off.
  foreign.SetActive(false);
  EXPECT_FALSE(pool.IsParked(&foreign));
  EXPECT_FALSE(pool.IsParked(nullptr));
}

TEST_F(ObjectPoolTest, SpawnUnderAParent) {
  gloam::SceneObject& window = engine.CreateObject("Window");
  window.transform().SetPosition({0, 10, 0});
  gloam::SceneObject* item = pool.Spawn(*zombie, &window);
  EXPECT_EQ(item->parent(), &window);
  // No position is passed, so the clone sits at the window's y = 10.
  EXPECT_EQ(item->transform().position().y, 10);
  EXPECT_EQ(engine.Find("Window/Zombie(Clone)"), item);
  EXPECT_EQ(item->name(), "Zombie(Clone)");
}

TEST_F(ObjectPoolTest, ASceneLoadForgetsTheClones) {
  gloam::SceneObject* a = pool.Spawn(*zombie, {}, {});
  pool.Recycle(a);
  // Loading replaces the scene that owned the clone, so the parked pointer must go with it. A
  // later spawn has to make a live object in the new scene.
  engine.LoadSceneFromText("empty.json", R"({"objects": []})");
  EXPECT_EQ(pool.CountParked(*zombie), 0u);
  gloam::SceneObject* b = pool.Spawn(*zombie, {}, {});
  EXPECT_FALSE(b->isDestroyed());
  EXPECT_EQ(b->scene(), &engine.activeScene());
}

}  // namespace
