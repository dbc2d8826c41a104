// What varlist parsing and sample marking need from the time-series and
// factor-variable services that are not in the kernel yet. The operator
// records are complete here (parse, text, sharing within a context); the
// time-series declaration of the dataset (tsset) and the factor-variable
// list parser answer as they do while nothing is declared or parsed.
#pragma once
#include <string>

#include "kernel/interp/parse_ctx.h"
#include "kernel/matrix/syntax_ctx.h"

// Parses an operator text without its full stop ("L2", "LD", "S12", "F")
// into a record built from zero; 0, or 198 after its message.
int ts_op_parse(ts_operator *rec, const char *text);
// The text of a record with its full stop ("L2D." ; "" for no operator).
std::string ts_op_text(const ts_operator *rec);
// True when the record lags, differences or seasonally differences.
bool ts_op_is_active(const ts_operator *rec);
// The value of variable var at observation obs through the operator rec
// (a null rec: the plain value); missing past the edges of the data and
// while the dataset has no time-series declaration.
double ts_op_value(const ts_operator *rec, int var, int64_t obs);
// Loads the time-series declaration of the dataset; without one it prints
// "time variable not set" and returns 111.
int ts_load_tsset();
// Stores rec in the context's table (identical records shared) and points
// entry's reference at it; 0, or 1000 after "too many time-series
// operators" once 100 distinct records are stored.
int syntax_intern_tsop(syntax_ctx *ctx, int entry, const ts_operator *rec);
// Replaces every operated entry by a temporary variable holding the
// operated values; the values need the dataset's time-series declaration.
int syntax_tsop_to_temp(syntax_ctx *ctx);
// The value of the k-th listed variable at an observation, its operator
// applied (the listed variable holds the operated values once
// syntax_tsop_to_temp has run).
double syntax_var_value(const syntax_ctx *ctx, int k, int64_t obs);

// The factor-variable list parser: until it exists it parses nothing and
// leaves the context's fvlist null, so the caller reads the plain varlist
// grammar; 0.
int fvlist_parse(parse_ctx *pc, syntax_ctx *ctx, const char *text, int reset);
// Copies the simple variables of a factor-variable list into the entries.
int syn_vars_from_fvlist(syntax_ctx *ctx, struct fvlist *list);
