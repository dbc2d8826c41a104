// Factor-variable lists: the parsed form of a varlist that may hold factor
// operators, interactions, time-series operators, latent variables, "/"
// separators and bound lists.
//
// A list is not one block: its header, its part arrays and every record its
// terms point to are named objects of the kernel's store, each of one of
// twelve kind families plus a slot number (0 to 49). Variable and
// interaction records are shared by all lists of a slot and found again by
// name and contents; a whole slot is released with one nobj_free_kind per
// family. Slot 0 is the working slot of the current command; slots 1 to 17
// hold what the parser sets aside while it builds nested interactions and
// operator groups; 18 a list set aside while another is built from it; 19
// the standard-syntax parser's kept copy for by-groups; 20 the lists of
// matrix-language values.
//
// Part arrays start small and grow; their capacity (maxvar when the list
// was made) is the limit past which adding reports 907.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/parse/fv/fvop.h"
#include "kernel/interp/parse/syntax_ctx.h"

constexpr int FV_SLOT_COUNT = 50;
constexpr int FV_SLOT_BY = 19;         // the by prefix's kept copy of the first group's list
constexpr int FV_SLOT_KAVU = 20;       // the lists held by matrix-language values
constexpr int FV_FAMILY_COUNT = 12;
constexpr int FV_FAMILY_STEP = 50;
constexpr int FV_PARTS_MAX = 8;          // parts of one kind in an interaction
constexpr int FV_BOUND_LISTS_MAX = 4;
constexpr int FV_LATENT_NAME_SLOT = 129;

// The base kinds of the twelve families; a record of slot s has kind base + s.
enum fv_kind_base : int {
    FVK_TOC = 5761,        // list headers "_toc"
    FVK_PARTS = 5811,      // part arrays "_svars", "_fvars", ...
    FVK_SVAR = 5861,       // fv_svar, named after the variable
    FVK_FVAR = 5911,       // fv_fvar
    FVK_LVAR = 5961,       // fv_lvar
    FVK_ITERM = 6011,      // fv_iterm "fv_iterm"
    FVK_TERM = 6061,       // fv_term "fv_term"
    FVK_LEVELS = 6111,     // per-level arrays and contrast rows of an fv_fvar
    FVK_CELLS = 6161,      // cell tables and contrast rows of an fv_iterm
    FVK_OMITMARK = 6211,   // fv_omitmark
    FVK_OLIST = 6261,      // fv_olist
    FVK_IVAR = 6311,       // fv_ivar "fv_ivar"
};

enum fv_term_kind : int32_t {
    FVT_VAR = 0,       // a continuous or plain variable
    FVT_FACTOR = 1,
    FVT_LATENT = 2,
    FVT_ITERM = 3,     // an interaction
};

// Base rules of a factor variable.
enum fv_base_rule : int32_t {
    FVR_NONE_GIVEN = 0,
    FVR_FIRST = 1,
    FVR_FREQ = 2,
    FVR_LAST = 3,
    FVR_NTH = 4,
    FVR_VALUE = 5,
    FVR_NOBASE = 6,
};

// A continuous (or plain) variable with its time-series operator.
struct fv_svar {
    double mean;
    int32_t var;         // dataset variable read (0 _cons, -1 no variable)
    int32_t var_base;    // the variable before its operator
    ts_operator tsop;
    uint8_t has_tsop;
    int32_t refs;
};

// A factor variable with its operators, levels, base and coding.
struct fv_fvar {
    int32_t level_cap;
    int32_t *levels;      // ascending level values (kind 6111, attribute = entries)
    double *means;
    double *freq;
    uint8_t *omitted;     // 1: the level's design column is omitted
    uint8_t *ignore;      // 1: the level is left out of the column texts
    uint8_t latent;       // the levels are checked against a latent factor
    uint8_t in_use;       // mark of the cell expansion
    int32_t nlevels;
    int32_t base_rule;
    int32_t base_arg;     // the value (rule 5) or the ordinal (rule 4)
    int32_t base_level;   // the base level value, -1 when none is settled
    int32_t levels_fixed;
    uint8_t levels_known;
    int32_t coding;
    int32_t first_consecutive;
    int32_t var, var_base;
    ts_operator tsop;
    uint8_t has_tsop;
    int32_t refs;
    int32_t ucontrast_rows;
    double *ucontrast;    // packed rows: length, values, ... (kind 6111)
};

