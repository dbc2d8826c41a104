// The members every item answers without any program: its class name,
// type, key and reference count, the array operations, the context
// switches and the undo of logged objects. They are offered a member name
// before creators and member programs, so no class can override them.
#pragma once
#include <string>

#include "kernel/programs/cls/cls_eval.h"
#include "kernel/programs/cls/cls_item.h"

// -1 when member was handled (the result in r), 0 when it is not a
// built-in member, else a code after its message. Arguments are read from
// the global parse context.
int cls_builtin_member(const char *member, cls_item *object, int kind, cls_eval_result *r);
// A localised interface text for "resource [kind] key" (kind defaulting to
// default_kind); any other text is returned unchanged.
std::string cls_resource_text(const char *text, const char *default_kind);
