// Object names written in the dialog language and the small lookups on
// dialog objects: a name is looked up in the scope of the object whose
// member program is running (its dialog's object for a control, a page or
// the dialog itself, its parent for a property or a child dialog) and then
// on its own; the kind code of a control class; get-or-create of members.
#pragma once

struct cls_item;

// Kind codes of the dialog classes (the control kinds of the definition
// records; the property classes have codes of their own).
enum dlg_kind : int {
    DLG_KIND_NONE = 0,
    DLG_KIND_CHECKBOX = 1,
    DLG_KIND_BUTTON = 2,
    DLG_KIND_HYPERLINK = 3,
    DLG_KIND_TEXT = 4,
    DLG_KIND_RADIO = 5,
    DLG_KIND_GROUPBOX = 6,
    DLG_KIND_EDIT = 7,
    DLG_KIND_LISTBOX = 8,
    DLG_KIND_COMBOBOX = 9,
    DLG_KIND_COLOR = 10,
    DLG_KIND_VARLIST = 11,
    DLG_KIND_SPINNER = 12,
    DLG_KIND_BROWSE = 13,
    DLG_KIND_EXP = 14,
    DLG_KIND_FRAME = 15,
    DLG_KIND_BOOLEAN = 16,
    DLG_KIND_STRING = 17,
    DLG_KIND_DOUBLE = 18,
    DLG_KIND_TEXTBOX = 19,
    DLG_KIND_TREEVIEW = 21,
};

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
