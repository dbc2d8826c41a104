// The prediction context of _predict and what every prediction
// engine shares: the statistic codes, the perfect-prediction rule records,
// the context itself, the map from coefficient columns to variables, the
// filling of one design row, the formulas of the statistics, the list of
// observations that pass `if`, and the driver of the parallel observation
// loops. The single-equation engine (predict_single.cpp) and the
// multi-equation engine (predict_multi) are both built from these.
#pragma once
#include <cstdint>

#include "kernel/interp/parse/syntax_ctx.h"   // ts_operator

struct ms_stripe;
struct fvlist;
struct reg_results;
struct est_centring_view;

// The statistic a prediction computes (also selects the variable label).
enum predict_stat : int32_t {
    PREDICT_XB = 0,
    PREDICT_RESIDUALS = 1,
    PREDICT_STDP = 2,
    PREDICT_STDR = 3,
    PREDICT_HAT = 4,
    PREDICT_RSTANDARD = 5,
    PREDICT_COOKSD = 6,
    PREDICT_PR = 7,          // probability of a positive outcome, or the relative hazard
    PREDICT_RSTUDENT = 8,
    PREDICT_STDF = 9,
    PREDICT_STDDP = 10,
};

// The equation mark of the base outcome of a multinomial fit, which has no
// row of coefficients.
constexpr int32_t PREDICT_BASE_OUTCOME = 120000;

// One usable perfect-prediction rule of a yes/no-outcome fit (16 bytes).
struct predict_rule {
    double value;       // the recorded value
    int32_t var;        // 1-based variable number
    uint8_t kind;       // 1 any other value predicts `outcome`; 2 above `value`
                        // predicts a positive outcome; 3 below it does
    uint8_t outcome;    // the recorded outcome flag
};
static_assert(sizeof(predict_rule) == 16, "a rule record is 16 bytes");

// The per-observation values of one design row: the context's own (serial
// loops) or one thread's (parallel loops). Value-initialize it (braces):
// the fields after `skip` start at zero and belong to the row filling,
// which keeps there the record of the observation and the segment it
// found last, so that a loop over nearby observations finds each record
// without a division.
struct predict_row_state {
    double *row;            // the design row
    double offset_value;    // after the log when the offset is an exposure
    double dep_value;
    uint8_t skip;           // the observation gives a missing value
    const char *rec;        // the observation's record (set by the row filling)
    const void *seg_store;  // the store, first and end record and base of the last segment
    uint64_t seg_first, seg_end;
    const char *seg_base;
    double xb_sum;          // with ctx->col_off: the row times the coefficients, formed while filling
    double *scratch;        // with ctx->cen: the thread's row in the centred coordinates (k values);
                            // null: ctx->cen_u (the serial loops)
};

struct predict_ctx {
    int32_t statistic;          // predict_stat being computed (an engine may change it for its passes)
    int32_t label_statistic;    // the code the command chose, kept for the label
    int32_t columns;            // coefficient columns that enter the linear prediction
    int32_t depvar;             // 1-based, 0 when not set
    ts_operator *depop;         // the dependent variable's operator (-> depop_rec), or null
    int32_t offset_var;         // 0 when none
    int32_t constant_var;       // constant(); 0: the constant column is 1
    int64_t missing;            // observations of the new variable that ended missing
    int32_t studentizable;      // 1 when the residual degrees of freedom exceed 1
    int32_t rule_count;
    int32_t design_columns;     // length of the design row
    int32_t equations;          // rows of "_b"
    int32_t eq1;                // 0-based; -1 none; PREDICT_BASE_OUTCOME
    int32_t eq2;                // the other equation of stddp; -1 none
    double *variance;           // matsize x matsize, row stride `stride`
    double *row;                // design row, matsize
    double *coef;               // matsize, the row "_b"
    predict_rule *rules;        // matsize records
    double offset_value;
    double dep_value;
    double s2;                  // residual variance of the regression record
    double scale;               // sqrt(s2) (missing when s2 < 0); 1 without a record
    double rank;
    double df_less_one;         // residual degrees of freedom minus 1
    double loo_variance;        // s2 * df / (df - 1)
    uint8_t needs_index;
    uint8_t needs_dep;
    uint8_t needs_variance;
    uint8_t skip;
    uint8_t asif;
    uint8_t use_rules;
    uint8_t offset_log;
    ts_operator depop_rec;

