#pragma once

#include "app/CommandLine.h"

namespace app {

/// Runs the game with these options until the player quits or the run's limit is reached.
/// Returns the process exit code: 0 for a normal end, 1 when the platform cannot start (no
/// display for a window), 2 for bad options, input scripts or content.
int Run(const Options& options);

}  // namespace app
