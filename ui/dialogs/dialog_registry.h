// The desktop's dialog windows by id: every window the dialog code makes
// gets a 64-bit id that is never used again, and the id is what the
// dialog code holds. A window that is gone (closed, destroyed) answers as
// no window, never as a dangling pointer.
#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>

#include "include/korva/host/dlg_host.h"

struct cls_item;

struct dialog_entry {
    QPointer<QWidget> widget;
    cls_item *object = nullptr;   // the object in the window's user data
    uint64_t parent = 0;          // the window's parent as the dialog code sees it
    int32_t id = 0;               // the window identifier
    int kind = -1;                // a dlg_child_kind, or -1 for a dialog window
};

// Registers a widget; its new id.
uint64_t dialog_register(QWidget *w, cls_item *object, uint64_t parent, int32_t id, int kind);
// The entry of an id whose widget still exists, or null.
dialog_entry *dialog_entry_of(dlg_window w);
QWidget *dialog_widget(dlg_window w);
// The id of a registered widget (or of its nearest registered ancestor
// when up is true); null when none.
dlg_window dialog_id_of(const QWidget *w, bool up = false);
// Forgets the window and every window inside it.
void dialog_forget(dlg_window w);
// How many windows are registered (their widgets alive).
size_t dialog_registered_count();
