/*
 * Runs scenes of components frame by frame on the thread that created the engine. Step delivers
 * input and service callbacks, then runs starts, physics, updates, routines and agents, and ends
 * with scene loads and clean-up. Activation changes decide when a component gets its hooks, and a
 * hook that throws is logged without ending the frame. Destroying only marks things; Compact later
 * takes them out of the lists, and their memory stays until their scene is freed.
 */
#include <gloamrest/engine/core/Engine.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <gloamrest/engine/ui/Button.h>
#include <gloamrest/engine/world/Camera.h>
#include <gloamrest/engine/world/NavMeshAgent.h>
#include <gloamrest/engine/world/Physics.h>
#include "platform/engine/core/RoutineScheduler.h"
#include "platform/engine/core/RoutineThread.h"
#include "platform/engine/core/ThreadStatics.h"
#include "platform/engine/scenedata/SceneJson.h"
#include "platform/engine/scenedata/SceneLoader.h"
#include "platform/engine/scenedata/SceneSource.h"
#include "platform/services/DefaultServices.h"
#include "platform/services/DesktopBrowser.h"
#include "platform/services/DeviceId.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/MemorySecureStore.h"
#include "platform/services/ProfileLock.h"
#include "platform/services/RecordingBrowser.h"
#include "platform/services/SandboxAds.h"
#include "platform/services/SandboxStore.h"
#include "platform/services/SettingsFile.h"

