// Rewriting a list of variable names in its shortest form: every run of
// three or more variables that are consecutive in the dataset becomes
// first-last. The interface uses it on the long lists it builds from a
// selection of variables (keep, drop, order, recast …).
#pragma once

// Rewrites the text in place and returns it. The text is a list of the
// current dataset's variable names separated by blanks or by any of
// \ " ' ` ~ : ; , < > / ? ! | # $ % ^ & * ( ) - + = [ ] { } @; the result
// separates with single blanks and is never longer than the text. Ranges in
// the text are not expanded ("-" is a separator). The hidden variable "(e)"
// does not break a run. A text holding a word that names no variable, or
// one that cannot be worked on for want of memory, is left unchanged.
char *varlist_compact(char *text);
