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

// The coin wheel's pointer: remembers the segment it last touched, shows the
// stored coin balance and pays the segment's prize into it.
class arrow : public gloam::Component {
public:
  gloam::ui::Text* text = nullptr;

private:
  std::optional<std::string> nameObject;  // the segment last touched
  Safe::SafeInt coins;

public:
  // Pays the prize the last touched segment names into the stored balance.
  void GiveCoins();
  // Adds to the working balance when it stays within the cap.
  void AddCoin(std::int32_t count);

  const std::optional<std::string>& NameObject() const { return nameObject; }
  // The coins a segment of this name pays, or nothing for a name that is no
  // decimal integer.
  static std::optional<std::int32_t> Prize(const std::string& name);

  static void Reflect(gloam::TypeBuilder<arrow>& t);

protected:
  void OnEnable() override;
  void OnTriggerEnter2D(gloam::Collider2D& other) override;

private:
  void ShowBalance();
};

}  // namespace roulette