namespace gloam {
namespace {

// Read on every facade call.
thread_local Engine* current = nullptr;

constexpr const char* kFixedDeviceId = "gloamrest-headless-device";

// Keeps the modes that fit the screen and makes sure its own size is last. A 1400x800 screen keeps
// the sizes up to 1366x768 and gains 1400x800; a 640x480 screen is left with only its own.
std::vector<Resolution> DefaultDisplayModes(int width, int height) {
  std::vector<Resolution> modes{{800, 600, 60},   {1024, 768, 60},  {1280, 720, 60},
                                {1366, 768, 60},  {1600, 900, 60},  {1920, 1080, 60}};
  std::erase_if(modes, [&](const Resolution& r) { return r.width > width || r.height > height; });
  if (modes.empty() || modes.back().width != width || modes.back().height != height)
    modes.push_back({width, height, 60});
  return modes;
}

// Visits a parent before its children. The child count is read again on each turn, so children
// that fn appends are visited too.
void ForTree(SceneObject& object, const std::function<void(SceneObject&)>& fn) {
  fn(object);
  for (std::size_t i = 0; i < object.childCount(); ++i) ForTree(*object.GetChild(i), fn);
}

}  // namespace

// --- construction --------------------------------------------------------

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      routines_(std::make_unique<RoutineScheduler>(log_)),
      pool_(*this),
      screenWidth_(options_.screenWidth),
      screenHeight_(options_.screenHeight) {
  // Engines on one thread nest like a stack: each remembers the one before it and puts it back
  // when it goes, so they must be destroyed in reverse order of creation.
  previous_ = current;
  current = this;
  try {
    log_.SetSink(options_.logSink);
    rng_.seed(options_.seed);

    if (options_.settingsFile)
      settings_ = LoadSettingsFile(*options_.settingsFile);
    if (options_.profileDir) {
      EnsureProfileDir(*options_.profileDir);
      if (!options_.settingsFile) settings_ = LoadSettingsFileIfPresent(*options_.profileDir / "settings.toml");
      // The lock's waiting time is needed before settings_ gets its final value below, so the
      // override is looked up here as well.
      const Settings& effective = options_.settings ? *options_.settings : settings_;
      // The lock is taken before the profile's preferences and device id are opened.
      profileLock_ = std::make_unique<ProfileLock>(*options_.profileDir,
                                                   std::chrono::milliseconds(effective.profile.lockWaitMs));
      prefs_ = options_.prefs ? std::move(options_.prefs)
                              : OpenProfilePreferences(*options_.profileDir);
      deviceId_ = options_.deviceId ? *options_.deviceId : LoadOrCreateDeviceId(*options_.profileDir);
    } else {
      prefs_ = options_.prefs ? std::move(options_.prefs) : std::make_unique<MemoryPreferenceStore>();
      deviceId_ = options_.deviceId.value_or(kFixedDeviceId);
    }
    // Settings given in the options replace whatever was loaded from a file as a whole; the two
    // are not merged.
    if (options_.settings) settings_ = *options_.settings;
    network_ = options_.network ? options_.network : MakeNetworkTransport();
    secure_ = std::move(options_.secureStore);
    store_ = options_.store ? std::move(options_.store) : std::make_unique<SandboxStore>();
    // An engine without a profile is a test or a tool: it must not open windows.
    if (options_.browser)
      browser_ = std::move(options_.browser);
    else if (options_.profileDir)
      browser_ = std::make_unique<DesktopBrowser>();
    else
      browser_ = std::make_unique<RecordingBrowser>();
    ads_ = options_.ads ? std::move(options_.ads) : std::make_unique<SandboxAds>();

    sceneSource_ = options_.sceneDir ? SceneSource::Directory(*options_.sceneDir) : SceneSource::Embedded();
    displayModes_ = options_.displayModes.empty() ? DefaultDisplayModes(screenWidth_, screenHeight_)
                                                  : options_.displayModes;
    activeScene_ = std::make_unique<Scene>("", -1);
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the thread's previous engine
    // is put back here.
    current = previous_;
    throw;
  }
}

Engine::~Engine() {
  // Tear down with the engine still current: OnDestroy hooks may use the facades.
  for (Scene* scene : {activeScene_.get(), persistent_.get()}) {
    if (!scene) continue;
    for (const auto& root : scene->roots_) DestroyTree(*root);
  }
  // Routines are cleared while the components that own them are still allocated; the scenes are
  // freed further down.
  routines_->Clear();
  components_.clear();
  updates_.clear();
  startQueue_.clear();
  activeScene_.reset();
  persistent_.reset();
  // Scenes loaded but not yet shown skip DestroyTree; they are simply freed while this engine is
  // still current.
  for (auto& a : asyncLoads_) a.scene.reset();
  // The next engine of this thread starts as fresh as in a new process; a
  // nested engine (a test peeking at a profile) shares its thread's statics.
  if (!previous_) {
    ThreadStatics::ResetAll();
    internal::ReleaseIdleFrames();
  }
  current = previous_;
}

Engine& Engine::Current() {
  if (!current) throw std::logic_error("no gloam::Engine is running on this thread; create one first");
  return *current;
}

Engine* Engine::TryCurrent() { return current; }

// The store is opened on first use, so an engine that never asks for it never opens one. A store
// given in the options wins over the profile's, and without a profile it lives in memory.
SecureStore& Engine::secure() {
  if (!secure_) {
    if (options_.profileDir) {
      secure_ = OpenProfileSecureStore(*options_.profileDir);
    } else {
      secure_ = std::make_unique<MemorySecureStore>();
    }
  }
  return *secure_;
}

// --- frames --------------------------------------------------------------

float Engine::frameInterval() const {
  // No display refreshes faster; a stored cap of billions would otherwise make
  // RunFor step for ever.
  constexpr int kFastestFrameRate = 1000;
  // A target of zero or less means 60 frames a second; a target of 5000 is cut to 1000, an
  // interval of 0.001 seconds.
  const int rate = targetFrameRate_ > 0 ? std::min(targetFrameRate_, kFastestFrameRate) : 60;
  return 1.0f / static_cast<float>(rate);
}

// Every phase must survive what its calls do to the lists it walks: objects
// and components made or destroyed, routines started or stopped. The lists
// are walked by index up to the count taken at the start (what is added waits
// for the next frame), a destroyed component is only marked and skipped, and
// Compact removes it at the end of the frame.
void Engine::Step(float realDt) {
  // A frame inside a frame would compact the lists its caller is walking.
  if (inFrame_)
    throw std::logic_error("Engine::Step called inside a frame (from a hook, routine or callback); "
                           "the host steps between frames");
  // Written as a negated comparison so that NaN, which fails every comparison, becomes 0 along
  // with negative times.
  if (!(realDt >= 0)) realDt = 0;
  inFrame_ = true;
  ++frameCount_;
  unscaledDeltaTime_ = realDt;
  unscaledTime_ += realDt;
  deltaTime_ = realDt * timeScale_;
  time_ += deltaTime_;
  input_.BeginFrame();
  eventSystem_.Process(input_);
  store_->DeliverPending([this](const std::function<void()>& call) { Contain("an in-app store callback", call); });
  ads_->DeliverPending([this](const std::function<void()>& call) { Contain("an ads callback", call); });

  // Starts run before updates, so a component enabled by one of the callbacks above gets its Start
  // and its first Update in this same frame.
  RunStarts();
  physics2D_.Step();
  RunUpdates();
  ResumeRoutines();
  for (std::size_t i = 0; i < agents_.size(); ++i)
    if (NavMeshAgent* agent = agents_[i]) agent->Advance(deltaTime_);
  // Loads wait until here because replacing the scene frees components that the phases above were
  // walking.
  RunDeferredLoads();
  Compact();
  if (quitRequested_ && !quitDelivered_) Quit();
  inFrame_ = false;
}

void Engine::RunFor(float seconds) {
  const float dt = frameInterval();
  // Half a second at 60 frames a second gives 30 steps. Zero or negative time still runs one, and
  // the loop ends early once the quit notice has been delivered.
  const auto frames = std::max<long>(1, std::lround(seconds / dt));
  for (long i = 0; i < frames && !quitDelivered_; ++i) Step(dt);
}

void Engine::RunStarts() {
  // The size is read on each turn, so a component enabled by another's Start is started in this
  // frame too.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    // Cleared before the checks: a component skipped because it is disabled can then be queued
    // again by its next Enable.
    c->startQueued_ = false;
    if (c->destroyed_ || !c->live_ || c->started_) continue;
    // Set before the call, so a Start that throws is not tried again.
    c->started_ = true;
    CallHook(*c, "Start", &Component::Start);
  }
  startQueue_.clear();
}

