#pragma once

// The built-in menu scene, its settings panel opened by its own button.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/ui/Dropdown.h>
#include <gloamrest/engine/ui/InputField.h>
#include <gloamrest/engine/ui/Slider.h>
#include <gloamrest/engine/ui/Text.h>
#include <gloamrest/engine/ui/Toggle.h>
#include <gloamrest/menus/SettingsPanel.h>

namespace menutest {

inline constexpr const char* kOpenButton = "Canvas/Settings/OpenButton";
inline constexpr const char* kCloseButton = "Canvas/Settings/Panel/CloseButton";
inline constexpr const char* kSaveButton = "Canvas/Settings/Panel/SaveButton";
inline constexpr const char* kPanel = "Canvas/Settings/Panel";
inline constexpr float kFrame = 1.0f / 60;

struct MenuTest : ::testing::Test {
  std::unique_ptr<gloam::Engine> engine = std::make_unique<gloam::Engine>(gloam::EngineOptions{});

  // A fresh engine on another display (the old one goes first: one engine at a time).
  void Restart(gloam::EngineOptions options) {
    engine.reset();
    engine = std::make_unique<gloam::Engine>(std::move(options));
  }
  void LoadMenu() {
    engine->LoadScene("menu");
    engine->Step(kFrame);
  }
  GUIScripts::SettingsPanel& OpenSettings() {
    EXPECT_TRUE(engine->Press(kOpenButton));
    engine->Step(kFrame);
    return Panel();
  }
  GUIScripts::SettingsPanel& Panel() { return *engine->Find(kPanel)->GetComponent<GUIScripts::SettingsPanel>(); }
  std::string Caption() { return Panel().dropResolutions->captionText->text; }
  bool PanelShown() { return engine->Find(kPanel)->activeInHierarchy(); }
};

}  // namespace menutest
