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

struct EngineOptions {
  // Where prefs.sqlite, device-id and settings.toml live. Without one the
  // engine runs on in-memory stores, built-in settings and a fixed device id.
  // The engine holds the profile for as long as it lives: another engine on
  // it waits for it (`[profile] lock_wait_ms`, ten seconds by default) and
  // then throws ProfileInUseError naming the holder.
  std::optional<std::filesystem::path> profileDir;
  // A settings file to read instead of `settings.toml` in the profile dir.
  std::optional<std::filesystem::path> settingsFile;
  // Settings given in code; they win over any file.
  std::optional<Settings> settings;
  // Scene data directory (holding build.json); without one, the compiled-in scenes.
  std::optional<std::filesystem::path> sceneDir;
  // Service overrides.
  std::unique_ptr<PreferenceStore> prefs;
  std::optional<std::string> deviceId;
  std::shared_ptr<NetworkTransport> network;  // null: real sockets
  std::unique_ptr<SecureStore> secureStore;   // null: secure.sqlite in the profile dir, else in memory
  std::unique_ptr<InAppStore> store;          // null: the sandbox store
  // null: the desktop's opener with a profile dir, else one that only records.
  std::unique_ptr<gloam::Browser> browser;
  std::unique_ptr<AdsSdk> ads;                // null: the sandbox ads
  EngineLog::Sink logSink;  // null: entries are kept in memory only

  std::uint32_t seed = 0;
  int screenWidth = 1920;
  int screenHeight = 1080;
  std::vector<Resolution> displayModes;  // empty: a common phone and desktop list
};

// One running game. While it lives it is the current engine of its thread and
// the static faces (Time, Random, Prefs, SceneManager, ObjectPool, Log, Screen,
// Application) reach it.
class Engine {
public:
  explicit Engine(EngineOptions options = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine& Current();
  static Engine* TryCurrent();

  // --- frames ---
  // One frame of `realDt` seconds.
  void Step(float realDt);
  // Steps at the target frame rate until `seconds` of real time have run.
  void RunFor(float seconds);
  float frameInterval() const;  // 1 / target frame rate
  std::uint64_t frameCount() const { return frameCount_; }
  double time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  double unscaledTime() const { return unscaledTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }

  // --- scenes ---
  int sceneCount() const;
  const std::string& SceneName(int buildIndex) const;
  int SceneIndex(std::string_view name) const;  // -1 when not in the build
  // Called outside a frame the load is immediate and throws SceneLoadError on
  // bad data; called inside one it happens at the end of the frame.
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Loads scene data given as text, as the active scene (tests, tools).
  void LoadSceneFromText(std::string_view fileName, std::string_view json, std::string sceneName = {});
  Scene& activeScene() { return *activeScene_; }
  bool isLoading() const;

  // --- objects ---
  // By name anywhere in the active scene and the persistent objects, or by path.
  SceneObject* Find(std::string_view nameOrPath) const;
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // An object that does not run until Wake (templates build clones this way).
  SceneObject& CreateDormant(std::string name, SceneObject* parent = nullptr);
  SceneObject& Instantiate(const Template& prefab, SceneObject* parent = nullptr);
  // A new clone placed before it wakes, so its enable step sees where it stands.
  SceneObject& Instantiate(const Template& prefab, Vector3 position, Quaternion rotation);
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Keeps a root object alive across scene loads.
  void DontDestroyOnLoad(SceneObject* object);
  ObjectPool& pool() { return pool_; }
  // Told of every clone made or reused from a template (pool spawns and
  // Instantiate), for tools that count what a match brought in.
  using SpawnObserver = std::function<void(const Template& prefab, SceneObject& clone)>;
  void SetSpawnObserver(SpawnObserver observer) { spawnObserver_ = std::move(observer); }

  // The application's single shared instance of a component type, made on demand
  // on an object of its own that survives scene loads.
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
  InputState& input() { return input_; }
  ui::EventSystem& eventSystem() { return eventSystem_; }

  // --- what the frame and the picks walk ---
  gloam::Physics2D& physics2D() { return physics2D_; }
  // The first live camera tagged "MainCamera", or null.
  Camera* mainCamera();
  // The first live collision shape along the ray.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance);
  // Clicks the button widget at `path`, as a player's tap would; false when
  // there is no live, interactable button there.
  bool Press(std::string_view path);

  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume) { masterVolume_ = volume; }
  /// The sounds the game starts and stops, as notices a host drains after each
  /// Step (see SoundNotices); silent until the host calls sounds().Listen(true).
  SoundNotices& sounds() { return sounds_; }

  // --- services ---
  PreferenceStore& prefs() { return *prefs_; }
  const Settings& settings() const { return settings_; }
  const std::string& deviceId() const { return deviceId_; }
  NetworkTransport& network() { return *network_; }
  // Opened on first use, so that a bad file only fails what needs it; throws StoreError.
  SecureStore& secure();
  InAppStore& store() { return *store_; }
  gloam::Browser& browser() { return *browser_; }
  AdsSdk& ads() { return *ads_; }
  EngineLog& log() { return log_; }
  std::mt19937& rng() { return rng_; }
  const std::optional<std::filesystem::path>& profileDir() const { return options_.profileDir; }

  // --- screen and application ---
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  bool fullScreen() const { return fullScreen_; }
  void SetResolution(int width, int height, bool fullScreen);
  const std::vector<Resolution>& displayModes() const { return displayModes_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Application notices, delivered to every live component.
  void Pause(bool paused);
  void Quit();
  bool paused() const { return paused_; }
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // Runs `fn`, logging an exception that escapes it with `what` as context.
  void Contain(std::string_view what, const std::function<void()>& fn);

  std::size_t pendingRoutines() const;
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
  static void RemoveFrom(std::vector<T*>& list, T& item);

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
  std::vector<NavMeshAgent*> agents_;
  std::vector<Collider*> colliders_;
  gloam::Physics2D physics2D_;
  Camera* mainCamera_ = nullptr;
  bool mainCameraDirty_ = true;
  float masterVolume_ = 1.0f;
  SoundNotices sounds_{*this};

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

// Scene data that does not load. The message names the file, the object path
// and the field, and says what is wrong.
class SceneLoadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace gloam