void Engine::RunUpdates() {
  // Counted before the loop: what an Update creates waits for the next frame,
  // and what it destroys stays in the list (skipped) until Compact.
  const std::size_t count = updates_.size();
  bool noneLeft = false;
  std::size_t i = 0;
  while (i < count) {
    // One try around the loop keeps the normal path free of per-call work; a
    // failure is logged and the loop resumes after the failing component.
    try {
      for (; i < count; ++i) {
        // Components lie wherever they were made: the one some steps ahead
        // is asked for while this one runs.
        constexpr std::size_t kAhead = 8;
        if (i + kAhead < count) __builtin_prefetch(updates_[i + kAhead]);
        Component* c = updates_[i];
        // Components join the list when they awake, so it also holds ones that are disabled or
        // still waiting for their Start.
        if (!c->live_ || !c->started_ || c->destroyed_) continue;
        c->Update();
        // The flag is read after the call and the entry is only erased after the walk, so the
        // indices in use stay valid.
        noneLeft |= c->noUpdate_;
      }
    } catch (...) {
      // i still names the component that threw; stepping past it keeps the retry from calling it
      // again.
      ReportHookFailure(*updates_[i], "Update");
      ++i;
    }
  }
  // Removal is for good: Awaken is what adds to this list, and it runs once per component.
  if (noneLeft) std::erase_if(updates_, [](Component* c) { return c->noUpdate_; });
}

// --- lifecycle -----------------------------------------------------------

void Engine::CallHook(Component& c, const char* hook, void (Component::*fn)()) {
  try {
    (c.*fn)();
  } catch (...) {
    ReportHookFailure(c, hook);
  }
}

// Rethrows the exception being handled to learn its type, so it may only be called from inside a
// catch block.
void Engine::ReportHookFailure(Component& c, const char* hook) {
  try {
    throw;
  } catch (const std::exception& e) {
    log_.Write(LogLevel::Error,
               fmt::format("exception in {}.{} on '{}': {}", c.typeName(), hook, c.gameObject().path(), e.what()));
  } catch (...) {
    log_.Write(LogLevel::Error,
               fmt::format("unknown exception in {}.{} on '{}'", c.typeName(), hook, c.gameObject().path()));
  }
}

