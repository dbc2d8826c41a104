// Services of other subsystems that c(), query and memory read. The clock,
// user, host and working-folder texts are complete here over POSIX; the
// generator states and the jitter seed stand in
// for the random-number and graph subsystems, which are not in this build,
// and answer as those do before any generator has been set.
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

// The state texts of the generators: kiss32's from its own file; mt64's and
// mt64s's the empty text while those generators are not built in.
#include "kernel/estimation/rng_kiss32.h"
char *mt64_state_string(char *buffer);
char *mt64s_state_string(char *buffer);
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
