// The service of a subsystem this build lacks that c() reads: the jitter
// seed stands in for the graph subsystem. The clock, user, host and working-folder texts are in
// platform/clock.h and platform/paths.h.
#pragma once

// A new seed for graph jitter; every request draws the next one.
double jitter_seed_new();

