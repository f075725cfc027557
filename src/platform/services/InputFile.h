#pragma once

// The one reader of outside files is public: hosts read their own files (the window's
// scripts) through it as the program does.
#include <gloamrest/engine/device/InputFile.h>
