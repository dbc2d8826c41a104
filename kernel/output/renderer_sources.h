// Texts the renderer and the display primitives take from other parts of
// the system: help aliases ({findalias}) and c() values ({ccl}).
#pragma once

// 0 with the alias text (KMCL) of a word, from the KMCL alias files.
#include "kernel/interp/help/help_lookup.h"
// The text of c(name) comes from the c() values.
#include "kernel/interp/settings/creturn.h"
