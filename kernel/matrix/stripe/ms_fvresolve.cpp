// Factor-variable resolution of stripes; see ms_fvresolve.h.
#include "kernel/matrix/stripe/ms_fvresolve.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/fv/fv_stripe.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// The object kind used by both lookups of the "colnames" stripe below.
constexpr int EST_STRIPE_KIND = 49;

const char *text_or_empty(const char *s) { return s ? s : ""; }

// The combination's level value of factor part k is the part's base.
bool part_at_base(const ms_iterm *it, int c, int k)
{
    // The level table holds indexes into the factor's levels, while base is a level value, so the
    // index is translated before the comparison. With levels 1, 2, 3 and base 2, index 1 is at the
    // base. A negative base means that no level is.
    const ms_fterm *f = it->factor[k];
    const int li = it->levels[static_cast<int64_t>(c) * it->nfacs + k];
    return f->base >= 0 && li >= 0 && li < f->nlevels && f->level[li] == f->base;
}

// Marks every combination in which each factor part of the set is at its
// base.
void mark_at_base(ms_iterm *it, unsigned set)
{
    // Bit k of the set stands for factor part k, so set 5 tests parts 0 and 2 only. Marks are
    // added and never cleared here, which lets calls with different sets build up one array.
    for (int c = 0; c < it->ncombos; ++c) {
        bool all = true;
        for (int k = 0; k < it->nfacs && all; ++k)
            if (set & (1u << k)) all = part_at_base(it, c, k);
        if (all) it->implied[c] = 1;
    }
}

// The parts of T: the factor parts outside the set, and every variable,
// latent and function part.
struct part_set {
    // The parts are kept as plain record addresses, because terms are compared by identity and not
    // by name. Each kind has its own list, so that a factor is compared only with factors.
    std::vector<const void *> facs, vars, Lvars, funcs;
    size_t size() const { return facs.size() + vars.size() + Lvars.size() + funcs.size(); }
};

template <class T>
bool same_records(T *const *parts, int n, const std::vector<const void *> &want)
{
    if (static_cast<size_t>(n) != want.size()) return false;
    // Each wanted record may be taken by one part only. Wanted {A, A} against parts {A, B} fails
    // at B, and wanted {A, B} against {A, A} fails at the second A. With equal counts, finding
    // every part proves that both hold the same records.
    std::vector<uint8_t> used(want.size(), 0);
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (size_t j = 0; j < want.size() && !found; ++j)
            if (!used[j] && want[j] == parts[i]) used[j] = found = true;
        if (!found) return false;
    }
    return true;
}

// A term made of exactly the parts: one part is that very term record (an
// error variable never matches); several (or none) an interaction or
// product with the same parts in any order.
bool term_is(const ms_term *t, const part_set &p)
{
    // Turning away a null record here also keeps the null that resolve_term stores for an error
    // part from matching as a single part.
    if (!t || !t->rec) return false;
    if (p.size() == 1) {
        if (!p.facs.empty()) return t->type == MS_TT_factor && t->rec == p.facs[0];
        if (!p.vars.empty()) return t->type == MS_TT_simple && t->rec == p.vars[0];
        if (!p.Lvars.empty()) return t->type == MS_TT_latent && t->rec == p.Lvars[0];
        return t->type == MS_TT_function && t->rec == p.funcs[0];
    }
    if (t->type != MS_TT_interaction && t->type != MS_TT_product) return false;
    const auto *it = static_cast<const ms_iterm *>(t->rec);
    return same_records(it->factor, it->nfacs, p.facs) && same_records(it->var, it->nvars, p.vars) &&
           same_records(it->Lvar, it->nLvars, p.Lvars) && same_records(it->fnterm, it->nfuncs, p.funcs);
}

