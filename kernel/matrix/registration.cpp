#include "kernel/matrix/registration.h"

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/matrix/store/mat_plugin_slots.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/programs/programs_hooks.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

// A matrix made by the next command is of the estimation class unless that
// command says otherwise.
void reset_matrix()
{
    matst.matrix_class = MAT_CLASS_EST;
}

}  // namespace

void matrix_register()
{
    dispatch_hook.reset_matrix = reset_matrix;
    programs_hook.plugin_matrix_slots = pg_fill_matrix_slots;
    stored_results_hook.stripe_drop = ms_drop;
}
