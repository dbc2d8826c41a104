// The desktop's entries to the Command window's side of the kernel.
#include "include/korva/host/cmdwin.h"

#include "kernel/winhost/console/cmdwin_keys.h"

command_window_editor_t &host_cmdwin_editor() { return command_window_editor; }

int host_cmdwin_keydown(int key, int modifiers)
{
    // The handler reads the modifiers of the key being handled; a key
    // handed on while another is handled leaves that one's as they were.
    const int held = cmdwin.modifiers;
    cmdwin.modifiers = modifiers;
    const int rc = cmdwin_keydown(key);
    cmdwin.modifiers = held;
    return rc;
}

cmdwin_font &host_cmdwin_font() { return cmdwin.font; }

void host_cmdwin_apply_font(int dpi) { cmdwin_apply_font(dpi); }

const cmdwin_style &host_cmdwin_style() { return cmdwin.style; }

void host_cmdwin_set_main_send(host_main_send_fn send) { win_main_send = send; }

long host_cmdwin_send_uncaptured(unsigned message, uintptr_t wparam, intptr_t lparam)
{
    return win_send_uncaptured(message, wparam, lparam);
}

int32_t host_mul_div(int32_t a, int32_t b, int32_t c) { return mul_div(a, b, c); }
