// The program's start: the kernel's main routine, which the desktop's
// composition root calls once its windows are installed, and what the
// desktop reads of the kernel's start switches before that.
#pragma once

// Runs the kernel's session over the arguments the kernel takes; returns
// what its shutdown returns.
int host_start_kernel(int argc, char **argv);
// The kernel's start switches (each the text after "-") ask for a batch
// run.
bool host_start_switches_batch(int count, const char *const *switches);
// The desktop's own step at each new progress level of start-up (null:
// none).
void host_start_level_hook(void (*level)(int));