    // Set up by the command and the engines.
    int32_t stride;             // row stride of `variance` (matsize)
    int32_t kind;               // est_kind of the results
    int32_t newvar;             // the new variable
    syntax_ctx *syn;            // the command's syntax context (if, in, operator table)
    fvlist *fv;                 // non-null: rows are filled through this factor-variable list
    ts_operator **col_ops;      // per design column the operator, or null (plain maps)
    uint8_t ops_in_use;         // some column or the dependent variable is operated
    predict_row_state own;      // the serial row filling's record and segment (ctx->own.rec after
                                // predict_fill_row is the observation's record)
    int32_t *col_off;           // null, or per design column the record offset of a plain double
                                // variable, PREDICT_COL_ONE or PREDICT_COL_ZERO (predict_col_offsets)
    double *centre;             // null, or per coefficient column the mean the leverage is taken about
                                // (a regression whose variance is about its means, constant last)
    double inv_n;               // with centre: the constant's variance about the means, 1/N
    est_centring_view *cen;     // null, or the fit's variance in its centred coordinates and the map of
                                // a design row into them (est_centred.h): the leverage is taken there
    double *cen_u;              // with cen: the serial loops' row in the centred coordinates
};

constexpr int32_t PREDICT_COL_ONE = -1;    // the constant column without constant()
constexpr int32_t PREDICT_COL_ZERO = -2;   // a column that reads 0

// A variable by its name or unambiguous abbreviation: its number, or minus
// the code after the lookup's message.
int predict_var_lookup(const char *name);

// Clears every field (arrays null, equations -1, scale 1).
void predict_ctx_init(predict_ctx *ctx);

// Sets the needs flags from the statistic and loads what they ask: "VCE"
// into the variance buffer, and from the regression record (when given)
// s2, the scale, the rank, the studentizing values and the dependent
// variable. 0, 135, 321, 908 or a variable-lookup code.
int predict_load_variance(predict_ctx *ctx, const reg_results *rec);

// Copies "_b" (read row by row) into ctx->coef; its rows and columns into
// *rows and *cols (0 and 0 when there is no "_b"). 0, or 908 when it does
// not fit matsize.
int predict_copy_coefficients(predict_ctx *ctx, int32_t *rows, int32_t *cols);

// ---- the column map ----------------------------------------------------------------------
// One i32 per design column. Plain stripes: the variable number (>= 1), 0
// for "_cons", -1 for a column that reads 0; the column's operator goes to
// ctx->col_ops[j]. Factor-variable stripes: the column's number in the list
// plus one, 0 for "_cons", -1 reads 0.

// Allocates ctx->col_ops for matsize columns (all null) when absent. 0 or 909.
int predict_col_ops_alloc(predict_ctx *ctx);
// Frees ctx->col_ops and the factor-variable list (ctx->fv) when built.
void predict_ctx_release(predict_ctx *ctx);
// True when the stripe has factor-variable, interaction, operator-group,
// level or omitted terms (the map then comes from predict_colmap_fv).
bool predict_stripe_has_fv(const ms_stripe *ms);
// The map of elements [first, end) of a plain stripe. 0, 1000 (past the
// stripe, or more than 100 operators), or a lookup or operator code.
int predict_colmap_plain(predict_ctx *ctx, const ms_stripe *ms, int first, int end, int32_t *map);
// Builds the factor-variable list of the stripe's equations up to the
// larger of eq1 and eq2 (1-based; eq2 -1 none) into ctx->fv and fills the
// map of both equations' elements.
int predict_colmap_fv(predict_ctx *ctx, const ms_stripe *ms, int eq1, int eq2, int32_t *map);
// The map entries of elements [first, end): 0, 171, 174 or 111.
int predict_colmap_fv_range(const fvlist *fv, const ms_stripe *ms, int first, int end, int32_t *map);
// When every column of a plain map is a double variable without an
// operator, the constant without constant(), or a column that reads 0, sets
// ctx->col_off to their record offsets, through which the row filling then
// reads the row; otherwise leaves it null. 0 or 909.
int predict_col_offsets(predict_ctx *ctx, const int32_t *map);
// Loads the tsset declaration when operators are in use. 0 or its code.
int predict_tsset_if_needed(const predict_ctx *ctx);

