// Factor-variable lists over an estimation sample: the sample a pass runs
// over, its totals and means, the level pass of factor variables with their
// bases, the cells of interactions, the design columns with their values,
// and the names and texts that users see.
//
// A pass runs over "the sample" of a standard-syntax context and two
// integers touse and wvar:
//   touse < 0   every observation 1..N, no condition, the weight (when the
//               context is weighted) the context's weight expression;
//   touse = 0   the observations of the context's in range at which its if
//               condition is not 0 (a missing result counts as true), the
//               weight as for touse < 0;
//   touse > 0   the observations of the in range at which the byte variable
//               touse (the sample marker) is not 0; the weight, when the
//               context is weighted, is variable wvar.
// Unweighted, every weight is 1.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/parse/fv/fvlist.h"

struct compiled_expr;

// ---- the sample ----------------------------------------------------------------

struct fv_sample {
    syntax_ctx *ctx = nullptr;
    int touse = -1;
    int wvar = 0;
    int64_t first = 1, last = 0;   // observations looked at
    bool weighted = false;
    uint8_t weight_kind = 0;        // syntax_weight of the context
};
fv_sample fv_sample_of(syntax_ctx *ctx, int touse, int wvar);

// One thread's reader of the sample: which observations of a block belong
// and their weights. The kernel thread reads through the context's own
// expressions; a worker thread through private copies.
class fv_sample_reader {
public:
    static constexpr int BLOCK = 1024;
    // 0, or 909 when a private copy cannot be had.
    int open(const fv_sample &s, bool private_copies);
    ~fv_sample_reader();
    // Observations lo..lo+n-1 (n at most BLOCK): in[i] 1 when the
    // observation belongs, w[i] its weight (1 unweighted).
    void load(int64_t lo, int n, uint8_t *in, double *w);
    const fv_sample *sample() const { return s_; }

private:
    const fv_sample *s_ = nullptr;
    compiled_expr *ifx_ = nullptr, *wx_ = nullptr;
    bool own_ = false;
    double buf_[BLOCK];
};

// True when the expressions of the sample may be evaluated on several
// threads at once.
bool fv_sample_parallel_safe(const fv_sample &s);

// ---- values of list parts ----------------------------------------------------------

// The value of a factor record at obs: 0 without a variable, the operated
// value from var_base when the record has an operator, else the cell of var.
double fv_fvar_value(const fv_fvar *f, int64_t obs);
// The same for a continuous record: var 0 (the constant) gives 1 and a
// negative var 0.
double fv_svar_value(const fv_svar *s, int64_t obs);
// The values of a part at observations lo..hi into out (what the single
// readers give, read along the records).
void fv_fvar_values(const fv_fvar *f, int64_t lo, int64_t hi, double *out);
void fv_svar_values(const fv_svar *s, int64_t lo, int64_t hi, double *out);
// The integer level of a value: false when the value is missing or its
// magnitude reaches 2^31 (such a value matches no level).
bool fv_level_value(double x, int32_t *k);

// ---- sample totals and means -----------------------------------------------------------

// The number of observations and the total weight of the sample; 0, 401,
// 402, 950 or the break code.
int sample_totals(syntax_ctx *ctx, int touse, int wvar, double *sumw, int64_t *n);
// The means of the first nvars continuous records of fv over the sample;
// work holds 2 x nvars zeroed doubles.
int svar_means(syntax_ctx *ctx, fvlist *fv, int touse, int wvar, double sumw, int nvars, double *work);
// The mean and sum of every design column and the list's N and sum of
// weights.
int fvlist_means(syntax_ctx *ctx, fvlist *fv, int touse, int wvar);
// The means pass without the correction terms (for measurements).
int fvlist_means_plain(syntax_ctx *ctx, fvlist *fv, int touse, int wvar);

// ---- the level pass ------------------------------------------------------------------------

// "name:  factor variables may not contain noninteger values" (kind 1),
// "... negative values" (kind 2), "name:  invalid values for factor
// variable" (others); 452.
int fv_invalid_values(int kind, const char *name);
// The levels of every factor record of fv over the sample.
int fvlist_fvar_levels(syntax_ctx *ctx, fvlist *fv, bool default_base, int touse, int wvar, double total);
int fvar_levels_build(syntax_ctx *ctx, fv_fvar *fvar, bool default_base, int touse, int wvar, double total,
                      bool free_old);
