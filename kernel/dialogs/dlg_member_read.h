// Reading a dialog object's members: the member itself, its text, and the
// window handle a blob member holds.
#pragma once

#include <cstdint>

#include "kernel/dialogs/dlg_host.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

// The member name of object, references followed; null when absent.
inline cls_item *dlg_member_of(cls_item *object, const char *name)
{
    return cls_follow_quiet(cls_member(object, name));
}

// A string member's text, or null.
inline const char *dlg_member_text(cls_item *object, const char *name)
{
    cls_item *m = dlg_member_of(object, name);
    return cls_kind_of(m) == CLS_STRING ? cls_get_string(m) : nullptr;
}

// The window a blob member holds (references followed), or null when the
// member is absent or no blob.
inline dlg_window dlg_member_window(cls_item *object, const char *name)
{
    uint64_t v = 0;
    cls_item *m = dlg_member_of(object, name);
    if (cls_kind_of(m) != CLS_BLOB || !cls_get_blob(m, &v))
        return nullptr;
    return (dlg_window)(uintptr_t)v;
}

// The window a blob member holds while it exists: null when the member
// holds none or the host tells that the window is gone (a closed dialog's
// controls keep their old handles until they are shown again). A host that
// cannot tell counts the window as there.
inline dlg_window dlg_live_window(cls_item *object, const char *name)
{
    dlg_window w = dlg_member_window(object, name);
    if (w && dlg_host.window_alive && !dlg_host.window_alive(w))
        return nullptr;
    return w;
}

// The four values of a position blob (x, y, cx, cy); false when the member
// is no blob of at least 16 bytes.
inline bool dlg_read_pos(cls_item *pos, int32_t p[4])
{
    if (cls_kind_of(pos) != CLS_BLOB || cls_length_of(pos) < 16)
        return false;
    for (int k = 0; k < 4; ++k)
        p[k] = ((const int32_t *)cls_payload(pos))[k];
    return true;
}

// The member routine of a name that does nothing. 0.
inline int dlg_member_does_nothing()
{
    return 0;
}
