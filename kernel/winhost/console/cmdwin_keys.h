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

// Virtual-key codes the handler knows.
enum : int {
    CMDWIN_VK_CANCEL = 3,   // Ctrl+Break
    CMDWIN_VK_TAB = 9,
    CMDWIN_VK_ESCAPE = 0x1B,
    CMDWIN_VK_PRIOR = 0x21,  // Page Up
    CMDWIN_VK_NEXT = 0x22,   // Page Down
    CMDWIN_VK_UP = 0x26,
    CMDWIN_VK_DOWN = 0x28,
    CMDWIN_VK_F1 = 0x70,     // F1 .. F9 are 0x70 .. 0x78
};
// Modifier keys held down with the key.
enum : int { CMDWIN_MOD_SHIFT = 1, CMDWIN_MOD_CTRL = 2 };

// The font kept for the Command window, and the editor's default style
// that cmdwin_apply_font gives it.
struct cmdwin_font {
    int32_t height = 0;        // negative: a character height in logical units
    int32_t weight = 400;
    uint8_t italic = 0;
    std::u16string face;
};
struct cmdwin_style {
    int32_t size = 0;          // points; 0 not set
    std::string face;
    uint8_t bold = 0;
    uint8_t italic = 0;
};

struct cmdwin_state {
    int32_t history_pos = 0;   // 0 a new line; n the n-th most recent command shown
    std::string saved_line;    // the line being typed while the history is browsed
    int modifiers = 0;         // modifiers held with the key being handled
    cmdwin_font font;
    cmdwin_style style;
    int32_t results_scroll = 0;  // pages and lines the Results were asked to scroll
};

extern cmdwin_state cmdwin;

// The Command window's editing component of a host that has one (the
// desktop program's), filled while that window exists. Unset, the
// terminal's line editor stands in while a line is typed.
struct command_window_editor_t {
    // The whole text (UTF-8).
    std::string (*get_text)() = nullptr;
    // Replaces the text, caret at the end; keep_undo 0 also empties the
    // undo history.
    void (*set_text)(const char *text, int keep_undo) = nullptr;
    // Replaces the selection by the text.
    void (*insert)(const char *text) = nullptr;
    // The caret position in bytes.
    int (*caret)() = nullptr;
    // The length in bytes of the text's first line.
    int (*first_line_length)() = nullptr;
    // Offers the Tab completion candidates ("|" between them) for the
    // partial word of that many bytes before the caret.
    void (*show_completions)(int partial_bytes, const char *list) = nullptr;
};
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
