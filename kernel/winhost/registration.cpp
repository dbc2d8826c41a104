#include "kernel/winhost/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/dialogs/actions/dlg_actions.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/program/dlg_buttons.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/settings/startup_levels.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gedi/gedi.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/kavu/kavu_hooks.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_terminal.h"
#include "kernel/programs/update/update_check.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/console/batch_mode.h"
#include "kernel/winhost/commands.h"
#include "kernel/winhost/console/cmdwin_keys.h"
#include "kernel/winhost/console/console_line.h"
#include "kernel/winhost/window/gui_status.h"
#include "kernel/winhost/window/host_startup.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/console/win_command.h"
#include "kernel/winhost/window/recent_files.h"
#include "kernel/winhost/window/win_shell.h"
#include "kernel/winhost/window/win_prefs_save.h"
#include "kernel/winhost/viewer/view_cmd.h"
#include "platform/fonts.h"
#include <string>

namespace {

// The display primitives' status texts on the main frame's status bar.
void status_note(const char *text, int conversion)
{
    if (main_frame_exists()) {
        std::u16string wide;
        gui_cstring_from_utf8(&wide, text, conversion);
        gui_status_set_text(text);
    }
}

// A command put into the Command window and submitted as Enter would.
void submit_command(const char *text)
{
    cmdwin_put_text(text);
    cmdwin_submit();
}

// The window layer's preferences, once start-up has read them.
int shut_prefs(shutdown_run &run)
{
    if (run.level >= 20)
        prefs_save_all();
    return 0;
}

void status_show_cwd()
{
    char buf[5286];
    if (win_getcwd(buf))
        gui_status_set_text(buf);
}

}  // namespace

void winhost_register()
{
    // The graph windows of the desktop program, through its app_link hooks
    // (unset on the terminal host: there a graph window is a kept graph).
    gr_host.open = [](gr_device *d) { return app_link.graph_open ? app_link.graph_open(d) : 1; };
    gr_host.title = [](gr_device *d) {
        if (app_link.graph_title) app_link.graph_title(d);
    };
    gr_host.activate = [](gr_device *d) {
        if (app_link.graph_activate) app_link.graph_activate(d);
    };
    gr_host.fit = [](gr_device *d) {
        if (app_link.graph_fit) app_link.graph_fit(d);
    };
    gr_host.frame = [](gr_device *d, int set, int32_t rect[4]) {
        return app_link.graph_frame ? app_link.graph_frame(d, set, rect) : 1;
    };
    gr_host.repaint = [](gr_device *d) {
        if (app_link.graph_repaint) app_link.graph_repaint(d);
    };
    gr_host.blit = [](gr_device *d) {
        if (app_link.graph_blit) app_link.graph_blit(d);
    };
    gr_host.close = [](gr_device *d) {
        if (app_link.graph_close) app_link.graph_close(d);
    };
    gr_host.pump = [](int ms) {
        if (app_link.graph_pump) app_link.graph_pump(ms);
    };
    gr_host.pump_pending = [] { return app_link.graph_pump_pending ? app_link.graph_pump_pending() : 0; };
    gr_host.has_windows = [] { return app_link.main_frame != nullptr && batch.log_fd < 0 ? 1 : 0; };
    // The graph editor bridge queues its lines in the keyboard ring, opens
    // the editor's dialogs over the editor frame and reports a busy kernel
    // in a task dialog.
    gedi_host.push_text = kbd_push_text;
    gedi_host.open_dialog = [](const char *name, const char *args, void *owner) {
        return dlg_open_by_name(name, "", false, args, owner, 0, nullptr);
    };
    gedi_host.error_box = [](const char *main_text, const char *detail) {
        dlg_msgbox(DLG_ICON_ERROR, nullptr, main_text, detail);
    };
    // The update's boxes and questions are the desktop's message boxes over
    // the main window; on a terminal (no box host) they stay lines of the
    // Results. A question closed without an answer counts as Yes.
    update_box_host.show = [](int icon, const char *text, const char *detail) {
        if (!dlg_host.msgbox || !app_link.main_frame) return -1;
        const int chosen = dlg_host.msgbox(icon, dlg_main_window(), text, detail && *detail ? detail : nullptr, nullptr);
        return chosen < 0 ? 0 : chosen;
    };
    // The dialogs' menu commands go to the main window's command handler.
    // A window host that installed its dialog windows names the main
    // window itself, as one of its windows: the dialogs are centred over it
    // and owned by it. Only without one does the main frame stand for it.
    if (!dlg_host.main_window)
        dlg_host.main_window = [] { return app_link.main_frame; };
    dlg_host.main_command = [](int command) { win_command(app_link.main_frame, (uint32_t)command, 0); };
    dlg_host.cmdwin_put_text = cmdwin_put_text;
    dlg_host.cmdwin_submit = cmdwin_submit;
    dlg_host.kbd_push_text = kbd_push_text;
    dlg_host.kbd_push_char = kbd_push_char;
    dlg_bar_hook.help_topic = help_show_topic;
    poll_host.take_signals = signal_terminate_take;
    poll_host.run_timers = line_input_run_timers;
    poll_host.idle = app_idle;
    poll_host.pump_events = app_pump;
    terminal_hook.get_key = kbd_get_char;
    status_bar.note = status_note;
    status_bar.show = gui_status_set_text;
    status_bar.show_cwd = status_show_cwd;
    data_hook.note_recent_file = recent_file_note;
    font_hook.report = err_print;
    font_hook.stop = [] { return interp_poll_break() != 0; };
    kavu_hook.full_refresh = [] { data_change_counters.rebuild = 1; };

    startup_hook.message_box = win_message_box;
    startup_switch_hook.enter_file_folder = host_enter_file_folder;
    startup_pieces[START_WINDOW] = host_start_window;
    startup_pieces[START_BATCH_LOG] = host_start_batch_log;
    startup_pieces[START_TYPE_AHEAD] = host_start_type_ahead;
    shutdown_pieces[SHUT_PREFS] = shut_prefs;
    shutdown_pieces[SHUT_RELAUNCH] = host_shut_relaunch;
    dispatch_hook.shell = cmd_shell;
    line_hook.read_console = console_read_line;
    line_hook.prompt_again = line_input_prompt_again;

    host.read_document_line = wait_command_line_echo;
    host.push_key = kbd_push_char;
    host.push_text = kbd_push_text;
    host.keys_waiting = kbd_ring_count;
    host.set_title = [](const char *title) { kbd_ring.title = title; };
    host.attach_keys = kbd_ring_attach;
    host.detach_keys = kbd_ring_detach;
    host.beep = kbd_simple_beep;
    host.sleep = win_sleep;
    host.batch_log_failure = batch_log_failure;
    host.submit_command = submit_command;
    host.documents_may_close = [] { return gui_projects_query_save() && gui_sem_query_close_all() ? 1 : 0; };
    // The help requests of dialog actions ("view topic").
    dlg_action_hook.help_request = viewer_help_command;
}
