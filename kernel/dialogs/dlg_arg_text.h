// Evaluating a dialog-language argument into text: a result reference
// (c(), e(), r(), s()), "resource [kind] key", "global name", "char
// owner[name]", "class object" (a double or string member), "literal word",
// or the text itself.
#pragma once

constexpr int DLG_TEXT_SIZE = 5400;   // bytes of an evaluated text, NUL included

// True when text has at least four characters, begins with c, e, r or s
// followed by "(" and ends with ")".
bool dlg_is_result_ref(const char *text);

// Evaluates text on its own (the command line is not touched) into out
// (DLG_TEXT_SIZE bytes) and returns out. Never fails: what cannot be
// evaluated gives an empty text.
char *dlg_arg_text(const char *text, char *out);