void Engine::Contain(std::string_view what, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log_.Write(LogLevel::Error, fmt::format("exception in {}: {}", what, e.what()));
  } catch (...) {
    log_.Write(LogLevel::Error, fmt::format("unknown exception in {}", what));
  }
}

void Engine::Wake(SceneObject& root) {
  // The whole tree loses its dormancy before activation spreads, so the first Awake already finds
  // its relatives able to react to changes. A root without a parent counts as standing under an
  // active one.
  ForTree(root, [](SceneObject& o) { o.dormant_ = false; });
  root.PropagateActive(root.parent_ ? root.parent_->activeInHierarchy_ : true);
}

void Engine::ComponentAttached(Component& c) { ActivationChanged(c); }

void Engine::ActivationChanged(Component& c) {
  // A lambda rather than a stored value, because Awake may destroy the component or deactivate its
  // object, and the answer is needed again afterwards.
  auto objectLive = [&] { return !c.destroyed_ && !c.owner_->dormant_ && c.owner_->activeInHierarchy_; };
  // Awake depends on the object being active, not on the component's own enabled flag; OnEnable
  // and Start need both.
  if (objectLive() && !c.awoken_) Awaken(c);
  const bool live = objectLive() && c.enabled_;
  if (live && !c.live_)
    Enable(c);
  else if (!live && c.live_)
    Disable(c);
}

void Engine::Awaken(Component& c) {
  // Marked before the hook, so an activation change made inside Awake cannot awaken the component
  // a second time.
  c.awoken_ = true;
  components_.push_back(&c);
  updates_.push_back(&c);
  CallHook(c, "Awake", &Component::Awake);
}