// Marks the combinations of one interaction that other terms of the range already cover. For each
// non-empty set of its factor parts it looks for a term made of the remaining parts; if there is
// one, the combinations with the whole set at base are marked. Take a#b, both with levels 1 and 2
// and base 1, beside the terms a and b. Set {a} leaves b and marks (1,1) and (1,2); set {b} leaves
// a and marks (1,1) and (2,1). Only (2,2) stays unmarked.
int resolve_term(ms_stripe *ms, ms_term *term, const std::vector<const ms_term *> &range_terms)
{
    auto *it = static_cast<ms_iterm *>(term->rec);
    // The array is made and zeroed once per term. A term used in a second equation comes here
    // again with implied_ready set, and the new marks join those already there.
    if (!it->implied_ready) {
        nobj_free(it->implied);
        // Room for every combination the level table can hold, so that
        // combinations added later read within the array.
        int32_t cap = ms_array_capacity(it->levels);
        if (cap < it->ncombos) cap = it->ncombos;
        it->implied = static_cast<uint8_t *>(ms_annex_alloc(ms, cap, static_cast<uint64_t>(cap)));
        if (!it->implied) return 950;
        std::memset(it->implied, 0, static_cast<size_t>(cap));
        it->implied_ready = 1;
    }
    // Without variable parts the combination with every factor at base is marked even if no other
    // term is found. For two factors the set is (1 << 2) - 1 = 3, both bits.
    if (it->nvars == 0) mark_at_base(it, (1u << it->nfacs) - 1);
    const unsigned all = (1u << it->nfacs) - 1;
    // Counting from 1 to all visits each non-empty set once: two factors give 1, 2 and 3, three
    // give seven sets. With every factor in the set, the rest holds only the variable, latent and
    // function parts, so a#c.x is tested against x alone.
    for (unsigned set = 1; set <= all; ++set) {
        part_set rest;
        for (int k = 0; k < it->nfacs; ++k)
            if (!(set & (1u << k))) rest.facs.push_back(it->factor[k]);
        // An error part is stored as null and not left out, because it has to count in the size of
        // the rest. Without it, the other parts could match a smaller term that lacks the error
        // variable.
        for (int k = 0; k < it->nvars; ++k)
            if (!(it->var_is_eterm && it->var_is_eterm[k])) rest.vars.push_back(it->var[k]);
            else rest.vars.push_back(nullptr);   // an error part matches no term
        for (int k = 0; k < it->nLvars; ++k) rest.Lvars.push_back(it->Lvar[k]);
        for (int k = 0; k < it->nfuncs; ++k) rest.funcs.push_back(it->fnterm[k]);
        bool found = false;
        for (const ms_term *t : range_terms)
            if (t != term && term_is(t, rest)) {
                found = true;
                break;
            }
        if (!found) continue;
        it->implied_any = 1;
        mark_at_base(it, set);
    }
    return 0;
}

}  // namespace

// Resolves the elements first .. last-1 as one group. Only terms used inside the range count as
// lower-order terms, so a main effect in one equation marks nothing in another. The bounds are
// checked against n, and the walk then stops at nel.
int ms_resolve_interactions(ms_stripe *ms, int first, int last)
{
    if (!ms || first < 0 || last > ms->n) return err_report(1000);
    const int end = last < ms->nel ? last : ms->nel;
    std::vector<const ms_term *> range_terms;
    std::unordered_set<const ms_term *> seen;
    for (int i = first; i < end; ++i) {
        const ms_term *t = ms->heap[i].h_el->term;
        if (t && seen.insert(t).second) range_terms.push_back(t);
    }
    // Each element that uses a term would repeat the same marks: every
    // term is resolved once.
    for (const ms_term *ct : range_terms) {
        auto *t = const_cast<ms_term *>(ct);
        if (t->type != MS_TT_interaction && t->type != MS_TT_product) continue;
        const auto *it = static_cast<const ms_iterm *>(t->rec);
        // With no factor part there is no base to be at, and with no combination there is nothing
        // to mark.
        if (!it || it->nfacs < 1 || it->ncombos < 1) continue;
        if (int rc = resolve_term(ms, t, range_terms)) return rc;
    }
    return 0;
}

