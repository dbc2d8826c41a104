// What foreach needs from the standard-syntax subsystem that is not built
// yet: the expansion of number lists and of variable lists. Each answers
// as the subsystem does while it is absent: the list form is not
// available, and nothing is expanded.
#pragma once
#include <string>

struct parse_ctx;

// Expands a number list text (foreach ... of numlist) into out, the numbers
// separated by blanks. 0 or a return code after its message.
int numlist_expand(parse_ctx *tok, const char *text, std::string *out);

// Expands a list of existing variables (new_names false) or of new
// variable names (true) for foreach ... of varlist / of newlist into out,
// the names separated by blanks. 0 or a return code after its message.
int syntax_varlist_expand(const char *text, bool new_names, std::string *out);
