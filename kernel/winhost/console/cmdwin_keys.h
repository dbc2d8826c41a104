// The command-window keys: Break, Tab completion, clearing the line,
// browsing earlier commands and the function-key texts of the global
// macros F1 to F9; the services that put text into the Command window or
// submit it; and the translation of keyboard-ring bytes into the key codes
// of the kernel's line reader. On the terminal the Command window is the
// line editor while a line is typed; otherwise there is none and text goes
// to the keyboard ring buffer.
#pragma once
#include <cstdint>
#include <string>

// The key codes, the kept font and style and the editing component's
// hooks, whose shape the desktop's door holds.
#include "include/korva/host/cmdwin.h"

struct cmdwin_state {
    int32_t history_pos = 0;   // 0 a new line; n the n-th most recent command shown
    std::string saved_line;    // the line being typed while the history is browsed
    int modifiers = 0;         // modifiers held with the key being handled
    cmdwin_font font;
    cmdwin_style style;
    int32_t results_scroll = 0;  // pages and lines the Results were asked to scroll
};

extern cmdwin_state cmdwin;

extern command_window_editor_t command_window_editor;
// The length of the Command window's first line, 0 without one.
int cmdwin_first_line_length();

// 0 when the key was handled here, 1 when it gets its default handling.
int cmdwin_keydown(int key);
// Shows the command at the current history position, or an empty line.
void cmdwin_history_show();
// Puts text into the Command window; without one it is queued.
void cmdwin_put_text(const char *text);
// Submits what the Command window holds, as Enter would.
void cmdwin_submit();
// Inserts text at the caret; without a Command window it is queued.
void cmdwin_insert_text(const char *text);
// Gives the editor's default style the kept font; dpi is the window's
// vertical pixels per inch.
void cmdwin_apply_font(int dpi);
// Sends a message to the main window with the text windows' mouse capture
// released around it; 0 without a main window (the terminal host has none).
// The main window's delivery, set while it exists.
extern long (*win_main_send)(unsigned message, uintptr_t wparam, intptr_t lparam);
long win_send_uncaptured(unsigned message, uintptr_t wparam, intptr_t lparam);
// The next key code for the kernel's line reader.
int kbd_key_code();
// The rounding multiply-divide of the platform: a * b / c rounded half
// away from zero; -1 when c is 0.
int32_t mul_div(int32_t a, int32_t b, int32_t c);
