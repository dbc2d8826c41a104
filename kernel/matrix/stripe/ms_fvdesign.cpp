// Factor-variable design of estimation results; see ms_fvdesign.h.
#include "kernel/matrix/stripe/ms_fvdesign.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/matrix/xaccum/xaccum_opts.h"
#include "kernel/matrix/matrix_hooks.h"
#include "kernel/output/text/disp.h"


namespace {

// Works on a coefficient stripe in three ways. One sorts the factor names by their "_fv_design"
// characteristic into two result macros. Another cuts the stripe into equations, computes one
// block of H for each, an identity for plain names or a cross-product result for factor content,
// joins the blocks along the diagonal and stores the matrix. That path passes data through the
// syntax context, touse, matst and temporary dataset variables, so its steps depend on their
// order. The last checks a parsed variable list against the stripe and fills its records with the
// stripe's levels, means and weight sums.
constexpr int EST_STRIPE_KIND = 49;
constexpr int CHAR_CONTENT_MAX = 67784;

const char *text_or_empty(const char *s) { return s ? s : ""; }

}  // namespace

// ---- the design lists -------------------------------------------------------------------

int ms_fv_design_lists(ms_stripe *ms, char *balanced, char *observed, char *scratch)
{
    const uint64_t limit = mac_capacity();
    // The smaller of the macro capacity and CHAR_CONTENT_MAX. eret_fv_design_post sizes the
    // scratch buffer by the same formula plus one byte, so the two must change together.
    const uint64_t scratch_size = limit < CHAR_CONTENT_MAX ? limit : CHAR_CONTENT_MAX;
    balanced[0] = observed[0] = '\0';
    size_t nb = 0, no = 0;
    auto append = [&](char *list, size_t *len, const char *name) {
        const size_t n = std::strlen(name);
        // The separating blank counts only when the list already holds a name: adding "bc" to "a"
        // needs 3 bytes and gives length 4. The test below keeps the length under limit, and the
        // caller's buffers hold limit + 1 bytes, so the closing zero fits.
        const size_t add = n + (*len ? 1 : 0);
        if (*len + add >= limit) return 1000;
        if (*len) list[(*len)++] = ' ';
        std::memcpy(list + *len, name, n);
        *len += n;
        list[*len] = '\0';
        return 0;
    };
    for (int t = 0; t < ms->nterms; ++t) {
        const ms_term *term = ms->heap[t].h_term;
        if (!term || term->type != MS_TT_factor || !term->rec) continue;
        const char *name = text_or_empty(static_cast<const ms_fterm *>(term->rec)->name);
        int length = 0;
        const char *text = char_get(name, "_fv_design", &length);
        // The characteristic is read whole, then compared exactly.
        const size_t n = text && length > 0 ? static_cast<size_t>(length) : 0;
        // An absent characteristic leaves n at 0 and scratch empty, so the factor goes into
        // neither list. A longer text is cut to scratch_size - 1 bytes to leave room for the
        // closing zero.
        const size_t keep = n < scratch_size ? n : scratch_size - 1;
        if (keep) std::memcpy(scratch, text, keep);
        scratch[keep] = '\0';
        if (std::strcmp(scratch, "asbalanced") == 0) {
            if (int rc = append(balanced, &nb, name)) return rc;
        } else if (std::strcmp(scratch, "asobserved") == 0) {
            if (int rc = append(observed, &no, name)) return rc;
        }
    }
    // A name under which the results were stored no longer holds for them.
    eret_drop("asbalanced");
    eret_drop("_estimates_name");
    eret_set_macro("asbalanced", balanced, RESULT_VISIBLE);
    eret_drop("asobserved");
    eret_drop("_estimates_name");
    eret_set_macro("asobserved", observed, RESULT_VISIBLE);
    return 0;
}

int eret_fv_design_post(ms_stripe *ms)
{
    // A stripe without factor terms returns before ms_fv_design_lists runs, so the two macros are
    // then neither dropped nor set.
    if (!ms || ms->nfterms == 0) return 0;
    const uint64_t limit = mac_capacity();
    std::vector<char> balanced, observed, scratch;
    try {
        balanced.resize(limit + 1);
        observed.resize(limit + 1);
        scratch.resize((limit < CHAR_CONTENT_MAX ? limit : CHAR_CONTENT_MAX) + 1);
    } catch (...) {
        return err_report(909);
    }
    return ms_fv_design_lists(ms, balanced.data(), observed.data(), scratch.data());
}

