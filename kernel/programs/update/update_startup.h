// What start-up asks of updates: an instance started for an update runs only
// the update command, and a newer update is announced in the notes.
#pragma once

#include "kernel/interp/core/kernel_startup.h"

// An instance started for an update runs only the update command that
// update all hands on, never other text.
int update_startup_guard(startup_run &run);
// "New update available" when the installed update level (of the BASE ado
// files) is older than the newest ado-file source date recorded in the
// settings; not in batch mode, nor with the update check off.
int update_startup_notice(startup_run &run);
