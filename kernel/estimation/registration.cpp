#include "kernel/estimation/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/results/esample.h"
#include "kernel/estimation/results/est_hold.h"

void estimation_register()
{
    data_hook.esample_var_drop = esample_var_drop;
    data_hook.discard_est_holds = [] {
        for (int slot = 0; slot < EST_HOLD_SLOTS; ++slot) est_hold_drop(slot);
    };
    data_hook.discard_est_hold_file = [] {
        const char *held = est_hold_basename();
        if (held && held[0]) est_result_file_delete(held);
    };
}
