#pragma once
// A wheel-panel timer of type T and its label, in an engine whose HTTP time
// page is a peer on 127.0.0.1 (or a closed port), three hours east of UTC.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Text.h>
#include "platform/services/LocalPeers.h"
#include "roulettes/ZoneGuard.h"

namespace gloam::testing {

template <class T>
class TimePageTimerTest : public ::testing::Test {
protected:
  TimePageTimerTest(const char* pageBody, const char* scene) : page{200, pageBody}, scene_(scene) {}

  void Start(bool pageUp = true) {
    gloam::Settings settings;
    settings.time.httpHost = "127.0.0.1";
    settings.time.httpPort = pageUp ? page.port() : ClosedPort();
    settings.time.httpTimeoutMs = 500;
    gloam::EngineOptions options;
    options.settings = settings;
    engine.emplace(std::move(options));
  }
  void Load() {
    engine->LoadSceneFromText("wheel.json", scene_);
    timer = engine->Find("Timer")->template GetComponent<T>();
  }
  const std::string& Label() { return engine->Find("Label")->template GetComponent<gloam::ui::Text>()->text; }

  ZoneGuard zone{kUtcPlus3};
  HttpPeer page;
  std::optional<gloam::Engine> engine;
  T* timer = nullptr;

private:
  const char* scene_;
};

}  // namespace gloam::testing
