// What the output layer asks of the floors above it, set by their
// registration routines; a null hook is what output does without that
// area. Each is called where output needs the other area's answer, never
// per character.
#pragma once
#include <cstddef>
#include <cstdint>

// The pump of a program without the core's Break poll: nothing.
int output_no_pump(int32_t interval);

struct output_hooks {
    // Text that the quiet level holds back still lets the Break poll pump
    // (the interval's count of calls). Set by core_register; never null
    // (called on every held-back text): output_no_pump without the core.
    int (*pump_pending)(int32_t interval) = output_no_pump;
    // x by a date format ("%td", the old "%d" form), into out of 5,300
    // bytes. Set by expr_register; null: x by "%9.0g".
    char *(*date_value)(char *out, const char *format, double x) = nullptr;
    // The string format of the same width and side as a display format
    // ("%12s", "%-12s"), into out of at least 16 bytes; the third argument
    // is not read. Set by expr_register; null: "%9s".
    char *(*string_like)(const char *format, char *out, int ignored) = nullptr;
    // The name of a temporary file of the run (the kind letter, a number;
    // the folder unless bare) into out of size bytes; 0, or non-zero when
    // it does not fit. Set by programs_register; null: no name, so no
    // temporary file.
    int (*temp_name)(char *out, char kind, long number, int bare, size_t size) = nullptr;
    // The width of a rendered line (a kmcl_line record) in the graph
    // window's fonts, in hundredths of the font size, into *width; 0, or
    // non-zero when those fonts cannot be had. Set by graphics_register;
    // null: the width table stands in for the fonts.
    int (*graph_text_width)(const uint8_t *line, double *width) = nullptr;
};

extern output_hooks output_hook;