// ---- the H matrix ----------------------------------------------------------------------

namespace {

bool is_cons_element(const ms_stripe *ms, int i)
{
    const ms_term *t = ms->heap[i].h_el->term;
    // The type is tested before the cast because rec is read as an ms_sterm only for a simple
    // term. A "_cons" that carries an operator does not count as the constant.
    if (!t || t->type != MS_TT_simple) return false;
    const auto *s = static_cast<const ms_sterm *>(t->rec);
    return (!s->op || !s->op[0]) && s->name && std::strcmp(s->name, "_cons") == 0;
}

// The element blocks of the equations in the version-15 sense: each
// free-parameter element is an equation of its own.
std::vector<std::pair<int, int>> equation_blocks(const ms_stripe *ms)
{
    std::vector<std::pair<int, int>> blocks;
    for (int i = 0; i < ms->nel;) {
        const ms_element *el = ms->heap[i].h_el;
        int j = i + 1;
        // A free parameter closes its block at once, and it also ends the run of the equation
        // before it. Elements x and _cons of one equation followed by two free parameters give the
        // blocks (0,2), (2,3) and (3,4).
        if (!el->freeparm)
            while (j < ms->nel && ms->heap[j].h_el->eq == el->eq && !ms->heap[j].h_el->freeparm) ++j;
        blocks.emplace_back(i, j);
        i = j;
    }
    // A stripe with no elements still yields one empty block, which choose_constant treats as an
    // equation holding the constant alone.
    if (blocks.empty()) blocks.emplace_back(0, 0);
    return blocks;
}

// The constant of an equation: none for free parameters, alone for an
// empty equation, from a last "_cons" element (left out of the design), or
// when addcons is set.
struct constant_choice {
    bool use = false;
    bool from_element = false;   // the equation's last element is "_cons"
};

constant_choice choose_constant(const ms_stripe *ms, int first, int end, int addcons)
{
    constant_choice c;
    // The test first < end guards the heap access, since an empty block has no element at first.
    if (first < end && ms->heap[first].h_el->freeparm) return c;
    if (first >= end) {
        c.use = true;
        return c;
    }
    if (is_cons_element(ms, end - 1)) {
        c.use = true;
        c.from_element = true;
        return c;
    }
    c.use = addcons != 0;
    return c;
}

// The list of an equation of plain names holds nothing beyond plain
// variables; it is made (and its names looked up among the variables) only
// for an equation with factor-variable content: an omitted element or a
// term other than a plain variable among elements first .. end - 1.
bool block_has_content(const ms_stripe *ms, int first, int end)
{
    for (int i = first; i < end; ++i) {
        const ms_element *el = ms->heap[i].h_el;
        if (el->omit || (el->term && el->term->type != MS_TT_simple)) return true;
    }
    return false;
}

// The cross products of the equation's design, inverted into H L and
// rounded, into the first rows of block (row stride matsize); its order in
// *order.
int factor_block(syntax_ctx *ctx, fvlist *fv, const ms_stripe *ms, int first, int end, int addcons,
                 uint32_t vars_before, double *block, int *order)
{
    const int64_t stride = ksettings.matsize;
    if (fv->n_ivars == 0) return err_report(171);
    if (int rc = fvlist_means(ctx, fv, 0, 0)) return rc;
    // The previous equation's marker and indicator go first.
    dsa_drop_vars_after(dsa_sys.cur, vars_before, 1);
    if (int rc = syn_vars_from_fvlist(ctx, fv)) return rc;
    if (int rc = touse_mark(ctx, 0, 2, 0, 0, 0)) return rc;
    // A negative result carries the error code with its sign turned, hence the return of -marker.
    const int marker = fv_delete_var_new(ST_DOUBLE);
    if (marker < 0) return -marker;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    // Observations are 1-based and the context's range is clamped to the data: with N = 100, first
    // = 0 and last = 250 the range becomes 1 .. 100. The marker is 1 inside the range where the
    // touse variable is nonzero, and 0 for all other observations.
    const int64_t lo = ctx->first < 1 ? 1 : ctx->first, hi = ctx->last > N ? N : ctx->last;
    dsa_store *s = dsa_sys.cur;
    for (int64_t o = 1; o <= N; ++o) {
        const bool in = o >= lo && o <= hi && touse.touse_var > 0 && dsa_get_byte(s, touse.touse_var, o) != 0;
        dsa_put_number(s, marker, static_cast<uint64_t>(o), ST_DOUBLE, in ? 1.0 : 0.0);
    }
    const constant_choice cons = choose_constant(ms, first, end, addcons);
    int k = end - first;
    // The column count k and the list's own count drop together, so the copying of the constant
    // below uses the same number of columns as the accumulation. With elements a, b and "_cons", k
    // goes from 3 to 2, and the constant comes back through opts.constant.
    if (cons.from_element && fv->n_ivars > 0) {
        // The "_cons" element, the equation's last, is not a design column.
        --fv->n_ivars;
        --k;
    }
    ctx->virtual_columns = 1;
    // Weighted cross products of the design columns: the cross-product
    // engine sums a factor's levels by blocks.
    xaccum_opts opts{};
    opts.first_col_mode = 1;
    opts.fv_getter = 1;
    opts.constant = cons.use ? 1 : 0;
    opts.quiet_sumw = 1;
    touse.touse_outcome_var = marker;
    // Analytic weights are summed as importance weights.
    const uint8_t saved_kind = ctx->weight_kind;
    // The change is made on the shared context, so each way out from here, the failed allocation
    // and the end of the accumulation, must put the saved kind back.
    if (ctx->weight_kind == WEIGHT_AW) ctx->weight_kind = WEIGHT_IW;
    std::vector<float> mins, maxs;
    try {
        mins.assign(static_cast<size_t>(stride), 0.0f);
        maxs.assign(static_cast<size_t>(stride), 0.0f);
    } catch (...) {
        ctx->weight_kind = saved_kind;
        return err_report(909);
    }
    const int rc = xpx_accum_dispatch(ctx, &opts, block, mins.data(), maxs.data());
    ctx->weight_kind = saved_kind;
    if (rc) return rc;
    // The accumulation holds the constant first; the block covers rows and
    // columns 1 .. k, the constant moved after them.
    int b = k;
    if (cons.use) {
        // With k = 2, row 0 holds the constant's products with columns 0, 1 and 2. They are copied
        // to row 3, then to column 3, and the corner (3,3) takes block[0], the constant with
        // itself. The corner comes last because the loops stop at j = k and leave it unset. Rows
        // and columns 1 .. 3 then hold the full matrix, and b is 3.
        for (int j = 0; j <= k; ++j) block[(k + 1) * stride + j] = block[j];
        for (int j = 0; j <= k; ++j) block[j * stride + k + 1] = block[j];
        block[(k + 1) * stride + k + 1] = block[0];
        b = k + 1;
    }
    matst.matrix_class = MAT_CLASS_EST;
    // The inversion is reached through a hook. Without one installed, an equation with factor
    // content ends in error 199, while equations of plain names never come here.
    if (!matrix_hook.design_hypothesis) return err_report(199);
    if (int rc2 = matrix_hook.design_hypothesis(ctx, block, b, cons.use ? 1 : 0)) return rc2;
    *order = b;
    return 0;
}

}  // namespace

