// Tab completion of the command line: what to insert at the caret for the
// word before it, and the candidates when several match.
#pragma once
#include <string>
#include <vector>

// text is the whole command line (UTF-8), caret the caret position in
// characters. Fills insert (may stay empty), partial (the part of the word
// before the caret that was completed) and candidates (empty unless
// several names match). Returns 0.
int tab_complete(const char *text, std::string *insert, int caret, std::string *partial,
                 std::vector<std::string> *candidates);
