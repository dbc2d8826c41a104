/*
 * Defines the shared by-prefix state, which starts with no loop running.
 */
#include "kernel/data/by_prefix.h"

by_prefix_state by_prefix;
