/*
 * Answers with a constant, so callers take their no-package-command path.
 */
#include "kernel/programs/package_seams.h"

bool pkg_command_running() { return false; }
