#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/core/Log.h>
#include <gloamrest/engine/core/ObjectPool.h>
#include <gloamrest/engine/core/Routine.h>
#include <gloamrest/engine/core/Scene.h>
#include <gloamrest/engine/core/SceneManager.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/device/Input.h>
#include <gloamrest/engine/device/Screen.h>
#include <gloamrest/engine/media/SoundNotices.h>
#include <gloamrest/engine/ui/EventSystem.h>
#include <gloamrest/engine/world/Physics2D.h>
#include <gloamrest/services/AdsSdk.h>
#include <gloamrest/services/Browser.h>
#include <gloamrest/services/InAppStore.h>
#include <gloamrest/services/NetworkTransport.h>
#include <gloamrest/services/ProfileInUseError.h>
#include <gloamrest/services/PreferenceStore.h>
#include <gloamrest/services/SecureStore.h>
#include <gloamrest/services/Settings.h>

namespace gloam {

class Camera;
class Collider;
class ProfileLock;
class NavMeshAgent;
class RoutineScheduler;
class SceneSource;
struct Ray;
struct RaycastHit;
namespace internal {
struct EngineAccess;
}

/// What an Engine is made with. Every field has a default: `gloam::Engine engine{}` runs the
/// compiled-in scenes on in-memory stores with seed 0 on a 1920x1080 screen.
struct EngineOptions {
  /// Where prefs.sqlite, secure.sqlite, device-id and settings.toml live; the folder is made
  /// when missing. Without one the engine runs on in-memory stores, built-in settings and a
  /// fixed device id, and writes nothing to disk. The engine holds the profile for as long
  /// as it lives: another engine on it waits for it (`[profile] lock_wait_ms`, ten seconds by
  /// default) and then throws a StoreError naming the holder. A folder that cannot be made or
  /// written, or a damaged store file, makes the constructor throw StoreError.
  std::optional<std::filesystem::path> profileDir;
  /// A settings file to read instead of `settings.toml` in the profile dir; a file that does
  /// not load makes the constructor throw SettingsError naming the file and the setting.
  std::optional<std::filesystem::path> settingsFile;
  /// Settings given in code; they win over any file.
  std::optional<Settings> settings;
  /// Scene data directory (holding build.json); without one, the compiled-in scenes.
  std::optional<std::filesystem::path> sceneDir;
  /// The preference store to use; null: prefs.sqlite in the profile dir, else in memory.
  std::unique_ptr<PreferenceStore> prefs;
  /// The device identifier; unset: the one kept in the profile dir (made on first use), else
  /// a fixed one.
  std::optional<std::string> deviceId;
  /// The network time exchanges; null: real sockets.
  std::shared_ptr<NetworkTransport> network;
  /// null: secure.sqlite in the profile dir (opened on first use), else in memory.
  std::unique_ptr<SecureStore> secureStore;
  /// The in-app store; null: the sandbox store.
  std::unique_ptr<InAppStore> store;
  /// null: the desktop's opener with a profile dir, else one that only records.
  std::unique_ptr<gloam::Browser> browser;
  /// The ads service; null: the sandbox ads.
  std::unique_ptr<AdsSdk> ads;
  /// Called with every log entry as it is written; null: entries are kept in memory only.
  EngineLog::Sink logSink;

