#pragma once
// Runs the game: engine set-up, the boot scene, the frame loop until the game or the
// options say stop. Returns the process exit status.
#include "game/app/RunOptions.h"

int RunGame(const RunOptions& options, const char* argv0);
