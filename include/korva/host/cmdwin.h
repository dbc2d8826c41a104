// The Command window's side of the kernel: the keys it hands on (Break, Tab
// completion, clearing the line, the history, the function keys), its kept
// font and style, the hooks of its editing component through which the
// kernel reads and changes the text, and the main window's delivery of
// messages (kernel/winhost/console/cmdwin_keys.h).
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
    // Scrolls the Results window by pages and then lines (negative: up).
    void (*scroll_results)(int pages, int lines) = nullptr;
};
// The table the kernel calls, for the Command window to install its
// editor in while it exists.
command_window_editor_t &host_cmdwin_editor();

// Hands a key (a code above) to the kernel's handler with the modifiers
// held: 0 when it was handled there, 1 when it gets its default handling.
int host_cmdwin_keydown(int key, int modifiers);
// The font kept for the Command window; gives the editor's default style
// the kept font (dpi the window's vertical pixels per inch), and that style.
cmdwin_font &host_cmdwin_font();
void host_cmdwin_apply_font(int dpi);
const cmdwin_style &host_cmdwin_style();
// The main window's delivery of messages, set while it exists (null: none);
// a message sent to it with the text windows' mouse capture released.
using host_main_send_fn = long (*)(unsigned message, uintptr_t wparam, intptr_t lparam);
void host_cmdwin_set_main_send(host_main_send_fn send);
long host_cmdwin_send_uncaptured(unsigned message, uintptr_t wparam, intptr_t lparam);
// a * b / c rounded half away from zero; -1 when c is 0.
int32_t host_mul_div(int32_t a, int32_t b, int32_t c);
