// What every control window of a dialog does alike: Tab and Shift+Tab move
// the focus through the page's controls and the bar buttons, Ctrl+Tab and
// Ctrl+Page Up/Down change tabs, Enter presses OK (Shift+Enter Submit),
// Escape presses Cancel, a click raises the dialog, tooltips, the page's
// last focused control, and the arithmetic of places: dialog units scaled
// by the screen and the dialog's own adjustments, truncated toward zero.
#pragma once
#include <cstdint>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/dlg_host.h"
// The keys and modifiers, whose shape the desktop's door holds.
#include "include/korva/host/dialog_windows.h"

struct cls_item;

// Tab, Page Up and Page Down on a control window (or a bar button);
// true when handled.
bool dlg_ctl_keydown(dlg_window control, int key, int mods);
// Enter (13) and Escape (27) typed in a control: the click of OK (Submit
// with Shift) or Cancel on the dialog window (null: found from control);
// false when the dialog has no such button, so the key goes on.
bool dlg_ctl_default_keys(cls_item *control, dlg_window dialog, int ch, int mods);
// Moves the focus to the next (or previous) control of ci's page and the
// bar buttons, skipping hidden, disabled and non-tab-stop controls. 0.
int dlg_focus_cycle(ctrlinfo *ci, bool forward);
// The page remembers the window as its last focused one.
void dlg_note_focus(dlg_window control);
// Brings the control's dialog to the top unless it already is; true when
// it raised it.
bool dlg_raise_window(dlg_window control);

// The tooltip of a control window: added (nothing for an empty text),
// replaced, and refreshed from the control's tooltip member.
void dlg_add_tooltip(dlg_window w, cls_item *control, const char *text);
void dlg_tooltip_update(dlg_window w, cls_item *control, const char *text);
void dlg_tooltip_refresh(dlg_window w, cls_item *control);

// Tabs: next and previous wrap around; activate shows page i. 0.
int dlg_tab_next(ctrlinfo *ci);
int dlg_tab_prev(ctrlinfo *ci);
int dlg_tab_activate(ctrlinfo *ci, int index);
dlg_window dlg_getResourceTabCtrl(cls_item *dialog);
dlg_window dlg_getDWND_AtTabIndex(cls_item *dialog, int index);

// The screen's factors (at least 1) and a dialog's factors with its
// scale_adj_x and scale_adj_y.
double dlg_dpi_scale_x();
double dlg_dpi_scale();
double dlg_dialog_scale_x(cls_item *dialog);
double dlg_dialog_scale_y(cls_item *dialog);
// Dialog units to pixels.
int32_t dlg_to_pixels(int32_t units, double factor);
// Moves a control window to x, y with the size cx, cy in dialog units,
// scaled by its dialog's factors.
void dlg_ctl_move(dlg_window control, int32_t x, int32_t y, int32_t cx, int32_t cy);
// Moves a window in pixels within its parent; its rectangle there.
void dlg_window_move(dlg_window w, int32_t x, int32_t y, int32_t width, int32_t height);
bool window_rect_in_parent(dlg_window w, dlg_rect *out);
// The width and height of text in the dialog font; false without a text
// (or a host that measures).
bool dlg_text_extent(dlg_window w, const char *text, int32_t *cx, int32_t *cy);

// Resolves ci from a control or bar-button window: a bar button's page is
// the page of the dialog's active tab.
void dlg_ctrlinfo_of_window(dlg_window w, ctrlinfo *ci);
