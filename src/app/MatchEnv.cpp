/*
 * Runs match episodes for a caller that sends actions and gets back observations and rewards. Each
 * MatchEnv has one engine thread; Reset, Step, SetWatcher and WithEngine hand it a job and wait
 * until it is done. Start goes through the menu into a level and attaches the listener that keeps
 * the episode's counters, Advance injects the action and steps the frames, and Look reads the
 * scene. Reset must come before Step and WithEngine, and again before Step once an episode has
 * ended.
 */
#include <gloamrest/tools/MatchEnv.h>
#include <gloamrest/tools/ToolError.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include <gloamrest/autoplay/MenuRoute.h>
#include <gloamrest/enemies/Zombie.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Rect.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/match/MatchFacts.h>
#include <gloamrest/match/Score.h>
#include "app/AppContext.h"
#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/services/PreferenceStore.h>
#include <gloamrest/services/Settings.h>
#include "app/Command.h"
#include "app/MenuSession.h"
#include "app/ToolErrors.h"
#include "autoplay/Walkers.h"

namespace gloamrest::tools {
namespace {

// The game's statics belong to the thread that made the engine, so an
// environment's engine lives on a thread of its own and every call goes there.
class EngineThread {
public:
  EngineThread() : thread_([this] { Loop(); }) {}
  // The flag is set under the mutex so that the loop cannot miss the wake between testing its
  // condition and going to sleep.
  ~EngineThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // Runs `job` there and waits; its exception comes back here.
  void Run(const std::function<void()>& job) {
    std::unique_lock lock(mutex_);
    // Keeping only the address is enough, because Run does not return before Loop has set job_
    // back to null. There is a single slot, so calls from several threads must be made one after
    // another.
    job_ = &job;
    error_ = nullptr;
    wake_.notify_all();
    wake_.wait(lock, [this] { return job_ == nullptr; });
    if (error_) std::rethrow_exception(error_);
  }

private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // One condition variable serves both directions, so each side waits on a predicate of its
      // own and ignores wakes meant for the other.
      wake_.wait(lock, [this] { return stop_ || job_ != nullptr; });
      if (job_) {
        try {
          (*job_)();
        } catch (...) {
          // An exception must not leave the thread's function, which would end the program; it is
          // stored for Run to rethrow on the caller's thread.
          error_ = std::current_exception();
        }
        job_ = nullptr;
        wake_.notify_all();
        continue;
      }
      // Looked at only when no job is waiting, so a job already handed over is finished before the
      // thread ends.
      if (stop_) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  std::exception_ptr error_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is ready
};

// Jumping is what remains after the two tags, so this is only for objects that passed IsWalker;
// Look sorts out the telekinetic zombie beforehand.
SeenKind KindOfWalker(const gloam::SceneObject& o) {
  if (o.CompareTag("ZombieBoss")) return SeenKind::Boss;
  if (o.CompareTag("Zombie")) return SeenKind::Plain;
  return SeenKind::Jumping;
}

}  // namespace

// Returns the first problem found as a message, or an empty string when the options can be used.
std::string CheckMatchEnvOptions(const MatchEnvOptions& o) {
  if (!autoplay::FindLevel(o.level)) return "the level must be forest, winter or sea, not '" + o.level + "'";
  if (!autoplay::FindModeButton(o.mode)) return "the mode must be classic or bosses, not '" + o.mode + "'";
  // Written as a negated comparison so that NaN is refused too. Exactly 86400 seconds still
  // passes.
  if (!(o.seconds > 0) || o.seconds > 24 * 3600) return "seconds must be more than 0 and at most a day of game time";
  if (o.framesPerStep < 2 || o.framesPerStep > 600)
    return fmt::format("frames_per_step must be 2 to 600 (a swipe presses on one frame and lifts on the next), not {}",
                       o.framesPerStep);
  if (o.sceneDir && o.sceneDir->empty())
    return "the scenes were given an empty path; name a scene folder with build.json, or leave them out";
  return {};
}

struct MatchEnv::Impl {
  MatchEnvOptions options;
  // Copies for the getters, which can then answer on the caller's thread without a job. Until the
  // first Reset they hold the default EngineOptions size.
  int width = 0, height = 0;