void Engine::Enable(Component& c) {
  c.live_ = true;
  CallHook(c, "OnEnable", &Component::OnEnable);
  // live_ is checked again because OnEnable may have disabled the component. Turning it off and on
  // before its Start does not queue it twice.
  if (!c.started_ && !c.startQueued_ && c.live_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void Engine::Disable(Component& c) {
  c.live_ = false;
  CallHook(c, "OnDisable", &Component::OnDisable);
}

// The order is OnDisable, routines stopped, marked as destroyed, then OnDestroy. The mark comes
// before OnDestroy so that a hook destroying its own component again returns at once. A component
// that never awoke gets no OnDestroy.
void Engine::DestroyComponent(Component& c) {
  if (c.destroyed_) return;
  if (c.live_) Disable(c);
  StopAllRoutines(c);
  c.destroyed_ = true;
  if (c.awoken_) CallHook(c, "OnDestroy", &Component::OnDestroy);
  needsCompact_ = true;
}

void Engine::DestroyTree(SceneObject& object) {
  if (object.destroyed_) return;
  // Disable the whole subtree first, then tell every component it is gone.
  object.destroyed_ = true;
  object.PropagateActive(false);
  // The descendants are marked before their components are destroyed, so an OnDestroy hook that
  // destroys a child finds it already handled.
  ForTree(object, [](SceneObject& o) { o.destroyed_ = true; });
  ForTree(object, [&](SceneObject& o) {
    for (const auto& c : o.components_) DestroyComponent(*c);
  });
  needsCompact_ = true;
}

void Engine::Destroy(SceneObject* object) {
  if (!object || object->destroyed_) return;
  DestroyTree(*object);
}

void Engine::Destroy(Component* component) {
  if (component) DestroyComponent(*component);
}

void Engine::Compact() {
  // Holes are closed on every call, since an agent or collider can unregister without anything
  // being destroyed.
  CloseHoles(agents_, agentHoles_);
  CloseHoles(colliders_, colliderHoles_);
  if (!needsCompact_) return;
  needsCompact_ = false;
  std::erase_if(components_, [](Component* c) { return c->destroyed_; });
  std::erase_if(updates_, [](Component* c) { return c->destroyed_; });
  std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
  // Destroyed objects leave the tree but stay allocated until their scene goes.
  std::function<void(std::vector<std::unique_ptr<SceneObject>>&, Scene&)> sweep =
      [&](std::vector<std::unique_ptr<SceneObject>>& list, Scene& scene) {
        for (auto it = list.begin(); it != list.end();) {
          // A destroyed object moves to the graveyard with its children still attached, so its
          // subtree needs no sweep of its own.
          if ((*it)->destroyed_) {
            scene.graveyard_.push_back(std::move(*it));
            it = list.erase(it);
          } else {
            sweep((*it)->children_, scene);
            ++it;
          }
        }
      };
  for (Scene* scene : {activeScene_.get(), persistent_.get()}) sweep(scene->roots_, *scene);
}

// --- objects -------------------------------------------------------------

SceneObject& Engine::CreateDormant(std::string name, SceneObject* parent) {
  auto owned = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& object = *owned;
  // A child takes its parent's scene, which may be the persistent one; without a parent the object
  // becomes a root of the active scene. Its hooks wait until Wake.
  if (parent) {
    object.parent_ = parent;
    object.scene_ = parent->scene_;
    parent->children_.push_back(std::move(owned));
  } else {
    object.scene_ = activeScene_.get();
    activeScene_->roots_.push_back(std::move(owned));
  }
  return object;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
  SceneObject& object = CreateDormant(std::move(name), parent);
  Wake(object);
  return object;
}

SceneObject& Engine::Instantiate(const Template& prefab, SceneObject* parent) {
  SceneObject& clone = prefab.Build(*this, parent);
  // Name and template are set before Wake, so the clone's Awake already sees them.
  clone.SetName(prefab.name() + "(Clone)");
  clone.sourceTemplate_ = &prefab;
  Wake(clone);
  NotifySpawn(prefab, clone);
  return clone;
}

SceneObject& Engine::Instantiate(const Template& prefab, Vector3 position, Quaternion rotation) {
  SceneObject& clone = prefab.Build(*this, nullptr);
  clone.SetName(prefab.name() + "(Clone)");
  clone.sourceTemplate_ = &prefab;
  // The clone is placed while still dormant, so Awake and OnEnable run at its final position
  // rather than at the prefab's.
  clone.transform().SetPosition(position);
  clone.transform().SetRotation(rotation);
  Wake(clone);
  NotifySpawn(prefab, clone);
  return clone;
}

void Engine::DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  // From here object is the topmost ancestor: asking for a child keeps its whole tree. A tree that
  // is already persistent is left as it is.
  if (object->scene_ == persistent_.get()) return;
  auto& roots = object->scene_->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == object; });
  // A root that is no longer in its scene's list, such as one moved to the graveyard, stays where
  // it is.
  if (it == roots.end()) return;
  persistent_->roots_.push_back(std::move(*it));
  roots.erase(it);
  object->SetSceneRecursive(persistent_.get());
}

SceneObject* Engine::Find(std::string_view nameOrPath) const {
  // A slash anywhere makes the text a path; otherwise it is a plain name. The active scene is
  // searched first, so its objects win over persistent ones of the same name.
  const bool isPath = nameOrPath.find('/') != std::string_view::npos;
  for (Scene* scene : {activeScene_.get(), persistent_.get()}) {
    if (SceneObject* found = isPath ? scene->FindPath(nameOrPath) : scene->FindByName(nameOrPath)) return found;
  }
  return nullptr;
}

// --- routines ------------------------------------------------------------

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
  // Release hands over the coroutine frame, so each way out below must destroy it or pass it to
  // the scheduler. A result of 0 means that no routine was started.
  Routine::Handle handle = routine.Release();
  if (!handle) return 0;
  if (owner.destroyed_ || !owner.owner_->activeInHierarchy_) {
    handle.destroy();
    log_.Write(LogLevel::Warning, fmt::format("routine of {} on '{}' not started: the object is inactive",
                                              owner.typeName(), owner.gameObject().path()));
    return 0;
  }
  return routines_->Start(owner, handle, frameCount_, time_);
}

void Engine::ResumeRoutines() { routines_->ResumeDue(frameCount_, time_); }

