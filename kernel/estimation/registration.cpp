#include "kernel/estimation/registration.h"

#include <cstdio>
#include <string>

#include "kernel/estimation/rng/rng_mt64s.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/settings/kernel_settings.h"
#include "kernel/interp/settings/startup_levels.h"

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
    startup_switch_hook.rng_stream = rng_stream;
    startup_pieces[START_RNG_NOTE] = start_rng_note;
}
