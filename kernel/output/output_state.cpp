#include "kernel/output/output_state.h"

namespace {

// The record written before the core binds the interpreter's state.
output_state unbound;

}  // namespace

output_state *out_state_at = &unbound;
