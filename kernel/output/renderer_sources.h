// Texts the renderer and the display primitives take from other parts of
// the system: help aliases ({findalias}), c() values ({ccl}) and the
// closing tag of a dynamic-document code block (the command echo). Their
// owners (help lookup, settings, dynamic documents) come later; until then
// each answers as the system does when the source is absent.
#pragma once

// 0 with the alias text (KMCL) in out (5,296 bytes), non-zero when the word
// has no alias. With no alias files installed, no word has one.
int help_alias_lookup(const char *word, char *out);
// The text of c(name) comes from the c() values.
#include "kernel/interp/creturn.h"
// 0 when the line is the closing tag of a dynamic-document code block ("/"
// then "dd_do", blanks allowed after the slash), -1 otherwise.
int dd_is_end_do(const char *line);
