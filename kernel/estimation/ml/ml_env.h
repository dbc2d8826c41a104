// The ml environment: how the ml driver program describes the model to its
// likelihood evaluators, and what the evaluator sums (mleval, mlsum,
// mlvecsum, mlmatsum, mlmatbysum, _mlmatbysum) share.
//
// Every item is a global macro written by the driver before it calls the
// evaluator; # is the equation number as decimal text:
//   ML_samp       byte variable, non-zero in the ml sample (absent: 304)
//   ML_w          weight variable (absent: no weights)
//   ML_wtyp       exists when the model was fitted with weights
//   ML_n          number of equations (absent: 304, not an integer: 305)
//   ML_x#         varlist of equation #, factor variables and operators
//                 allowed (absent: empty)
//   ML_xc#        exists when equation # has no constant
//   ML_xo#, ML_xe#  offset and exposure variable of equation #
//   ML_fp#, ML_lp#  first and last position of its parameters (1-based)
//   ML_delta#     a global scalar added to its linear predictor
//   ML_ip#        text beginning with 1: the equation is a constant only
//
// An equation's columns live in the global standard-syntax context: a plain
// varlist (variable numbers, 0 for the constant, with operators) or the
// design columns of a factor-variable list (virtual columns). The constant,
// when there is one, is the last column.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct parse_ctx;
struct syntax_ctx;

// ---- environment operations (0 or a return code after its message) --------------------

// The sample variable: ML_samp looked up as a variable, which must be byte
// ("type mismatch" and "ml model not found", 305).
int ml_sample_var(int *out);
// The weight variable of ML_w, 0 without one.
int ml_weight_var(int *out);
// 304 without ML_n, 305 when it is no integer, "equation %d out of range"
// and 198 for eq outside 1..ML_n.
int ml_eq_check(int eq);
// ML_fp# and ML_lp#: first (0-based) and last (1-based) parameter of the
// equation, lp at most width unless width is -1; 304 on any fault.
int ml_eq_params(const char *eqtext, int *first, int *last, int width);
// The offset variable of ML_xo#, or without one the exposure of ML_xe#.
int ml_offset_vars(const char *eqtext, int *offset, int *exposure);
// Sets up the columns of equation eqtext from ML_x# and ML_xc#: mode 0 a
// single equation, 1 the first of two, 2 the second of two appended after
// the first's columns. The factor levels are taken over the ml sample
// sample_var (over the context's own sample when it has an if). 102 when
// the equation adds no column; 103, 172 or the list codes.
int ml_eq_vars(syntax_ctx *ctx, const char *eqtext, int mode, int sample_var, int *has_constant);
// Sets up the columns of equation eq from elements first..last-1 of the
// column stripe of global matrix vecname: 305 when the stripe is shorter.
int ml_eq_vars_from_stripe(syntax_ctx *ctx, const char *vecname, int eq, int first, int last);
// Forgets the context's factor-variable list and frees every object of
// the factor-variable list kinds.
void ml_columns_release(syntax_ctx *ctx);

// ---- columns ------------------------------------------------------------------------------

// The number of columns of the context (design columns or varlist entries).
int ml_column_count(const syntax_ctx *ctx);
// True when column j is the constant (no dataset variable behind it).
bool ml_column_is_constant(const syntax_ctx *ctx, int j);

// How one thread reads the columns of the context at observations: plain
// variables of any storage type, operated variables and design columns.
struct ml_columns {
    const syntax_ctx *ctx = nullptr;
    int first = 0, count = 0;     // columns first..first+count-1 are fetched
    std::vector<int32_t> kind;    // 0 plain variable, 1 operated variable, 2 design column
    std::vector<int32_t> var;     // variable (kinds 0, 1) or design column (kind 2)
    std::vector<uint16_t> type;   // storage type of a plain variable
    std::vector<uint64_t> off;    // offset of a plain variable in its record
    // Sets up columns first..first+count-1 of ctx.
    void open(const syntax_ctx *c, int first_col, int n);
    // Column i of the set at obs.
    double value(int i, int64_t obs) const;
    // Columns of the set at obs into x[0..count-1]; false at the first
    // missing value (the rest of x is then not written).
    bool fetch(int64_t obs, double *x) const;
    // Column i of the set at obs[0..n-1] into dst[0], dst[stride], ...;
    // recs[k] is the record of obs[k] (plain variables are read there).
    void fill(int i, const int64_t *obs, const char *const *recs, int n, double *dst, int64_t stride) const;
};

// ---- the ml sums' shared front end ----------------------------------------------------------

// The element settings of the sums' standard syntax: no in, no weights,
// if and options allowed, the varlist and =exp as given.
void ml_syntax_elements(syntax_ctx *ctx, uint8_t varlist, uint8_t exp);
// The columns of a matrix sum's equations: one equation (eq1 == eq2, a
// columns, c = 0) or two (a columns then c more). 908 when an equation
// has matsize or more columns; the environment's codes.
struct ml_eq_pair {
    int a = 0, c = 0;
    int hc1 = 0, hc2 = 0;           // the equations' has-constant answers
    bool cons_a = false, cons_c = false;   // their last columns are the constant
};
int ml_eq_pair_vars(syntax_ctx *ctx, int eq1, int eq2, int sample_var, ml_eq_pair *out);

// Reads one name token under the name rules (198 after "nothing found
// where name expected" or the invalid-name report).
int ml_name_token(parse_ctx *tok, std::string *out);
// The eq(#[,#]) option of the matrix sums: one or two numbers rounded to
// the nearest integer (halves upward) and clamped to the 32-bit range; one
// number i means (i, i), none (1, 1). An unreadable list marks the option
// incorrectly specified. Minimum abbreviation 2.
void ml_eq_pair_option(parse_ctx *tok, syntax_ctx *ctx, const char *name, int *i, int *j);
// The observation numbers 1..N whose sample byte is not 0, ascending (the
// observations are scanned on several threads when the processors setting
// allows, in contiguous ranges joined in order); 909 when the list cannot
// be had.
int ml_sample_list(int sample_var, std::vector<int64_t> *out);
// The weight of obs (1 without a weight variable), by storage type.
double ml_weight_value(int wvar, int64_t obs);
// The decimal text of an equation number.
std::string ml_eq_text(int eq);
