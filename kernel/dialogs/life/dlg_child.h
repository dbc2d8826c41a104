// Child dialogs: a dialog opens another as its child with
// "create CHILD name [AS designation] [, allowsubmit allowcopy nomodal
// message(text)]". The parent keeps a d_child member under the designation;
// the child knows its parent (PARENT, _parent) and the top-level dialog of
// its family (_dlg_baseParent), which counts the family's children for
// their instance names. The variable-list controls open their built-in
// builders the same way.
#pragma once

#include <string>

#include "kernel/dialogs/actions/dlg_ctrlinfo.h"
#include "kernel/programs/cls/dlg_member_table.h"

struct cls_item;
struct dlg_def;

constexpr int DLG_CHILD_NAME_MAX = 128;   // characters of a child's names
constexpr int DLG_CHILD_MESSAGE_MAX = 5400;

// The CHILD form of the dialog's create, after the word CHILD; the rest of
// the command line is its argument. A return code.
int dlg_create_child_parse();
// Creates (or opens again) the child defname of parent under designation
// and shows it; record carries the allow-submit, allow-copy and
// variable-list bytes. A return code; 0 also when the interpreter is busy
// for a synchronous child (the busy box is shown).
int dlg_create_child(dlg_def *record, cls_item *parent, const char *defname, const char *designation,
                     const char *message, bool modal);
// The instance name of the n-th child of the family of base: base less a
// "_dlg" that ends it (only when that is its first "_dlg"), "_c" and n.
std::string dlg_child_instance_name(const char *base, int n);
// The builder a variable-list control with those switches opens, or null.
const char *dlg_varlist_builder(bool ts, bool fv, bool fvanova, bool varname);
// Opens the builder of the variable-list control of ci as a child of its
// dialog; true when a builder was opened and linked to the control.
bool dlg_varlist_child_open(const ctrlinfo *ci);

// The member programs of d_child.
dlg_member_fn child_member(const char *name);
