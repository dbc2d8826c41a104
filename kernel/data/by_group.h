// The by-group state that expressions read: whether a by prefix is active,
// the current group's number, bounds and last-call flag, and the
// observation window of the current group.  The by command fills it while
// it runs a command for each group; outside by-groups the window is the
// whole dataset (1 to the number of observations).
#pragma once
#include <cstdint>

struct by_group_state {
    uint8_t state = 0;        // non-zero while a by prefix is active; 2 or 3 while groups run
    uint8_t last_call = 1;    // the current group is the last one
    int64_t index = 1;        // number of the current group
    int64_t first = 1;        // first observation of the current group
    int64_t last = 1;         // last observation of the current group
};
extern by_group_state by_group;

// True when the by-group state is set.
bool by_group_active();
// 1 unless groups are running (state 2 or 3), else the last-call flag.
int by_rc0_mode();
// 1 unless groups are running, else the number of the current group.
int64_t by_group_count();
// 1 unless groups are running, else the first (first = 1) or the last
// (first = 0) observation of the current group.
int64_t by_group_bound(int first);
// The observation window of the current group: the group's bounds while
// groups run, else 1 to the number of observations of the current dataset.
void by_group_window(int64_t *first, int64_t *last);
