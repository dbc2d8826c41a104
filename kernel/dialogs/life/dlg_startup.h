// Showing a dialog: the initialisation actions before and after its window
// exists, the scale factors the window code uses, the list of pages, where
// the window goes (cascading from the last dialog, centred over its owner
// the first time) and the top-level window itself.
#pragma once

#include <cstdint>

#include "kernel/dialogs/dlg_host.h"
#include "kernel/dialogs/loader/dlg_def.h"

struct cls_item;

// A point in pixels.
struct dlg_point {
    int32_t x = 0, y = 0;
};

struct dlg_startup_state {
    // The screen factors and the dialog factors of the dialog made last.
    double sx = 1, sy = 1, ax = 1, ay = 1;
    // Where the last top-level dialog went, and the last dialogs over a
    // graph editor and a path-diagram builder (y unset until one was).
    dlg_point last_pos{-1, -1};
    dlg_point last_pos_graph{0, DLG_POS_UNSET};
    dlg_point last_pos_sem{0, DLG_POS_UNSET};
};
extern dlg_startup_state dlg_startup;

// Makes the dialog object's top-level window (owner null: chosen here;
// recentre computes the default place over the owner again). The window,
// or null when the dialog cannot be shown: no page, no position, a member
// that cannot be added, or a window that cannot be made (its box shown).
dlg_window dlg_create_resource(cls_item *dialog, dlg_window owner, int recentre);

// The remembered place of a dialog (its _dlg_POSITION), when it has one
// that is set.
bool dlg_position_fetch(cls_item *dialog, dlg_point *out);
// Sets _dlg_POSITION, adding it when absent.
int dlg_position_store(cls_item *dialog, int32_t x, int32_t y);
// The label of the dialog's first page (the window title), "" without one.
const char *dlg_title_text(cls_item *dialog);
// Sets the label of the dialog's first page; 111 without a page.
int dlg_set_title_text(cls_item *dialog, const char *text);
// The first page object of the dialog, or null.
cls_item *dlg_first_page(cls_item *dialog);
