// Program tracing: with set trace on, every line a program runs is echoed
// before it runs, with its depth as a number, an indent or both; the line
// after macro substitution is shown again when substitution changed it;
// chosen words are highlighted; rules mark where each program begins and
// ends; tracetime adds "+++TIME" lines at program ends.
//
// Levels are the do-file runner's nesting depth (interp.do_depth: 0 at the
// prompt, one more in each do-file or program). A level is traced when it
// lies between the trace base (the level where trace was last set) and
// the limit (base + tracedepth).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int TRACE_LEVELS = 66;

// Timing slots by level 0 to 65: (seconds, microseconds) pairs.
struct trace_state {
    int32_t start[TRACE_LEVELS][2] = {};
    int32_t accumulated[TRACE_LEVELS][2] = {};
};
extern trace_state trace_times;

// Echoes the interpreter's current line: expanded 0 as read, 1 after
// macro substitution.
void trace_print_line(int expanded);

// A program starts (end 0) or a do-file or program ends (end 1); the
// current level is the caller's. name is the program's name (null for a
// do-file), scope the file scope that owns a private program (null or
// empty otherwise).
void trace_program_boundary(int end, const char *scope, const char *name);

// The name as shown: "scope.name" for a private program, else the name;
// "READING" without a name. Returns buf.
char *trace_display_name(char *buf, size_t size, const char *scope, const char *name);

// Prints a timing pair as seconds, ".", and six digits of microseconds.
void trace_time_print(const int32_t slot[2]);

// Clears the timing slots of a level (a do-file starts there).
void trace_time_level_clear(int level);
