// Macro list functions (": list ..."): the value of a macro read as a list
// of words, with set and sequence operations on one or two lists.
#pragma once
#include <string>
#include <vector>

#include "kernel/interp/core/parse_ctx.h"

// One element: its text, its quote kind (0 bare, 1 "x", 2 compound) and the
// mark that matching sets when the element is consumed.
struct list_elem {
    std::string text;
    int quote;
    bool mark;
};

// Splits a macro value into elements (blanks separate; quoted elements run
// to their closing mark, nested compound quotes counted).
std::vector<list_elem> list_tokenize(const char *value);

// Reads the rest of ": list ..." from pc and writes the result into out (M
// bytes); 0 or the code after its message.
int mac_list_fn(parse_ctx *pc, char *out);

// Reads a macro-name argument: "local name", "global name" (optionally in
// parentheses) or a bare local name; name_out (at least 130 bytes) gets the
// stored name. 0 or the code after the message.
int list_name_arg(parse_ctx *pc, char *name_out);
