#include "kernel/estimation/results/est_state.h"

est_globals est;
