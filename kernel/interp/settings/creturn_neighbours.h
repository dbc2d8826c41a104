// Services of subsystems this build lacks that c() and query read: the
// jitter seed stands in for the graph subsystem, the Java values for the
// Java bridge. The clock, user, host and working-folder texts are in
// platform/clock.h and platform/paths.h.
#pragma once

// A new seed for graph jitter; every request draws the next one.
double jitter_seed_new();

// The Java heap size in MiB: the larger of java_heapinit_64 (default 32)
// and java_heapmax_64 (default 384) of the settings section "java", at
// least 64.
int jvm_heap_mb();
// The path of the Java virtual machine library in use: the stored
// java_vmpath_64 (none in use while Java has not been started).
char *jvm_dll_path(char *buffer, int size);