// Moves the stripe from fvstate 0 to 1 by resolving its interactions equation by equation. A later
// call returns at once. After an error the state is still 0, so the next call starts over. A
// stripe without factor terms returns 0 and keeps its state; ms_fv_apply deals with that case
// itself.
int ms_finalize_fv(ms_stripe *ms)
{
    if (!ms || ms->fvstate > 0 || ms->nfterms == 0) return 0;
    if (ms->neq == 0) {
        if (int rc = ms_resolve_interactions(ms, 0, ms->n)) return rc;
    } else {
        // The equations store only their element counts, so each start is the running sum: counts
        // 3 and 2 give the ranges 0 .. 2 and 3 .. 4.
        int first = 0;
        for (int j = 0; j < ms->neq; ++j) {
            const ms_equation *eq = ms->heap[j].h_eq;
            if (!eq) {
                // Only the first equation may be absent; it adds nothing to the running start. A
                // gap further on is an error.
                if (j > 0) return err_report(198);
                continue;
            }
            const int last = first + eq->nel;
            // The equation is judged by its first element. An equation of free parameters is not
            // resolved, but first must still move past it, or the ranges after it would be
            // shifted.
            const bool free_parameters = first < ms->nel && ms->heap[first].h_el->freeparm;
            if (!free_parameters)
                if (int rc = ms_resolve_interactions(ms, first, last > ms->n ? ms->n : last)) return rc;
            first = last;
        }
    }
    ms->fvstate = 1;
    return 0;
}

// ---- the information over a sample -------------------------------------------------

