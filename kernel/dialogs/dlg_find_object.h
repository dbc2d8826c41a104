// Object names written in the dialog language and the small lookups on
// dialog objects: a name is looked up in the scope of the object whose
// member program is running (its dialog's object for a control, a page or
// the dialog itself, its parent for a property or a child dialog) and then
// on its own; the kind code of a control class; get-or-create of members.
#pragma once

#include "kernel/dialogs/dlg_kinds.h"

struct cls_item;

// The object the name denotes, or nothing.
cls_item *dlg_find_object(const char *name);

// The kind code of the item's class (after key references: an instance's
// class name, a classtype's own name; exact names); 0 for any other.
int dlg_ctl_classname(cls_item *item);
// The item is an object of class d_dialog (a page) / d_rsrcbtn (a bar
// button), by the same class-name rule.
bool dlg_is_page(cls_item *item);
bool dlg_is_barbutton(cls_item *item);

// The object member of parent when it is an object of class klass, else
// (when absent) a new member object of that class whose new has run. 0
// with *out set; 4015 (printed) when the member is of another class; the
// class system's codes of the addition.
int dlg_child_object(cls_item *parent, const char *member, const char *klass, cls_item **out);
// Set a string or double member, adding it when absent. 0, the addition's
// code, or the store's code (printed).
int dlg_set_string(cls_item *object, const char *member, const char *text);
int dlg_set_number(cls_item *object, const char *member, double value);
