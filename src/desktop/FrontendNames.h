#pragma once

namespace gloamrest::frontend {}
namespace gloamrest::desktop {

// The window is one front-end of the shared frame description: the shared
// names (DrawList, CanvasDrawer, SoundCue, ...) are the window's too.
using namespace gloamrest::frontend;

}  // namespace gloamrest::desktop
