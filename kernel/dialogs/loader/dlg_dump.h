// The listing of a parsed definition (what the dialog command's debug
// option shows, so that a definition's author sees how it was read), and
// the box telling the user that a dialog cannot be opened while the
// interpreter is busy.
#pragma once

#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/loader/dlg_def.h"

// The whole record, line by line in the Results window.
void dlg_def_dump(const dlg_def *def);
// One page's block: its name, label, tab title and its controls.
void dlg_def_dump_page(const dlg_def_page *page);
// The blocks of the controls that have their own; the page prints the
// others (BUTTON, HLINK, TEXT, TEXTBOX, GROUPBOX, FRAME, COLOR) itself.
void dlg_def_dump_checkbox(const dlg_ctl_checkbox *c);
void dlg_def_dump_radio(const dlg_ctl_radio *c);
void dlg_def_dump_edit(const dlg_ctl_edit *c);
void dlg_def_dump_listbox(const dlg_ctl_listbox *c);
void dlg_def_dump_treeview(const dlg_ctl_treeview *c);
void dlg_def_dump_combobox(const dlg_ctl_combobox *c);
void dlg_def_dump_varlist(const dlg_ctl_varlist *c);
void dlg_def_dump_spinner(const dlg_ctl_spinner *c);
void dlg_def_dump_browse(const dlg_ctl_browse *c);
void dlg_def_dump_exp(const dlg_ctl_exp *c);

// The busy box over owner (may be null); what the message box answers.
int dlg_msg_busy(dlg_window owner);
