// Kernel start-up and shutdown for the terminal host.
#include "kernel/interp/kernel_startup.h"

#include <cstdlib>
#include <cstring>

#include "kernel/expr/strval.h"
#include "kernel/interp/interp_state.h"
#include "kernel/interp/macro_store.h"
#include "kernel/interp/parallel.h"
#include "kernel/interp/sys_dirs.h"
#include "kernel/output/disp.h"
#include "kernel/output/kmcl_terminal.h"
#include "kernel/interp/line_directives.h"
#include "kernel/winhost/kbd_ring.h"
#include "platform/console.h"

kernel_settings ksettings;

int maxvar_resize(int32_t maxvar)
{
    uint64_t L = 129ull * (uint64_t)maxvar + 216;
    char *line = static_cast<char *>(std::malloc(L));
    if (!line)
        return 909;
    // The macro capacity, the name scratch buffer and the work-buffer stack
    // follow maxvar too.
    if (int rc = mac_capacity_setup(maxvar)) {
        std::free(line);
        return rc;
    }
    line[0] = '\0';
    if (interp.cmdline) {
        std::strncpy(line, interp.cmdline, L - 1);
        line[L - 1] = '\0';
    }
    std::free(interp.cmdline);
    interp.cmdline = line;
    ksettings.maxvar = maxvar;
    // The keyboard ring buffer and the command history follow the
    // command-line capacity.
    if (kbd_ring_setup((int32_t)L + 1) != 0 || history_setup(L) != 0)
        return 909;
    parse_ctx_point(&interp.parse, interp.cmdline);
    return 0;
}

int kernel_init(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    if (maxvar_resize(ksettings.maxvar) != 0)
        return -1;
    if (kmcl_terminal_init() != 0)
        return -1;
    // The string-value pools of the evaluating threads.
    if (strval_pools_start(par_processors()) != 0)
        return -1;
    // System folders, the S_* macros and the function-key macros.
    if (sysvals_init() != 0)
        return -1;
    console_install_break();
    ksettings.started = 1;
    return 0;
}

int kernel_shutdown(int code)
{
    if (ksettings.stopped)
        return code;
    ksettings.stopped = 1;
    interp.shutdown = 1;
    disp_flush();
    kmcl_terminal_shutdown();
    strval_pools_stop();
    return code;
}
