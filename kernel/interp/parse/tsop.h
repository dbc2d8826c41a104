// Time-series operators: the operator record's grammar and canonical text,
// the table of operators of a standard-syntax context, the dataset's
// time-series declaration (the characteristics _dta[_TStvar], _TSpanel and
// _TSdelta), and the value of an operated variable at an observation: lags
// and leads found by time value within the panel and the lag-search range,
// differences and seasonal differences.
//
// The value routines only read the dataset, the declaration and the
// lag-search range, so parallel loops may call them from any thread; the
// declaration and the range must not change while such a loop runs.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/parse/syntax_ctx.h"

// Operator texts of a stripe or a varlist entry are at most this long.
constexpr int TS_OP_PART_MAX = 240;
// The canonical text of one operator is shorter than this.
constexpr int TS_OP_TEXT_MAX = 20;

// The declaration loaded last by ts_load_tsset.
struct tsset_state {
    int32_t tvar = 0;    // time variable (1-based), 0 before any load
    int32_t pvar = 0;    // panel variable, 0 when none
    double delta = 1;    // time step, above 0
};
extern tsset_state tsset;

// Parses an operator prefix (the text before a variable's full stop; full
// stops and blanks inside are ignored, so L.D. reads as LD) into a record
// built from zero. An empty text is no operator. 0; 198 ("operator
// invalid", the D20 message), 1000 ("operator too long") or 101 (B, I, O)
// after the message; 1 for every failure while the quiet-parse flag is set.
int ts_op_parse(ts_operator *op, const char *text);
// Reads back a canonical text that ts_op_text wrote for a record (the
// operator an expression keeps, a stripe element's operator, the
// dependent variable's operator of stored results) into that record. The
// limit of 20 on the count of one D letter is a rule for what is typed: an
// order of 25 typed as D15D10 is written D25 and reads back here. Codes
// and messages otherwise as ts_op_parse.
int ts_op_reread(ts_operator *op, const char *text);
// The canonical text (F2, L2D, S4S12, D2S12), with a final full stop when
// asked; "" for a null or empty operator. A static buffer, overwritten by
// the next call.
const char *ts_op_text(const ts_operator *op, bool with_dot);
// Appends n to the text when it is at least 2.
void ts_op_count_text(std::string *text, int64_t n);
// True when the record lags, differences or seasonally differences.
bool ts_op_is_active(const ts_operator *op);
// The operator text with its full stop and the variable's name ("L2D.gnp");
// only the name when op is null or empty or the global syntax context holds
// no operators. A static buffer.
const char *ts_op_varname(const ts_operator *op, int var);
// Splits "op.name" at its last full stop: the canonical operator text
// (without full stop; "" when the text has none) and the name. 0 or the
// code of the name check or the operator parse after its message.
int ts_split_opname(std::string *op_text, std::string *name, const char *text);
// What the `: tsnorm` macro function gives: the canonical operator text,
// or with_varname "op.name" canonically (just the name without operator).
int ts_op_normalise(const char *text, int with_varname, char *out, uint64_t size);

// Points entry's reference at the context's table entry equal to op,
// appending it when new; a null or empty op stores null. 0, or 1000 after
// "too many time-series operators" once 100 distinct operators are held.
int syntax_intern_tsop(syntax_ctx *ctx, int entry, const ts_operator *op);

// Reads and checks the declaration: 0; 459 (bad delta), 111 ("time
// variable not set", or the lookup of the time or panel variable) or 5 (the
// data not sorted by panel and time) after the message.
int ts_load_tsset();

// Value of varlist entry k (0-based) at observation obs: the operated value
// when the context holds operators and the entry has one, else the entry's
// variable as a double.
double syntax_var_value(const syntax_ctx *ctx, int k, int64_t obs);
// The operated value of var at obs ("." when a lag or lead finds nothing).
double ts_op_value_mt(const ts_operator *op, int var, int64_t obs);
// The operated values of var at observations lo..hi into out[0..hi-lo],
// as ts_op_value_mt gives them one at a time; cells near a block are read
// once.
void ts_op_fill(const ts_operator *op, int var, int64_t lo, int64_t hi, double *out);
// The same through the module's record of the running evaluation (kernel
// thread only).
double ts_op_value(const ts_operator *op, int var, int64_t obs);
// The observation k periods before obs (k > 0) or -k after it (k < 0) in
// the same panel and within the lag-search range; 0 when there is none;
// obs for k = 0.
int64_t ts_lag_obs_mt(int64_t obs, int64_t k);
int64_t ts_lag_obs(int64_t obs, int64_t k);

// Entry k of the global syntax context as a user sees it: "L2.gnp", or the
// name of its variable. A static buffer.
const char *syntax_var_display_name(int k);
// The storage type of a copy of an operated variable: with differences or
// seasonal differences long becomes double and int or byte float.
storage_type ts_op_storage_type(storage_type type, const ts_operator *op);
// "op.name" shortened for a column of the given width. A static buffer.
const char *ts_varname_abbrev(const char *text, int width);
