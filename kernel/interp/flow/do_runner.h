// The do-file runner: one routine runs every nested unit of command lines
// (a do-file, a run file, a defined program, an included file, the two
// dynamic-document modes). Around the unit it saves the interpreter state
// the unit may change, opens a level of its own for local macros and
// temporaries (not for an included file), passes the unit's arguments as
// local macros, runs the lines one at a time through the executor and at
// the end undoes everything in a fixed order. Also the exit command.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/parse_ctx.h"

constexpr int DO_BASEDIR_SIZE = 2056;  // base folder of a dynamic document

// Modes of one run.
enum do_mode : int {
    DO_MODE_DO = 0,        // do: the file, normal output, "end of do-file"
    DO_MODE_RUN = 1,       // run and ado autoloading: only errors show
    DO_MODE_PROGRAM = 3,   // a defined program's stored lines
    DO_MODE_INCLUDE = 4,   // include: the caller's level
    DO_MODE_DYNTEXT = 5,   // _dyntext, _dynweave
    DO_MODE_DYNDO = 6,     // _dyndo: HTML code blocks
};

// Runs one unit; the text after the command word is in the global parse
// context. 0 at the normal end, the failing command's code when the run
// stopped at an error, 1 on Break, the set-up's code when the unit could
// not start. class_member_flag keeps the class system's last returned value
// alive at the end (a class program's member program).
int do_run(int mode, int class_member_flag);

// Turns the text at the parse context into the local macros `0', `1', ...
// of the running level. 0, 198, 950 or 1004.
int do_args(parse_ctx *ctx);