int ms_fv_hmatrix(syntax_ctx *ctx, ms_stripe *ms, double *hfull, double *hblock, int32_t *, int32_t *,
                  int addcons, int equation, int *k)
{
    if (!k) return err_report(9999);
    *k = 0;
    // An empty stripe is no error: the order stays 0, and build_and_store then stores nothing.
    if (!ms || ms->n == 0) return 0;
    const int64_t stride = ksettings.matsize;
    const auto blocks = equation_blocks(ms);
    const int E = static_cast<int>(blocks.size());
    // A number outside 1 .. E selects all equations: with E = 3, both 0 and 7 build the whole
    // matrix, while 2 builds only the second block, placed at the top left.
    const bool one = equation >= 1 && equation <= E;
    // Taken before any equation adds variables, so that factor_block can cut the dataset back to
    // this count each time and temporary variables do not pile up across equations.
    const uint32_t vars_before = static_cast<uint32_t>(dsa_sys.mirror.K);
    int m = 0;
    for (int e = 1; e <= E; ++e) {
        if (one && e != equation) continue;
        const int first = blocks[static_cast<size_t>(e - 1)].first, end = blocks[static_cast<size_t>(e - 1)].second;
        fvlist_reset_slot(ctx, 0);
        bool content = block_has_content(ms, first, end);
        fvlist *fv = nullptr;
        if (content) {
            bool has_ts = false;
            // The list builder takes runs of the stripe, not elements, so both ends of the block
            // are converted first.
            const int r0 = ms_run_of_element(ms, first), r1 = ms_run_of_element(ms, end);
            if (int rc = fvlist_from_stripe(ms, r0, r1, false, true, &fv, &has_ts)) return rc;
            ctx->fvlist = fv;
            fv->state = 2;
            if (int rc = syn_vars_from_fvlist(ctx, fv)) return rc;
            fv->state = 5;
            // The first test looks only at the elements. Once the list is made, an equation that
            // was listed just for an omitted plain variable can turn out to have no factor
            // content, and it then gets the identity block.
            content = fvlist_has_fv_features(fv) || fv->n_iterms > 0 || fv->n_factor_terms > 0;
        }
        const constant_choice cons = choose_constant(ms, first, end, addcons);
        int b = 0;
        if (content) {
            if (int rc = factor_block(ctx, fv, ms, first, end, addcons, vars_before, hblock, &b)) return rc;
        } else {
            // The order counts the constant once. Elements x1, x2 and "_cons" give 3 - 1 + 1 = 3;
            // x1 and x2 with addcons set give 2 - 0 + 1 = 3; an empty equation gives 0 - 0 + 1 =
            // 1; a free parameter gives 1.
            b = (end - first) - (cons.from_element ? 1 : 0) + (cons.use ? 1 : 0);
            for (int i = 0; i < b; ++i)
                for (int j = 0; j < b; ++j) hblock[i * stride + j] = i == j ? 1.0 : 0.0;
        }
        // Checked before anything is written to hfull, whose rows and columns are both limited to
        // matsize.
        if (m + b > stride) return err_report(908);
        // Clears only the new rows and columns and leaves the finished blocks alone. With m = 3
        // and b = 2, rows 3 and 4 and columns 3 and 4 become zero, then the 2 by 2 block is copied
        // in at (3,3), which keeps H block diagonal.
        for (int i = 0; i < m + b; ++i)
            for (int j = 0; j < m + b; ++j)
                if ((i >= m || j >= m) && !(i < m && j < m)) hfull[i * stride + j] = 0.0;
        for (int i = 0; i < b; ++i)
            for (int j = 0; j < b; ++j) hfull[(m + i) * stride + m + j] = hblock[i * stride + j];
        m += b;
        // A break is noticed between equations. The order reached so far is handed back with code
        // 1, and build_and_store then leaves without storing the partial matrix.
        if (interp.break_flag) {
            *k = m;
            return 1;
        }
    }
    *k = m;
    return 0;
}