// A latent variable of a structural model with its level variables.
struct fv_lvar {
    int32_t ident;        // the variable number or the latent-name position
    int32_t lv_var[FV_PARTS_MAX];
    int32_t lv_kind[FV_PARTS_MAX];
    uint8_t lv_sep[FV_PARTS_MAX];
    int32_t lv_depth[FV_PARTS_MAX];
    char text[FV_LATENT_NAME_SLOT];   // the latent variable's text
    int32_t nlv;
    ts_operator tsop;
    uint8_t has_tsop;
    uint8_t flag;         // the e operator (part of its identity)
    int32_t refs;
};

// An interaction: up to 8 factor, 8 continuous and 8 latent parts and the
// table of its cells.
struct fv_iterm {
    int32_t *levels;        // "fv_levels": 8 int32 per cell
    int32_t *level_index;   // "fv_ilevels": 8 int32 per cell
    double *row_sum;        // "fv_means"
    double *row_freq;       // the second "fv_levels": a double per cell
    uint8_t *omit;          // "fv_omit": a byte per cell
    int32_t nrows;
    int32_t pass_word;      // kept by the cell pass
    uint8_t compute;
    uint8_t explicit_cells[2];
    fv_fvar *fvar[FV_PARTS_MAX];
    int32_t nfactor;
    fv_svar *svar[FV_PARTS_MAX];
    int32_t ncont;
    fv_lvar *lvar[FV_PARTS_MAX];
    int32_t nlatent;
    int32_t distinct[FV_PARTS_MAX];
    uint8_t join[FV_PARTS_MAX];   // '|' or '@' after factor position j, 0 for #
    uint8_t has_join;
    int32_t fixed[FV_PARTS_MAX];
    int32_t refs;
    int32_t ucw[FV_PARTS_MAX];    // factor parts a user contrast at j covers
    int32_t ucn[FV_PARTS_MAX];    // its rows
    double *ucd[FV_PARTS_MAX];    // its packed rows (kind 6161)
};

// One term of a list.
struct fv_term {
    int32_t kind;       // fv_term_kind
    uint8_t flag;       // kind 0: written with o. outside an interaction
    void *record;
};

// One design column.
struct fv_ivar {
    fv_term *term;
    int32_t level;      // level index of a factor, cell of an interaction
    uint8_t omitted;
};

// The o. mark of a continuous variable inside an interaction.
struct fv_omitmark {
    ts_operator tsop;
    int32_t omit;
};

// The o(...) level list of a factor variable inside interactions; the
// values follow the record, the attribute word holds their count.
struct fv_olist {
    ts_operator tsop;
    int32_t *values;
};

struct fvlist {
    int32_t state;          // 1 empty, 2 parsed, 4 levels known, 5 columns made
    int32_t capacity;       // maxvar at creation: the limit of the part arrays
    fv_svar **svars;
    fv_fvar **fvars;
    fv_lvar **lvars;
    fv_iterm **iterms;
    fv_term **terms;
    uint8_t *slash;         // per term: a "/" follows it
    uint8_t has_slash;
    uint8_t ignore_omitted;
    int32_t n_svars, n_fvars, n_lvars, n_iterms;
    int32_t n_factor_terms;
    int32_t n_latent_terms;
    int32_t n_variable_terms;
    int32_t n_terms;
    int32_t n_omitted_variable_terms;
    int64_t n_obs;
    double sum_weights;
    uint8_t sums_only;
    int32_t ivar_capacity;
    fv_ivar **ivars;
    int32_t n_ivars;
    int32_t n_omitted_ivars;
    int32_t n_bound_lists;
    int32_t bound_list_bounds[FV_BOUND_LISTS_MAX + 1];
    uint8_t has_tsop;
    // entries allocated in the part arrays (they grow up to the capacity)
    int32_t alloc_svars, alloc_fvars, alloc_lvars, alloc_iterms, alloc_terms, alloc_ivars;
};

// ---- the list object -----------------------------------------------------------

