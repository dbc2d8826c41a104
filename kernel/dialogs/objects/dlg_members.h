// Setting the members of dialog objects while the tree is built: a member
// is set when the object has it and added when it does not, so that a
// dialog built again over its objects keeps one member of each name.
#pragma once
#include <cstdint>

struct cls_item;

// 0, the addition's code or the store's code.
int dlg_put_string(cls_item *object, const char *member, const char *text);
int dlg_put_double(cls_item *object, const char *member, double value);
// A blob of length bytes (an 8-byte address, a 16-byte position).
int dlg_put_blob(cls_item *object, const char *member, const void *bytes, uint32_t length);
// Copies the string member of from onto to, when from holds a string
// there; 0 otherwise.
int dlg_copy_string_member(cls_item *from, cls_item *to, const char *member);
// The object member of parent of class klass, made when absent (4015 when
// the member is of another class).
int dlg_member_object(cls_item *parent, const char *member, const char *klass, cls_item **out);
