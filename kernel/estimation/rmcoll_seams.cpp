// Stand-ins for the discrete-choice helpers of _rmcoll.
#include "kernel/estimation/rmcoll_seams.h"

int rmcoll_ologit_cuts(int) { return 0; }
int rmcoll_mlogit_base(double, int) { return 0; }
