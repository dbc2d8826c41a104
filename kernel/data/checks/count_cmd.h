// The count command: the observations of the in range that satisfy the if
// condition, shown and left in r(N) (and legacy result slot 1). It runs
// once per group under by; with several processors and an if condition that
// may be evaluated on several threads, the loop is split over threads.
#pragma once
#include <cstdint>

// The count of observations first..last for which the compiled condition
// (null: none) is not 0, serial or on threads as the settings decide; 0 or
// 1 after Break or 909 (*count then not valid).
int count_observations(int64_t first, int64_t last, bool allow_parallel, int64_t *count);