// means and freq for nlevels entries where absent; 0 or 950.
int fvterm_alloc_values(fv_fvar *fvar);
// Settles base_arg and base_level by the base rule; 0 or 175.
int fvterm_select_base(fv_fvar *fvar, bool default_base);

// ---- the cell pass ----------------------------------------------------------------------------

int fvlist_iterm_cells(syntax_ctx *ctx, fvlist *fv, int touse, int wvar, double total);
int iterm_cells_sample(syntax_ctx *ctx, fv_iterm *iterm, int touse, int wvar, double total, lvtree *tree);
// Candidate cells: every combination of the parts' levels (or, under term
// tracking, of the free positions for each existing row), into the tree
// and the tables with sums allocated for them.
int iterm_cells_all(fv_iterm *iterm, lvtree *tree);
int iterm_cells_tracked(fv_iterm *iterm, lvtree *tree);
// Base cells: rows at the bases of the positions flagged `which`.
void iterm_mark_base_cells(fv_iterm *iterm, const uint8_t *flags, int which);
bool fvlist_has_subterm(const fvlist *fv, int nf, fv_fvar *const *fparts, int nc, fv_svar *const *cparts);
void iterm_mark_subterms(const fvlist *fv, fv_iterm *iterm, uint8_t *flags);

// ---- design columns --------------------------------------------------------------------------

// Levels and cells over the sample of ctx (its if, in and weights); state 4.
int fvlist_build_levels(syntax_ctx *ctx, fvlist *fv, bool default_base);
// The design columns of a list with levels; state 5. 0, 171 or 907.
int fvlist_finish(fvlist *fv);
double fvlist_column_value(const fvlist *fv, int j, int64_t obs);
double fvlist_column_value_direct(const fvlist *fv, int j, int64_t obs);
// The values of column j at observations lo..hi into out, as
// fvlist_column_value gives them (direct: as the direct form).
void fvlist_column_values(const fvlist *fv, int j, int64_t lo, int64_t hi, double *out, bool direct);
int fvlist_column_level_at(const fvlist *fv, int j, int64_t obs);
int fvlist_column_var(const fvlist *fv, int j);
int fvlist_column_label2(const fvlist *fv, int j, char *dst);
int fvlist_column_eqname(const fvlist *fv, int j, char *dst, int cap);
// The observations (sum of weights) of the sample at design column j's
// level or cell; 1 for a column that is no level.
double fvlist_column_freq(const fvlist *fv, int j);
int fvlist_omitted_note(fvlist *fv, int j, bool noisy, int *changed);
int fvlist_column_order_list(const fvlist *fv, bool with_cons, bool cons_last, int from, int32_t *out);
// Orders the design columns from .. ncols-1 by groups: omitted columns in
// group 10; an interaction in group (factor parts) + 1 with continuous
// parts, else (factor parts); every other column in group 0. Columns keep
// their order within a group; with_cons puts the constant (numbered
// ncols + 1) first in group 0, or last in group 10 under cons_last. table
// (room for 11 x ncols) receives the 1-based numbers group by group,
// counts[11] the size of each group. 0.
int fvlist_column_order(const fvlist *fv, bool with_cons, bool cons_last, int from, int32_t *table, int ncols,
                        int32_t *counts);
// The summary of a list: its counts, the text of every term and, once its
// columns are made, each column's name, omitted mark, mean and sum of
// weights. buf (cap bytes) takes each term's text. 0, or 1000 when a text
// does not fit.
int fvlist_summary(const fvlist *fv, std::string *buf, size_t cap);
// "note: NAME identifies no observations in the sample" as a paragraph in
// the text style.
void fv_note_no_obs(const char *name);
int fvlist_check_depvars(const fvlist *fv, bool depvar_word, const char *name, int n);
void fvlist_zero_omitted_diagonal(const fvlist *fv, int from, double *m);
bool fvlist_has_operators(const fvlist *fv);
// The factor-variable features of a list: a "/", a factor, latent or
// interaction term, or a plain term marked o.
bool fvlist_has_fv_features(const fvlist *fv);

