/*
 * Defines the one shared num_limits object; its numbers start at zero.
 */
#include "kernel/interp/core/num_limits.h"

num_limits_state num_limits;