namespace {

struct work_arrays {
    std::vector<double> hfull, hblock;
    std::vector<int32_t> w1, w2;
    int make()
    {
        // Both matrices are full squares of the matrix size limit, whatever the stripe's length,
        // because rows are addressed with that stride. At a matsize of 400 each takes 160,000
        // doubles, or 1,280,000 bytes.
        const size_t ms = static_cast<size_t>(ksettings.matsize);
        try {
            hfull.assign(ms * ms, 0.0);
            hblock.assign(ms * ms, 0.0);
            w1.assign(ms, 0);
            w2.assign(ms, 0);
        } catch (...) {
            return err_report(909);
        }
        return 0;
    }
};

// Builds H over the stripe and stores it as "H" of the matrix class
// (storage given); *stored false when the store was refused. The builder
// ends with no list on the context and every list object freed.
int build_and_store(syntax_ctx *ctx, ms_stripe *ms, int addcons, int equation, int matrix_class, uint32_t storage,
                    bool *stored)
{
    *stored = true;
    work_arrays w;
    if (int rc = w.make()) return rc;
    int k = 0;
    const int rc = ms_fv_hmatrix(ctx, ms, w.hfull.data(), w.hblock.data(), w.w1.data(), w.w2.data(), addcons,
                                 equation, &k);
    // Runs before the return code is looked at, because the builder can leave on an error with its
    // list still on the context.
    fvlist_reset_slot(ctx, 0);
    if (rc || k == 0) return rc;
    const int saved = matst.matrix_class;
    // The class is switched only around the store and then put back, so the caller's current class
    // survives. An order of k is stored as rows and columns 0 .. k - 1. When k is 0 this point is
    // not reached and *stored stays true, so callers do not take an empty H for a refusal.
    matst.matrix_class = matrix_class;
    *stored = mat_store("H", storage, w.hfull.data(), ksettings.matsize, 0, k - 1, 0, k - 1) != nullptr;
    matst.matrix_class = saved;
    return 0;
}

}  // namespace

