// The Break key of the desktop's windows. A keyboard gives Ctrl+Break in
// several forms: on X11 with the standard pc keymap Ctrl+Pause is the
// keysym Break, which Qt hands over as key 0 carrying the keysym as its
// native virtual key; other keymaps give Ctrl+Pause or Ctrl+Cancel. The
// windows that take the key (the main window with its Command window and
// Results, the Data Editor, the Viewers, the do-file editors, the
// programmed dialogs) request a
// Break with it wherever the focus is inside them, as the Command window's
// handler does: at once when Break is allowed, else held back until it is.
#pragma once

class QKeyEvent;
class QWidget;

// Whether the key event is Ctrl+Break in one of its forms.
bool gui_is_break_key(const QKeyEvent *e);

// Makes the top-level window take the Break key from now on, in every
// widget it holds.
void gui_break_key_take(QWidget *window);
