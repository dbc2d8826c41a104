// Texts the renderer and the display primitives take from other parts of
// the system: help aliases ({findalias}), c() values ({ccl}) and the
// closing tag of a dynamic-document code block (the command echo). The
// dynamic documents come later; until then the tag test answers as the
// system does when no document is being processed.
#pragma once

// 0 with the alias text (KMCL) of a word, from the KMCL alias files.
#include "kernel/interp/help/help_lookup.h"
// The text of c(name) comes from the c() values.
#include "kernel/interp/settings/creturn.h"
// 0 when the line is the closing tag of a dynamic-document code block ("/"
// then "dd_do", blanks allowed after the slash), -1 otherwise.
int dd_is_end_do(const char *line);
