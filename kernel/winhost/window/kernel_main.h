// The program's main routine on the terminal host: start-up, the profile
// do-files, the first command and the loop of fetching and executing
// command lines.
#pragma once

// The kernel's main routine; returns what kernel_shutdown returns.
int kernel_main(int argc, char **argv);

// Start-up: registers every area, then walks the start-up slots. -1
// start-up failed; 1 a batch command is in the command line; 0 otherwise.
int kernel_init(int argc, char **argv);

// Run sysprofile.do and profile.do when they are found.
void profile_run_sys(int have_initial_command);
void profile_run(int have_initial_command);

// The background start-up job of the Java side.
int java_startup_job(int force);
// Whether the archives that hold the announcements are installed.
bool java_announcements_installed();