// An empty list in slot 0 (state 1); null when the store refuses (the
// caller returns 950).
fvlist *fvlist_create();
// Frees the header and the part arrays; with deep also every record of
// the arrays with its level arrays or cell tables, and every term.
void fvlist_free(fvlist *fv, bool deep);
// Empties a list for reuse (state 1); interaction records whose holder
// count falls to 0 are freed with their levels and omit tables; with
// free_terms the term records too.
void fvlist_reset(fvlist *fv, bool free_terms);
// A deep copy in the same slot, or null (the partial copy is freed).
fvlist *fvlist_clone(const fvlist *fv);
// Moves the list with every record it points to into slot.
void fvlist_move_to_slot(fvlist *fv, int slot);
void fvlist_move_iterms_to_slot(fvlist *fv, int slot);
void fvlist_move_terms_to_slot(fvlist *fv, int slot);
// Every factor record (with its level arrays), or every interaction record
// (with its cell tables), of slot from goes to slot to.
void fv_slot_move_fvars(int from, int to);
void fv_slot_move_iterms(int from, int to);
// Frees every object of the twelve kinds of slot (0..49); with slot 0 the
// context's list pointer is cleared too, with FV_SLOT_KAVU every reference
// a matrix-language value keeps to one of the slot's lists.
void fvlist_reset_slot(syntax_ctx *ctx, int slot);

// Frees the lists a command made, in every slot but the two whose lists
// outlive a command: the by prefix's kept copy, which the later groups
// parse from, and the lists of matrix-language values.
void fvlist_reset_command_slots(syntax_ctx *ctx);

// What clearing the matrix language's slot needs of it: before the slot's
// lists are freed, every value that refers to one lets go of it. Set by the
// matrix language's registration; null without it (no value refers to one).
struct fv_slot_hooks {
    void (*kavu_lists_released)();
};
extern fv_slot_hooks fv_slot_hook;
// Frees every factor record of slot 0 that no list registers.
void fv_slot_drop_unregistered_fvars();
// The slot a list lives in.
int fvlist_slot(const fvlist *fv);
// The source text of terms from..to-1 (to < 0: all), "/" separators
// included, stopping at the by-prefix's sort or by variable; 1000 when it
// would reach the macro length (no message; a negative from is reported).
int fvlist_terms_text(const fvlist *fv, std::string *out, int from, int to);
// The names of design columns from..to-1 (state 5 only).
int fvlist_text_range(const fvlist *fv, std::string *out, int from, int to);
// The debug listing of every object of a list.
void fvlist_dump_all(const fvlist *fv);

// ---- shared variable records ----------------------------------------------------------

// The name under which a record is stored.
const char *fv_record_name(const void *record);
// Three-way comparison of two operators; null equals a trivial one.
int ts_op_compare(const ts_operator *a, const ts_operator *b);
int fvlist_svar_get(fvlist *fv, fv_svar **out, const char *name, int var, const ts_operator *tsop);
int fvlist_fvar_get(fvlist *fv, fv_fvar **out, const char *name, int var, const ts_operator *tsop,
                    const fvop_spec *spec, bool latent, bool in_interaction);
int fvar_new(fvlist *fv, fv_fvar **out, const char *name, int var, const ts_operator *tsop, const fvop_spec *spec,
             bool latent, bool in_interaction);
// Level specification of a latent record.
struct fv_lvar_levels {
    int32_t var[FV_PARTS_MAX] = {};
    int32_t kind[FV_PARTS_MAX] = {};
    uint8_t sep[FV_PARTS_MAX] = {};
    int32_t depth[FV_PARTS_MAX] = {};
    int32_t n = 0;
};
int fvlist_lvar_get(fvlist *fv, fv_lvar **out, const char *name, const char *text, int ident,
                    const fv_lvar_levels &levels, const ts_operator *tsop, int flag);
int lvar_new(fvlist *fv, fv_lvar **out, const char *name, const char *text, int ident,
             const fv_lvar_levels &levels, const ts_operator *tsop, int flag);
