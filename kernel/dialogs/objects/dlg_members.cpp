// Members of dialog objects, set or added.
#include "kernel/dialogs/objects/dlg_members.h"

#include <cstring>

#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"

int dlg_put_blob(cls_item *object, const char *member, const void *bytes, uint32_t length)
{
    cls_item *m = cls_follow_quiet(cls_member(object, member));
    // Overwriting in place needs an equal length: 16 bytes cannot replace an 8-byte blob, and such
    // a call ends in 4017 below.
    if (cls_kind_of(m) == CLS_BLOB && cls_length_of(m) == length) {
        std::memcpy(cls_payload(m), bytes, length);
        return 0;
    }
    // A member of another kind or length is left untouched and reported, not replaced.
    if (m)
        return 4017;
    return cls_add_blob_member(object, member, bytes, length);
}

int dlg_copy_string_member(cls_item *from, cls_item *to, const char *member)
{
    cls_item *m = cls_follow_quiet(cls_member(from, member));
    // Returning 0 leaves any string already on the target as it was.
    if (cls_kind_of(m) != CLS_STRING)
        return 0;
    return dlg_set_string(to, member, cls_get_string(m));
}

