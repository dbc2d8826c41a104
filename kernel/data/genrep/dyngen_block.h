// dyngen (and _byobs) blocks: variables updated observation by observation
// in observation order, so that the value computed for one observation can
// use the values already computed for the observations before it.
//
//   dyngen {
//       update varname = exp [if] [, missval(#)]
//       score varname = matname [if] [, missval(#) equation(eq) missvec(matname)]
//   } [if] [in]
//
// The whole block is read and checked before any observation changes; a
// failure skips the rest of its lines so that they are not run as
// commands.
#pragma once
#include <cstdint>

constexpr int DYNGEN_MAX_SUBCOMMANDS = 128;

// The block's state: whether its closing brace was reached, a closing brace
// found inside the current line (replaced by a NUL while the text before
// it is parsed) and the lowest position in the recorded sort order of any
// target variable (maxvar when none).
struct dyngen_block_state {
    uint8_t ended = 0;
    char *brace_in_line = nullptr;
    int32_t lowest_sort_position = 0;
};
extern dyngen_block_state dyngen_state;

// Reads, checks and applies the block; 0 or a code.
int dyngen_run();