int eret_build_fvinfo(syntax_ctx *ctx, int addcons, int equation)
{
    ms_stripe *ms = ms_find_stripe("colnames", EST_STRIPE_KIND);
    // Having no estimation stripe, or an empty one, counts as success, and an "H" stored earlier
    // is left as it is.
    if (!ms || ms->n == 0) return 0;
    if (ms->n > ksettings.matsize) return err_report(908);
    bool stored = true;
    if (int rc = build_and_store(ctx, ms, addcons, equation, MAT_CLASS_EST, MAT_SPARSE, &stored)) return rc;
    // A store refused because of a break returns 1, so that an interruption is not taken for the
    // failure 950.
    if (!stored) return interp.break_flag ? 1 : 950;
    return 0;
}

int ms_build_fvinfo(syntax_ctx *ctx, int addcons, int equation, ms_stripe *ms)
{
    if (!ms || ms->n == 0) return 0;
    if (ms->n > ksettings.matsize) return err_report(908);
    // Comes before the work arrays are made; if it fails, the call ends and no new H is stored.
    if (int rc = ms_fv_apply(ms, ctx)) return rc;
    bool stored = true;
    if (int rc = build_and_store(ctx, ms, addcons, equation, MAT_CLASS_R, MAT_FULL, &stored)) return rc;
    if (!stored) return err_report(950);
    ret_note_matrix();
    return 0;
}

int ms_colnames_fv_touse(syntax_ctx *ctx, int addcons, int equation)
{
    return eret_build_fvinfo(ctx, addcons, equation);
}

int ms_fv_validate(ms_stripe *ms) { return ms_fv_save_vlabels(ms); }

// ---- lists against the coefficients -----------------------------------------------------

int fv_covariate_not_found(double level, const char *op_text, const char *name)
{
    // A negative level leaves out the level part. Level 3 of group without an operator reads
    // "level 3 of factor group not found in list of covariates"; level -1 with operator L reads
    // "factor L.group not found in list of covariates". The code returned is 111 in both cases.
    std::string text = "{p}";
    if (level >= 0) {
        char b[64];
        std::snprintf(b, sizeof b, "%1.0f", level);
        text += std::string("level ") + b + " of ";
    }
    text += "factor ";
    if (op_text && op_text[0]) text += kmcl_escape(std::string(op_text) + ".");
    text += kmcl_escape(std::string(text_or_empty(name)) + " not found in list of covariates");
    text += "{p_end}\n";
    err_print_kmcl(text);
    return 111;
}

