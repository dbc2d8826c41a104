// The host's pieces of start-up and shutdown: the window layer, the batch
// log, the typed-ahead first command, the folder of a file argument and the
// relaunch after an update.
#pragma once
#include <string>

#include "kernel/interp/core/kernel_startup.h"

int host_start_window(startup_run &run);
int host_start_batch_log(startup_run &run);
int host_start_type_ahead(startup_run &run);
// Started through a file association in the system folder: moves to the
// folder of the file argument.
void host_enter_file_folder(const std::string &arg);
// Starts a new instance of the program, <install>/korva (after an update
// replaced it); 0, or 700 after printing why it could not be started.
int update_relaunch();
// After an update: a new instance, and this one ends.
int host_shut_relaunch(shutdown_run &run);
