// Member programs: the programs of a class (command-language programs kept
// in the program store under the class name, or routines built into the
// kernel for the built-in classes), found through the class and its
// superclasses depth first and run with the object as the current
// context. The current object, its classtype and the current class name
// are saved and restored around every run, so member programs nest.
#pragma once
#include "kernel/programs/cls/cls_item.h"

// A built-in member program: reads its arguments from the rest of the
// command line and acts on the current object.
using cls_builtin_fn = int (*)();

// Runs program name ("P", "Super.P" or "Super(C).P") for an instance or a
// classtype. The program's code; -1 when no program was found (nothing
// printed); 4013 prefixed with C when C is not a loaded classtype; the
// code of cls_set_context for an object of another kind.
int cls_run_member_program(const char *name, cls_item *object);
// The same with an empty argument line (the programs the system runs at
// fixed moments: new of a created object, destructor, oncopy,
// macroexpand), the command line kept.
int cls_run_member_program_noargs(const char *name, cls_item *object);
// Searches the class (unless superclasses_only) and then its superclasses
// in order; on success the current class name is the class that supplied
// the program, and *builtin receives a built-in routine (null for a
// command-language program).
bool cls_find_member_program(const char *name, cls_item *classtype, bool superclasses_only,
                             cls_builtin_fn *builtin);
// The built-in routine of that exact class and program, or null.
cls_builtin_fn cls_builtin_program(const char *name, const char *class_name);
// The do-nothing "new" and "destructor" of the classes that have no
// others; null for other names.
cls_builtin_fn cls_default_ctor(const char *name);
// Runs "oncopy" for a new copy, keeping the command line, the current
// token and the parse position.
int cls_run_oncopy(cls_item *object);
// Defines the class's marker program: the global program named after the
// class whose line is "_a_cls_msg <class>".
int cls_define_class_program(const char *class_name);
// set profiling on|off (the handler the class system registers with set):
// while on, member programs note their class for the profiler, whose
// object is the global "__profile", made when profiling is turned on.
int set_profiling();
