// The keyboard's Caps Lock and Num Lock state, and the status-bar panes
// that show it. Every frame with CAP or NUM indicators hands its panes here;
// they follow the lock state as the keyboard reports it (on X the server's
// keyboard indicators), refreshed on every key pressed or released in the
// program and whenever a window gains the focus or is activated.
#pragma once

class QLabel;

enum GuiLockKey { GUI_LOCK_CAPS, GUI_LOCK_NUM };

// How a pane shows an unlit lock: greyed with its text kept, or blank.
enum GuiLockLook { GUI_LOCK_GREYED, GUI_LOCK_BLANK };

// Whether the lock is on now (false where the window system does not say).
bool gui_lock_key_on(GuiLockKey key);

// Makes pane follow the lock; its text when lit is the one it has now.
// The pane is set at once.
void gui_lock_indicator(QLabel *pane, GuiLockKey key, GuiLockLook look);
