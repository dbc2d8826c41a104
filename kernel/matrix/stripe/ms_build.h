// Building and copying stripes: the equation and term of an element, the
// append operations built on them (plain elements, varlists, design columns
// of factor-variable lists, numbered defaults), copies of element ranges and
// whole stripes, clearing equations, equation values, and the reduction of
// an element by balanced factors.
#pragma once
#include <cstdint>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/matrix/stripe/ms_types.h"

struct syntax_ctx;
struct fvlist;
struct matrix_handle;

// "." as the equation value of callers that know none.
constexpr double MS_NO_EQVALUE = 8.98846567431158e307;

// Puts element index (just made) into the current equation or a new one; a
// null, empty or "_" name is the unnamed equation. 0, 1000 or 950.
int ms_set_equation(ms_stripe *ms, int index, const char *name, const char *prefix, double value);
// The element's variable, factor-level or interaction term.
int ms_set_term(ms_stripe *ms, int index, const ms_part *part);
int ms_set_fvterm(ms_stripe *ms, int index, const ms_part *part);
int ms_set_iterm(ms_stripe *ms, int index, const ms_eldesc *desc);

// Find-or-add steps; each counts the use (and the free-parameter use).
int ms_sterm_get(ms_stripe *ms, ms_term **out, const ms_part *part, int freeparm);
int ms_fvterm_get(ms_stripe *ms, ms_term **out, int *level_index, const ms_part *part, int freeparm);
int ms_fnterm_get(ms_stripe *ms, ms_term **out, const ms_func_part *fp, int freeparm);
// map (MS_PARTS entries, may be null): per factor part of the record, its
// factor's position in the term.
int ms_iterm_get(ms_stripe *ms, ms_term **out, int *combination, const ms_eldesc *desc, int *map, int freeparm);

// One plain element such as (depvar, 0, "", "_cons").
int ms_append(ms_stripe *ms, const char *eq, int omit, const char *prefix, const char *name);
// The same for a name without prefix that the caller knows no element of
// the stripe has yet (such as obs1, obs2 ...): the stripe's names are not
// searched.
int ms_append_new_name(ms_stripe *ms, const char *eq, const char *name);
// The varlist entries first .. last-1 of a syntax context with their
// time-series operators, then "_cons" when asked. 1 after Break.
int ms_append_varlist(syntax_ctx *ctx, ms_stripe *ms, const char *eq, int first, int last, int add_cons);

// A design column of a factor-variable list as the stripe builder reads
// it: a plain variable (kind 0), a factor level (1), an interaction cell
// (3) or a latent column (2, which appends nothing).
struct ms_fvl_part {
    char op[MS_OP_MAX + 1];
    char name[MS_NAME_MAX + 1];
    int32_t level;         // level value
    int32_t base;          // the factor's base level value, -1 none
    int32_t coding;        // FVC_*
    int32_t versus;        // the level the coding compares it with, -1 none
    uint8_t never_base;    // marked never to be at its base
    char atbar;            // '@' or '|' joining the factor, 0 for '#'
    double level_mean;     // mean and sum of weights of the level
    double level_sumw;
    double mean;           // a continuous part's mean
};
struct ms_fvl_column {
    int32_t kind;
    int32_t term;          // the column's term in the list
    uint8_t omitted;
    uint8_t has_mean;      // the list has a mean for this column
    double mean;
    double sumw;
    int32_t nfacs;         // a factor column has one factor part
    ms_fvl_part facs[MS_PARTS];
    int32_t nvars;         // a plain column has one variable part
    ms_fvl_part vars[MS_PARTS];
};
struct ms_fvl_view {
    int32_t ncols;
    const ms_fvl_column *cols;
    int32_t nterms;
    const uint8_t *term_slash;   // per term: "/" written after it
    uint8_t has_slash;
    uint64_t nobs;
    double sumw;
};
// Appends the design columns first .. last-1 of a list, then "_cons" when
// asked, with the list's factor-variable information.
int ms_append_fv_view(ms_stripe *ms, const char *eq, const ms_fvl_view *view, int first, int last, int use_omit,
                      int add_cons);
// The design columns of a list as a view (its arrays kept in cols and
// slash); 0, or 950 when memory runs out. A list without columns gives an
// empty view.
int fvlist_stripe_view(const fvlist *list, std::vector<ms_fvl_column> *cols, std::vector<uint8_t> *slash,
                       ms_fvl_view *view);
// The same over a factor-variable list, read through fvlist_stripe_view.
int ms_append_fvlist(ms_stripe *ms, const char *eq, const fvlist *list, int first, int last, int use_omit,
                     int add_cons);
// The names of a command's columns first..last: its design columns in
// factor-variable (virtual) mode, its varlist otherwise.
int syn_stripe_names(syntax_ctx *ctx, ms_stripe *stripe, const char *eqname, int first, int last, int flag,
                     int addcons);
// The element of one interaction cell.
int ms_append_fv_interaction(ms_stripe *ms, const char *eq, int omit, const ms_fvl_column *col, ms_eldesc *work);
// Per factor of an interaction element: the sum of weights or mean of its
// level (values per factor part); the mean form also sets variable means.
int ms_iterm_set_sumw(ms_stripe *ms, int index, const double *values);
int ms_iterm_set_mean(ms_stripe *ms, int index, const double *values, const double *var_means);

// prefix1 .. prefixN (1 .. N without prefix) for the capacity N.
int ms_fill_numbered(ms_stripe *ms, const char *prefix);
// Default names of a matrix's rows (which 0) or columns (which 1); the
// kind becomes the current matrix class. The Break word, or 950.
int ms_set_default(const char *matrix_name, int matrix_kind, int which, const char *prefix);
int ms_set_default_both(const char *matrix_name, int matrix_kind);

// Appends copies of src's elements first .. last-1 to dst.
int ms_copy_range(ms_stripe *dst, const ms_stripe *src, int first, int last, int no_equations);
int ms_copy_element_term(ms_stripe *dst, const ms_stripe *src, int index, ms_eldesc *work);
void iterm_copy_level_info(ms_iterm *dst, int combination, const ms_iterm *src, int src_combination,
                           const int *map, int nparts);
// Whole stripes: of global matrices (which 0 rows, 1 columns) and between
// any stripe kinds. A missing source reports 950.
int ms_copy_global(const char *dst_name, int dst_which, const char *src_name, int src_which);
int ms_copy_named(const char *dst_name, int dst_kind, const char *src_name, int src_kind, int drop_if_missing);
void ms_clear_equations(ms_stripe *ms);
// Equation values from a 1 x neq row vector; 503 otherwise.
int ms_set_eq_values(ms_stripe *ms, const matrix_handle *h);

// One factor to drop from an element.
struct ms_drop_entry {
    const char *op;
    const char *name;
    int skip;
};
void ms_desc_drop_factors(ms_eldesc *desc, int count, const ms_drop_entry *list, const char *name);
