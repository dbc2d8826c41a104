#include "kernel/interp/core/interp_state.h"

interp_state interp;
output_state &out_state = interp;