int fvlist_svar_register(fvlist *fv, fv_svar *rec);
int fvlist_fvar_register(fvlist *fv, fv_fvar *rec);
int fvlist_lvar_register(fvlist *fv, fv_lvar *rec);
// A new term at the end of the list (kind 0, no record), or null with *rc.
fv_term *fvlist_new_term(fvlist *fv, int *rc);
int fvlist_append_term(fvlist *fv, fv_term *term, bool dedup);
int fvlist_append_column(fvlist *fv, fv_ivar *col);
// Levels of a latent factor: count then the values. 0, 125 or 170.
int latent_levels_check(const char *name, const int32_t *levels);
// One line of the debug listing.
void fvlist_dump(const char *label, const void *obj, bool header, bool detail, int64_t *total);

// ---- term assembly --------------------------------------------------------------------

int fvlist_add_plain_term(fvlist *fv, fv_term **term, const char *name, int var, const ts_operator *tsop,
                          bool omit, bool in_interaction);
int fvlist_add_factor_term(fvlist *fv, fv_term **term, const char *name, int var, const ts_operator *tsop,
                           const fvop_spec *spec, bool latent, bool in_interaction);
int fvlist_add_latent_term(fvlist *fv, fv_term **term, const char *name, const char *text, int ident,
                           const fv_lvar_levels &levels, const ts_operator *tsop, int flag);
int fvlist_cross_terms(fvlist *dst, const fvlist *a, const fvlist *b, int op);
int fvlist_copy_terms(fvlist *dst, const fvlist *src);
int fvlist_append_terms(fvlist *dst, fvlist *src, bool dedup);
int fvlist_append_columns(fvlist *dst, fvlist *src);

// ---- bases, levels and codings ------------------------------------------------------------

int fvspec_base(int32_t *rule, int32_t *arg, int var, const fvop_spec *spec, const char *name);
int fvspec_base_check(int32_t *rule, int32_t *arg, int var, const fvop_spec *spec, const char *name);
int fvar_levels_from_spec(fv_fvar *fvar, const fvop_spec *spec, int32_t base, bool in_interaction);
int fvar_levels_merge(fv_fvar *fvar, const fvop_spec *spec, bool keep_marks);
int fvar_merge_spec(fv_fvar *fvar, fv_fvar **out, int var, const fvop_spec *spec, bool latent,
                    bool in_interaction);
int fvar_olist_put(const char *name, const ts_operator *tsop, const fvop_spec *spec);
int fvlist_add_ucontrast_row(fvlist *fv, int t, const double *row, int n);
int contrast_op_prefix(int code, char *dst, int cap, int *pos);
int fvar_contrast_ref(const fv_fvar *fvar, int i);

// ---- interactions ---------------------------------------------------------------------

int fvlist_combine_terms(fvlist *fv, const fv_term *left, const fv_term *right, int op);
int fvlist_iterm_get(fvlist *fv, fv_iterm **out, const fv_term *left, const fv_term *right, int op);
int iterm_add_term(fvlist *fv, fv_iterm *iterm, const fv_term *term);
int iterm_compare(const fv_iterm *iterm, const fv_term *left, const fv_term *right);
bool iterm_match_term(const fv_iterm *iterm, uint8_t claimed[3][FV_PARTS_MAX], const fv_term *term);
int fvar_compare(const fv_fvar *a, const fv_fvar *b);
int fvlist_iterm_register(fvlist *fv, fv_iterm *iterm);
// A term described as an interaction: the template and the term that
// presents it (kind 3, record the template).
struct fv_template {
    fv_iterm rec;
    fv_term term;
};
void iterm_template_from_term(fv_template *t, const fv_term *term);
int fvlist_iterm_copy(fvlist *fv, const fv_term *term, fv_term **out);
int fvlist_iterm_clone(fvlist *fv, const fv_iterm *src, fv_term **out);

// ---- cell tables --------------------------------------------------------------------------

