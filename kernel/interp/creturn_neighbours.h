// Services of other subsystems that c(), query and memory read. The clock,
// user, host and working-folder texts are complete here over POSIX; the
// jitter seed stands in for the graph subsystem.
#pragma once

// With want_time, the local time as "%02d:%02d:%02d"; else today's date as
// "%2d " day, three-letter month and "%5d" year (" invld date" outside the
// calendar). Returns buffer (at least 32 bytes).
char *clock_text(char *buffer, int want_time);
// The absolute working folder without a trailing separator ("/" stays
// "/"); false, with the empty text, when the system cannot tell it.
bool cwd_text(char *buffer, int size);
// The operating system's user name; the empty text when unknown.
char *user_name(char *buffer, int size);
// 0 with the host name in buffer (at most size - 1 bytes); non-zero, with
// the empty text, when the name cannot be had.
int net_hostname(char *buffer, int size);

// The state texts of the generators come from their own files.
#include "kernel/estimation/rng_kiss32.h"
#include "kernel/estimation/rng_mt64.h"
#include "kernel/estimation/rng_mt64s.h"
// A new seed for graph jitter; every request draws the next one.
double jitter_seed_new();

// The sort generator's state text (sortrng_state_string, freed with free()).
#include "kernel/estimation/rng_sort.h"
// The Java heap size in MiB: the larger of java_heapinit_64 (default 32)
// and java_heapmax_64 (default 384) of the settings section "java", at
// least 64.
int jvm_heap_mb();
// The path of the Java virtual machine library in use: the stored
// java_vmpath_64 (none in use while Java has not been started).
char *jvm_dll_path(char *buffer, int size);
