// One compiled expression: a fixed-size record owned by its caller.
//
// Commands keep the record on their stack, in a syntax_ctx or in a longer
// lived structure, and copy it byte for byte (generate and replace copy two
// records into a one-pass work area; parallel evaluation gives each thread
// its own copy).  It therefore holds no pointer into itself.  The string
// literals belong to the record from the time they are added until
// expr_free_values or expr_reset; only the original record releases them.
// The record knows it is the original because `owner` holds its own
// address (compared, never followed); in a byte copy `owner` names the
// original, so the copy's expr_free_values and expr_reset drop the copy's
// references without releasing anything.
#pragma once
#include <cstdint>

#include "kernel/data/store/strval.h"

struct parse_ctx;

constexpr int EXPR_MAX_CODE = 2400;     // code words of one program
constexpr int EXPR_MAX_NUMLITS = 300;   // numeric literal pool
constexpr int EXPR_MAX_STRLITS = 512;   // string literal pool
constexpr int EXPR_MAX_SUMS = 5;        // sum() accumulators
constexpr int EXPR_NAME_SLOT = 129;     // bytes of one slot of a variable-name table

// Expected kinds (the expected-kind argument of the compile entry points).
enum : int {
    EXPR_EXPECT_NUMERIC = 0,
    EXPR_EXPECT_STRING = 1,
    EXPR_EXPECT_EITHER = 3,      // numeric or string
    EXPR_EXPECT_MATRIX = 4,
    EXPR_EXPECT_NUM_OR_MAT = 5,  // numeric or matrix
};

// Result kinds (`result_kind`).
enum : uint8_t {
    EXPR_RESULT_NUMERIC = 0,
    EXPR_RESULT_STRING = 1,
    EXPR_RESULT_MATRIX = 4,
};

// One entry of a factor-variable or time-series term: operator text,
// variable number and level (28 bytes).
struct expr_term_entry {
    char op[20];
    int32_t var;
    int32_t level;
};
static_assert(sizeof(expr_term_entry) == 28, "term entries are 28 bytes");

// Growable collector of the variables an expression reads.  The three lists
// share one capacity.
struct expr_var_collector {
    int32_t *vars = nullptr;             // 1-based variable numbers
    int32_t var_count = 0;
    expr_term_entry *ts_terms = nullptr; // time-series operator terms referenced
    int32_t ts_count = 0;
    expr_term_entry *fv_terms = nullptr; // factor-variable terms referenced
    int32_t fv_count = 0;
    int32_t capacity = 0;
};

struct compiled_expr {
    double sum_acc[EXPR_MAX_SUMS];     // running sums of the sum() calls, one per call
    int32_t code[EXPR_MAX_CODE];       // the program: postfix opcode words and their operands
    int32_t code_last;                 // index of the last code word; -1 when empty
    int32_t sum_last;                  // last sum() accumulator in use; -1 none
    int64_t range_first;               // evaluation context: range being evaluated
    int64_t range_last;
    int64_t group_first;               // evaluation context: current by-group (_n, _N)
    int64_t group_last;
    const char *text_start;            // where the expression began in the command line
    const char *text_end;              // just after the expression
    uint8_t result_kind;               // 0 numeric, 1 string, 4 matrix
    uint8_t needs_matrix_work;         // the program builds matrix temporaries
    const char *var_names;             // name table compiled against (129-byte slots); compile only
    int32_t var_count;                 // names in var_names; compile only
    expr_var_collector *var_collector; // optional collector of referenced variables
    uint32_t stop_code;                // first failure of an evaluation; 0 normally
    uint8_t stop_gives_zero;           // a stopped expression yields 0.0 (1) or missing (0)
    int32_t numlit_count;              // numeric literals in use, at most 300
    double numlits[EXPR_MAX_NUMLITS];  // numeric literal pool
    int32_t strlit_count;              // string literals in use, at most 512
    strval strlits[EXPR_MAX_STRLITS];  // string literal pool
    uint8_t strlit_not_owned[EXPR_MAX_STRLITS];  // nonzero: this record must not release the entry
    uint8_t parallel_safe;             // may be evaluated on several threads at once
    uint8_t one_pass_safe;             // generate/replace may evaluate straight into the target
    int32_t pool_id;                   // string-value pool of the evaluating thread; 0 after compiling
    // The record that owns the string literals: the original's own address,
    // set when it is reset or starts compiling.  A byte copy carries the
    // original's address and therefore never releases them.
    const compiled_expr *owner;
};

// ---- life cycle -------------------------------------------------------------

// Empties the record: no numeric literals, string literals released
// (expr_free_values; a copy only drops its references), sum()
// accumulators 0.0.  Afterwards the record owns what it compiles next.
void expr_reset(compiled_expr *e);
// Releases the string literals the record owns, then strlit_count = 0.
// A byte copy of another record releases nothing.
void expr_free_values(compiled_expr *e);
// True when e is the record that owns its string literals (not a copy).
bool expr_owns_literals(const compiled_expr *e);

// ---- compile entry points ---------------------------------------------------
// Each returns 0, or the code of the first error after its message was
// printed in the error style.

// Compiles the expression at the current position of ctx: the record is
// reset, the extent scanned (stop_at_bracket: an unmatched top-level `]`
// ends it), the parse position moved past it; with scan_only nothing else
// is done.  names/name_count: the variable-name table (129-byte slots), or
// null for the current dataset's names.
int expr_compile(parse_ctx *ctx, compiled_expr *e, int expected, int stop_at_bracket,
                 int scan_only, const char *names, int name_count);
// expr_compile on the current command line: numeric, no switches, current
// names, with the constraint switch on for its duration.
int expr_compile_line(compiled_expr *e);
// The matrix commands' form: extended operator set (`,` and `\`), never
// stops at a bracket, expected kind 5, join mode on, no collector.
int expr_compile_into(compiled_expr *e);
// Linear-test mode: the equation left = right at the position of ctx (the
// left side ends at its top-level "=") as two numeric programs of linear
// forms for the constraint builder, names resolved through names (null:
// the dataset's). The position is left after the right side. 0, 198 when
// there is no "=", or the compile's code.
int expr_compile_equation(parse_ctx *ctx, compiled_expr *left, compiled_expr *right, const char *names,
                          int name_count);
// Compiles a NUL-terminated text without blanks outside quotes into e.
// Does not reset the record first (its callers do).
int expr_compile_text(parse_ctx *ctx, const char *text, compiled_expr *e, int expected);

// ---- referenced-variable collector -------------------------------------------

// Releases the three arrays when release is set; always zeroes the counts,
// the capacity and the pointers.
void expr_collector_free(expr_var_collector *c, int release);
// Adds a 1-based variable number; 0, or nonzero when c is null or memory ran out.
int expr_collector_add_var(expr_var_collector *c, int var);
// Adds a term (and its variable number) to the time-series or factor list.
int expr_collector_add_ts_term(expr_var_collector *c, const expr_term_entry *t);
int expr_collector_add_fv_term(expr_var_collector *c, const expr_term_entry *t);