// ---- rows and statistics ------------------------------------------------------------------
// Fill the context's design row, offset and dependent value at obs (1-based)
// and set or clear the skip flag; the first tests the command's `if`.
// ctx->fv selects the factor-variable form.
void predict_fill_row(predict_ctx *ctx, int64_t obs, const int32_t *map);
void predict_fill_row_fv(predict_ctx *ctx, int64_t obs, const int32_t *map);
// The statistic of the context's current row.
double predict_stat_value(predict_ctx *ctx, int64_t obs);

// Thread-safe twins: the row and the scalars are the caller's; no `if`
// test (the list holds only passing observations).
void predict_fill_row_mt(const predict_ctx *ctx, int64_t obs, const int32_t *map, predict_row_state *rs);
void predict_fill_row_fv_mt(const predict_ctx *ctx, int64_t obs, const int32_t *map, predict_row_state *rs);
double predict_stat_value_mt(const predict_ctx *ctx, int64_t obs, const predict_row_state *rs);
// With ctx->cen: the quadratic form z V z' in the fit's centred
// coordinates, z the row over every equation's k columns that holds x in
// equation e's block and, when a >= 0, minus x in equation a's block (the
// variance of the difference of the two equations' indexes). u receives
// the centred row (ctx->cen->k values).
double predict_centred_blocks(const predict_ctx *ctx, const double *x, int32_t k, int32_t e, int32_t a, double *u);

// Stores x into the new variable at obs by the store rule of its type.
void predict_store(const predict_ctx *ctx, int64_t obs, double x);
// The same in the record the row filling found for the observation.
void predict_store_row(const predict_ctx *ctx, const predict_row_state *rs, double x);

// ---- observation loops --------------------------------------------------------------------
// The `in` range of the command, clamped to the dataset.
void predict_in_range(const predict_ctx *ctx, int64_t *first, int64_t *last);

// The observations of [first, last] that pass `if` (a missing result
// passes) into list; missing is stored in the new variable at the others.
// Returns the list's length.
int64_t predict_obs_list(predict_ctx *ctx, int64_t *list, int64_t first, int64_t last);

// The worker of a parallel loop: computes list positions [lo, hi) with the
// thread's own row state, storing into the new variable and counting the
// missing results into *missing. Thread 0 polls; every thread returns 1 on
// Break. Returns 0 or a code.
typedef int (*predict_chunk_fn)(const predict_ctx *ctx, const int32_t *map, const int64_t *list, int64_t lo,
                                int64_t hi, int32_t thread, predict_row_state *rs, int64_t *missing, void *data);

// The parallel loop over the `in` range of ctx->syn: builds the list,
// partitions it with MIN_PREDICT, gives each thread a row of row_len + 1
// doubles and runs chunk on its range; then the first non-zero code in
// thread order, or adds the missing results plus the observations not
// listed to ctx->missing. When the partitioner says serial, chunk runs
// once over the whole list on the kernel's thread. 0, 909 or a code.
int predict_run_parallel(predict_ctx *ctx, const int32_t *map, int32_t row_len, predict_chunk_fn chunk,
                         void *data);

// The worker of the single-equation engine (a predict_chunk_fn).
int predict_chunk(const predict_ctx *ctx, const int32_t *map, const int64_t *list, int64_t lo, int64_t hi,
                  int32_t thread, predict_row_state *rs, int64_t *missing, void *data);

// ---- engines ------------------------------------------------------------------------------
// One equation (the regression family, yes/no-outcome and other
// single-equation fits, _qreg, posted results without equations).
int predict_single(int newvar, const ms_stripe *stripe, predict_ctx *ctx);
// Several equations (multinomial logit, posted results with equations).
int predict_multi(int newvar, const ms_stripe *stripe, predict_ctx *ctx);
