// Reading a characteristic's name owner[name] from the command line: the
// char command, the char macro function and the dialogs' argument texts.
#pragma once

#include "kernel/interp/core/parse_ctx.h"

// Reads owner[name]: owner "_dta" or a variable (abbreviation and "~"
// allowed), name a valid name or, when name_optional, empty ("owner[]").
// With owner_optional an empty line gives an empty owner. 0 or a code after
// its message.
int char_parse_name(parse_ctx *pc, char *owner_out, char *name_out, int owner_optional,
                    int name_optional);
