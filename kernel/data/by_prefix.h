// State of the by prefix that the interpreter and the error messages read.
#pragma once
#include <cstdint>

struct by_prefix_state {
    uint8_t group_state = 0;   // non-zero while by runs the command for one group
    uint8_t loop_flag = 0;     // non-zero while by's loop runs
    int32_t loop_state = 0;    // 0 no by loop, 1 the first group, 2 later groups
    uint8_t last_group = 1;    // the current group is the last one
};

extern by_prefix_state by_prefix;
