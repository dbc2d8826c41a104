// The class system's entries that the dispatcher calls for lines that begin
// with "." followed by a name.
#pragma once
#include <cstdint>

struct cls_state {
    int32_t held_returns = 0;  // values returned by class programs and not yet released
};

extern cls_state cls;

// Runs the current line as a line about a class object (assignment or
// program call). No class objects exist until the class system is built:
// the line names an object that is not found.
int cls_dot_command();

// Releases the value returned by the last class program.
void cls_clear_return();
