// Neighbouring services of the error messages and the option lookups, as
// far as those subsystems are not built yet. Each answers as its subsystem
// does when the object it reads is absent.
#include "kernel/interp/err_neighbours.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/dsa_store.h"
#include "kernel/interp/err_msg.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/kernel_startup.h"
#include "kernel/interp/names.h"
#include "kernel/output/disp.h"
#include "kernel/output/numfmt.h"

// ---- settings: `set matsize` is not built, so its default is in force ------
int setting_matsize() { return 400; }
int setting_maxvar() { return ksettings.maxvar; }

// ---- dataset store --------------------------------------------------------
// Without a current store the limits of a new store apply.
uint64_t data_k_max() { return dsa_sys.cur ? dsa_sys.cur->K_max : dsa_store{}.K_max; }
uint64_t data_n_max() { return dsa_sys.cur ? dsa_sys.cur->_N_max : dsa_store{}._N_max; }

