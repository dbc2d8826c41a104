// How deep commands run commands. Every path by which a command runs
// further command lines (a do-file, a run or included file, a program, a
// class program, a line run from Kavu by korva(), a command run by a Kavu
// statement or a class, a dialog's script or PROGRAM, a button of a
// programmed window) opens one level here, so that a runaway recursion
// through any mix of them ends with r(1000) at one bound, or sooner when
// too little stack is left for another level, never with a crash.
#pragma once

// Levels that may be open one inside another.
constexpr int RUN_NEST_MAX = 64;

// Opens a level: 0, or 1000 with its message when RUN_NEST_MAX levels are
// open or less than twice plat_stack_reserve() is left of the stack, and
// then nothing is opened.
int run_nest_enter();
// Closes the level the last successful run_nest_enter opened.
void run_nest_leave();
// The levels open now.
int run_nest_depth();

// A level for the life of a scope: rc is what run_nest_enter gave; the
// level, when it opened, closes with the scope.
struct run_nest_level {
    const int rc;
    run_nest_level() : rc(run_nest_enter()) {}
    ~run_nest_level()
    {
        if (rc == 0)
            run_nest_leave();
    }
    run_nest_level(const run_nest_level &) = delete;
    run_nest_level &operator=(const run_nest_level &) = delete;
};
