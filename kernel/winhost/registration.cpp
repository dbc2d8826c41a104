#include "kernel/winhost/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/kavu/kavu_hooks.h"
#include "kernel/winhost/app_link.h"
#include "kernel/winhost/console_line.h"
#include "kernel/winhost/recent_files.h"
#include "kernel/winhost/win_shell.h"
#include "platform/fonts.h"

void winhost_register()
{
    poll_host.take_signals = signal_terminate_take;
    poll_host.run_timers = line_input_run_timers;
    poll_host.idle = app_idle;
    data_hook.note_recent_file = recent_file_note;
    font_hook.report = err_print;
    kavu_hook.full_refresh = [] { gui_full_refresh_flag = 1; };
}
