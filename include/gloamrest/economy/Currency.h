#pragma once

#include <cstdint>

#include <gloamrest/economy/Safe.h>
#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>
#include <gloamrest/engine/ui/Text.h>

namespace GUIScripts {

/// The coin balance of the shop: added to "Canvas/Shop" by other::Purchaser at its first step. The
/// shop checks every purchase against it and saves it after every change; it shows nothing itself
/// but the award of Give.
class Currency : public gloam::Component {
private:
  Safe::SafeInt currency;
  std::int32_t maxValue = 1'000'000'000;

public:
  /// Set by the shop to its balance label; only Give writes to it.
  gloam::ui::Text* text = nullptr;

  /// Reloads the balance from the secure store ("coins"; 0 when absent or unreadable).
  void GetPrefs();
  /// The balance held (not re-read from the store).
  std::int32_t Count();
  /// True when adding `count` keeps the balance within the cap (coincap::CanAdd).
  bool IsCanAdd(int count);
  /// True when removing `count` keeps the balance at or above 0 (coincap::CanRemove).
  bool IsCanRemove(int count);
  /// Adds `count` if IsCanAdd, else nothing; neither saves nor shows.
  void Add(int count);
  /// Removes `count` if IsCanRemove, else nothing; neither saves nor shows.
  void Remove(int count);
  /// Writes the balance to the secure store.
  void Save();
  /// Awards one or two coins, drawn: shows the award on `text`, adds it (within the cap) and saves.
  void Give();

  /// Scene data: "text"; bindable GetPrefs, Add, Remove, Save and Give.
  static void Reflect(gloam::TypeBuilder<Currency>& t);

protected:
  void Start() override;

private:
  void Calculate();
};

}  // namespace GUIScripts
