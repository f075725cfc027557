#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace gloam {
class Collider2D;
}

namespace roulette {

/// The coin wheel's pointer (on "Canvas/Wheel/Pointer"): remembers the segment it last touched (a
/// 2D contact), shows the stored coin balance and pays the segment's prize into it. The segments
/// are named after their prize in coins.
class arrow : public gloam::Component {
public:
  /// Shows the balance (scene data; required).
  gloam::ui::Text* text = nullptr;

private:
  std::optional<std::string> nameObject;  // the segment last touched
  Safe::SafeInt coins;

public:
  /// Reloads the stored balance ("coins"), adds the prize the last touched segment names and stores
  /// it; without a touch, with a name that is no number, or past the cap, nothing is stored.
  void GiveCoins();
  /// Adds to the working balance and shows it when it stays within the cap; a negative count or one
  /// past the cap is dropped whole. Not stored.
  void AddCoin(std::int32_t count);

  /// The segment last touched; empty before any contact.
  const std::optional<std::string>& NameObject() const { return nameObject; }
  /// The coins a segment of this name pays, or nothing for a name that is no decimal integer.
  static std::optional<std::int32_t> Prize(const std::string& name);

  /// Scene data: "text" and the bindable GiveCoins; a load fails (SceneLoadError) without the text.
  static void Reflect(gloam::TypeBuilder<arrow>& t);

protected:
  void OnEnable() override;
  void OnTriggerEnter2D(gloam::Collider2D& other) override;

private:
  void ShowBalance();
};

}  // namespace roulette
