// The page's host: one engine playing the game in the browser, driven by
// page.js through the functions below (requestAnimationFrame steps it, touch
// and motion events feed its input, Web Audio plays its sound notices), with
// its services on the page's storage and origin.
#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string>

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <gloamrest/economy/EnergyRecord.h>
#include <gloamrest/economy/SecurePrefs.h>
#include <gloamrest/economy/StoredKeys.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/ui/EventSystem.h>
#include <gloamrest/engine/ui/Rect.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/match/EventManager.h>
#include <gloamrest/match/PlayerController.h>
#include <gloamrest/match/Score.h>

#include "platform/services/web/PageBrowser.h"
#include "platform/services/web/PagePreferenceStore.h"
#include "platform/services/web/PageSecureStore.h"
#include "platform/services/web/PageStorage.h"
#include "PageAudio.h"
#include "WorldFeedback.h"

namespace {

// The page's draw seam: one call a frame with the frame's facts, which
// page.js keeps in one object it reuses (nothing is allocated per frame).
EM_JS(void, gloam_page_frame_ready, (int scene, int score, float health, int kills, int width, int height), {
  if (Module.gloamrestFrameReady) Module.gloamrestFrameReady(scene, score, health, kills, width, height);
});

// The sentence the command line gives for a press the time sources refused.
constexpr std::array<std::string_view, 2> kClockChecks{"RouletteManager.Click", "roulette::WheelCooldown.Check"};

// The match's kills, as the command line's match report counts them.
struct KillCount {
  int kills = 0;
  void Note() { ++kills; }
};

struct Page {
  std::unique_ptr<gloam::Engine> engine;
  gloamrest::web::PageAudio audio;
  // What happened in the frame, for its sounds. For now the page's own; the
  // shared frame builder will hand it over.
  gloamrest::frontend::WorldFeedback feedback;
  std::string message;  // the last refusal the player was told of
  std::string answer;   // the text handed to page.js last
  bool pressedThisFrame = false;
  bool releaseWaiting = false;
  gloam::Vector2 releaseAt{};
  int mouseFinger = -1;     // the finger that drives the pointer
  gloam::Vector2 mouseAt{};  // where it is
  bool mouseTouch = false;   // whether it is a touch too (another finger came down)
  KillCount killCount;
  int scene = -2;  // the build index the kills were counted for
};

Page& ThePage() {
  static Page page;
  return page;
}

const char* Hand(std::string text) {
  ThePage().answer = std::move(text);
  return ThePage().answer.c_str();
}

std::string TextAt(gloam::Engine& engine, std::string_view path) {
  const gloam::SceneObject* object = engine.Find(path);
  const auto* label = object ? object->GetComponent<gloam::ui::Text>() : nullptr;
  return label ? label->text : std::string();
}

// "now: 3" -> 3, a number shown as a number, anything else as its text.
nlohmann::json Shown(std::string text) {
  constexpr std::string_view prefix = "now: ";
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      text.size() < 10)
    return std::stoi(text);
  return text;
}

void NoteRefusal(const gloam::LogEntry& entry) {
  if (entry.level != gloam::LogLevel::Error) return;
  for (std::string_view call : kClockChecks) {
    const std::string prefix = "exception in call " + std::string(call);
    if (entry.text.rfind(prefix, 0) != 0) continue;
    const auto colon = entry.text.find("': ");
    const std::string why = colon == std::string::npos ? entry.text : entry.text.substr(colon + 3);
    ThePage().message = "the cooldown could not be checked: " + why;
  }
}

}  // namespace

