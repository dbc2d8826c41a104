/*
 * Hooks the store's width note and its variable and observation limits into the core's error
 * messages.
 */
#include "kernel/data/store/registration.h"

#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_limit_hooks.h"
#include "kernel/interp/core/err_msg.h"

void data_store_register()
{
    err_hook.width_note = dsa_width_note;
    err_limit_hook.vars_max = data_k_max;
    err_limit_hook.obs_max = data_n_max;
}
