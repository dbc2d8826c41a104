// The properties of a dialog: named values its scripts and PROGRAMs use as
// variables, objects of d_boolean, d_double, d_string, d_svector and of the
// persistent forms d_pboolean, d_pdouble, d_pstring, d_psvector. Creation
// (called by the dialog's create) and every member program the class
// system finds for a property. Each member program acts on the class
// system's current object, reads its arguments from the rest of the
// command line and returns a return code; its notes show under set debug
// unless said otherwise.
#pragma once
#include <cstddef>

#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;

// Each reads the property's name as the next word of the command line and
// adds a member instance of klass to the current object (the dialog), or
// keeps the member of that name when it is of that class (else "dialog
// error: NAME already used by a different object type", printed always,
// 4009); the property's _parent is set to the dialog's name. 198 without
// a name.
int dlg_create_numeric_property(const char *klass);   // d_boolean, d_pboolean, d_double, d_pdouble
int dlg_create_string_property(const char *klass);    // d_string, d_pstring
int dlg_create_vector_property(const char *klass);    // d_svector, d_psvector

// The property lookups: the routine of an exact program name, or null.
dlg_member_fn boolean_member(const char *name);
dlg_member_fn double_member(const char *name);
dlg_member_fn string_member(const char *name);
dlg_member_fn vector_member(const char *name);

// The routines behind the lookups, shared by the property files.
namespace dlg_prop {
// The current object's own member name (key references followed), or null.
cls_item *own(const char *name);
// The note "<prog> <what>" under set debug, and code.
int fail(const char *prog, const char *what, int code);
// A numeric argument: one word of the full set, not quoted, evaluated as a
// dialog number. 0, or 198 (missing or quoted; the note names prog and
// what was looked for).
int read_number(const char *prog, const char *what, double *out);
// A text argument: a quoted word's text, else the word evaluated by
// dlg_arg_value. 198 when there is no word.
int read_text(const char *separators, char *out, bool *found);
// A name and its routine; lookup gives the routine of an exact name (new
// and destructor, which do nothing, for every property class).
struct entry {
    const char *name;
    dlg_member_fn fn;
};
dlg_member_fn lookup(const entry *table, size_t count, const char *name);
// withvalue of DOUBLE (number true) and STRING.
int withvalue(bool number);
}  // namespace dlg_prop
