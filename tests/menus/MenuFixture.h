#pragma once
// The built-in menu scene on in-memory stores, with links recorded instead of opened.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Image.h>
#include <gloamrest/engine/ui/Text.h>
#include "platform/services/RecordingBrowser.h"

namespace menutest {

class MenuFixture : public ::testing::Test {
protected:
  // Builds the engine, runs `before` on it (to store what the player has
  // earned so far), then loads the menu and lets its first frame run.
  void StartMenu(const std::function<void()>& before = {}, std::optional<gloam::Settings> settings = {}) {
    engine.reset();  // one engine at a time: the current one is a per-thread slot
    gloam::EngineOptions options;
    options.settings = std::move(settings);
    auto recorder = std::make_unique<gloam::RecordingBrowser>();
    browser = recorder.get();
    options.browser = std::move(recorder);
    engine = std::make_unique<gloam::Engine>(std::move(options));
    if (before) before();
    engine->LoadScene("menu");
    Frame();
  }
  void Frame() { engine->Step(engine->frameInterval()); }
  // Taps a button as a player would, then lets a frame run.
  void Press(const std::string& path) {
    ASSERT_TRUE(engine->Press(path)) << "no live button at " << path;
    Frame();
  }
  gloam::SceneObject& Object(const std::string& path) const {
    gloam::SceneObject* object = engine->Find(path);
    if (!object) throw std::runtime_error("no object at " + path);
    return *object;
  }
  std::string TextOf(const std::string& path) const { return Object(path).GetComponent<gloam::ui::Text>()->text; }
  float AlphaOf(const std::string& path) const { return Object(path).GetComponent<gloam::ui::Image>()->color.a; }
  bool Shown(const std::string& path) const {
    const gloam::SceneObject* object = engine->Find(path);
    return object && object->activeInHierarchy();
  }

  std::unique_ptr<gloam::Engine> engine;
  gloam::RecordingBrowser* browser = nullptr;
};

}  // namespace menutest
