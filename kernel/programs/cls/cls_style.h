// The member programs built into the kernel for the graph style classes:
// a style object (an instance of style or of a class that inherits it)
// takes its attributes from a named style of the current scheme (the
// object whose key text the curscm setting holds). These routines set a
// style by name, find it in the scheme, copy its attributes into the
// object and report missing styles; the class-file programs they call by
// name (_unabbrev overrides, _populate_stylenames, the scheme's style,
// Restyle, _read_style, _Set_Attrib) belong to the graph class files.
#pragma once
#include <string>

#include "kernel/programs/cls/cls_item.h"

// Built-in member programs (arguments from the rest of the command line,
// acting on the current object).
int style_prog_new();
int style_prog_setstyle();
int style_prog_setting();      // setting, snm and stylename
int style_prog_unabbrev();
int style_prog_restyle();
int style_prog_reset_attrib();
int grid_shift_at();

int style_set_by_name(const std::string &name);
// 0, a code, or -1 when the named style was not found.
int style_apply(const std::string &name);
int style_find_named(const std::string &name, cls_item *styles, cls_item *refs);
int style_restyle_index(int i);
int style_copy_attrib(cls_item *source, const std::string &attribute);