namespace {

// The stripe's factor part of an interaction element that matches the
// list's factor record (same variable and operator), -1 when none.
int stripe_part_of(const ms_iterm *sit, const fv_fvar *fr, const bool *used)
{
    // Both name and operator must agree, so L.a and a are different parts. The used marks make a
    // factor that occurs twice take two different stripe parts.
    const std::string op = fr->has_tsop ? ts_op_text(&fr->tsop, false) : "";
    for (int s = 0; s < sit->nfacs; ++s)
        if (!used[s] && std::strcmp(text_or_empty(sit->factor[s]->name), fv_record_name(fr)) == 0 &&
            op == text_or_empty(sit->factor[s]->op))
            return s;
    return -1;
}

// Copies the figures of design column j to stripe element j; the caller has made sure that both
// count the same elements. A column without a term, or with a factor level outside the table,
// leaves the element as it was. An interaction cell outside the table ends with 503.
int apply_column(ms_stripe *ms, const fvlist *fv, int j)
{
    const fv_ivar *col = fv->ivars[j];
    const fv_term *t = col->term;
    if (!t || !t->record) return 0;
    switch (t->kind) {
    // Only the mean is written. The sum of weights of a simple element is the stripe's shared one,
    // which ms_fv_apply sets once after the last column.
    case FVT_VAR: ms_fvinfo_set1(ms, j, static_cast<const fv_svar *>(t->record)->mean); return 0;
    case FVT_FACTOR: {
        const auto *f = static_cast<const fv_fvar *>(t->record);
        if (col->level < 0 || col->level >= f->nlevels) return 0;
        // Where the list has no array the element becomes missing, so that no figure of an earlier
        // sample stays behind.
        ms_fvinfo_set1(ms, j, f->means ? f->means[col->level] : MS_MISSING);
        ms_fvinfo_set2(ms, j, f->freq ? f->freq[col->level] : MS_MISSING);
        return 0;
    }
    case FVT_ITERM: {
        const auto *it = static_cast<const fv_iterm *>(t->record);
        if (col->level < 0 || col->level >= it->nrows) return err_report(503);
        ms_fvinfo_set1(ms, j, it->row_sum ? it->row_sum[col->level] : MS_MISSING);
        ms_fvinfo_set2(ms, j, it->row_freq ? it->row_freq[col->level] : MS_MISSING);
        const ms_term *st = ms->heap[j].h_el->term;
        if (!st || (st->type != MS_TT_interaction && st->type != MS_TT_product)) return 0;
        const auto *sit = static_cast<const ms_iterm *>(st->rec);
        double means[MS_PARTS], sumw[MS_PARTS], var_means[MS_PARTS];
        // Parts for which nothing is found below are passed on as missing and not as uninitialized
        // numbers.
        for (int k = 0; k < MS_PARTS; ++k) means[k] = sumw[k] = var_means[k] = MS_MISSING;
        bool used[MS_PARTS] = {};
        // The list may hold the factors in another order than the stripe, so the figures go to the
        // stripe's position s. If the list has a, b and the stripe b, a, list part 0 is written at
        // s = 1.
        for (int k = 0; k < it->nfactor; ++k) {
            const fv_fvar *fr = it->fvar[k];
            const int s = stripe_part_of(sit, fr, used);
            if (s < 0) continue;
            used[s] = true;
            int li = it->level_index ? it->level_index[static_cast<size_t>(col->level) * FV_PARTS_MAX + k] : -1;
            // Without a usable stored index the level is found by its value from the cell's row.
            if (li < 0 || li >= fr->nlevels)
                li = fvterm_level_lookup(fr, it->levels[static_cast<size_t>(col->level) * FV_PARTS_MAX + k]);
            if (li < 0) continue;
            means[s] = fr->means ? fr->means[li] : MS_MISSING;
            sumw[s] = fr->freq ? fr->freq[li] : MS_MISSING;
        }
        // Variables are paired by position, without the comparison by name that the factors get.
        for (int c = 0; c < it->ncont && c < sit->nvars; ++c) var_means[c] = it->svar[c]->mean;
        // A part left without a value keeps the stripe's.
        const ms_element *el = ms->heap[j].h_el;
        // Only stripe parts that no factor of the list was matched with get this far.
        for (int s = 0; s < sit->nfacs; ++s) {
            if (used[s]) continue;
            const ms_fterm *f = sit->factor[s];
            // The stripe's table has rows of nfacs entries, not FV_PARTS_MAX as in the list. With
            // two factors, combination 3 has its parts at 6 and 7.
            const int li = sit->levels[static_cast<int64_t>(el->level) * sit->nfacs + s];
            means[s] = f->mean && li >= 0 && li < f->nlevels ? f->mean[li] : MS_MISSING;
            sumw[s] = f->sumw && li >= 0 && li < f->nlevels ? f->sumw[li] : MS_MISSING;
        }
        ms_iterm_set_sumw(ms, j, sumw);
        // A null pointer is passed for the variable means when the term has no variables.
        ms_iterm_set_mean(ms, j, means, sit->nvars > 0 ? var_means : nullptr);
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

// Fills the stripe's means, sums of weights and number of observations from the sample in ctx. The
// steps depend on each other: the interactions are resolved, a list is built from the stripe, the
// levels and then the cell sums are computed, and the results are copied back element by element.
// State 2 means done, so a second call returns without passing over the data again. Whoever
// changes the terms must set fvstate to 0, as ms_factor_to_indicators does.
int ms_fv_apply(ms_stripe *ms, syntax_ctx *ctx)
{
    if (!ms || ms->fvstate == 2) return 0;
    // With no factor terms there is nothing to compute, and the stripe counts as done.
    if (ms->nfterms == 0) {
        ms->fvstate = 2;
        return 0;
    }
    if (int rc = ms_finalize_fv(ms)) return rc;
    fvlist_reset_slot(ctx, 0);
    // The destructor resets the slot on every return below, the error returns included, so the
    // working list does not stay in the context.
    struct release {
        syntax_ctx *ctx;
        ~release() { fvlist_reset_slot(ctx, 0); }
    } rel{ctx};
    fvlist *fv = nullptr;
    bool has_ts = false;
    if (int rc = fvlist_from_stripe(ms, 0, -1, false, true, &fv, &has_ts)) return rc;
    ctx->fvlist = fv;
    // fvlist_stripe_view takes a state of 4 or more to mean that means and sums of weights are
    // known.
    fv->state = 4;
    // The time settings are loaded before the level pass, and only for a list that has time-series
    // operators.
    if (fv->has_tsop)
        if (int rc = ts_load_tsset()) return rc;
    if (int rc = syn_fv_levels(ctx, fv, 0, 0)) return rc;
    // The level pass gave the variables' means and the levels' means and
    // frequencies; the cells keep the stripe's rows, whose sums come from
    // one pass over the design columns.
    if (fv->n_iterms > 0)
        if (int rc = fvlist_means(ctx, fv, 0, 0)) return rc;
    // The copy goes by position, so column j must be element j. The check comes before the first
    // write, since a list of another length would put figures on the wrong elements.
    if (fv->n_ivars != ms->n) return err_report(198);
    for (int j = 0; j < fv->n_ivars; ++j)
        if (int rc = apply_column(ms, fv, j)) return rc;
    ms->nobs = static_cast<uint64_t>(fv->n_obs > 0 ? fv->n_obs : 0);
    ms->sumw = fv->sum_weights;
    // Set last: if a column fails, the state stays 1 and the next call computes everything again
    // without resolving the interactions a second time.
    ms->fvstate = 2;
    return 0;
}

// Applies the sample to the estimation stripe. A negative class, class 2, a class above 8 or a
// missing stripe is no error: the call returns 0 and changes nothing.
int ms_colnames_fv_apply(syntax_ctx *ctx)
{
    const int cls = _check_eclass();
    if (cls < 0 || cls == 2 || cls > 8) return 0;
    ms_stripe *ms = ms_find_stripe("colnames", EST_STRIPE_KIND);
    if (!ms) return 0;
    return ms_fv_apply(ms, ctx);
}

bool ms_fv_any()
{
    const ms_stripe *ms = ms_find_stripe("colnames", EST_STRIPE_KIND);
    if (!ms) return false;
    // One non-zero count is enough, so a stripe of plain variables with a single omitted element
    // already answers true.
    return ms->nops || ms->nfterms || ms->nLterms || ms->niterms || ms->nomit || ms->nfreeparms;
}

// Simple terms qualify without an operator; error, latent and function terms do at once; factors
// must pass the tests on their levels below; interactions and products do not.
bool ms_term_is_compact(const ms_term *term)
{
    if (!term || !term->rec) return false;
    switch (term->type) {
    case MS_TT_simple: {
        const auto *s = static_cast<const ms_sterm *>(term->rec);
        return !s->op || !s->op[0];
    }
    case MS_TT_error:
    case MS_TT_latent:
    case MS_TT_function: return true;
    case MS_TT_factor: {
        const auto *f = static_cast<const ms_fterm *>(term->rec);
        if (f->op && f->op[0]) return false;
        // A single level qualifies up to 999: level 999 passes, level 1000 does not.
        if (f->nlevels == 1) return f->level[0] <= 999;
        if (f->nlevels != 2 || f->base < 0) return false;
        // b is the index of the base and 1 - b that of the other level. With levels 0 and 1 and
        // base 0, b is 0: level 1 is tested against 999, and sumw[0] must not be 0. A base that is
        // neither of the two levels gives -1 and false.
        const int b = f->level[0] == f->base ? 0 : f->level[1] == f->base ? 1 : -1;
        if (b < 0) return false;
        return f->level[1 - b] <= 999 && f->sumw && f->sumw[b] != 0;
    }
    default: return false;
    }
}

// ---- factors replaced by indicators ---------------------------------------------------

namespace {

// The caller's replacement list: levels[i] is replaced by the variable names[i]. The names lie in
// one block of slots, each MS_NAME_MAX + 1 bytes wide. Nothing is copied, so the arrays and the
// factor record must outlive the struct.
struct indicators {
    const ms_fterm *factor;
    int n;
    const char *names;
    const int32_t *levels;
    int position(int32_t value) const
    {
        // Searches by level value, not by the factor's own index, so the caller may list the
        // levels in any order.
        for (int i = 0; i < n; ++i)
            if (levels[i] == value) return i;
        return -1;
    }
    const char *name(int i) const { return names + static_cast<size_t>(i) * (MS_NAME_MAX + 1); }
};

// Descriptions carry texts and not records, so name and operator are compared as strings; a null
// text in the record equals an empty one.
bool same_factor(const ms_part &p, const ms_fterm *f)
{
    return std::strcmp(p.name, text_or_empty(f->name)) == 0 && std::strcmp(p.op, text_or_empty(f->op)) == 0;
}

int too_many_variables()
{
    err_print("too many variables in interaction\n");
    return 103;
}

// The factor arguments of one function part at a listed level become
// variable arguments on the indicators.
int function_part_to_vars(ms_func_part *fp, const indicators &ind, bool *changed)
{
    // The index moves on only when nothing was taken out. A removal shifts the next part into
    // place i, and stepping on would skip it.
    for (int i = 0; i < fp->nfacs;) {
        const int at = same_factor(fp->facs[i], ind.factor) ? ind.position(fp->facs[i].level) : -1;
        if (at < 0) {
            ++i;
            continue;
        }
        if (fp->nvars >= MS_PARTS) return too_many_variables();
        // Saved now, because the shift on the next line overwrites the part.
        const uint8_t omit = fp->facs[i].omit;
        for (int k = i + 1; k < fp->nfacs; ++k) fp->facs[k - 1] = fp->facs[k];
        --fp->nfacs;
        ms_part &v = fp->vars[fp->nvars];
        ms_part_reset(&v);
        v.type = MS_ST_variable;
        ms_text_copy(v.name, ind.name(at), MS_NAME_MAX);
        v.omit = omit;
        // The arguments refer to parts by position and must follow the move. With factors a, b,
        // one variable and arguments pointing to factor 0 and factor 1, replacing a makes the
        // first argument variable 1 and the second factor 0. The variable count is raised only
        // afterwards, so here it is still the new part's index.
        for (int a = 0; a < fp->nargs; ++a) {
            if (fp->argtype[a] != MS_ST_factor) continue;
            if (fp->argpos[a] == i) {
                fp->argtype[a] = MS_ST_variable;
                fp->argpos[a] = fp->nvars;
            } else if (fp->argpos[a] > i) {
                --fp->argpos[a];
            }
        }
        ++fp->nvars;
        *changed = true;
    }
    return 0;
}

// Takes one element off the term's use counts, stopping at 0. The term itself is not freed;
// ms_factor_to_indicators does that once no element is left.
void drop_use(ms_term *t, const ms_element *el)
{
    if (!t) return;
    if (t->nel > 0) --t->nel;
    if (el->freeparm && t->nel_fp > 0) --t->nel_fp;
}

// An interaction element whose cell has the factor at a listed level: the
// factor part becomes a variable part on that level's indicator.
int iterm_factors_to_vars(ms_stripe *ms, int index, const indicators &ind, ms_eldesc *desc, bool *changed)
{
    ms_element *el = ms->heap[index].h_el;
    if (int rc = ms_get_desc(ms, index, desc)) return rc == 1000 ? err_report(950) : rc;
    int i = 0;
    int at = -1;
    for (; i < desc->nfacs; ++i)
        if (same_factor(desc->facs[i], ind.factor) && (at = ind.position(desc->facs[i].level)) >= 0) break;
    bool touched = false;
    if (at >= 0) {
        // Checked before the description is changed, because the variable part needs a free slot.
        if (desc->nvars >= MS_PARTS) return too_many_variables();
        for (int k = i + 1; k < desc->nfacs; ++k) {
            desc->facs[k - 1] = desc->facs[k];
            desc->atbar[k - 1] = desc->atbar[k];
        }
        --desc->nfacs;
        ms_part &v = desc->vars[desc->nvars++];
        ms_part_reset(&v);
        v.type = MS_ST_variable;
        ms_text_copy(v.name, ind.name(at), MS_NAME_MAX);
        v.omit = el->omit;
        touched = true;
    }
    for (int f = 0; f < desc->nfuncs; ++f) {
        bool fchanged = false;
        if (int rc = function_part_to_vars(&desc->funcs[f], ind, &fchanged)) return rc;
        touched = touched || fchanged;
    }
    // An element without a replaced part keeps its term, combination and use counts.
    if (!touched) return 0;
    ms_term *old = el->term;
    ms_term *t = nullptr;
    int combination = 0;
    if (int rc = ms_iterm_get(ms, &t, &combination, desc, nullptr, el->freeparm)) return rc;
    // The old term loses a use only when the element really moves to another one. If the same
    // record came back, counting down would drop a use that still exists.
    if (t != old) drop_use(old, el);
    el->term = t;
    el->level = combination;
    *changed = true;
    return 0;
}

// A function element whose factor arguments are at listed levels.
int fnterm_factor_to_var(ms_stripe *ms, int index, const indicators &ind, ms_eldesc *desc)
{
    ms_element *el = ms->heap[index].h_el;
    if (int rc = ms_get_desc(ms, index, desc)) return rc == 1000 ? err_report(950) : rc;
    bool changed = false;
    // A function element is described by a single function part, so only entry 0 is converted.
    if (int rc = function_part_to_vars(&desc->funcs[0], ind, &changed)) return rc;
    if (!changed) return 0;
    ms_term *t = nullptr;
    ms_term *old = el->term;
    if (int rc = ms_fnterm_get(ms, &t, &desc->funcs[0], el->freeparm)) return rc;
    if (t != old) drop_use(old, el);
    el->term = t;
    return 0;
}

// Takes the terms at rows from .. nterms-1 out of the column and puts them
// at row `at`, the term at `at` (when remove_at) leaving.
void move_terms(ms_stripe *ms, int at, int from, bool remove_at)
{
    // The new order is built aside because source and target rows overlap. With rows a, b, c, n1,
    // n2, at = 1 and from = 3, the result is a, n1, n2, c if b leaves, otherwise a, n1, n2, b, c.
    // The row left over at the end becomes null. This needs at to be below from.
    std::vector<ms_term *> order;
    for (int r = 0; r < ms->nterms; ++r) {
        if (r == at) {
            for (int q = from; q < ms->nterms; ++q) order.push_back(ms->heap[q].h_term);
            if (!remove_at) order.push_back(ms->heap[r].h_term);
            continue;
        }
        if (r >= from) continue;
        order.push_back(ms->heap[r].h_term);
    }
    for (int r = 0; r < ms->nterms; ++r) ms->heap[r].h_term = r < static_cast<int>(order.size()) ? order[static_cast<size_t>(r)] : nullptr;
    ms->nterms = static_cast<int32_t>(order.size());
}

}  // namespace

// Replaces a factor term by one indicator variable per level, in the elements as well as inside
// interactions and functions. The indicators are first added at the end of the term column, then
// the elements are moved over to them, and only then do the terms change places and the unused
// ones get freed. A wrong index, a term that is no factor or a different number of levels returns
// 1000 with the stripe unchanged.
int ms_factor_to_indicators(ms_stripe *ms, int term_index, int nlevels, const char *names, const int32_t *levels)
{
    if (!ms || term_index < 0 || term_index >= ms->nterms) return 1000;
    ms_term *ft = ms->heap[term_index].h_term;
    if (!ft || ft->type != MS_TT_factor) return 1000;
    const auto *factor = static_cast<const ms_fterm *>(ft->rec);
    if (nlevels != factor->nlevels) return 1000;
    // The marks and figures belong to the old terms, so the next ms_fv_apply has to resolve and
    // compute again.
    ms->fvstate = 0;
    const indicators ind{factor, nlevels, names, levels};
    // Everything from this row on will be an indicator, which is how move_terms finds them later.
    const int first_new = ms->nterms;
    std::vector<ms_term *> fresh;
    for (int i = 0; i < nlevels; ++i) {
        ms_part p;
        ms_part_reset(&p);
        ms_text_copy(p.name, ind.name(i), MS_NAME_MAX);
        if (int rc = ms_add_sterm(ms, &p)) return rc;
        // The term just added is the last row of the column.
        fresh.push_back(ms->heap[ms->nterms - 1].h_term);
    }
    // One description serves all elements and is freed after the loop, whether or not the loop
    // ended with an error.
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return err_report(950);
    bool iterm_changed = false;
    int rc = 0;
    for (int i = 0; i < ms->nel && rc == 0; ++i) {
        ms_element *el = ms->heap[i].h_el;
        ms_term *t = el->term;
        if (!t) continue;
        // Read before the element changes its term, because the getters find the figures through
        // the current term.
        const double mean = ms_fvinfo_get1(ms, i), sumw = ms_fvinfo_get2(ms, i);
        if (t == ft) {
            // Goes from the element's level index to the level's value and from there to the
            // caller's position. With factor levels 1, 2, 3 and a caller's list of 3, 1, 2, index
            // 0 is value 1 and so indicator 1.
            const int at = el->level >= 0 && el->level < factor->nlevels ? ind.position(factor->level[el->level]) : -1;
            if (at >= 0) {
                drop_use(ft, el);
                el->term = fresh[static_cast<size_t>(at)];
                ++el->term->nel;
                if (el->freeparm) ++el->term->nel_fp;
                el->level = 0;
                // The indicator does not keep the omitted mark, and nomit goes down with it so
                // that the count matches the elements.
                if (el->omit) {
                    el->omit = 0;
                    if (ms->nomit > 0) --ms->nomit;
                }
            }
            // The indicator takes the level's mean; the stripe's sum of
            // weights is the whole sample's and stays.
            ms_fvinfo_set1(ms, i, mean);
            if (el->term->type != MS_TT_simple) ms_fvinfo_set2(ms, i, sumw);
        } else if (t->type == MS_TT_function) {
            // No figures are put back here: a function element has no mean of its own and reads
            // the stripe's sum of weights.
            rc = fnterm_factor_to_var(ms, i, ind, desc);
        } else if (t->type == MS_TT_interaction || t->type == MS_TT_product) {
            rc = iterm_factors_to_vars(ms, i, ind, desc, &iterm_changed);
            if (rc == 0) {
                // The element may now be a combination of another term, whose entries do not hold
                // its figures yet.
                ms_fvinfo_set1(ms, i, mean);
                ms_fvinfo_set2(ms, i, sumw);
            }
        }
    }
    ms_desc_free(desc);
    if (rc) return rc;
    // The indicators take the factor's place in the term column. A factor
    // record still used by an element or an interaction (a level that was
    // not listed) stays, so that nothing points to a freed record.
    bool still_used = false;
    // Interactions point to the factor record directly, so looking at the elements' own terms
    // alone would not be enough.
    for (int i = 0; i < ms->nel && !still_used; ++i) {
        const ms_term *t = ms->heap[i].h_el->term;
        if (t == ft) still_used = true;
        if (t && (t->type == MS_TT_interaction || t->type == MS_TT_product)) {
            const auto *it = static_cast<const ms_iterm *>(t->rec);
            for (int k = 0; k < it->nfacs && !still_used; ++k) still_used = it->factor[k] == factor;
        }
    }
    // The factor's row has to leave the column before the term is freed, or the column would hold
    // a dead pointer. If the factor is still used, it stays right behind its indicators.
    move_terms(ms, term_index, first_new, !still_used);
    if (!still_used) {
        ms_term_free(ft);
        if (ms->nfterms > 0) --ms->nfterms;
    }
    // Elements that moved may have left interactions without any use. These are freed and the
    // column is closed up in place, which works because kept never gets ahead of r. Of five rows
    // with row 2 freed, rows 3 and 4 move to 2 and 3.
    if (iterm_changed) {
        int kept = 0;
        for (int r = 0; r < ms->nterms; ++r) {
            ms_term *t = ms->heap[r].h_term;
            if (t && (t->type == MS_TT_interaction || t->type == MS_TT_product) && t->nel <= 0) {
                ms_term_free(t);
                if (ms->niterms > 0) --ms->niterms;
                continue;
            }
            ms->heap[kept++].h_term = t;
        }
        // The rows past the new end still hold pointers that were moved down or freed, so they are
        // cleared before nterms shrinks.
        for (int r = kept; r < ms->nterms; ++r) ms->heap[r].h_term = nullptr;
        ms->nterms = kept;
    }
    return 0;
}
