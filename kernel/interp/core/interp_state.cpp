#include "kernel/interp/core/interp_state.h"

interp_state interp;

namespace {

// The output layer writes the first part of this state: it is bound here,
// as the state is defined, before the program's own code runs.
const bool output_bound = (out_state_at = &interp, true);

}  // namespace
