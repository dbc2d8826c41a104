// The desktop's entries to the session: the keyboard queue, Break and the
// kernel's modes.
#include "include/korva/host/session.h"

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/kavu/commands.h"
#include "kernel/output/text/disp.h"
#include "kernel/winhost/console/cmdwin_keys.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/ui_busy.h"
#include "kernel/winhost/window/win_shell.h"

void host_session_push_text(const char *text) { kbd_push_text(text); }

void host_session_push_key(unsigned char c) { kbd_push_char(c); }

void host_session_push_refused_line() { kbd_push_refused_line(); }

void host_session_drop_queued() { kbd_ring_discard(); }

void host_session_break() { interp.break_flag = 1; }

void host_session_busy_subscribe(host_busy_handler h) { ui_busy_subscribe(h); }

void host_session_busy_unsubscribe(host_busy_handler h) { ui_busy_unsubscribe(h); }

bool host_session_busy() { return ui_kernel_busy(); }

std::string host_session_running_line() { return host_review_running_line(); }

int host_session_awaits_input() { return kbd_ring.waiting ? 1 : 0; }

int host_session_kavu_mode() { return kavu_mode_active() ? 1 : 0; }

int host_session_batch() { return ksettings.batch_mode != 0; }

void host_session_flush_output() { disp_flush(); }


const char *host_session_edition() { return edition::name; }

int host_session_single_key_wait() { return kbd_ring.single_key_wait ? 1 : 0; }

void host_session_submit_command_window() { cmdwin_submit(); }
int64_t host_session_queue_room() { return kbd_ring_free(); }

uint64_t host_session_line_max() { return interp.line_cap > 1 ? interp.line_cap - 1 : 0; }

void host_session_beep() { kbd_simple_beep(); }

void host_session_break_key() { cmdwin_keydown(CMDWIN_VK_CANCEL); }

int host_session_starting_up() { return ksettings.starting_up != 0; }
bool host_session_run_now(const char *text, int *rc, int echo) { return cmd_exec_for_gui(text, rc, echo); }

uint64_t host_session_line_capacity() { return interp.line_cap; }

void host_session_set_return_code(int rc) { interp.last_rc = rc; }

bool host_session_terminate_requested() { return signal_terminate_requested(); }

int host_session_signal_fd() { return signal_wake_fd(); }

void host_session_take_signals()
{
    signal_wake_drain();
    signal_terminate_take();
}

void host_session_end_input() { kbd_ring.input_ended = 1; }

int64_t host_session_keys_queued() { return kbd_ring_count(); }

int host_session_pump_terminal(int timeout_ms) { return kbd_pump_terminal(timeout_ms); }

bool host_session_idle() { return ui_kernel_idle(); }

bool host_session_idle_seen() { return ui_kernel_idle_seen(); }

bool host_session_queue_ready() { return kbd_ring.storage != nullptr; }


int host_session_end_unfreed() { return kernel_shutdown_unfreed(); }

int host_session_report(int rc) { return err_report(rc); }

bool host_session_key_wait() { return kbd_ring.waiting && (kbd_ring.single_key_wait || !kbd_ring.title.empty()); }

int host_session_progress() { return ksettings.kernel_progress; }

void host_session_show_cwd()
{
    if (status_bar.show_cwd)
        status_bar.show_cwd();
}
int host_session_run_unexpanded(const char *text) { return cmd_exec_builtin_string(text); }

void host_session_print_error(const char *kmcl) { disp_error_kmcl(kmcl); }
void host_session_poll() { win_poll(winpoll.pollrate[0]); }

int host_session_hold_busy(int busy)
{
    const int was = interp.busy;
    interp.busy = (uint8_t)busy;
    return was;
}

int host_session_last_rc() { return interp.last_rc; }

uint64_t host_session_line_capacity_ensured() { return mac_line_capacity(); }

int host_session_debug() { return interp.debug != 0; }

void host_session_print_error_text(const char *text) { err_print(text); }

// ---- the Data Editor's paste and filters ----------------------------------

void host_session_print_at(int level, const std::string &text) { disp_text_at((uint8_t)level, text); }

void host_session_idle_work() { poll_idle_processing(); }
