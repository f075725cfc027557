#pragma once

#include <cstdint>

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

// The coin balance of the shop. The shop checks every purchase against it and
// saves it after every change; it shows nothing itself but the award of Give.
class Currency : public gloam::Component {
private:
  Safe::SafeInt currency;
  std::int32_t maxValue = 1'000'000'000;

public:
  // Set by the shop to its balance label; only Give writes to it.
  gloam::ui::Text* text = nullptr;

  // Reloads the balance from the store.
  void GetPrefs();
  std::int32_t Count();
  bool IsCanAdd(int count);
  bool IsCanRemove(int count);
  // Both change nothing when the test above fails; neither saves nor shows.
  void Add(int count);
  void Remove(int count);
  void Save();
  // Awards one or two coins, shows the award and saves.
  void Give();

  static void Reflect(gloam::TypeBuilder<Currency>& t);

protected:
  void Start() override;

private:
  void Calculate();
};

}  // namespace GUIScripts