// The design-column list that the cross-product engine reads: one block,
// freed with fvcol_list_free.
struct fvcol_list {
    int32_t *dense;          // column numbers accumulated one value per observation
    int32_t *block_first;    // first column of each factor block
    int32_t *block_levels;   // level columns of each factor block
    int32_t *block_work;     // scratch: the current observation's level index
    int32_t *block_cont;     // 1: the block's level columns carry a value, not 1
    uint8_t first_pass_done;
    int32_t n_dense, n_blocks, n_levels;
    int32_t n_dense1, n_blocks1, n_levels1;
    int32_t *dense2, *block_first2, *block_levels2, *block_work2, *block_cont2;
    int32_t n_dense2, n_blocks2, n_levels2;
};
// A list of n entries per array (nblocks: how many block arrays, 0 or 5).
fvcol_list *fvcol_list_alloc(int n, bool blocks);
void fvcol_list_free(fvcol_list *list);
fvcol_list *fvlist_column_groups(const fvlist *fv, int split);

// ---- names and texts -------------------------------------------------------------------------

// A bounded text: appends succeed while the text stays below cap bytes
// with its terminator; otherwise 1000 and nothing more is written.
struct fv_text {
    std::string *s;
    size_t cap;
    int put(char c);
    int put(const char *t);
    int put(const std::string &t) { return put(t.c_str()); }
    int num(int64_t v);
};

int fvcol_name(const fv_ivar *col, std::string *out, size_t cap, bool show_omit, bool show_bn);
int fvterm_text(const fv_term *term, std::string *out, size_t cap);
int fvterm_level_number(const fv_fvar *fvar, int i, bool omit, bool bn, fv_text &t);
int fvterm_level_dot(const fv_fvar *fvar, int i, bool omit, bool bn, fv_text &t);
int fvterm_level_text(const fv_fvar *fvar, fv_text &t);
int fvname_level_list(const fv_fvar *fvar, fv_text &t);
int fvname_base_spec(const fv_fvar *fvar, fv_text &t);
int fvname_omit_list(const fv_fvar *fvar, fv_text &t);
int fvterm_name(const fv_lvar *lvar, fv_text &t);
int fvterm_name_level(const fv_svar *svar, bool omit, bool cont, fv_text &t);
int iterm_cell_name(const fv_iterm *iterm, int row, bool omit, bool bn, fv_text &t);
int iterm_cell_label(const fv_iterm *iterm, int row, bool omit, bool bn, fv_text &t);
int iterm_var_names(const fv_iterm *iterm, fv_text &t);
int iterm_text(const fv_iterm *iterm, fv_text &t);
int iterm_part_text(const fv_iterm *iterm, int j, fv_text &t);
int iterm_part_omits(const fv_iterm *iterm, int j, fv_text &t);
int iterm_cells_text(const fv_iterm *iterm, fv_text &t);
// Texts restricted to the observed (which 0) or latent (which 1) parts.
int fvterm_kavu_levels(const fv_iterm *iterm, int which, fv_text &t);
int fvterm_kavu_name(const fv_iterm *iterm, int row, int which, fv_text &t);
int fvterm_kavu_text(const fv_iterm *iterm, int row, int which, bool omit, fv_text &t);

// ---- list services for kernel commands -----------------------------------------------------

int syn_fv_levels(syntax_ctx *ctx, fvlist *fv, int touse, int wvar);
int fvlist_vars_from_syn(syntax_ctx *ctx, fvlist *fv);
int fvlist_column_source(syntax_ctx *ctx, fvlist *fv, int j, int *var);
// The storage type of a temporary holding a design column: a plain
// variable's own type (differences make long double and int or byte
// float), byte for a factor, latent term or an interaction without
// continuous parts, the type of the one continuous part (adjusted alike),
// else double.
storage_type fvcol_storage_type(const fv_ivar *col);
// A new "_delete" variable of the type: its number, or minus the stored
// code of a failed creation (kept until the next command starts).
int fv_delete_var_new(storage_type type);
