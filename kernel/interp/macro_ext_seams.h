// Services of other subsystems that the extended macro functions read:
// where each one lives, and the serset query, which stands in for the
// graph subsystem that is not in the kernel yet and answers as it does
// when no serset exists.
#pragma once
#include <cstdint>

#include "kernel/data/dsa_types.h"
#include "kernel/interp/parse_ctx.h"

// storage_type_name: kernel/data/dsa_types.h.

// varname_lookup_wild: the variable a typed name denotes, with abbreviation
// and the "~" wildcard (kernel/interp/varlist_parse.h).
#include "kernel/interp/varlist_parse.h"

// char_parse_name: owner[name] of a characteristic (kernel/data/char_store.h).
#include "kernel/data/char_store.h"

// The set macro function's values and the :log note: kernel/interp/set_cmd_macro.h.

// text_wrap_words and the text cursor: kernel/estimation/summary/text_cursor.h.
#include "kernel/estimation/summary/text_cursor.h"

// builtin_unabbrev: kernel/interp/builtin_by_lookup.h.
#include "kernel/interp/builtin_by_lookup.h"

// The serset query of the graph subsystem.
int serset_query_points(parse_ctx *pc, char *out);

// The dataset label: data_label_text in kernel/data/label_cmds.h.
