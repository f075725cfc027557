#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace gloam {

class Scene;

// A background scene load: done on a later frame, when the new scene has taken over.
class AsyncOperation {
public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : 0.9f; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

private:
  friend class Engine;
  bool done_ = false;
  std::string error_;
};

// Static face of the current engine's scenes.
class SceneManager {
public:
  // Called inside a frame, the load happens at the end of that frame.
  static void LoadScene(int buildIndex);
  static void LoadScene(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  static Scene& GetActiveScene();
  static int sceneCountInBuildSettings();
};

}  // namespace gloam
