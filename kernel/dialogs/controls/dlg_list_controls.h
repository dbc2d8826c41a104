// The list-like controls of dialogs: COMBOBOX (regular, drop-down and
// drop-down list, with append mode), LISTBOX and TREEVIEW; their creation,
// what their windows report, and their member programs.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/dialogs/dlg_host.h"
#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;

// The array a list member (contents, values) of the control names: a
// member of the dialog object, else the object the name resolves to; null
// when there is none or it is no array.
cls_item *dlg_control_list(const ctrlinfo *ci, const char *member);
// The array named by a member of the dialog object only (action lists).
cls_item *dlg_dialog_list(const ctrlinfo *ci, const char *member);
// The number of elements of an array (0 for none).
int dlg_list_size(cls_item *array);
// Element k of an array as text; false when it is absent or no string.
bool dlg_list_string(cls_item *array, int k, std::string *out);
// The argument of setcontentslist, setvalueslist and the like: a quoted
// text taken literally (at most 5,399 bytes), else a dialog value.
std::string dlg_list_spec_argument();
// setcontentslist and setvalueslist of the current control: the argument
// stored in the list member and in the member that records what named it.
// A member that is missing notes its message (dialog debugging) and gives
// 111.
int dlg_set_list_members(const char *list, const char *named_by, const std::string &no_list,
                         const std::string &no_named_by);
// The record of a control from its object (and its window when it has
// one).
ctrlinfo dlg_control_info(cls_item *control, dlg_window w);

// COMBOBOX.
bool combobox_create(dlg_window page, cls_item *control, int32_t id);
// A pick in the list (the user's): the selection-change handling, then the
// picked item's text shown in the edit field. Its result.
int combobox_on_selchange(const ctrlinfo *ci);
bool combobox_on_pick(const ctrlinfo *ci);
// The control's current text stored as its value; with run_action 1 a
// drop-down control then runs onselchange. 0 or 111.
int combobox_setvalue(const ctrlinfo *ci, int run_action);
// A text set into the edit field as the list or the program sets it (in
// append mode it is joined to the field's text).
void combobox_edit_settext(const ctrlinfo *ci, const std::string &text);
// Makes a text the control's current entry; true.
bool combobox_select_text(const ctrlinfo *ci, const std::string &text, bool keep_text);
void combobox_fill(dlg_window w, cls_item *control);
bool combobox_event(dlg_window w, cls_item *control, int event, int key, int mods);
dlg_member_fn combobox_own_member(const char *name);
// The one-shot flags the edit fields of all combo boxes share.
extern bool combo_replace_once;
extern bool combo_settext_passthrough;

// LISTBOX.
bool listbox_create(dlg_window page, cls_item *control, int32_t id);
int listbox_store_value(const ctrlinfo *ci);
int listbox_on_selchange(const ctrlinfo *ci);
bool listbox_on_dblclk(const ctrlinfo *ci);
void listbox_populate(dlg_window w, cls_item *control);
bool listbox_select_value(const ctrlinfo *ci, const std::string &value);
dlg_member_fn listbox_own_member(const char *name);

// TREEVIEW.
bool treeview_create(dlg_window page, cls_item *control, int32_t id);
void treeview_fill(dlg_window w, cls_item *control);
bool treeview_select_value(const ctrlinfo *ci, const std::string &value);
int treeview_on_selchange(const ctrlinfo *ci);
bool treeview_on_dblclk(const ctrlinfo *ci);
dlg_member_fn treeview_own_member(const char *name);

// VARLIST and VARNAME: an edit box in a frame with the variables list's
// button, and for factor-variable and time-series terms a "..." button
// that opens the term-building dialog.
bool varlist_create(dlg_window page, cls_item *control, int32_t id);
// The edit box's text stored in value, then onchange; its result.
bool varlist_on_change(const ctrlinfo *ci);
// The "..." button pushed: the term-building dialog.
bool varlist_on_button(const ctrlinfo *ci);
// A window of the control (its edit box, frame or button) took the focus
// or a click: the control becomes the target of the Variables pane.
void dlg_varname_from_window(dlg_window w);
// The insert routines of that target: the text at the caret (in place of
// the selection) with the focus left in the box; the text, less its
// leading and trailing blanks, as the box's whole text.
void varlist_insert_at_caret(const char *text, dlg_window w);
void varlist_replace_text(const char *text, dlg_window w);
bool varlist_event(dlg_window w, cls_item *control, int event, int key, int mods);
dlg_member_fn varlist_member(const char *name);
// The button's width in dialog units (22 with fv, ts or fvanova, else 0).
int varlist_button_units(cls_item *control);
