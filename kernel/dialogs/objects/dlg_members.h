// Setting the members of dialog objects while the tree is built: a member
// is set when the object has it and added when it does not, so that a
// dialog built again over its objects keeps one member of each name.
#pragma once
#include <cstdint>

struct cls_item;

// Strings and numbers: dlg_set_string and dlg_set_number
// (kernel/dialogs/dlg_find_object.h); the objects of pages, controls and
// properties: dlg_child_object there.

// A blob of length bytes (an 8-byte address, a 16-byte position).
int dlg_put_blob(cls_item *object, const char *member, const void *bytes, uint32_t length);
// Copies the string member of from onto to, when from holds a string
// there; 0 otherwise.
int dlg_copy_string_member(cls_item *from, cls_item *to, const char *member);
