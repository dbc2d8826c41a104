// The hooks of the Results window (set by a host that shows one).
#include "kernel/output/results_window.h"

results_window_hooks results_window;
