// Control resolution: the record that ties a control, its page and its
// dialog together, both as objects of the class system and as windows of
// the host, and the routine that completes it from whatever the caller
// holds. Also the name by which messages refer to a control, the quoting
// of a list of texts, the report of a label that does not fit its control
// and the box shown when a dialog cannot be opened.
//
// Windows belong to the host: a window's object, its parent and its
// identifier are asked of the host (kernel/dialogs/dlg_host.h). A host
// without dialog windows (the terminal) answers "none" to each.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/dialogs/dlg_host.h"

struct cls_item;

// The resolved identity of a control; made afresh for every use.
struct ctrlinfo {
    cls_item *cck = nullptr;   // the control (or bar-button) object
    cls_item *dck = nullptr;   // the page object that holds it
    cls_item *rck = nullptr;   // the dialog object
    dlg_window hc = nullptr;     // the control's window
    dlg_window hp = nullptr;     // the page window, parent of hc
    dlg_window hr = nullptr;     // the dialog's top-level window, parent of hp
    int32_t kind = 0;          // kind code of the control's class, 0 while unknown
    int32_t ctlid = 0;         // the control's window identifier
};

// Fills in the empty fields of the record from those it has. Unless quiet,
// an incomplete result is reported in an error box (the record keeps what
// was found).
void dlg_ctrlinfo(ctrlinfo *ci, bool quiet);

// The name by which messages refer to the control at path below start:
// its non-empty error text, else its label less one trailing colon (the
// label member itself is left as it is); "" when path does not resolve.
// *tabtitle receives the tab title of the page the path begins with ("" when
// none).
std::string dlg_control_error_name(cls_item *start, const char *path, std::string *tabtitle);

// The string elements of an array as one text of quoted items into out
// (at most DLG_TEXT_SIZE bytes); 0, or 912 (silent) when the next item
// would not fit (out keeps the items so far).
int quote_compound(cls_item *array, std::string *out);

// Reports a label that does not fit its control: what (the control kind and
// member, "BUTTON, setlabel"), the dialog's name found from the page window
// and the text, on one line shown even under quietly and capture.
void dlg_trace_member(const char *what, const char *text, dlg_window page_window);

// Tells the user that opening the dialog name failed with rc (an error box,
// except for 1000 and 301); returns rc.
int dlg_open_error_box(int rc, const char *name);
