#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gloamrest/services/PreferenceStore.h>
#include <gloamrest/services/Settings.h>
#include "app/InputLog.h"
#include "app/MatchRun.h"

namespace gloamrest::app {

// What a match needs to be played again exactly: its setup, the stored state
// it took up (preference entries, the device id and the secure-prefs settings
// that read them) and the input of every frame.
struct Recording {
  MatchSetup setup;
  std::string deviceId;
  gloam::SecurePrefsSettings securePrefs;
  std::vector<gloam::PreferenceStore::Entry> prefs;
  InputLog input;
};

// Writes a replay file; throws CommandError (exit 2) when it cannot.
void SaveRecording(const Recording& recording, const std::filesystem::path& file);
// Reads one back; throws CommandError (exit 2) naming the file when it is
// missing, damaged or made by another version.
Recording LoadRecording(const std::filesystem::path& file);

}  // namespace gloamrest::app
