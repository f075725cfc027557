#pragma once

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/services/PreferenceStore.h>
#include <gloamrest/services/Settings.h>
#include <gloamrest/tools/ToolError.h>
#include "app/Command.h"

namespace gloamrest::tools::detail {

// The command line's sentences keep their kind across the seam: a CommandError of exit 2
// becomes `inputKind`, any other Refused; input that does not load is BadInput.
template <class Fn>
auto Translated(ToolError::Kind inputKind, Fn&& fn) {
  try {
    return fn();
  } catch (const app::CommandError& e) {
    throw ToolError(e.what(), e.exitCode == app::kExitBadInput ? inputKind : ToolError::Kind::Refused);
  } catch (const gloam::SceneLoadError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);
  } catch (const gloam::SettingsError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);
  } catch (const gloam::StoreError& e) {
    throw ToolError(e.what(), ToolError::Kind::BadInput);
  }
}

}  // namespace gloamrest::tools::detail

namespace gloamrest::app {

// And back: a tool's failure as the command's, with the exit code the sentence always had.
template <class Fn>
auto CallTool(Fn&& fn) {
  try {
    return fn();
  } catch (const tools::ToolError& e) {
    throw CommandError(e.what(), e.kind == tools::ToolError::Kind::Refused ? kExitRefused : kExitBadInput);
  }
}

}  // namespace gloamrest::app