  // One episode, made and dropped on the engine's thread.
  struct Episode {
    std::unique_ptr<app::MenuSession> menu;
    // Belongs to the scene. It stays null when the score object or its component is missing, and
    // the score then counts as 0.
    GUIScripts::score* score = nullptr;
    double startTime = 0;
    std::int32_t lastScore = 0;
    int kills = 0, killsPlain = 0, killsJumping = 0, killsBoss = 0, deaths = 0;
    bool grabbed = false;
    bool over = false;
    facts::Attachment facts;  // after the menu: detached before its engine goes
  };
  std::unique_ptr<Episode> episode;
  FrameWatcher* watcher = nullptr;  // touched on the engine's thread only
  EngineThread thread;  // last: joined before the rest goes

  gloam::Engine& engine() { return episode->menu->engine(); }

  // Tests a point one unit above the object's position and refuses it at or behind the camera (z
  // of 0 or less) or outside the screen. x and y are written only on success.
  bool Visible(gloam::SceneObject& object, float& x, float& y) {
    const gloam::Camera* camera = engine().mainCamera();
    if (!camera) return false;
    const gloam::Vector3 p = camera->WorldToScreenPoint(object.transform().position() + gloam::Vector3{0, 1, 0});
    if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > static_cast<float>(engine().screenWidth()) ||
        p.y > static_cast<float>(engine().screenHeight()))
      return false;
    x = p.x;
    y = p.y;
    return true;
  }

  // Widgets that are missing leave their fields at the Observation's defaults, so a scene without
  // them still gives a result.
  Observation Look() {
    gloam::Engine& e = engine();
    Observation o;
    o.time = e.time() - episode->startTime;
    if (const auto* hp = e.Find("Canvas/hpBar"); hp && hp->GetComponent<gloam::ui::Slider>())
      o.health = hp->GetComponent<gloam::ui::Slider>()->value();
    if (const auto* label = e.Find("Canvas/SkillButton/Count"); label && label->activeInHierarchy())
      if (const auto* text = label->GetComponent<gloam::ui::Text>()) {
        o.skillLabel = text->text;
        // A label that starts with a digit, such as "3", also gives the stock as a number; other
        // text is passed on in skillLabel alone.
        if (!text->text.empty() && std::isdigit(static_cast<unsigned char>(text->text.front())))
          o.skillStock = std::atoi(text->text.c_str());
      }
    if (const auto* wind = e.Find("Canvas/WindBar"))
      if (const auto* fill = wind->GetComponent<gloam::ui::Image>()) o.wind = std::clamp(fill->fillAmount, 0.0f, 1.0f);
    o.grabbed = episode->grabbed;
    gloam::SceneObject* hands = e.Find("Hands");
    // Distances are measured from the hands, so without them the zombie list stays empty and only
    // the widget values are returned.
    if (!hands) return o;
    const gloam::Vector3 h = hands->transform().position();
    for (const auto& root : e.activeScene().roots()) {
      autoplay::ForActive(*root, [&](gloam::SceneObject& z) {
        const bool grabber = z.CompareTag("ZombieTelekinesis");
        // The telekinetic zombie gets in by its tag alone; others must be walkers that are not yet
        // knocked. The return skips this one object, not the walk through the scene.
        if (!grabber && (!autoplay::IsWalker(z) || autoplay::Knocked(z))) return;
        SeenZombie seen;
        if (!Visible(z, seen.x, seen.y)) return;
        seen.kind = grabber ? SeenKind::Telekinetic : KindOfWalker(z);
        seen.distance = gloam::Vector3::Distance(z.transform().position(), h);
        if (grabber) {
          o.grabX = seen.x;
          o.grabY = seen.y;
        }
        o.zombies.push_back(seen);
      });
    }
    // Sorting comes before the cut, so the nearest zombies are the ones kept. The stable sort
    // leaves equal distances in scene order.
    std::stable_sort(o.zombies.begin(), o.zombies.end(),
                     [](const SeenZombie& a, const SeenZombie& b) { return a.distance < b.distance; });
    if (o.zombies.size() > Observation::kMaxZombies) o.zombies.resize(Observation::kMaxZombies);
    return o;
  }

  // Returns false for a missing or inactive widget, which makes Advance run the step without a
  // press.
  bool WidgetCentre(const char* path, float& x, float& y) {
    gloam::SceneObject* o = engine().Find(path);
    const auto* rect = o && o->activeInHierarchy() ? o->GetComponent<gloam::ui::Rect>() : nullptr;
    if (!rect) return false;
    const auto centre = rect->screenArea().center();
    x = centre.x;
    y = centre.y;
    return true;
  }

