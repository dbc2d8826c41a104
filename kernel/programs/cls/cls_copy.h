// Values in the class language: new instances from classtypes, deep and
// reference copies, global objects bound to names, members added to an
// instance at run time, and the assignment statement with its reference
// forms. Copies are made at raised member depth, so member names never
// reach the global table.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/programs/cls/cls_item.h"

// Deep copy of item (a classtype gives a new instance of its prototype;
// an instance's copy runs its oncopy). keep_name keeps names of values
// and rebinds a named key's copy under its name. -1 for a code item, 4305
// for other kinds, 4010 for nothing.
int cls_instantiate(cls_item **out, cls_item *item, bool keep_name);
// Reference copy: doubles and strings give the item itself.
int cls_ref_copy(cls_item **out, cls_item *item, bool keep_name);
int cls_copy_instance(cls_item **out, cls_item *instance, bool by_reference);
int cls_copy_array(cls_item **out, cls_item *array, bool by_reference, bool keep_names);

// Creates the global object name, an instance of classname whose "new"
// has run. 4031 when the name exists (unless allow_existing), 4010 when
// the class cannot be had, or new's code. *out (when given) receives the
// key item. Messages are printed.
int cls_new_global(cls_item **out, const char *name, const char *classname, bool allow_existing);
// The new subcommand: a declaration at the global parse context bound to
// a new top-level name.
int cls_declare_global();
// Adds item as a run-time member of an instance (a second one of a name
// makes the member an array); with report r(name) is set.
int cls_add_member(cls_item *instance, cls_item *item, const char *name, bool report);
int cls_add_string_member(cls_item *item, const char *name, const char *text);
// Adds a string member of a name the caller knows the instance has no
// run-time member of (it keeps its names itself): the members are not
// searched, so n of them are added in time linear in n. *made (may be
// null) receives the string item, which stays the member's for its life.
int cls_add_new_string_member(cls_item *item, const char *name, const char *text, cls_item **made);
int cls_add_double_member(cls_item *item, const char *name, double x);
int cls_add_blob_member(cls_item *item, const char *name, const void *bytes, uint32_t length);
int cls_add_array_member(cls_item *item, const char *name);
// Instantiates classname (its new runs) and adds it as member name;
// *out (when given) receives the new instance.
int cls_add_object_member(cls_item *item, const char *name, const char *classname, cls_item **out);
int cls_add_object_member_null(cls_item *item, const char *name, cls_item **out);
// Binds the value of oldname to newname and drops oldname.
int cls_rename_global(const char *newname, const char *oldname);
// The end of an assignment's target at p: the first blank, "=" or ":"
// outside square brackets.
const char *cls_target_end(const char *p);
// The assignment statement in text (leading dots already skipped). 0, a
// code, 9999, or -1 when the target does not exist.
int cls_assign(const char *text);
// Logs a dot statement into the "__LOG" array of the object it names.
void cls_log_statement(const char *text);
