// The standard-syntax context: what the standard-syntax parser leaves for a
// kernel command (varlist with its time-series operators, if, in, using,
// =exp or weight, and the options). The interpreter keeps one global context
// (syntax_global); the dispatcher resets its element settings before every
// built-in command. Kernel routines that need a context of their own make
// it with syntax_ctx_init and release it with syntax_ctx_free.
#pragma once
#include <cstdint>

struct compiled_expr;
struct fvlist;

constexpr int SYNTAX_OPTION_MAX = 256;    // option words one command may carry
constexpr int SYNTAX_USING_SIZE = 5287;   // using-file name buffer
constexpr int SYNTAX_IN_TEXT_SIZE = 32;   // the in range as typed, 31 characters
constexpr int SYNTAX_TSOP_MAX = 100;      // distinct time-series operators of one varlist
constexpr int SYNTAX_GROUP_MAX = 4;       // closed groups in parentheses
constexpr int64_t SYNTAX_OBS_MAX = 1099511627775LL;  // 2^40 - 1

// Element settings: one byte per element.
enum syntax_element : uint8_t {
    SYNTAX_ALLOWED = 0,           // optional
    SYNTAX_REQUIRED = 1,
    SYNTAX_IN_ALLOWED_WIDE = 2,   // in: numbers past the last observation allowed;
                                  // using: a bare "using" means "*.*"
    SYNTAX_NOT_ALLOWED = 3,
    SYNTAX_IF_NOT_COMPILED = 4,   // if: only the extent of the expression is recorded
};

// Weight kinds, one bit each; 0 is the command's default kind.
enum syntax_weight : uint8_t {
    WEIGHT_DEFAULT = 0,
    WEIGHT_AW = 1,
    WEIGHT_FW = 2,
    WEIGHT_PW = 4,
    WEIGHT_IW = 8,
};

// Kinds of the =exp expression (the expected kinds of the compiler).
enum syntax_exp_kind : uint8_t {
    SYNTAX_EXP_NUMERIC = 0,
    SYNTAX_EXP_STRING = 1,
    SYNTAX_EXP_ANY = 3,
};

// A time-series operator: lag (negative for a lead), difference order and
// up to 8 seasonal lags in ascending order. Records are built from zero so
// that two equal operators compare equal field by field.
struct ts_operator {
    int32_t lag;
    int32_t diff;
    int32_t n_seasonal;
    int32_t seasonal[8];
};

// One varlist entry: its operator (null for a plain variable) and the
// variable the operator applies to.
struct syntax_var_ref {
    ts_operator *op;
    int32_t var;
};

struct syntax_ctx {
    // 1. element settings
    uint8_t tsops_setting;        // 0 time-series operators allowed, 3 not
    uint8_t fv_setting;           // 1 factor-variable list, 3 plain varlist
    uint8_t fv_grammar;           // handed to the factor-variable list parser
    uint8_t fv_slash;             // '/' (and '|') allowed between terms
    uint8_t fv_at;                // '@' (and '|') allowed between terms
    uint8_t fv_latent;            // latent-variable names allowed
    uint8_t fv_base;              // handed to the base-level handling
    uint8_t in_setting;
    uint8_t if_setting;
    uint8_t varlist_setting;
    uint8_t weight_setting;       // 3 not allowed, anything else allowed
    uint8_t using_setting;
    uint8_t exp_setting;
    uint8_t by_setting;           // 3: the command is refused under by
    uint8_t options_setting;
    uint8_t weights_allowed;      // bit set of syntax_weight
    uint8_t varlist_existing;     // 1 existing variables, 0 new names with types
    uint8_t one_of;               // 1: one of varlist, if and in is required
    uint8_t stop_quietly;         // 1: stop at the first token not understood
    uint8_t skip_allowed;         // "_skip" allowed among new names
    uint8_t exp_kind;             // syntax_exp_kind
    uint8_t linear_test;          // 1: the if expression is an equation whose two sides
                                  // compile in linear-test mode, left into if_expr and
                                  // right into exp_expr

    // 2. the factor-variable list when the varlist was read as one
    struct fvlist *fvlist;
    // 3. the columns are design columns rather than dataset variables, and
    // omitted design columns keep their values instead of reading 0
    uint8_t virtual_columns;
    uint8_t keep_omitted;

    // 4. what was given
    uint8_t has_varlist;
    uint8_t has_in;               // also set while a by-prefix is active
    char in_text[SYNTAX_IN_TEXT_SIZE];
    uint8_t has_if;
    uint8_t has_weight;           // =exp or weight given

    // 5. weight results
    uint8_t weight_typed;         // kind as typed (0: the default kind)
    uint8_t weight_kind;          // its copy, which the option routines may change
    uint8_t weight_old_style;     // the weight came as an old-style =exp

    // 6. compiled if expression ("ifpgm") and =exp or weight ("wepgm")
    compiled_expr *if_expr;
    compiled_expr *exp_expr;

    // 7. options as typed, their count and one state byte each (0 when
    // recorded; the option routines mark them used or wrongly specified)
    char *options[SYNTAX_OPTION_MAX];
    int32_t option_count;
    uint8_t option_flags[SYNTAX_OPTION_MAX];

    // 8. the using-file name, empty when none; path_default_ext makes it
    // absolute and keeps the name as typed (with the extension it added)
    // in using_typed, which messages show
    char using_name[SYNTAX_USING_SIZE];
    char using_typed[SYNTAX_USING_SIZE];

    // 9. number of variables in the varlist
    int32_t var_count;
    // 10. an observation count some commands keep here for themselves
    int64_t obs_count;
    // 11. the in range, 1-based and inclusive
    int64_t first, last;

    // 12. closed varlist groups and the index of the first entry of each
    int32_t group_count;
    int32_t group_start[SYNTAX_GROUP_MAX + 1];

    // 13. variable numbers ("vl_vr", 1-based) and 14. per-entry records
    // ("vl_rcp"), var_capacity entries each (maxvar + 1)
    int32_t *varlist;
    syntax_var_ref *var_refs;
    int32_t var_capacity;

    // 15. the operators used in the varlist, each stored once
    ts_operator tsops[SYNTAX_TSOP_MAX];
    int32_t tsop_count;

    // 16. name table for compiling if and =exp (null: the dataset's names
    // and the count of variables visible to expressions)
    const char *name_table;
    int32_t name_count;

    // 17. an optional work buffer owned by the context
    void *work;

    // 18. the mean analytic weight that the cross-product kernels divided
    // the weights by (left for the command that called them)
    double mean_weight;
};

// The global standard-syntax context: what the last syntax call parsed.
extern syntax_ctx syntax_global;

// Zeroes the context, sets the default settings and allocates its two
// expression records and two variable arrays (maxvar + 1 entries). 0, or
// 950 after its message (the context is freed again).
int syntax_ctx_init(syntax_ctx *ctx);
// Releases the expression records (with their string temporaries), the
// arrays and the work buffer; tolerates a context never initialised.
void syntax_ctx_free(syntax_ctx *ctx);
// The dispatcher's reset before each built-in command: element settings to
// their defaults and nothing given yet. Buffers stay allocated.
void syntax_ctx_reset(syntax_ctx *ctx);
// Makes sure the buffers exist and hold maxvar + 1 entries (the global
// context is set up on first use and follows `set maxvar`); 0 or 950.
int syntax_ctx_ensure(syntax_ctx *ctx);