  /// Seed of the generator behind Random: one seed and one input log replay a match exactly.
  std::uint32_t seed = 0;
  /// The screen in pixels; the game's layout is made for 1920x1080 and scales to others.
  int screenWidth = 1920;
  /// Height in pixels.
  int screenHeight = 1080;
  /// The display modes Screen offers, largest last; empty: a common phone and desktop list
  /// up to the screen size.
  std::vector<Resolution> displayModes;
};

/// One running game. While it lives it is the current engine of the thread that made it and
/// the static faces (Time, Random, Input, Prefs, SceneManager, ObjectPool, Log, Screen,
/// Application) reach it; use it on that thread only. Engines made on one thread nest: the
/// newest is current until it is destroyed, so destroy them in the reverse order. N engines
/// on N threads run side by side.
///
/// The host drives it between frames: inject input (`input()`), `Step`, then read what the
/// frame left (sounds, the draw view, the scene's objects). docs/frame.md tells what a frame
/// does, in which order.
class Engine {
public:
  /// Opens the services the options name (see EngineOptions for what it throws) and starts
  /// with an empty active scene; load one with LoadScene.
  explicit Engine(EngineOptions options = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  /// Destroys every object (OnDisable and OnDestroy run, with the engine still current) and
  /// lets the profile go.
  ~Engine();

  /// The current engine of this thread; throws std::logic_error when there is none (every
  /// static face but Log and Application::isPlaying throws the same).
  static Engine& Current();
  /// The current engine of this thread, or null.
  static Engine* TryCurrent();

  // --- frames ---
  /// One frame of `realDt` seconds of real time, usually frameInterval() (1/60). Negative
  /// or NaN counts as 0. Exceptions of hooks, routines and callbacks are logged, not thrown;
  /// quit notices at the frame's end may throw StoreError (see Quit). Called inside a frame
  /// (from a hook) it throws std::logic_error and does nothing.
  void Step(float realDt);
  /// Steps round(seconds / frameInterval()) frames of frameInterval() each, at least one;
  /// stops early once the quit notices have gone out.
  void RunFor(float seconds);
  /// Seconds of one frame at the target frame rate: 1/60 while no rate is set, never below
  /// 1/1000.
  float frameInterval() const;
  /// Frames stepped so far; inside a Step, the number of that frame (the first is 1).
  std::uint64_t frameCount() const { return frameCount_; }
  /// Game seconds since the engine was made: the sum of every frame's deltaTime().
  double time() const { return time_; }
  /// Game seconds of the current (or last) frame: its real seconds times the time scale.
  float deltaTime() const { return deltaTime_; }
  /// 1 by default; 0 holds game time (waits in game time hold, input still works).
  float timeScale() const { return timeScale_; }
  /// Takes effect from the next Step; a negative scale counts as 0.
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  /// Real seconds since the engine was made, as given to Step.
  double unscaledTime() const { return unscaledTime_; }
  /// Real seconds of the current (or last) frame.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }

  // --- scenes ---
  /// Scenes in build.json. Every call of this group reads build.json on first use and
  /// throws SceneLoadError when it is missing or malformed.
  int sceneCount() const;
  /// The name of a scene in the build; throws SceneLoadError for an index outside it.
  const std::string& SceneName(int buildIndex) const;
  /// The build index of a scene, names compared exactly; -1 when not in the build.
  int SceneIndex(std::string_view name) const;
  /// Replaces the active scene: the old one's components get OnDisable and OnDestroy, the
  /// pool forgets its clones, objects kept with DontDestroyOnLoad stay, and the new scene's
  /// components wake (Awake, OnEnable; Start in the next frame). Every pointer into the old
  /// scene is freed. Called outside a frame the load is immediate and throws SceneLoadError
  /// on a bad index or bad data, leaving the scene as it was. Called inside a frame a bad
  /// index throws at the call and the load happens at the end of the frame; bad data is
  /// then logged and the scene stays. A later call in the same frame wins.
  void LoadScene(int buildIndex);
  /// As LoadScene(int); throws SceneLoadError for a name that is not in the build.
  void LoadScene(std::string_view name);
  /// Reads and builds the scene now and lets it take over at the end of the next frame (of
  /// the frame after, when called inside one); the operation is done from then on. A bad
  /// index or bad data gives an operation already done and failed, and an error in the log.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  /// Loads scene data given as text as the active scene, at once, with build index -1 and
  /// `sceneName` (default: the file name without extension); includes are read from the
  /// scene directory. For tests and tools. Throws SceneLoadError naming `fileName` on bad
  /// data (the scene stays as it was); throws std::logic_error inside a frame.
  void LoadSceneFromText(std::string_view fileName, std::string_view json, std::string sceneName = {});
  /// The active scene; an empty one (build index -1) until a scene is loaded.
  Scene& activeScene() { return *activeScene_; }
  /// True while a load asked for inside a frame, or a background load, waits.
  bool isLoading() const;

  // --- objects ---
  /// The object with this name anywhere in the active scene, then among the persistent
  /// objects (depth first, inactive ones too), or, when the text holds a '/', the object at
  /// that path from a root ("Canvas/AgainButton"). Null when there is none; destroyed objects
  /// are never found. Walks the tree: look up once and keep the pointer, not every frame.
  SceneObject* Find(std::string_view nameOrPath) const;
  /// A new active object under `parent` (null: a root of the active scene). Components added
  /// to it run Awake and OnEnable inside AddComponent, and Start at the next start phase
  /// of a frame (docs/frame.md).
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// An object that does not run until the engine wakes it (templates build clones this
  /// way); a host has no way to wake it: use CreateObject.
  SceneObject& CreateDormant(std::string name, SceneObject* parent = nullptr);
  /// A new clone of a template, named `<template>(Clone)`, under `parent` (null: a root of
  /// the active scene); its Awake and OnEnable run inside the call and the spawn observer is
  /// told. Not a pool clone: recycling it destroys it.
  SceneObject& Instantiate(const Template& prefab, SceneObject* parent = nullptr);
  /// A new root clone placed at a world position and rotation before it wakes, so that its
  /// enable step sees where it stands.
  SceneObject& Instantiate(const Template& prefab, Vector3 position, Quaternion rotation);
  /// Destroys the object and everything under it now: their components get OnDisable (the
  /// live ones) and OnDestroy, their routines end, Find no longer sees them. They leave the
  /// tree at the end of the frame and stay readable (isDestroyed()) until their scene
  /// unloads. Null or an object already destroyed: nothing.
  void Destroy(SceneObject* object);
  /// Destroys one component: OnDisable if it was live, its routines end, OnDestroy if it had
  /// woken. It stays readable, but lookups pass over it. Null or already destroyed: nothing.
  void Destroy(Component* component);
  /// Keeps the object's root (and all under it) alive across scene loads, among the
  /// persistent objects that Find also searches. Null or already persistent: nothing.
  void DontDestroyOnLoad(SceneObject* object);
  /// The object pool (ObjectPool's static faces reach the current engine's).
  ObjectPool& pool() { return pool_; }
  /// Told of every clone made or reused from a template (pool spawns and
  /// Instantiate), for tools that count what a match brought in.
  using SpawnObserver = std::function<void(const Template& prefab, SceneObject& clone)>;
  /// Sets the one spawn observer, replacing the last; an empty function removes it.
  void SetSpawnObserver(SpawnObserver observer) { spawnObserver_ = std::move(observer); }

  /// The application's single shared instance of a component type, made on demand on an
  /// object of its own that survives scene loads (made again if that object was destroyed).
  template <class T>
  T& Shared() {
    auto it = shared_.find(std::type_index(typeid(T)));
    if (it != shared_.end() && !it->second->gameObject().isDestroyed()) return *static_cast<T*>(it->second);
    SceneObject& holder = CreateObject(std::string("[Shared] ") + typeid(T).name());
    DontDestroyOnLoad(&holder);
    T* instance = holder.AddComponent<T>();
    shared_[std::type_index(typeid(T))] = instance;
    return *instance;
  }

  // --- input: the host injects, game code reads through gloam::Input ---
  /// Where a host injects input; what it injects between frames becomes visible at the start
  /// of the next Step, for that frame only.
  InputState& input() { return input_; }
  /// Turns each frame's primary button and touches into pointer events on widgets, at the
  /// start of the frame.
  ui::EventSystem& eventSystem() { return eventSystem_; }

  // --- what the frame and the picks walk ---
  /// The 2D shapes whose contacts each frame works out, before the Updates.
  gloam::Physics2D& physics2D() { return physics2D_; }
  /// The first live camera tagged "MainCamera" (in creation order), or null; looked up
  /// again when a camera is enabled or disabled.
  Camera* mainCamera();
  /// The nearest live 3D collision shape the ray meets within `maxDistance` world units:
  /// fills `hit` and returns true; false, `hit` untouched, when there is none.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance);
  /// Clicks the button widget at `path` (a name or a path, as Find), as a player's tap
  /// would. False when nothing is there, the object is inactive, it has no ui::Button, or
  /// the button is not interactable or not active and enabled. Called outside a frame, a
  /// scene load or quit the click asks for happens before it returns; inside one, at the
  /// frame's end.
  bool Press(std::string_view path);

  /// 0..1, the volume every sound plays at on top of its own; stored as given, read as
  /// clamped to 0..1 by the sound notices.
  float masterVolume() const { return masterVolume_; }
  /// Sets the master volume (0..1); the sound notices tell a listening host.
  void SetMasterVolume(float volume) { masterVolume_ = volume; }
  /// The sounds the game starts and stops, as notices a host drains after each
  /// Step (see SoundNotices); silent until the host calls sounds().Listen(true).
  SoundNotices& sounds() { return sounds_; }
  /// Animators keep a record of their latest changes (Animator::changes) only
  /// while this is on: tests and tools turn it on, the game does not pay for it.
  void KeepAnimatorChanges(bool keep) { keepAnimatorChanges_ = keep; }
  /// Whether animators keep their record of changes (off unless turned on).
  bool keepsAnimatorChanges() const { return keepAnimatorChanges_; }

  // --- services ---
  /// The preference store (Prefs reaches it); its writes throw StoreError on failure.
  PreferenceStore& prefs() { return *prefs_; }
  /// The settings in effect: the options' settings when given, else the settings file over
  /// the built-in defaults.
  const Settings& settings() const { return settings_; }
  /// The install's device identifier (SystemInfo::deviceUniqueIdentifier).
  const std::string& deviceId() const { return deviceId_; }
  /// The network time exchanges.
  NetworkTransport& network() { return *network_; }
  /// The secure store, opened on first use so that a bad file only fails what needs it;
  /// throws StoreError when it cannot be opened.
  SecureStore& secure();
  /// The in-app store; what it answers is delivered at the start of each Step.
  InAppStore& store() { return *store_; }
  /// The browser Application::OpenURL hands links to.
  gloam::Browser& browser() { return *browser_; }
  /// The ads service; what it tells is delivered at the start of each Step.
  AdsSdk& ads() { return *ads_; }
  /// The engine log: hook failures, load errors, warnings.
  EngineLog& log() { return log_; }
  /// The seeded generator behind Random. A draw from it outside the game's own draws
  /// changes what a seed replays.
  std::mt19937& rng() { return rng_; }
  /// The profile dir the engine was made with, if any.
  const std::optional<std::filesystem::path>& profileDir() const { return options_.profileDir; }

  // --- screen and application ---
  /// The screen in pixels (Screen::width, Screen::height).
  int screenWidth() const { return screenWidth_; }
  /// Height in pixels.
  int screenHeight() const { return screenHeight_; }
  /// True by default.
  bool fullScreen() const { return fullScreen_; }
  /// Sets the screen size in pixels and the full-screen flag; a width or height of 0 or
  /// less is ignored (nothing changes).
  void SetResolution(int width, int height, bool fullScreen);
  /// The display modes, largest last (see EngineOptions::displayModes).
  const std::vector<Resolution>& displayModes() const { return displayModes_; }
  /// Frames per second the host aims for; -1 (not set) until the game or host sets one.
  int targetFrameRate() const { return targetFrameRate_; }
  /// Stored as given; frameInterval() reads 0 or less as 60 and caps it at 1000.
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  /// Delivers OnApplicationPause(paused) now to every woken component of an active object,
  /// enabled or not, in creation order; what they save is one commit of the preference
  /// store. An exception in one is logged and the others still hear it; throws StoreError
  /// when the store cannot begin or commit that commit.
  void Pause(bool paused);
  /// Delivers OnApplicationQuit now, as Pause does, once: later calls do nothing. Afterwards
  /// RunFor steps no more; a host ends its loop when quitRequested() is true.
  void Quit();
  /// The last Pause given; false at first.
  bool paused() const { return paused_; }
  /// True once the game (Application::Quit) or the host asked to quit.
  bool quitRequested() const { return quitRequested_; }
  /// Asks to quit; the notices go out at the end of the current (or next) frame.
  void RequestQuit() { quitRequested_ = true; }

  /// Runs `fn`, logging an exception that escapes it as `exception in <what>: <message>`;
  /// returns normally either way.
  void Contain(std::string_view what, const std::function<void()>& fn);

  /// Routines started and not yet ended.
  std::size_t pendingRoutines() const;
  /// True inside Step (and inside the click of a Press).
  bool inFrame() const { return inFrame_; }

private:
  // The pool, the component base and the engine's own components reach these
  // through internal::EngineAccess (not installed).
  friend struct internal::EngineAccess;
  void Wake(SceneObject& root);  // hands a built (dormant) tree to the engine
  void ComponentAttached(Component& c);
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(Component& owner, RoutineId id);
  void StopAllRoutines(Component& owner);
  void ActivationChanged(Component& c);  // re-evaluates OnEnable / OnDisable
  void RegisterAgent(NavMeshAgent& agent);
  void UnregisterAgent(NavMeshAgent& agent);
  void RegisterCollider(Collider& collider);
  void UnregisterCollider(Collider& collider);
  void CameraChanged() { mainCameraDirty_ = true; }
  void NotifySpawn(const Template& prefab, SceneObject& clone) {
    if (spawnObserver_) spawnObserver_(prefab, clone);
  }

  void CallHook(Component& c, const char* hook, void (Component::*fn)());
  // Logs the exception in flight, escaped from `hook` of `c`.
  void ReportHookFailure(Component& c, const char* hook);
  void Awaken(Component& c);
  void Enable(Component& c);
  void Disable(Component& c);
  void DestroyComponent(Component& c);
  void DestroyTree(SceneObject& object);
  void RunStarts();
  void RunUpdates();
  void ResumeRoutines();
  void RunDeferredLoads();
  void ReplaceScene(std::unique_ptr<Scene> next);
  std::unique_ptr<Scene> BuildScene(int buildIndex);
  void Compact();
  void LoadBuildList();
  template <class T>
  static void AddTo(std::vector<T*>& list, T& item);
  template <class T>
  void RemoveFrom(std::vector<T*>& list, std::size_t& holes, T& item);
  template <class T>
  static void CloseHoles(std::vector<T*>& list, std::size_t& holes);

  EngineOptions options_;
  Engine* previous_ = nullptr;

  // services; the lock is declared first so that it is let go last
  std::unique_ptr<ProfileLock> profileLock_;
  std::unique_ptr<PreferenceStore> prefs_;
  Settings settings_;
  std::string deviceId_;
  std::shared_ptr<NetworkTransport> network_;
  std::unique_ptr<SecureStore> secure_;
  std::unique_ptr<InAppStore> store_;
  std::unique_ptr<gloam::Browser> browser_;
  std::unique_ptr<AdsSdk> ads_;
  EngineLog log_;
  std::mt19937 rng_;
  std::unique_ptr<SceneSource> sceneSource_;

  // time
  std::uint64_t frameCount_ = 0;
  double time_ = 0;
  float deltaTime_ = 0;
  float timeScale_ = 1;
  double unscaledTime_ = 0;
  float unscaledDeltaTime_ = 0;
  bool inFrame_ = false;

  // scenes
  struct BuildEntry {
    std::string name;
    std::string file;
  };
  std::vector<BuildEntry> build_;
  bool buildLoaded_ = false;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistent_;
  std::optional<int> deferredLoad_;
  struct PendingAsync {
    std::unique_ptr<Scene> scene;
    std::shared_ptr<AsyncOperation> op;
    std::uint64_t readyFrame;
  };
  std::vector<PendingAsync> asyncLoads_;

  // components, in creation order
  std::vector<Component*> components_;
  std::vector<Component*> startQueue_;
  // Those with an Update of their own, in creation order.
  std::vector<Component*> updates_;
  bool needsCompact_ = false;

  std::unique_ptr<RoutineScheduler> routines_;

  InputState input_;
  ui::EventSystem eventSystem_{*this};
  // In registration order; a removal leaves a hole (null) that closes outside a frame.
  std::vector<NavMeshAgent*> agents_;
  std::vector<Collider*> colliders_;
  std::size_t agentHoles_ = 0;
  std::size_t colliderHoles_ = 0;
  gloam::Physics2D physics2D_;
  Camera* mainCamera_ = nullptr;
  bool mainCameraDirty_ = true;
  float masterVolume_ = 1.0f;
  SoundNotices sounds_{*this};
  bool keepAnimatorChanges_ = false;

  ObjectPool pool_;
  SpawnObserver spawnObserver_;
  std::unordered_map<std::type_index, Component*> shared_;

  int screenWidth_;
  int screenHeight_;
  bool fullScreen_ = true;
  std::vector<Resolution> displayModes_;
  int targetFrameRate_ = -1;
  bool paused_ = false;
  bool quitRequested_ = false;
  bool quitDelivered_ = false;
};

/// Scene data that does not load, or a scene that is not in the build. The message names
/// the file, the object path and the field, and says what is wrong.
class SceneLoadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace gloam
