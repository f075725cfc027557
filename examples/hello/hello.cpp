// Hello, Gloamrest: load the forest level, swipe a zombie into a wall through
// the camera, as a player's finger would, and read the score and the kills;
// then stand still until the zombies win, and tell from the match facts what
// killed the player. Exits 0 when the swipe was counted as a kill and the
// death was told with its cause, so it is also a test.
#include <cstdio>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/media/DrawView.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/world/Physics.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/MatchFacts.h>
#include <gloamrest/match/Score.h>

namespace {

//! [target]
int kills = 0;
void CountKill() { ++kills; }

// Where a plain zombie's body shows on the screen (engine pixels, y up), if
// one stands in the open: in front of the camera, inside the screen, and the
// first thing a tap there would hit.
bool FindTarget(gloam::Engine& engine, gloam::DrawView& view, gloam::Vector3& at) {
  view.Collect(engine);
  const gloam::Camera* camera = view.camera();
  if (!camera) return false;
  for (const gloam::DrawView::Shape& shape : view.shapes()) {
    if (!shape.object->CompareTag("Zombie")) continue;
    const gloam::Vector3 middle = (shape.a + shape.b) * 0.5f;
    const gloam::Vector3 s = camera->WorldToScreenPoint(middle);
    if (s.z <= 0 || s.x < 200 || s.x > engine.screenWidth() - 400 || s.y < 100 || s.y > engine.screenHeight() - 100)
      continue;
    gloam::RaycastHit hit;
    if (engine.Raycast(camera->ScreenPointToRay(s), hit, 1000) && &hit.gameObject() == shape.object) {
      at = s;
      return true;
    }
  }
  return false;
}
//! [target]

}  // namespace

int main() {
  //! [load]
  gloam::EngineOptions options;  // in-memory stores, built-in settings and scenes
  options.seed = 1;              // the same seed plays the same match
  gloam::Engine engine{std::move(options)};
  engine.LoadScene("game");      // the forest level; "wintergame", "watergame", "menu"
  const float frame = engine.frameInterval();
  //! [load]

  //! [listen]
  // The game announces each kill on its event hub.
  other::EventManager::KillZombieEvent.Subscribe(other::Callback::Static(&CountKill));
  // The match facts tell what it was: the zombie's kind, and the knock that
  // led to it. A listener hears them inside the Step that raises them, until
  // its attachment goes.
  namespace facts = gloamrest::facts;
  facts::Attachment onKill = facts::Attach(engine, [](const facts::Killed& kill) {
    std::printf("a %s zombie died, knocked %s by a %s\n", facts::Name(kill.kind), facts::Name(kill.knock.order),
                facts::Name(kill.knock.source));
  });
  //! [listen]

  //! [swipe]
  // Step until a zombie walks into the open, then swipe across it: press on
  // it, and release 300 pixels to the right a frame later.
  gloam::DrawView view;
  gloam::Vector3 at{};
  for (int i = 0; i < 60 * 20 && !FindTarget(engine, view, at); ++i) engine.Step(frame);
  engine.input().PressMouse(at.x, at.y);
  engine.Step(frame);
  engine.input().ReleaseMouse(at.x + 300, at.y);
  engine.Step(frame);
  //! [swipe]

  //! [read]
  // The knocked zombie flies into a wall and counts as a kill.
  for (int i = 0; i < 60 * 5 && kills == 0; ++i) engine.Step(frame);
  auto* score = engine.Find("Canvas/Score")->GetComponent<GUIScripts::score>();
  std::printf("score %d, kills %d, after %llu frames\n", score->getCurrentScore(), kills,
              static_cast<unsigned long long>(engine.frameCount()));
  //! [read]
  // One swipe, one kill; the player lived through every frame, a point each.
  const bool counted = kills == 1 && score->getCurrentScore() == static_cast<long long>(engine.frameCount());

  //! [death]
  // The hub's DeathEvent says that the player died; the death fact says by
  // whose blow: the one that emptied the health.
  bool died = false, toldWho = false;
  facts::Attachment onDeath = facts::Attach(engine, [&](const facts::Died& death) {
    died = true;
    toldWho = death.attacker != nullptr;
    std::printf("the player died at %.1f s of game time, by the blow of a %s attacker (%s)\n", engine.time(),
                facts::Name(death.cause), toldWho ? death.attacker->name().c_str() : "unknown");
  });
  // Nobody swipes any more: the zombies walk in and bite.
  for (int i = 0; i < 60 * 120 && !died; ++i) engine.Step(frame);
  //! [death]

  other::EventManager::KillZombieEvent.Unsubscribe(other::Callback::Static(&CountKill));
  engine.Quit();
  const bool ok = counted && died && toldWho;
  std::puts(ok ? "hello ok" : "hello FAILED");
  return ok ? 0 : 1;
}
