/*
 * Defines the one interp object that the kernel's code shares.
 */
#include "kernel/interp/interp_state.h"

interp_state interp;