int iterm_add_cont(fvlist *fv, fv_iterm *iterm, fv_svar *svar);
int iterm_add_factor(fvlist *fv, fv_iterm *iterm, fv_fvar *fvar);
int iterm_add_latent(fvlist *fv, fv_iterm *iterm, fv_lvar *lvar);
int iterm_olevels_rebuild(fv_iterm *iterm);
int iterm_merge_contrasts(fv_iterm *first, const fv_iterm *last);
int iterm_merge_cells(fv_iterm *first, const fv_iterm *last);
int iterm_cells_expand(fvlist *fv, int i);
int fvlist_cells_expand(fvlist *fv);
int iterm_cells_finish(fv_iterm *iterm, bool sort);
int iterm_cells_sort(fv_iterm *iterm);
int fvlist_check_iterms(fvlist *fv);
// The cell tables for n rows (with the frequency and means tables when
// asked); 171 for a negative n, 950 when the store refuses.
int iterm_alloc_cells(fv_iterm *iterm, int n, bool with_sums);
int iterm_cells_rebuild(fv_iterm *iterm);
int iterm_cells_rebuild_tracked(fv_iterm *iterm);
// Term tracking: fvtrack term under version 15 or later.
bool fv_term_tracking();

// ---- the level tree and small record operations -------------------------------------------

// An ordered map from up to eight level values to sums of weights and
// values.
struct lvtree_node {
    lvtree_node *parent, *left, *right;
    uint8_t red;
    int32_t key[FV_PARTS_MAX];
    int32_t tag;
    double w, v;
    int32_t n;
};
struct lvtree {
    lvtree_node *root = nullptr;
    int nkey = 1;
    int64_t size = 0;
};
lvtree_node *lvtree_node_new(const int32_t *key, int nkey, int32_t tag, double w, double v);
// Adds w and v (and 1 to n when w is not 0) to the node of key, or to every
// node matching on the positions whose mask byte is 0. Without a match a new
// node is linked in unless lookup_only; *nnew counts new nodes. 0, or 950
// after its message when a node cannot be made.
int lvtree_add(lvtree *t, const int32_t *key, const uint8_t *mask, int32_t tag, double w, double v,
               bool lookup_only, int64_t *nnew);
// The node of key, linked in with zero sums when absent (unless
// lookup_only, then null); nodes never move, so callers may keep the
// pointer while the tree lives. *rc 950 after its message when a node
// cannot be made.
lvtree_node *lvtree_find_or_add(lvtree *t, const int32_t *key, bool lookup_only, int64_t *nnew, int *rc);
void lvtree_set_all(lvtree_node *node, double w, double v);
void lvtree_free(lvtree *t);
// In-order walks.
int lvtree_export_levels(const lvtree *t, fv_fvar *fvar, double total);
int lvtree_export_cells(const lvtree *t, fv_iterm *iterm, double total, bool keep_empty);
int lvtree_export_cells_marked(const lvtree *t, fv_iterm *iterm);

int fvterm_alloc_levels(fv_fvar *fvar, int n, bool with_extra);
int fvspec_from_fvar(fvop_spec *spec, const fv_fvar *fvar);
int fvar_base_from_char(fv_fvar *fvar, bool check_fixed, const char *text);
int fvlist_add_ivar(fvlist *fv, fv_ivar **out);
int iterm_init(fvlist *fv, fv_iterm *iterm, const fv_term *left, const fv_term *right, int op);
// The index of a level value in the factor's levels, -1 when absent.
int fvterm_level_lookup(const fv_fvar *fvar, int32_t value);

// ---- operator lists over terms and contrast rows -------------------------------------------

struct tsop_prefix;
int fvlist_tsop_expand_var(fvlist *fv, const tsop_prefix &oplist, bool omit, const fv_svar *svar);
int fvlist_tsop_expand_fvar(fvlist *fv, const tsop_prefix &oplist, const fv_fvar *fvar);
int fvlist_tsop_expand_iterm(fvlist *fv, const tsop_prefix &oplist, const fv_iterm *iterm);
int fvlist_build_from_parts(const fvlist *src, fvlist **out);
double *nobj_append_vector(const char *name, int kind, double *old, bool keep, const double *values, int n);
int contrast_rows_store(const char *name, int kind, const double *rows, int nrows, double **out, int *nout,
                        bool nocheck);
int iterm_contrast_rows_normalize(fv_iterm *iterm, bool nocheck);
// Replaces *owner by a list in which every term is repeated once per
// operator of the operator-list text (L(1/3)); latent terms are dropped.
int fvlist_apply_tsop_list(fvlist **owner, const char *text);
