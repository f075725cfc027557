/*
 * Backs up and restores progress by pressing the menu's own Save and Restore buttons in a menu
 * session. The buttons leave their outcome in the static fields lastSave and lastRestore of
 * iCloud, which each command reads right after the press and turns into a result or a
 * CommandError. What is printed comes from the record in the secure store, read again afterwards.
 */
#include "app/BackupCommand.h"

#include <iostream>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include <gloamrest/economy/UserData.h>
#include <gloamrest/economy/iCloud.h>
#include "app/Command.h"
#include "app/CommandOutput.h"
#include "app/MenuSession.h"

namespace gloamrest::app {
namespace {

using other::iCloud;
using Refusal = other::iCloud::RestoreRefusal;

constexpr std::string_view kSave = "Canvas/Backup/Save";
constexpr std::string_view kRestore = "Canvas/Backup/Restore";
constexpr std::string_view kShop = "Canvas/Shop";

std::string Summary(const other::UserData& d) {
  return fmt::format("best score {}, kills {}, energy record {}, hands {}, shields {}, spears {}, save-me {}",
                     d.score, d.countZombie, d.energy, d.hands, d.shields, d.spears, d.saveme);
}

// Used only for messages. A fresh profile has no folder, so it gets a description in place of a
// path.
std::string SecureFile(const AppContext& context) {
  return context.fresh ? "the fresh profile's secure store (in memory)" : (context.ProfileDir() / "secure.sqlite").string();
}

nlohmann::ordered_json RecordJson(const other::UserData& d) {
  return {{"bestScore", NumberOrText(d.score)}, {"kills", NumberOrText(d.countZombie)}, {"energyRecord", d.energy},
          {"hands", NumberOrText(d.hands)},     {"shields", NumberOrText(d.shields)},    {"spears", NumberOrText(d.spears)},
          {"saveme", NumberOrText(d.saveme)}};
}

void Save(const AppContext& context) {
  MenuSession menu(context);
  menu.Press(kSave);
  // Checked before the record is read: after a failed save the store could still hold an older
  // backup, which would then be reported as this one.
  if (!iCloud::lastSave.saved)
    throw CommandError("the backup was not stored: " + iCloud::lastSave.error + "; check that " +
                       SecureFile(context) + " is yours and writable");
  // Reads the record back instead of trusting the saved flag alone, so the figures printed are
  // those a later restore would find.
  const std::optional<other::UserData> record =
      other::UserData::FromJson(menu.engine().secure().Read(iCloud::recordKey));
  if (!record) throw CommandError("the backup was stored but does not read back; run `gloamrest backup save` again");
  PrintResult(context, {{"saved", true}, {"record", RecordJson(*record)}},
              fmt::format("Backed up to {}: {}.\nCoins are not part of the backup.\n", SecureFile(context),
                          Summary(*record)));
}

void Restore(const AppContext& context) {
  MenuSession menu(context);
  // Remembered for the comparison after the press. It is never dereferenced, because a reload
  // replaces the scene's objects.
  const gloam::SceneObject* shopBefore = menu.engine().Find(kShop);
  // Set to a failure before the press, so a button that never reaches the restore code counts as
  // refused and an earlier outcome is not mistaken for this one.
  iCloud::lastRestore = {Refusal::StoreFailed, "the restore button did nothing"};
  menu.Press(kRestore);
  const iCloud::RestoreOutcome& outcome = iCloud::lastRestore;
  if (outcome.refusal != Refusal::None) {
    std::string why(iCloud::Describe(outcome.refusal));
    if (!outcome.detail.empty()) why += " (" + outcome.detail + ")";
    // The advice follows the refusal: no backup asks for a first save, a store failure points at
    // the files, and the remaining refusals concern the backup itself and ask for a new one.
    const std::string todo = outcome.refusal == Refusal::NothingBackedUp
                                 ? "back up first with `gloamrest backup save`"
                                 : outcome.refusal == Refusal::StoreFailed
                                       ? "check that " + SecureFile(context) + " and prefs.sqlite are yours"
                                       : "make a new one with `gloamrest backup save`";
    throw CommandError(fmt::format("nothing was restored: {}; nothing was written. To restore, {}", why, todo));
  }
  // The same shop object as before means that the scene was not loaded again. The values are
  // already written at this point, so the message says so.
  if (menu.engine().Find(kShop) == shopBefore)
    throw CommandError("the values were restored but the menu did not reload; run the command again");
  const std::optional<other::UserData> record =
      other::UserData::FromJson(menu.engine().secure().Read(iCloud::recordKey));
  // A record that does not read back is no failure here, since the restore is done: the JSON
  // carries null and the text leaves the figures out.
  PrintResult(context,
              {{"restored", true}, {"record", record ? RecordJson(*record) : nlohmann::ordered_json(nullptr)}},
              "Restored from " + SecureFile(context) + (record ? ": " + Summary(*record) : std::string()) + ".\n" +
                  "The menu reloaded; coins stay as they were.\n");
}

}  // namespace

void AddBackupCommand(CLI::App& app, AppContext& context) {
  CLI::App* backup = app.add_subcommand("backup", "Copy the progress into the device's secure store and back");
  // Exactly one of save and restore has to be named; plain `backup` is an error.
  backup->require_subcommand(1);
  backup->add_subcommand("save", "Back up best score, kills, energy record and the four stocks")
      ->callback([&context] { Save(context); });
  backup->add_subcommand("restore", "Write the backed-up values over the current ones and reload the menu")
      ->callback([&context] { Restore(context); });
}

}  // namespace gloamrest::app