namespace {

bool polynomial(int32_t coding)
{
    return coding == FVC_p || coding == FVC_pw || coding == FVC_q || coding == FVC_qw;
}

std::string op_text_of(const fv_fvar *f) { return f->has_tsop ? ts_op_text(&f->tsop, false) : ""; }

struct match_state {
    // Holds the addresses of records already handled. One record may be shared by several terms,
    // and matching it twice would go wrong: take_levels marks its levels as fixed, so a second
    // pass would read the full level set as the list that was typed.
    std::unordered_set<const void *> matched;
};

// Replaces the record's level arrays by n levels with their values and
// marks; the listed levels (when given) are included, all others excluded.
int take_levels(fv_fvar *f, const std::vector<int32_t> &values, const std::vector<double> &means,
                const std::vector<double> &freq, const std::vector<uint8_t> &excluded)
{
    // Frees the old arrays first, so the values passed in must not point into this record. Callers
    // hand over vectors of their own.
    free_fvar_arrays(f);
    const int n = static_cast<int>(values.size());
    if (int rc = fvterm_alloc_levels(f, n, true)) return rc;
    for (int i = 0; i < n; ++i) {
        f->levels[i] = values[static_cast<size_t>(i)];
        f->means[i] = means[static_cast<size_t>(i)];
        f->freq[i] = freq[static_cast<size_t>(i)];
        f->omitted[i] = f->ignore[i] = excluded[static_cast<size_t>(i)];
    }
    f->nlevels = n;
    f->levels_known = 1;
    f->levels_fixed = 1;
    return 0;
}

void balance_check(const fv_fvar *f, int *balanced)
{
    // The flag only ever goes from 1 to 0, so once one factor is unbalanced the later ones need no
    // test. Weight sums of 5, 5 and 5 leave it set; 5, 5 and 4 clear it.
    if (!balanced || *balanced != 1) return;
    double ref = -1;
    bool have = false;
    for (int i = 0; i < f->nlevels; ++i) {
        const double x = f->freq[i];
        if (!have) {
            if (x != 0) {
                ref = x;
                have = true;
            }
            continue;
        }
        if (x != ref) {
            *balanced = 0;
            return;
        }
    }
}

int base_required(const char *name)
{
    err_print(std::string("base level for factor ") + name + " required\n");
    return 198;
}

// The listed levels of a term, or none when the list only repeats its
// base choice.
bool listed_levels(const fv_fvar *f, bool eqns, std::vector<int32_t> *out)
{
    out->clear();
    if (!f->levels_fixed || f->nlevels <= 0 || !f->levels) return false;
    if (f->nlevels == 1) {
        // A single level may stand only for the base. For a factor, one level together with any
        // base rule is no list, so every level stays included; for _eqns the level must also equal
        // a base given by value. One level with no base rule is a real list of one.
        if (eqns ? f->levels[0] == f->base_arg && f->base_rule == FVR_VALUE : f->base_rule != FVR_NONE_GIVEN)
            return false;
    }
    // The levels are copied out, because take_levels later frees the array they come from.
    out->assign(f->levels, f->levels + f->nlevels);
    return true;
}

int eqns_levels(const ms_stripe *ms, fv_fvar *f, match_state *st)
{
    if (f->has_tsop) {
        err_print("invalid specification for special factor _eqns;\n");
        return err_report(6101);
    }
    // The levels of _eqns are the equation numbers 1 .. E, each with mean 1 and the stripe's total
    // weight. With E = 3 and level 2 listed, the exclusion marks are 1, 0, 1; a listed 4 gives
    // error 175. An equation count of zero is taken as one.
    const int E = ms->neq_fp > 0 ? ms->neq_fp : 1;
    std::vector<int32_t> listed;
    const bool has_list = listed_levels(f, true, &listed);
    std::vector<int32_t> values;
    std::vector<double> means, freq;
    std::vector<uint8_t> excluded;
    for (int e = 1; e <= E; ++e) {
        values.push_back(e);
        means.push_back(1.0);
        freq.push_back(ms->sumw);
        excluded.push_back(has_list ? 1 : 0);
    }
    for (int32_t v : listed) {
        if (v < 1 || v > E) return 175;
        excluded[static_cast<size_t>(v - 1)] = 0;
    }
    if (int rc = take_levels(f, values, means, freq, excluded)) return rc;
    if (f->base_rule == FVR_NOBASE) return base_required("_eqns");
    st->matched.insert(f);
    return fvterm_select_base(f, false);
}

int match_factor(const ms_stripe *ms, fv_fvar *f, bool require_base, int *balanced, match_state *st)
{
    if (st->matched.count(f)) return 0;
    const char *name = fv_record_name(f);
    if (std::strcmp(name, "_eqns") == 0) return eqns_levels(ms, f, st);
    const std::string op = op_text_of(f);
    // Names must match in full here, since abbreviation is off; the operator text is part of the
    // lookup, so a factor with an operator needs a term with that operator in the stripe.
    const int r = ms_find_fvterm(ms, op.c_str(), name, 0);
    if (r < 0) return fv_covariate_not_found(-1, op.c_str(), name);
    const auto *sf = static_cast<const ms_fterm *>(ms->heap[r].h_term->rec);
    std::vector<int32_t> listed;
    const bool has_list = listed_levels(f, false, &listed);
    std::vector<int32_t> values;
    std::vector<double> means, freq;
    std::vector<uint8_t> excluded;
    for (int i = 0; i < sf->nlevels; ++i) {
        values.push_back(sf->level[i]);
        means.push_back(sf->mean ? sf->mean[i] : MS_MISSING);
        freq.push_back(sf->sumw ? sf->sumw[i] : MS_MISSING);
        excluded.push_back(has_list ? 1 : 0);
    }
    for (int32_t v : listed) {
        // For polynomial codings the listed numbers are positions, not level values. With stripe
        // levels 10, 20 and 30, a listed 2 selects the second entry here, while under other
        // codings the second entry is selected by listing 20.
        if (polynomial(f->coding)) {
            if (v < 1 || v > sf->nlevels) return 175;
            excluded[static_cast<size_t>(v - 1)] = 0;
            continue;
        }
        int at = -1;
        // From version 1401 on, an entry whose versus value is zero or more is passed over, so a
        // listed level matches only a plain entry. Before that, the first entry with the same
        // level is taken.
        for (int i = 0; i < sf->nlevels && at < 0; ++i)
            if (sf->level[i] == v && (interp.version < 1401 || !sf->versus || sf->versus[i] < 0)) at = i;
        if (at < 0) return fv_covariate_not_found(v, op.c_str(), name);
        excluded[static_cast<size_t>(at)] = 0;
    }
    // The base choice is saved and written back around the change of levels, so that the tests
    // below and fvterm_select_base work with what the list asked for.
    const int32_t rule = f->base_rule, arg = f->base_arg;
    if (int rc = take_levels(f, values, means, freq, excluded)) return rc;
    f->base_rule = rule;
    f->base_arg = arg;
    if (require_base && f->base_rule == FVR_NOBASE) return base_required(name);
    // Only when the list says nothing about a base does the stripe's own base apply; a base chosen
    // in the list takes precedence.
    if (f->base_rule == FVR_NONE_GIVEN && sf->base >= 0) {
        f->base_rule = FVR_VALUE;
        f->base_arg = sf->base;
    }
    balance_check(f, balanced);
    st->matched.insert(f);
    return fvterm_select_base(f, false);
}

}  // namespace

