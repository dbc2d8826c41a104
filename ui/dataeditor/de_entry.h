// The entry points of the Data Editor for the kernel and the grid: opening
// or switching the editor for `browse` and `edit`, raising it from the
// menus, the refresh after each command (with the one report of a failed
// command the editor submitted), the marks of pending commands, the Data
// toolbar's location, value and date-mask boxes, the Properties pane's
// source, and the busy state.
#pragma once

class QWidget;

// browse (mode 0) and edit (mode 1); opened_by_command 1 for a typed
// command, whose variables, if and in the grid takes. The return code.
int cmd_browse_edit(int mode, int opened_by_command);
// The menus' Data Editor: opens one in edit mode or raises the open one.
void gui_data_editor_raise();
// 1 when w is the Data Editor window.
int gui_is_data_editor(QWidget *w);
// The mode asked for by a command or a menu (asks when it differs).
void gui_data_editor_change_mode(int mode);
// The window layer's busy signal.
void gui_data_editor_set_busy(int busy);
// A dialog owned by the Data Editor submitted its command.
void gui_data_editor_mark_pending();
// What the grid tells the frame.
void gui_data_editor_set_location(const char *text);
void gui_data_editor_set_cell(const char *text, int kind);
void gui_data_editor_selection_changed();
void gui_data_editor_redraw_variables();
// The refresh after a command, for the open editor (nothing without one).
void gui_data_editor_refresh(bool structure_changed, bool values_changed);

// Fills the kernel's and the grid's hooks with these entries.
void data_editor_install();
void data_editor_remove();