extern "C" {

// Starts the game on the menu at the reference size; "" or what went wrong.
EMSCRIPTEN_KEEPALIVE const char* gloam_page_start() {
  Page& page = ThePage();
  try {
    gloam::EngineOptions options;
    options.prefs = std::make_unique<gloam::PagePreferenceStore>("prefs");
    options.secureStore = std::make_unique<gloam::PageSecureStore>("secure");
    options.deviceId = gloam::page::LoadOrCreateDeviceId("device-id");
    options.browser = std::make_unique<gloam::PageBrowser>();
    options.seed = static_cast<std::uint32_t>(emscripten_get_now());
    options.logSink = [](const gloam::LogEntry& e) {
      NoteRefusal(e);
      if (e.level == gloam::LogLevel::Error) emscripten_log(EM_LOG_CONSOLE | EM_LOG_ERROR, "%s", e.text.c_str());
    };
    page.engine = std::make_unique<gloam::Engine>(std::move(options));
    page.engine->LoadScene("menu");
    page.engine->Step(page.engine->frameInterval());
    return Hand("");
  } catch (const std::exception& e) {
    page.engine.reset();
    return Hand(e.what());
  }
}

// One frame of `seconds` of real time (page.js clamps it).
EMSCRIPTEN_KEEPALIVE void gloam_page_step(float seconds) {
  Page& page = ThePage();
  if (!page.engine) return;
  gloam::Engine& engine = *page.engine;
  try {
    engine.Step(seconds);
  } catch (const std::exception& e) {
    emscripten_log(EM_LOG_CONSOLE | EM_LOG_ERROR, "the frame failed: %s", e.what());
  }
  page.pressedThisFrame = false;
  if (engine.activeScene().buildIndex() != page.scene) {
    // A new scene, a new match: listen afresh, once.
    page.scene = engine.activeScene().buildIndex();
    page.killCount.kills = 0;
    const other::Callback note = other::Callback::Bind(&page.killCount, &KillCount::Note);
    other::EventManager::KillZombieEvent.Unsubscribe(note);
    other::EventManager::KillZombieEvent.Subscribe(note);
  }
  // A tap within one frame is pressed in one frame and released in the next,
  // so that the game sees both.
  if (page.releaseWaiting) {
    page.releaseWaiting = false;
    engine.input().ReleaseMouse(page.releaseAt.x, page.releaseAt.y);
  }
  try {
    page.audio.Update(engine);
    page.feedback.AfterStep(engine);
    page.audio.PlayCues(page.feedback.cues());
  } catch (const std::exception& e) {
    emscripten_log(EM_LOG_CONSOLE | EM_LOG_ERROR, "the frame's sound failed: %s", e.what());
  }
  const gloam::SceneObject* scoreObject = engine.Find("Canvas/Score");
  const auto* score = scoreObject ? scoreObject->GetComponent<GUIScripts::score>() : nullptr;
  gloam_page_frame_ready(engine.activeScene().buildIndex(), score ? score->getCurrentScore() : 0,
                         AI::PlayerController::Hp, page.killCount.kills, engine.screenWidth(),
                         engine.screenHeight());
}

// A finger in the engine's screen points (y up): phase 0 down, 1 moved, 2 up.
// One finger is the pointer, which is how the game reads swipes and taps;
// once a second finger lands, every finger down is also a touch.
EMSCRIPTEN_KEEPALIVE void gloam_page_touch(int phase, int finger, float x, float y) {
  Page& page = ThePage();
  if (!page.engine) return;
  gloam::InputState& input = page.engine->input();
  const bool pointer = finger == page.mouseFinger || (phase == 0 && page.mouseFinger < 0);
  if (pointer) {
    if (phase == 0) {
      page.mouseFinger = finger;
      input.PressMouse(x, y);
      page.pressedThisFrame = true;
    } else if (phase == 1 && !page.releaseWaiting) {
      input.MoveMouse(x, y);
    } else if (phase == 2) {
      page.mouseFinger = -1;
      if (page.pressedThisFrame) {
        page.releaseWaiting = true;
        page.releaseAt = {x, y};
      } else {
        input.ReleaseMouse(x, y);
      }
    }
    page.mouseAt = {x, y};
    if (!page.mouseTouch) return;
  } else if (phase == 0 && page.mouseFinger >= 0 && !page.mouseTouch) {
    // The pointer's finger joins the touches where it stands.
    input.BeginTouch(page.mouseFinger, page.mouseAt.x, page.mouseAt.y);
    page.mouseTouch = true;
  }
  if (phase == 0)
    input.BeginTouch(finger, x, y);
  else if (phase == 1)
    input.MoveTouch(finger, x, y);
  else
    input.EndTouch(finger, x, y);
  if (pointer && phase == 2) page.mouseTouch = false;
}

// The phone's attitude (a unit quaternion in the device's axes) and rotation
// rate (radians a second about x, y, z), fed only once the gyro button was
// pressed and only while the game reads the gyroscope.
EMSCRIPTEN_KEEPALIVE void gloam_page_motion(float qx, float qy, float qz, float qw, float rx, float ry, float rz) {
  Page& page = ThePage();
  if (!page.engine || !page.engine->input().gyroEnabled) return;
  page.engine->input().SetGyroAttitude({qx, qy, qz, qw});
  page.engine->input().SetGyroRotationRate({rx, ry, rz});
}

// What `shop show --json` says, and the match's score, health and kills, as
// JSON; read-only.
EMSCRIPTEN_KEEPALIVE const char* gloam_page_state() {
  Page& page = ThePage();
  if (!page.engine) return Hand("{}");
  gloam::Engine& engine = *page.engine;
  nlohmann::ordered_json state;
  state["scene"] = engine.activeScene().name();
  state["coins"] = Shown(TextAt(engine, "Canvas/Shop/Balance"));
  state["hands"] = Shown(TextAt(engine, "Canvas/Shop/HandStock"));
  state["shields"] = Shown(TextAt(engine, "Canvas/Shop/ShieldStock"));
  state["spears"] = Shown(TextAt(engine, "Canvas/Shop/SpearsStock"));
  state["saveme"] = Shown(TextAt(engine, "Canvas/Shop/SaveMeStock"));
  // The energies from their stored record (the command pages the panel instead).
  static constexpr std::array<const char*, 3> kEnergyNames{"Blue", "Red", "Black"};
  try {
    const EnergyRecord energies = EnergyRecord::FromStored(SecurePrefs::GetString(keys::Energy, EnergyRecord::Default));
    state["energiesOwned"] = nlohmann::ordered_json::array();
    for (int i = 0; i < static_cast<int>(kEnergyNames.size()); ++i)
      if (energies.Owned(i)) state["energiesOwned"].push_back(kEnergyNames[static_cast<std::size_t>(i)]);
    const std::optional<int> selected = energies.SelectedIndex();
    state["energySelected"] = selected && *selected >= 0 && *selected < 3 ? kEnergyNames[static_cast<std::size_t>(*selected)] : "";
  } catch (const std::exception& e) {
    state["energiesOwned"] = e.what();
  }
  const gloam::SceneObject* scoreObject = engine.Find("Canvas/Score");
  const auto* score = scoreObject ? scoreObject->GetComponent<GUIScripts::score>() : nullptr;
  state["score"] = score ? score->getCurrentScore() : 0;
  state["bestScore"] = score ? score->getBestScore() : 0;
  state["health"] = AI::PlayerController::Hp;
  state["kills"] = page.killCount.kills;
  const gloam::InputState& input = engine.input();
  const gloam::Quaternion q = input.gyroAttitude();
  state["gyro"] = {{"enabled", input.gyroEnabled}, {"attitude", {q.x, q.y, q.z, q.w}}};
  state["message"] = page.message;
  return Hand(state.dump());
}

// Where a widget is, in the engine's screen points (y up), as
// {"x","y","width","height","shown"}; {} when there is none. Read-only: for
// tests that tap it as a player would, and for the painter.
EMSCRIPTEN_KEEPALIVE const char* gloam_page_widget(const char* path) {
  Page& page = ThePage();
  if (!page.engine) return Hand("{}");
  const gloam::SceneObject* object = page.engine->Find(path);
  const auto* rect = object ? object->GetComponent<gloam::ui::Rect>() : nullptr;
  if (!rect) return Hand("{}");
  const gloam::ui::ScreenArea area = rect->screenArea();
  return Hand(nlohmann::json{{"x", area.x}, {"y", area.y}, {"width", area.width}, {"height", area.height},
                             {"shown", object->activeInHierarchy()}}
                  .dump());
}

// The plain zombies walking on screen (not yet knocked), where a player sees
// them: [{"x","y"}] in the engine's screen points (y up). Read-only, for tests
// that swipe one as a player would.
EMSCRIPTEN_KEEPALIVE const char* gloam_page_walkers() {
  Page& page = ThePage();
  nlohmann::json list = nlohmann::json::array();
  const gloam::Camera* camera = page.engine ? page.engine->mainCamera() : nullptr;
  if (!camera) return Hand(list.dump());
  const float width = static_cast<float>(page.engine->screenWidth());
  const float height = static_cast<float>(page.engine->screenHeight());
  const auto visit = [&](auto& self, gloam::SceneObject& o) -> void {
    if (!o.activeInHierarchy()) return;
    const auto* zombie = o.CompareTag("Zombie") ? o.GetComponent<AI::Zombie>() : nullptr;
    if (zombie && !zombie->Left && !zombie->Right && !zombie->Down && !zombie->All) {
      // The body's middle, a unit above the feet, as the autoplayer aims.
      const gloam::Vector3 p = camera->WorldToScreenPoint(o.transform().position() + gloam::Vector3{0, 1, 0});
      if (p.z > 0 && p.x >= 0 && p.y >= 0 && p.x <= width && p.y <= height) list.push_back({{"x", p.x}, {"y", p.y}});
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.GetChild(i));
  };
  for (const auto& root : page.engine->activeScene().roots()) visit(visit, *root);
  return Hand(list.dump());
}

}  // extern "C"

int main() { return 0; }
