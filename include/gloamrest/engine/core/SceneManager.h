#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace gloam {

class Scene;

/// A background scene load: done on a later frame, when the new scene has taken over
/// (or at once, when the load failed).
class AsyncOperation {
public:
  /// True once the new scene has taken over, or the load has failed.
  bool isDone() const { return done_; }
  /// 0.9 while the built scene waits to take over, 1 when done.
  float progress() const { return done_ ? 1.0f : 0.9f; }
  /// True when the load failed; error() says why (the same text is in the engine log).
  bool failed() const { return !error_.empty(); }
  /// Why the load failed; empty while it has not.
  const std::string& error() const { return error_; }

private:
  friend class Engine;
  bool done_ = false;
  std::string error_;
};

/// Static face of the current engine's scenes (see Engine's scene calls for the details).
/// Every call throws std::logic_error when no engine is current on this thread.
class SceneManager {
public:
  /// Called inside a frame, the load happens at the end of that frame; an index or a name
  /// not in the build throws SceneLoadError at the call.
  static void LoadScene(int buildIndex);
  /// As LoadScene(int), by name.
  static void LoadScene(std::string_view name);
  /// A background load that takes over on a later frame; an index or a name not in the
  /// build gives an operation already done and failed.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  /// As LoadSceneAsync(int), by name.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  /// The active scene.
  static Scene& GetActiveScene();
  /// Scenes in build.json.
  static int sceneCountInBuildSettings();
};

}  // namespace gloam
