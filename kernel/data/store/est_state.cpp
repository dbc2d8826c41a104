/*
 * Defines the single shared estimation state, starting with no results current.
 */
#include "kernel/data/store/est_state.h"

est_globals est;
