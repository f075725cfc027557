#pragma once

#include <string>
#include <string_view>

#include <gloamrest/engine/core/Component.h>
#include <gloamrest/engine/scenedata/Reflection.h>

namespace other {

/// Copies the player's progress (best score, kills, energy record, the four stocks) into the
/// device's secure store as one record, and back. On "Canvas/Backup" in the menu, pressed through
/// "Canvas/Backup/Save" and "Canvas/Backup/Restore".
class iCloud : public gloam::Component {
public:
  /// The secure-store key of the record.
  static constexpr std::string_view recordKey = "1";

  /// Writes the record; a failure is logged and kept in lastSave, never thrown.
  void Save();
  /// All or nothing: a record that cannot be applied whole writes nothing and does not reload; one
  /// that can is written in one preference save and the menu scene reloads (outside a frame at
  /// once, destroying this component). The outcome is kept in lastRestore.
  void PopulateElementsFromCloud();

  /// Why the last restore wrote nothing; None when it succeeded.
  enum class RestoreRefusal { None, NothingBackedUp, NotJson, NotARecord, BadNumber, BadEnergy, StoreFailed };
  /// How the last restore went.
  struct RestoreOutcome {
    RestoreRefusal refusal = RestoreRefusal::None;  ///< why nothing was written; None on success
    std::string detail;  ///< what was wrong, for tools
  };
  /// How the last save went: saved, or the error.
  struct SaveOutcome {
    bool saved = false;  ///< the record was written
    std::string error;  ///< why not, when it was not
  };
  /// Kept in statics of the thread's engine, since a restore reloads the scene and this component
  /// with it; fresh again when the outermost engine of the thread is destroyed.
  static thread_local RestoreOutcome lastRestore;
  /// How the last save went; a static of the thread's engine like lastRestore.
  static thread_local SaveOutcome lastSave;
  /// "nothing is backed up", "the backup is not JSON", ...; empty for None.
  static std::string_view Describe(RestoreRefusal refusal);

  /// Scene data: the bindable Save and PopulateElementsFromCloud.
  static void Reflect(gloam::TypeBuilder<iCloud>& t);

private:
  static RestoreOutcome Restore();
};

}  // namespace other
