/*
 * Lets a zombie arrive by a jump from one side before it walks like the others. Jump moves the
 * body up and inwards, then down, and on landing switches on the collider and the agent. Until
 * isFalled is set, skill and spear orders are ignored, while gaze orders are taken even in
 * mid-air.
 */
#include <gloamrest/enemies/ZombieJump.h>

#include <gloamrest/engine/core/Random.h>
#include <gloamrest/engine/core/Time.h>
#include <gloamrest/engine/scenedata/Registration.h>
#include <gloamrest/match/EventManager.h>

namespace AI {

void ZombieJump::Start() {
  // Must come first: the base step sets a destination on the agent, which is then switched off for
  // the jump.
  Zombie::Start();
  col = GetComponent<gloam::CapsuleCollider>();
  col->SetEnabled(false);
  navmesh = GetComponent<gloam::NavMeshAgent>();
  navmesh->SetEnabled(false);
}

void ZombieJump::OnEnable() {
  // The base reset enables the agent, so switching it off has to follow.
  Zombie::OnEnable();
  // The collision shape stays as the previous life left it.
  if (startZombie) {
    isAir = false;
    isGround = false;
    isFalled = false;
    navmesh->SetEnabled(false);
  }
}

void ZombieJump::Update() {
  if (other::EventManager::isAllBlock) return;
  if (!isFalled) Jump();
  // Runs during the jump as well, so a gaze order is obeyed before landing.
  Zombie::Update();
}

void ZombieJump::Jump() {
  position = cachedTransform()->position();
  const float dt = gloam::Time::deltaTime();
  const bool fromLeft = currentSide == Side::left;

  if (!isAir) {
    // The climb ends only when both the wall line and the height are reached: from the left, a
    // body high enough but still short of kLeftWallLine keeps moving up and right.
    const bool rising = fromLeft ? (position.x < kLeftWallLine || position.y < kRiseHeight)
                                 : (position.x > kRightWallLine || position.y < kRiseHeight);
    if (rising) {
      const float h = fromLeft ? kRiseSpeedX : -kRiseSpeedX;
      cachedTransform()->SetPosition({position.x + h * dt, position.y + kRiseSpeedY * dt, position.z});
      return;
    }
    // No return here: the tick that ends the climb already takes the first step of the fall.
    isAir = true;
  }

  if (isGround) return;

  if (position.y > kGroundHeight) {
    const float f = fromLeft ? kFallSpeedX : -kFallSpeedX;
    cachedTransform()->SetPosition({position.x + f * dt, position.y - kFallSpeedY * dt, position.z});
  } else {
    isGround = true;
    col->SetEnabled(true);
    navmesh->SetEnabled(true);
    // The agent has to be enabled before it is given its path.
    if (target) navmesh->SetDestination(target->position());
    isFalled = true;
  }
}

void ZombieJump::CorrectionPlayer() {
  Zombie::CorrectionPlayer();
  col->SetEnabled(false);
}

void ZombieJump::DestroyAfterSkill() {
  // An event during the jump is dropped, not kept for the landing.
  if (isFalled) GiveOrder(gloamrest::facts::Order::All, gloamrest::facts::Source::Hands);
}

void ZombieJump::DestroyAfterSpears() {
  if (isFalled) GiveOrder(gloamrest::facts::Order::Down, gloamrest::facts::Source::Spears);
}

void ZombieJump::OnGazeEnter() {
  // The draw is -2, -1, 0 or 1, so left and right are equally likely.
  if (gloam::Random::Range(-2, 2) < 0)
    GiveOrder(gloamrest::facts::Order::Left, gloamrest::facts::Source::Gaze);
  else
    GiveOrder(gloamrest::facts::Order::Right, gloamrest::facts::Source::Gaze);
}

void ZombieJump::OnGazeExit() {}

void ZombieJump::OnGazeTrigger() {}

void ZombieJump::Reflect(gloam::TypeBuilder<ZombieJump>& t) {
  ReflectZombie(t);
  t.Field("currentSide", &ZombieJump::currentSide)
      .Check([](const ZombieJump& z) -> std::string {
        return z.GetComponent<gloam::CapsuleCollider>() ? std::string()
                                                         : "a jumping zombie's object also needs: CapsuleCollider";
      });
}

}  // namespace AI

GLOAM_REGISTER_COMPONENT(AI::ZombieJump, "AI::ZombieJump");