void Engine::StopRoutine(Component& owner, RoutineId id) { routines_->Stop(owner, id); }

void Engine::StopAllRoutines(Component& owner) {
  // DestroyComponent comes through here for each component, and the count spares those without
  // routines a call to the scheduler.
  if (owner.routineCount_ == 0) return;
  routines_->StopAll(owner);
}

std::size_t Engine::pendingRoutines() const { return routines_->Pending(); }

// --- scenes --------------------------------------------------------------

void Engine::LoadBuildList() {
  if (buildLoaded_) return;
  const std::string display = sceneSource_->DisplayName("build.json");
  const auto text = sceneSource_->Read("build.json");
  if (!text) throw SceneLoadError(display + ": missing; the scene directory needs a build.json listing the scenes");
  const nlohmann::json j = scenedata::ParseSceneJson(display, *text);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw SceneLoadError(display + ": needs \"scenes\": a list of {\"name\", \"file\"} in build order");
  // Filled aside and moved into place at the end, so a faulty entry leaves build_ untouched and
  // the next call reads the file again.
  std::vector<BuildEntry> build;
  for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
    const auto& s = j["scenes"][i];
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
        !s["file"].is_string())
      throw SceneLoadError(fmt::format("{}: scenes[{}]: needs \"name\" and \"file\" texts", display, i));
    const std::string file = s["file"].get<std::string>();
    // Two dots in a row are refused anywhere, even within a name such as a..json.
    if (file.find("..") != std::string::npos || (!file.empty() && file.front() == '/'))
      throw SceneLoadError(fmt::format("{}: scenes[{}]: file '{}' must be a path inside the scene directory",
                                       display, i, file));
    build.push_back({s["name"].get<std::string>(), file});
  }
  build_ = std::move(build);
  buildLoaded_ = true;
}

int Engine::sceneCount() const {
  // The build list is read on first use, even from const methods, so this first call can throw
  // SceneLoadError.
  const_cast<Engine*>(this)->LoadBuildList();
  return static_cast<int>(build_.size());
}

const std::string& Engine::SceneName(int buildIndex) const {
  const_cast<Engine*>(this)->LoadBuildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size()))
    throw SceneLoadError(fmt::format("no scene at build index {}; the build has {}", buildIndex, build_.size()));
  return build_[static_cast<std::size_t>(buildIndex)].name;
}

