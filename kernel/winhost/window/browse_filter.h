// The Data Editor's filters as the kernel reads and applies them: the
// arguments of browse and edit given back as the texts the editor keeps,
// and the observations a filter text ("if exp", "in range" or both) keeps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What browse and edit were given, read by browse_parse_arguments.
struct browse_args {
    int show_labels = 1;            // 0 for "nolabel"
    std::string if_exp;             // the if expression as typed, blanks trimmed ("" none)
    bool has_in = false;
    std::string in_range;           // the range as typed; "first/last" when typed longer than the parser keeps
    std::vector<int32_t> vars;      // the varlist's variables in order (none given: empty)
};
// Reads the arguments of the line in the interpreter's parse context into
// *a: 0 or the parse's return code (its message printed).
int browse_read_arguments(browse_args *a);

// What browse_filter_rows found.
enum browse_filter_result : int {
    BROWSE_FILTER_ALL = 0,         // no if and no range that holds an observation: no filter
    BROWSE_FILTER_KEPT = 1,        // the observations kept are in the row list
    BROWSE_FILTER_NO_MEMORY = 2,   // rows_for gave no row list
};
// Parses text, quietly and on the interpreter's parse context (put back
// afterwards), as a line that allows only an if and an in, and evaluates
// it: rows_for(ctx, len) gives a list of at least len entries for the
// range's len observations, into which the ascending numbers of the
// observations whose condition holds go (*kept of them; a failed
// evaluation counts as false; Break ends the evaluation with those kept
// so far). 0 with *result set, or the parse's return code.
int browse_filter_rows(const char *text, int64_t *(*rows_for)(void *ctx, int64_t len), void *ctx, int64_t *kept,
                       browse_filter_result *result);
