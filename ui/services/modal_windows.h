// The main frame's list of the program's top-level windows and the modal
// bracket over it: while a modal window is up the other windows are
// disabled; a nested modal window disables only the one below it. Each
// record counts the disable requests a window got while it was disabled
// already, so that a window disabled before the bracket stays disabled
// after it.
#pragma once
#include <cstdint>
#include <vector>

#include <QPointer>
#include <QWidget>

struct main_window_record {
    QPointer<QWidget> window;
    int32_t count = 0;   // extra disable requests while already disabled
};

struct main_modal_state {
    std::vector<main_window_record> windows;
    std::vector<QPointer<QWidget>> stack;   // modal windows, innermost last
    uint8_t saved_dockable = 1;             // dockable when the first modal came up
    uint8_t modal_dialog = 0;               // a modal window is up
};
extern main_modal_state main_modal;

// Rebuilds the window list: the main frame (or the floating Results) first,
// then the program's other top-level windows and the pane views. A window
// already listed keeps its count; a new one starts at 1 when disabled.
void main_refresh_window_list();
// Begin (disable) or end the modal state of modal. include_viewers: the
// Viewers take part; disable_main: the main frame itself is disabled (the
// pane views then stay usable), else kept enabled (the pane views are
// disabled).
void main_enable_other_windows(QWidget *modal, bool begin, bool include_viewers, bool disable_main);
// The listed window that is the parent of w: disabled (count up) or
// enabled again (count down).
void main_disable_window_of(QWidget *w, bool disable);
// The record of a window, or null.
main_window_record *main_window_record_of(const QWidget *w);

void modal_windows_install();
void modal_windows_remove();
