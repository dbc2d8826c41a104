// The do-file runner: runs one unit (do-file, run file, included file or
// program) in a level of its own.
#pragma once

// mode 0 do, 1 run, 3 a defined program, 4 include, 5 and 6 dynamic
// documents; class_member_flag for a class program's member program.
// Returns the unit's return code.
int do_run(int mode, int class_member_flag);
