#include "kernel/winhost/registration.h"

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/settings/startup_levels.h"
#include "kernel/winhost/app_link.h"
#include "kernel/winhost/batch_mode.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/console_line.h"
#include "kernel/winhost/host_startup.h"
#include "kernel/winhost/win_shell.h"

void winhost_register()
{
    poll_host.take_signals = signal_terminate_take;
    poll_host.run_timers = line_input_run_timers;
    poll_host.idle = app_idle;

    startup_hook.message_box = win_message_box;
    startup_switch_hook.enter_file_folder = host_enter_file_folder;
    startup_pieces[START_WINDOW] = host_start_window;
    startup_pieces[START_BATCH_LOG] = host_start_batch_log;
    startup_pieces[START_TYPE_AHEAD] = host_start_type_ahead;
    shutdown_pieces[SHUT_RELAUNCH] = host_shut_relaunch;
    dispatch_hook.shell = cmd_shell;
    line_hook.read_console = console_read_line;
}
