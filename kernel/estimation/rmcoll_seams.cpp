// Stand-ins for the ordered-outcome helpers of _rmcoll.
#include "kernel/estimation/rmcoll_seams.h"

int rmcoll_ologit_cuts(int) { return 0; }
