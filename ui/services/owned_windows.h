// The windows the program opens as the window manager sees them: every
// dialog, chooser and question belongs to the window it was asked from
// (the window manager keeps it over that window), and a question or modal
// dialog offers no minimise or maximise.
#pragma once

class QWidget;

// The window a request of the user's came from: the program's active
// top-level window (a floating pane counts as the frame it belongs to),
// else the main window; null before the main window exists.
QWidget *gui_asking_window();

// Marks a dialog-type window that holds other windows back without being a
// modal window of the toolkit's (a modal programmed dialog): shown, it is
// treated as a modal window is below.
void gui_window_offers_no_minimise(QWidget *w);

// Watches every dialog-type window as it is shown: one that belongs to no
// window is given the asking window as its owner, and a modal one that asks
// for no minimise and no maximise button is shown as a kind of window the
// window manager gives neither.
void gui_owned_windows_install();
