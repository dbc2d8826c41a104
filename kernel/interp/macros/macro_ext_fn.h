// Extended macro functions: "local x : function ..." and "`:function ...'".
// The function word and its arguments are read from the global parse
// context; the result is a text shorter than the macro capacity M.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/parse_ctx.h"

// Separator sets of the arguments: the standard set without "~" (variable
// names keep their "~" abbreviations), without "+" and "-" (signed
// numbers), and the path set.
extern const char MACFN_SEP_NOTILDE[];
extern const char MACFN_SEP_NUMBER[];
extern const char MACFN_SEP_PATH[];

// Empties out (M bytes), reads the function word from the global parse
// context and runs the function; 0 (or the Break code), or the code after
// its message (out then holds "" or a partial text that callers ignore).
int mac_ext_fn(char *out);

// Reads "local name" or "global name" (the first word any prefix of local
// or global); name_out (at least 130 bytes) receives the stored name, "_" +
// name for a local. 0 or the code after the message.
int mac_name_arg(parse_ctx *pc, char *name_out);
// The stored form of a macro name that a function leaves its result in: a
// local gets its leading "_"; the name is checked, and a global may not
// begin with "_". 0, or the code after the message.
int mac_result_name(std::string name, bool global, char *name_out);

// An integer literal (optional sign, then at most 15 digits) into out;
// false for any other text.
bool macfn_int_literal(const char *t, int64_t *out);
// Nothing may follow in pc: 0, else 198 after the message.
int macfn_require_end(parse_ctx *pc);

// Drops the regular-expression state of the macro functions.
void macfn_regex_clear();