  // The new episode is built in a local and moved into place at the very end. If the menu or the
  // level load throws, no episode is left and Step refuses to run until a Reset succeeds.
  void Start(std::uint32_t seed) {
    // The watcher is told while the old engine still exists.
    if (watcher && episode) watcher->EpisodeEnded();
    episode.reset();  // the old engine goes before the new one is made
    auto ep = std::make_unique<Episode>();
    app::AppContext context;
    context.fresh = true;
    context.sceneDir = options.sceneDir;
    gloam::EngineOptions engineOptions = context.MakeEngineOptions();
    engineOptions.seed = seed;
    ep->menu = std::make_unique<app::MenuSession>(std::move(engineOptions));
    gloam::Engine& e = ep->menu->engine();
    // Dereferenced without a test because the constructor has already refused unknown levels and
    // modes.
    const autoplay::LevelRoute& level = *autoplay::FindLevel(options.level);
    ep->menu->Press(autoplay::FindModeButton(options.mode));
    ep->menu->Press(level.button);
    if (!ep->menu->RunUntil([&] { return e.activeScene().name() == level.scene; }, autoplay::kLevelLoadPatience))
      throw ToolError(fmt::format("the menu's {} button did not bring in the scene '{}'; check the scene data",
                                  options.level, level.scene),
                      ToolError::Kind::BadInput);
    // The listener keeps a plain pointer to the Episode. Moving the unique_ptr below does not move
    // the object, so the pointer stays valid for as long as the attachment inside it lives.
    Episode* raw = ep.get();
    ep->facts = facts::Attach(e, [raw](const facts::Fact& fact) {
      if (const auto* k = std::get_if<facts::Killed>(&fact)) {
        // The total takes in every kind, so a kill of a kind not listed here raises this count
        // alone.
        ++raw->kills;
        if (k->kind == facts::Kind::Plain) ++raw->killsPlain;
        if (k->kind == facts::Kind::Jumping) ++raw->killsJumping;
        if (k->kind == facts::Kind::Boss) ++raw->killsBoss;
      } else if (std::holds_alternative<facts::Died>(fact)) {
        ++raw->deaths;
      } else if (std::holds_alternative<facts::GrabStarted>(fact)) {
        raw->grabbed = true;
      } else if (std::holds_alternative<facts::GrabBroken>(fact) || std::holds_alternative<facts::Revived>(fact) ||
                 std::holds_alternative<facts::AgainPressed>(fact)) {
        raw->grabbed = false;
      }
    });
    // Taken before the first step, so that frame already counts towards options.seconds.
    ep->startTime = e.time();
    auto* scoreObject = e.Find("Canvas/Score");
    ep->score = scoreObject ? scoreObject->GetComponent<GUIScripts::score>() : nullptr;
    // Comes before the first step so that the watcher hears of the start before it gets any frame.
    if (watcher) watcher->EpisodeStarted(e);
    e.Step(e.frameInterval());  // the scene's first steps load the balances
    if (watcher) watcher->FrameStepped(e);
    // The baseline for the first reward: a score already there after the first step is not paid
    // out.
    ep->lastScore = ep->score ? ep->score->getCurrentScore() : 0;
    episode = std::move(ep);
  }