int Engine::SceneIndex(std::string_view name) const {
  const_cast<Engine*>(this)->LoadBuildList();
  // When two scenes share a name, the lower build index is returned.
  for (std::size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<Scene> Engine::BuildScene(int buildIndex) {
  LoadBuildList();
  // SceneName also checks the index, so it must come before the direct access to build_ below. The
  // new scene is not active yet; ReplaceScene does that.
  const std::string& name = SceneName(buildIndex);
  const std::string& file = build_[static_cast<std::size_t>(buildIndex)].file;
  const auto text = sceneSource_->Read(file);
  if (!text)
    throw SceneLoadError(sceneSource_->DisplayName(file) + ": missing; build.json names it for scene '" + name + "'");
  return scenedata::BuildScene(*this, sceneSource_->DisplayName(file), *text, name, buildIndex, sceneSource_.get());
}

void Engine::LoadScene(int buildIndex) {
  if (inFrame_) {
    SceneName(buildIndex);  // a bad index fails at the call
    // Only one request is kept: a later LoadScene in the same frame replaces an earlier one.
    deferredLoad_ = buildIndex;
    return;
  }
  // Between frames the switch happens at once and a load error reaches the caller; a deferred load
  // has its error logged instead.
  ReplaceScene(BuildScene(buildIndex));
}

void Engine::LoadScene(std::string_view name) {
  const int index = SceneIndex(name);
  if (index < 0) throw SceneLoadError("no scene named '" + std::string(name) + "' in build.json");
  LoadScene(index);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  try {
    // The file is read and the scene built during this call; only the switch waits. Asked for in
    // frame 10, it is ready from frame 11 and takes over at the end of that frame at the earliest.
    asyncLoads_.push_back(PendingAsync{BuildScene(buildIndex), op, frameCount_ + 1});
  } catch (const SceneLoadError& e) {
    // A failed load also counts as done, so a caller waiting on the operation does not wait for
    // ever.
    op->error_ = e.what();
    op->done_ = true;
    log_.Write(LogLevel::Error, e.what());
  }
  return op;
}

void Engine::LoadSceneFromText(std::string_view fileName, std::string_view json, std::string sceneName) {
  // It replaces the scene at once: inside a frame that would free the caller.
  if (inFrame_)
    throw std::logic_error("Engine::LoadSceneFromText called inside a frame; call it between frames, "
                           "or use LoadScene, which waits for the frame's end");
  if (sceneName.empty()) {
    // The file name without folder and extension names the scene: levels/arena.json becomes arena.
    sceneName = std::filesystem::path(std::string(fileName)).stem().string();
  }
  ReplaceScene(
      scenedata::BuildScene(*this, std::string(fileName), json, std::move(sceneName), -1, sceneSource_.get()));
}

bool Engine::isLoading() const { return !asyncLoads_.empty() || deferredLoad_.has_value(); }

void Engine::RunDeferredLoads() {
  if (deferredLoad_) {
    const int index = *deferredLoad_;
    deferredLoad_.reset();
    try {
      // BuildScene throws before ReplaceScene begins, so a load that fails while building leaves
      // the present scene running.
      ReplaceScene(BuildScene(index));
    } catch (const SceneLoadError& e) {
      log_.Write(LogLevel::Error, e.what());
    }
    // At most one scene is switched per frame; asynchronous loads wait for a later one.
    return;
  }
  if (!asyncLoads_.empty() && asyncLoads_.front().readyFrame <= frameCount_) {
    // Taken off the list first, because hooks run by ReplaceScene may request more loads and move
    // the vector's elements.
    PendingAsync next = std::move(asyncLoads_.front());
    asyncLoads_.erase(asyncLoads_.begin());
    ReplaceScene(std::move(next.scene));
    next.op->done_ = true;
  }
}

void Engine::ReplaceScene(std::unique_ptr<Scene> next) {
  for (const auto& root : activeScene_->roots_) DestroyTree(*root);
  pool_.Clear();
  eventSystem_.Forget();
  needsCompact_ = true;
  // Compact must run before the assignment below: it clears the engine's lists of plain pointers
  // to components which that assignment frees, graveyard included.
  Compact();
  activeScene_ = std::move(next);
  // Roots may be added while waking (a component spawning in Awake); wake the loaded ones.
  std::vector<SceneObject*> roots;
  for (const auto& r : activeScene_->roots_) roots.push_back(r.get());
  for (SceneObject* root : roots) Wake(*root);
}

// --- registries ------------------------------------------------------------

template <class T>
void Engine::AddTo(std::vector<T*>& list, T& item) {
  // The largest size_t value marks an item as unregistered, so registering twice has no effect.
  if (item.slot_ != static_cast<std::size_t>(-1)) return;
  item.slot_ = list.size();
  list.push_back(&item);
}
template <class T>
void Engine::RemoveFrom(std::vector<T*>& list, std::size_t& holes, T& item) {
  const std::size_t slot = item.slot_;
  if (slot == static_cast<std::size_t>(-1)) return;
  // A hole keeps every other entry where it stands, so a walk in progress
  // neither skips nor repeats one, and picks and steps keep registration order;
  // closing the holes once half the list is holes keeps removal linear overall.
  list[slot] = nullptr;
  item.slot_ = static_cast<std::size_t>(-1);
  ++holes;
  // With ten entries the sixth removal closes the holes, as 12 is more than 10. Inside a frame the
  // entries must not move, so Compact does it at the end.
  if (!inFrame_ && holes * 2 > list.size()) CloseHoles(list, holes);
}
template <class T>
void Engine::CloseHoles(std::vector<T*>& list, std::size_t& holes) {
  if (holes == 0) return;
  std::erase(list, nullptr);
  // RemoveFrom finds an item by its slot, so the slots are renumbered after entries have moved up.
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->slot_ = i;
  holes = 0;
}

void Engine::RegisterAgent(NavMeshAgent& agent) { AddTo(agents_, agent); }
void Engine::UnregisterAgent(NavMeshAgent& agent) { RemoveFrom(agents_, agentHoles_, agent); }
void Engine::RegisterCollider(Collider& collider) { AddTo(colliders_, collider); }
void Engine::UnregisterCollider(Collider& collider) { RemoveFrom(colliders_, colliderHoles_, collider); }

Camera* Engine::mainCamera() {
  // The result is cached even when no camera was found; a new search waits until the dirty flag is
  // set again.
  if (mainCameraDirty_) {
    mainCamera_ = nullptr;
    // The list is in the order of awakening, so among several matching cameras the one that awoke
    // first is taken.
    for (Component* c : components_) {
      auto* camera = dynamic_cast<Camera*>(c);
      if (camera && camera->isActiveAndEnabled() && !camera->destroyed_ && camera->gameObject().CompareTag("MainCamera")) {
        mainCamera_ = camera;
        break;
      }
    }
    mainCameraDirty_ = false;
  }
  return mainCamera_;
}

bool Engine::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  Collider* best = nullptr;
  float bestDistance = maxDistance;
  for (Collider* c : colliders_) {
    if (!c) continue;
    // Each hit shortens the reach of the later tests. The first hit may lie exactly at
    // maxDistance; after that only a strictly nearer one wins, so on a tie the collider registered
    // earlier stays.
    if (auto t = c->Intersect(ray, bestDistance); t && (!best || *t < bestDistance)) {
      best = c;
      bestDistance = *t;
    }
  }
  // On a miss, hit keeps what the caller had in it.
  if (!best) return false;
  hit.collider = best;
  hit.distance = bestDistance;
  hit.point = ray.GetPoint(bestDistance);
  return true;
}

bool Engine::Press(std::string_view path) {
  SceneObject* object = Find(path);
  if (!object || !object->activeInHierarchy()) return false;
  auto* button = object->GetComponent<ui::Button>();
  if (!button) return false;
  // A click may load a scene; the load waits until the button's calls are
  // done, as it would inside a frame, so the button is not freed under them.
  const bool outside = !inFrame_;
  inFrame_ = true;
  const bool clicked = button->Click();
  // A press made during a frame leaves the load, the clean-up and the quit to the Step that is
  // already running.
  if (outside) {
    RunDeferredLoads();
    Compact();
    if (quitRequested_ && !quitDelivered_) Quit();
    inFrame_ = false;
  }
  return clicked;
}

// --- screen and application ----------------------------------------------

void Engine::SetResolution(int width, int height, bool fullScreen) {
  // A size that is not positive is ignored as a whole, the full-screen flag included.
  if (width <= 0 || height <= 0) return;
  screenWidth_ = width;
  screenHeight_ = height;
  fullScreen_ = fullScreen;
}

void Engine::Pause(bool paused) {
  paused_ = paused;
  // What the notices save (balances, stocks) is one commit.
  PreferenceStore::Batch batch{*prefs_};
  // The walk uses a copy because callbacks may create components; those added meanwhile are not
  // notified.
  const std::vector<Component*> targets = components_;
  for (Component* c : targets) {
    // Only the object has to be active: a disabled component on it is told about the pause as
    // well.
    if (c->destroyed_ || !c->owner_->activeInHierarchy_) continue;
    Contain(c->typeName() + ".OnApplicationPause on '" + c->gameObject().path() + "'",
            [&] { c->OnApplicationPause(paused); });
  }
}

void Engine::Quit() {
  quitRequested_ = true;
  if (quitDelivered_) return;
  // Set before the hooks run, so a hook that calls Quit returns at once and the notice goes out a
  // single time.
  quitDelivered_ = true;
  PreferenceStore::Batch batch{*prefs_};  // as for Pause
  const std::vector<Component*> targets = components_;
  for (Component* c : targets) {
    if (c->destroyed_ || !c->owner_->activeInHierarchy_) continue;
    CallHook(*c, "OnApplicationQuit", &Component::OnApplicationQuit);
  }
}

}  // namespace gloam
