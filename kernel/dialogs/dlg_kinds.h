// Kind codes of the dialog classes: the control kinds that definition
// records carry and the dialog objects' classes answer with, and the codes of
// the property classes.
#pragma once
#include <cstdint>

enum dlg_kind : int32_t {
    DLG_KIND_NONE = 0,
    DLG_KIND_CHECKBOX = 1,
    DLG_KIND_BUTTON = 2,
    DLG_KIND_HYPERLINK = 3,   // HLINK, HYPERLINK
    DLG_KIND_TEXT = 4,
    DLG_KIND_RADIO = 5,
    DLG_KIND_GROUPBOX = 6,
    DLG_KIND_EDIT = 7,
    DLG_KIND_LISTBOX = 8,
    DLG_KIND_COMBOBOX = 9,
    DLG_KIND_COLOR = 10,
    DLG_KIND_VARLIST = 11,    // VARLIST, VARNAME
    DLG_KIND_SPINNER = 12,
    DLG_KIND_BROWSE = 13,     // FILE, BROWSE
    DLG_KIND_EXP = 14,
    DLG_KIND_FRAME = 15,
    DLG_KIND_BOOLEAN = 16,
    DLG_KIND_STRING = 17,
    DLG_KIND_DOUBLE = 18,
    DLG_KIND_TEXTBOX = 19,
    DLG_KIND_TREEVIEW = 21,
};
