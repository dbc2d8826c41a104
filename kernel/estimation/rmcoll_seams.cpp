// Stand-in for the multinomial helper of _rmcoll.
#include "kernel/estimation/rmcoll_seams.h"

int rmcoll_mlogit_base(double, int) { return 0; }
