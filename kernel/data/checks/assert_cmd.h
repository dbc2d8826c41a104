// assert exp [if] [in] [, rc0 null fast]: verifies that the expression is
// true (not zero; a missing result is true) at every observation of the
// sample, and fails with return code 9 when it is not. Under the by prefix
// the counts run over every group and are reported after the last one.
#pragma once
#include <cstdint>

// The command's state across the groups of one by run: observations (or,
// for an assertion that reads no observation, by-groups) tested and
// contradictions found, and whether the assertion reads no observation.
struct assert_state {
    int64_t tested = 0;
    int64_t contradictions = 0;
    uint8_t obs_independent = 0;
};
extern assert_state assert_run;
