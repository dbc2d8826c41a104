// The control objects of a page: one maker per control class. Each gets or
// makes the control's object under the page (named after the control, of
// the class of its statement) and sets its members in the class's order;
// the list-like controls (LISTBOX, TREEVIEW, COMBOBOX) also build their
// contents arrays under the dialog object. 0 or a return code.
#pragma once

#include "kernel/dialogs/loader/dlg_def.h"

struct cls_item;

int dlg_make_checkbox(const dlg_ctl_checkbox *r, cls_item *page, cls_item **out);
int dlg_make_button(const dlg_ctl_button *r, cls_item *page, cls_item **out);
int dlg_make_hyperlink(const dlg_ctl_hlink *r, cls_item *page, cls_item **out);
int dlg_make_text(const dlg_ctl_text *r, cls_item *page, cls_item **out);
int dlg_make_textbox(const dlg_ctl_textbox *r, cls_item *page, cls_item **out);
int dlg_make_radio(const dlg_ctl_radio *r, cls_item *page, cls_item **out);
int dlg_make_groupbox(const dlg_ctl_groupbox *r, cls_item *page, cls_item **out);
int dlg_make_frame(const dlg_ctl_groupbox *r, cls_item *page, cls_item **out);
int dlg_make_edit(const dlg_ctl_edit *r, cls_item *page, cls_item **out);
int dlg_make_listbox(const dlg_ctl_listbox *r, cls_item *page, cls_item *dialog, cls_item **out);
int dlg_make_treeview(const dlg_ctl_treeview *r, cls_item *page, cls_item *dialog, cls_item **out);
int dlg_make_combobox(const dlg_ctl_combobox *r, cls_item *page, cls_item *dialog, cls_item **out);
int dlg_make_color(const dlg_ctl_color *r, cls_item *page, cls_item **out);
int dlg_make_varlist(const dlg_ctl_varlist *r, cls_item *page, cls_item **out);
int dlg_make_spinner(const dlg_ctl_spinner *r, cls_item *page, cls_item **out);
int dlg_make_browse(const dlg_ctl_browse *r, cls_item *page, cls_item **out);
int dlg_make_exp(const dlg_ctl_exp *r, cls_item *page, cls_item **out);

// The maker of the entry's kind; 9999 for a kind that is no control.
int dlg_make_control(const dlg_def_control *c, cls_item *page, cls_item *dialog, cls_item **out);
