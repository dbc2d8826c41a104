// Services of other subsystems that the extended macro functions read.
// Some are complete here (storage-type names, the "~" variable lookup); the
// others stand in for subsystems that are not in the kernel yet and answer
// as those do when the object asked about does not exist.
#pragma once
#include <cstdint>

#include "kernel/data/dsa_types.h"
#include "kernel/interp/parse_ctx.h"

// "double", "float", "long", "int", "byte", "strL", or "str#" for a fixed
// string type, in a static buffer.
const char *storage_type_name(storage_type t);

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

// The dataset label, "" when none.
const char *data_label_get();
