// The desktop's entries to the session: the keyboard queue, Break and the
// kernel's modes.
#include "include/korva/host/session.h"

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/edition.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/kavu/commands.h"
#include "kernel/output/text/disp.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/winhost/window/ui_busy.h"

void host_session_push_text(const char *text) { kbd_push_text(text); }

void host_session_push_key(unsigned char c) { kbd_push_char(c); }

void host_session_drop_queued() { kbd_ring_discard(); }

void host_session_break() { interp.break_flag = 1; }

void host_session_busy_subscribe(host_busy_handler h) { ui_busy_subscribe(h); }

void host_session_busy_unsubscribe(host_busy_handler h) { ui_busy_unsubscribe(h); }

bool host_session_busy() { return ui_kernel_busy(); }

int host_session_awaits_input() { return kbd_ring.waiting ? 1 : 0; }

int host_session_kavu_mode() { return kavu_mode_active() ? 1 : 0; }

int host_session_batch() { return ksettings.batch_mode != 0; }

void host_session_flush_output() { disp_flush(); }

int host_session_version() { return interp.version; }

const char *host_session_edition() { return edition::name; }

int host_session_report(int rc) { return err_report(rc); }

int64_t host_session_queue_room() { return kbd_ring_free(); }

void host_session_beep() { kbd_simple_beep(); }

void host_session_poll() { win_poll(winpoll.pollrate[0]); }

int host_session_hold_busy(int busy)
{
    const int was = interp.busy;
    interp.busy = (uint8_t)busy;
    return was;
}

int host_session_last_rc() { return interp.last_rc; }

uint64_t host_session_line_capacity() { return mac_line_capacity(); }

int host_session_debug() { return interp.debug != 0; }

void host_session_print_error(const char *text) { err_print(text); }
