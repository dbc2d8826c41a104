#include "kernel/estimation/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/results/esample.h"
#include "kernel/estimation/results/est_hold.h"
#include "kernel/estimation/results/estimates_cmd.h"
#include "kernel/estimation/results/return_hold.h"
#include "kernel/interp/flow/run_hooks.h"
#include "kernel/expr/rng/rng_mt64s.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_levels.h"
#include <cstdio>
#include <string>

namespace {

void rng_stream(uint16_t stream)
{
    mt64s_streams.stream = stream;
}

int start_rng_note(startup_run &)
{
    if (!ksettings.banner || ksettings.rng_kind != 4)
        return 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d;", mt64s_streams.stream);
    startup_paragraph_note(std::string("Random number generator set to {cmd:mt64s} and\n"
                                       "random number stream set to\n") +
                           buf + "\nsee {help set_rngstream:help set_rngstream}.");
    return 0;
}

}  // namespace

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
    startup_switch_hook.rng_stream = rng_stream;
    startup_pieces[START_RNG_NOTE] = start_rng_note;
    run_hook.estimates_enter = estimates_frame_enter;
    run_hook.estimates_leave = estimates_frame_leave;
    run_hook.return_holds_free = ret_holds_free_temporary;
}
