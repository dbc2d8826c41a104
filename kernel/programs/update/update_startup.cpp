// Start-up's update pieces: the guard of an update instance and the notice.
#include "kernel/programs/update/update_startup.h"

#include <cstdio>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/output/text/disp.h"
#include "kernel/programs/update/update_all.h"
#include "kernel/programs/update/update_dates.h"

int update_startup_guard(startup_run &)
{
    // Clearing first_command is what keeps the refused text from running; the result is still 0,
    // so start-up is not stopped by it.
    if (ksettings.on_update_restart && !update_forwarded_check(ksettings.first_command, nullptr)) {
        std::fputs("-OnUpdateRestart: the command given is not an update; it is not run\n", stderr);
        ksettings.first_command.clear();
    }
    return 0;
}

int update_startup_notice(startup_run &)
{
    if (ksettings.batch_mode || ksettings.update_check_off)
        return 0;
    char recorded[21];
    winpref_get("set_w", "adosourcedate", "(none)", recorded, sizeof recorded);
    // A date that does not parse counts as 0.
    if (update_day(update_date_base()) < update_day(recorded)) {
        char num[32];
        std::snprintf(num, sizeof num, "     %2d.  ", ksettings.startup_note++);
        interp.output_level = 1;
        disp_text(num);
        disp_kmcl("New update available; type -{korva update all:update all}-\n");
    }
    return 0;
}