int fvlist_require_factors(const ms_stripe *ms, fvlist *fv, bool allow_continuous, bool require_base, int *balanced)
{
    // Starts as balanced, so a list without factors reports 1. An early error return can leave the
    // flag at 1 as well, which makes it meaningful only when the result is 0.
    if (balanced) *balanced = 1;
    match_state st;
    for (int t = 0; t < fv->n_terms; ++t) {
        const fv_term *term = fv->terms[t];
        switch (term->kind) {
        case FVT_VAR:
            if (!allow_continuous) {
                err_print("only factor variables and their interactions are allowed\n");
                return 198;
            }
            break;
        case FVT_FACTOR:
            if (int rc = match_factor(ms, static_cast<fv_fvar *>(term->record), require_base, balanced, &st))
                return rc;
            break;
        case FVT_ITERM: {
            auto *it = static_cast<fv_iterm *>(term->record);
            for (int c = 0; c < it->ncont; ++c) {
                fv_svar *s = it->svar[c];
                if (st.matched.count(s)) continue;
                const std::string op = s->has_tsop ? ts_op_text(&s->tsop, false) : "";
                const int r = ms_find_term(ms, op.c_str(), fv_record_name(s), 0);
                if (r < 0) return fv_covariate_not_found(-1, op.c_str(), fv_record_name(s));
                // The mean comes from the stripe, not from the current data, so the interaction
                // uses the value recorded with the coefficients.
                s->mean = static_cast<const ms_sterm *>(ms->heap[r].h_term->rec)->mean;
                st.matched.insert(s);
            }
            for (int k = 0; k < it->nfactor; ++k)
                if (int rc = match_factor(ms, it->fvar[k], require_base, balanced, &st)) return rc;
            // Tested after the continuous parts are matched, so a covariate missing from the
            // stripe is reported before the complaint about interactions without factors.
            if (it->nfactor == 0 && !allow_continuous) {
                err_print("interactions without factor variables are not allowed\n");
                return 198;
            }
            break;
        }
        default: break;
        }
    }
    // Runs last, when every factor inside the interactions has its levels and base from the
    // stripe.
    return fvlist_check_iterms(fv);
}
