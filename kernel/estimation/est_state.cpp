/*
 * Defines the one global est object that other files share.
 */
#include "kernel/estimation/est_state.h"

est_globals est;
