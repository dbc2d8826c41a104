// The text windows as the translators reach them. A window source
// (@Results, @Viewer) reads the rendered lines that a window holds, and
// the printer translators print through the host's printing; the terminal
// host has no text windows and leaves the hooks unset, so a window source
// finds no window there. A host with text windows fills the hooks.
#pragma once
#include <cstdint>

struct prn_settings;

// One text window's lines: numbers first up to, not including, end.
struct tr_window {
    void *window = nullptr;    // the host's window
    uint8_t viewer = 0;        // 1 a Viewer window, 0 the Results window
    int32_t first = 1, end = 1;
    // Line n (first <= n < end) as a kmcl_line record; null when not held.
    const uint8_t *(*line)(void *window, int32_t n) = nullptr;
};

struct tr_windows_hooks {
    // The window of a window source: the Results window (viewer 0) or a
    // Viewer (viewer 1) by its name, "#n" for unnamed Viewer n, or the
    // active Viewer for an empty name. False when there is none.
    bool (*find)(int viewer, const char *name, tr_window *out) = nullptr;
    // Prints a window's lines (the settings copy's font size, margins,
    // texts and flags; its print-to-file path when to_file is set) on the
    // default printer. 0, or the return code after the message.
    int (*print_window)(const tr_window *w, const prn_settings *copy) = nullptr;
    // Prints a source file (KMCL, or plain text with plain set) the same
    // way.
    int (*print_file)(int fd, const prn_settings *copy, int plain) = nullptr;
};
extern tr_windows_hooks tr_windows;

// The window of a window source through the hook; false without one.
bool tr_window_find(int viewer, const char *name, tr_window *out);

// Hands the window's lines to a started pager in order, then the lines it
// holds back and the end of the document (the pager is finished). 0, or
// the Break flag's value when a Break came before a line (the pager is
// left unfinished).
int tr_window_feed(const tr_window *w, struct pager *p);
