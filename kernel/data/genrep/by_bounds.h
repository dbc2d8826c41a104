// The group bounds of a by loop: one bit per observation, set where the
// observation is the last of its group. Adjacent observations are compared
// as by_same_group compares them, so the groups are exactly those the loop
// would find one observation at a time. The bits are found as the loop
// reaches them, a span of observations at a time on the partitioner's
// threads, so that each observation is compared once per run of the loop
// and its record is still in the caches when the group's command reads it.
#pragma once
#include <cstdint>
#include <vector>

struct by_bounds {
    std::vector<uint64_t> last;   // bit i: observation i + 1 ends its group
    int64_t n = 0;                // observations covered
    int64_t done = 0;             // words of last that hold their bits
    std::vector<int32_t> vars;    // the by variables
};

// Prepares the bounds of the groups of the n by variables vars over the
// current dataset. False when the bit table cannot be had (the caller then
// compares observations as it goes).
bool by_bounds_start(by_bounds *b, const int32_t *vars, int32_t n);

// The last observation of the group that begins at observation s (1 to n).
int64_t by_bounds_group_end(by_bounds *b, int64_t s);