  StepResult Advance(const Action& a) {
    if (!episode) throw ToolError("the environment has no episode yet; call reset() first", ToolError::Kind::Refused);
    if (episode->over)
      throw ToolError("the episode is over (terminated or truncated); call reset() for a new one",
                      ToolError::Kind::Refused);
    gloam::Engine& e = engine();
    float x0 = a.x0, y0 = a.y0, x1 = a.x1, y1 = a.y1;
    bool press = false;
    switch (a.type) {
      case Action::Type::Nothing: break;
      case Action::Type::Swipe: press = true; break;
      case Action::Type::Tap: press = true, x1 = x0, y1 = y0; break;
      // The comma runs left to right, so x1 and y1 copy the centre after WidgetCentre has written
      // it. Press and release then fall on the same point, as in a tap.
      case Action::Type::Skill: press = WidgetCentre("Canvas/SkillButton", x0, y0), x1 = x0, y1 = y0; break;
      case Action::Type::Wind: press = WidgetCentre("Canvas/WindButton", x0, y0), x1 = x0, y1 = y0; break;
    }
    StepResult r;
    const int deathsBefore = episode->deaths;
    // The press falls on frame 0 and the release on frame 1, which is why framesPerStep must be at
    // least 2. With 4, two frames without new input follow.
    for (int frame = 0; frame < options.framesPerStep; ++frame) {
      if (press && frame == 0) e.input().PressMouse(x0, y0);
      if (press && frame == 1) e.input().ReleaseMouse(x1, y1);
      e.Step(e.frameInterval());
      if (watcher) watcher->FrameStepped(e);
      // The listener raises deaths while the engine steps. Death is tested before the time limit,
      // so a frame that meets both counts as terminated and not as truncated.
      if (episode->deaths > deathsBefore) {
        r.terminated = true;
        break;
      }
      if (e.time() - episode->startTime >= options.seconds) {
        r.truncated = true;
        break;
      }
    }
    // From 10 to 13 the reward is 3; from 10 down to 0 it is 0, less kDeathPenalty if the step
    // terminated.
    const std::int32_t score = episode->score ? episode->score->getCurrentScore() : 0;
    // A life that ends on a new best sets the counter back to 0: only its rise is gained.
    r.reward = std::max(0, score - episode->lastScore) - (r.terminated ? kDeathPenalty : 0);
    episode->lastScore = score;
    episode->over = r.terminated || r.truncated;
    r.observation = Look();
    r.score = score;
    r.kills = episode->kills;
    r.killsPlain = episode->killsPlain;
    r.killsJumping = episode->killsJumping;
    r.killsBoss = episode->killsBoss;
    r.deaths = episode->deaths;
    return r;
  }
};

// Options are checked before Impl is made, so a bad one starts no thread. The engine itself is
// first made by Reset.
MatchEnv::MatchEnv(MatchEnvOptions options) {
  if (const std::string problem = CheckMatchEnvOptions(options); !problem.empty())
    throw ToolError(problem, ToolError::Kind::BadOption);
  impl_ = std::make_unique<Impl>();
  impl_->options = std::move(options);
  impl_->width = gloam::EngineOptions{}.screenWidth;
  impl_->height = gloam::EngineOptions{}.screenHeight;
}

// The episode has to be dropped on the thread that made its engine, so this goes through a job;
// the thread is joined afterwards, when Impl is destroyed.
MatchEnv::~MatchEnv() {
  impl_->thread.Run([this] {
    if (impl_->watcher && impl_->episode) impl_->watcher->EpisodeEnded();
    impl_->episode.reset();
  });
}

using detail::Translated;

Observation MatchEnv::Reset(std::uint32_t seed) {
  Observation o;
  impl_->thread.Run([&] {
    Translated(ToolError::Kind::BadInput, [&] {
      impl_->Start(seed);
      // Written inside the job while the caller waits in Run, so the getters need no lock of their
      // own.
      impl_->width = impl_->engine().screenWidth();
      impl_->height = impl_->engine().screenHeight();
      o = impl_->Look();
    });
  });
  return o;
}

StepResult MatchEnv::Step(const Action& action) {
  StepResult r;
  impl_->thread.Run([&] { Translated(ToolError::Kind::BadInput, [&] { r = impl_->Advance(action); }); });
  return r;
}

// The old watcher gets its end and the new one its start even in the middle of an episode. Null
// detaches. Only the pointer is kept, so a watcher must live until it is replaced or the
// environment is gone.
void MatchEnv::SetWatcher(FrameWatcher* watcher) {
  impl_->thread.Run([&] {
    if (impl_->watcher && impl_->episode) impl_->watcher->EpisodeEnded();
    impl_->watcher = watcher;
    if (watcher && impl_->episode) watcher->EpisodeStarted(impl_->engine());
  });
}

// The job runs on the engine's thread with the loop's mutex held, so it must not call Reset, Step,
// SetWatcher or WithEngine on the same environment: that call would wait forever.
void MatchEnv::WithEngine(const std::function<void(gloam::Engine&)>& job) {
  impl_->thread.Run([&] {
    if (!impl_->episode)
      throw ToolError("the environment has no episode yet; call reset() first", ToolError::Kind::Refused);
    job(impl_->engine());
  });
}

int MatchEnv::screenWidth() const { return impl_->width; }
int MatchEnv::screenHeight() const { return impl_->height; }
const MatchEnvOptions& MatchEnv::options() const { return impl_->options; }

}  // namespace gloamrest::tools
