// The windows the program opens as the window manager sees them: every
// dialog, chooser and question belongs to the window it was asked from
// (the window manager keeps it over that window), and a question or modal
// dialog offers no minimise or maximise and never leaves the screen.
#pragma once
#include <string>
#include <vector>

class QWidget;

// The window a request of the user's came from: the program's active
// top-level window (a floating pane counts as the frame it belongs to),
// else the main window; null before the main window exists.
QWidget *gui_asking_window();

// Marks a window that holds other windows back without being a modal
// window of the toolkit's (a modal programmed dialog, a dialog of the modal
// bracket, a graph window being edited), or (on false) takes the mark off:
// shown, it is treated as a modal window is below, whatever buttons it
// asks for. A window on the screen is told at once.
void gui_window_offers_no_minimise(QWidget *w, bool on = true);
// Whether the window carries that mark.
bool gui_window_marked_held(const QWidget *w);

// The window the program waits on: the innermost of the modal windows of
// the toolkit's, the marked windows and the windows of the modal bracket
// that are on the screen; null when it waits on none.
QWidget *gui_waited_window();
// That window and the windows it belongs to back on the screen (shown
// again when minimised, moved back to the current desktop), it raised and
// active.
void gui_bring_back_waited_window();

// Watches every dialog-type window as it is shown: one that belongs to no
// window is given the asking window as its owner, and a modal one that asks
// for no minimise and no maximise button is shown as a kind of window the
// window manager gives neither. While the program waits on a window, that
// window and its owners stay on the screen: one minimised (an owner's
// minimise takes its boxes with it) or sent to another desktop (which no
// window manager hint forbids) comes back at once.
void gui_owned_windows_install();

// The captions of the top-level windows of the other programs on the
// display (those the window manager manages, else the root window's
// children); false, with none, when the display cannot be read (not X).
bool gui_x_window_captions(std::vector<std::string> *captions);
