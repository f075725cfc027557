#pragma once

#include <string>
#include <string_view>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

// Copies the player's progress (best score, kills, energy record, the four
// stocks) into the device's secure store as one record, and back.
class iCloud : public gloam::Component {
public:
  // The secure-store key of the record.
  static constexpr std::string_view recordKey = "1";

  // Button targets.
  void Save();
  // All or nothing: a record that cannot be applied whole writes nothing and
  // does not reload; one that can is written and the menu scene reloads.
  void PopulateElementsFromCloud();

  enum class RestoreRefusal { None, NothingBackedUp, NotJson, NotARecord, BadNumber, BadEnergy, StoreFailed };
  struct RestoreOutcome {
    RestoreRefusal refusal = RestoreRefusal::None;
    std::string detail;  // what was wrong, for tools
  };
  struct SaveOutcome {
    bool saved = false;
    std::string error;
  };
  // Kept in statics: a restore reloads the scene, and this component with it.
  static thread_local RestoreOutcome lastRestore;
  static thread_local SaveOutcome lastSave;
  static std::string_view Describe(RestoreRefusal refusal);

  static void Reflect(gloam::TypeBuilder<iCloud>& t);

private:
  static RestoreOutcome Restore();
};

}  // namespace other
