/*
 * Connects the string pools and date formatting to the kernel by filling shared tables with
 * function pointers. expr_register only stores them, so it must run before startup walks its
 * table; the pools themselves start and get trimmed later.
 */
#include "kernel/expr/registration.h"

#include "kernel/data/store/strval.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/output/output_hooks.h"
#include "kernel/expr/dates/date_display.h"

namespace {

int start_strings(startup_run &)
{
    return strval_pools_start(par_processors()) != 0 ? kernel_init_fail(2) : 0;
}

int shut_strings(shutdown_run &)
{
    for (int k = 0; k < 64; ++k)
        strval_pool_trim(k);
    return 0;
}

}  // namespace

void expr_register()
{
    startup_pieces[START_STRINGS] = start_strings;
    shutdown_pieces[SHUT_STRINGS] = shut_strings;
    output_hook.date_value = dfmt_value;
    output_hook.string_like = dfmt_string_like;
}
