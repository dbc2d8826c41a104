// Factor-variable lists rebuilt from matrix stripes; see fv_stripe.h.
#include "kernel/matrix/fv/fv_stripe.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fv_internal.h"
#include "kernel/matrix/stripe/ms_fvinfo.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// The slot the result list waits in while a run is built in slot 0.
constexpr int ASIDE_SLOT = 18;

const char *text_or_empty(const char *s) { return s ? s : ""; }

// The dataset variable of a stripe name: exactly from version 8 on, else
// as the varabbrev setting allows. -1 when absent and allowed, else 0 and
// *rc the not-found code (after its message).
int stripe_var(const char *name, bool allow_missing, bool exact_only_always, int *rc)
{
    *rc = 0;
    const int K = static_cast<int>(dsa_sys.mirror.K);
    if (exact_only_always || interp.version >= 800) {
        const int v = varname_find_exact(name);
        if (v > 0) return v;
        if (allow_missing) return -1;
        *rc = err_variable_not_found(name);
        return 0;
    }
    const int v = varname_lookup(name, allow_missing ? 11 : 1, interp.varabbrev == 0, dsa_sys.mirror.nam, K);
    // Results outside 1..K count as not found. With allow_missing they all become -1, negative
    // codes included; otherwise a negative result is the return code with its sign turned, so -111
    // leaves as 111.
    if (v >= 1 && v <= K) return v;
    if (allow_missing) return -1;
    *rc = v < 0 ? -v : err_variable_not_found(name);
    return 0;
}

// Parses the operator text of a part; a trivial operator when empty.
int part_op(const char *text, ts_operator *op, bool *has_ts)
{
    // Zeroing comes before the empty check, so a part without an operator still gets a cleared
    // record. has_ts is set here but not cleared, which lets one flag gather over several parts.
    std::memset(op, 0, sizeof *op);
    if (!text || !text[0]) return 0;
    if (has_ts) *has_ts = true;
    return ts_op_reread(op, text);
}

// The specification of one factor level taken from a stripe: that level
// alone and fixed, the factor's base as a chosen value when it is this
// level, no base at all when the factor has none.
void level_spec(fvop_spec *spec, int32_t level, int32_t base)
{
    spec->clear();
    spec->i = 1;
    spec->levels.push_back(level);
    spec->marks.push_back(0);
    spec->levels_given = 1;
    // Level 3 with base 3 gives the chosen value 3. Level 2 with base 3 takes neither branch and
    // keeps the base setting that clear() left.
    if (base < 0) {
        spec->base.kind = FVB_NOBASE;
    } else if (base == level) {
        spec->base.kind = FVB_VALUE;
        spec->base.value = base;
    }
}

// The index is not checked, so callers must stay within 0..nel-1.
const ms_element *element(const ms_stripe *ms, int index) { return ms->heap[index].h_el; }

bool is_constant(const ms_element *el)
{
    // An element without a term and a _cons under an operator both answer false, and so reach the
    // type switch in fvlist_columns_from_stripe.
    if (!el->term || el->term->type != MS_TT_simple) return false;
    const auto *s = static_cast<const ms_sterm *>(el->term->rec);
    return (!s->op || !s->op[0]) && s->name && std::strcmp(s->name, "_cons") == 0;
}

// The interaction record with exactly these parts in fv, found or made.
int stripe_iterm(fvlist *fv, fv_term **term, bool *has_ts, const ms_stripe *ms, int elem, int cell,
                 bool allow_missing)
{
    const ms_element *el = element(ms, elem);
    const auto *it = static_cast<const ms_iterm *>(el->term->rec);
    fv_template t;
    iterm_template_from_term(&t, nullptr);
    // The loops below fill the template's part arrays one entry per stripe part, so the three
    // counts are bounded before anything is written.
    if (it->nvars > FV_PARTS_MAX || it->nfacs > FV_PARTS_MAX || it->nLvars > FV_PARTS_MAX) {
        err_print("too many terms in interaction\n");
        return 103;
    }
    for (int k = 0; k < it->nvars; ++k) {
        const ms_sterm *s = it->var[k];
        int rc = 0;
        const int var = stripe_var(text_or_empty(s->name), allow_missing, true, &rc);
        if (rc) return rc;
        ts_operator op;
        if ((rc = part_op(s->op, &op, has_ts))) return rc;
        fv_svar *sv = nullptr;
        if ((rc = fvlist_svar_get(fv, &sv, s->name, var, &op))) return rc;
        t.rec.svar[t.rec.ncont++] = sv;
    }
    fvop_spec spec;
    for (int k = 0; k < it->nfacs; ++k) {
        const ms_fterm *f = it->factor[k];
        int rc = 0;
        const int var = stripe_var(text_or_empty(f->name), allow_missing, true, &rc);
        if (rc) return rc;
        // levels is stored cell by cell and holds positions in f->level, not the level values.
        // With two factors, cell 3 and k 1 read entry 3 * 2 + 1 = 7; if that entry is 2 and
        // f->level is {1, 2, 5}, the level is 5. A cell or position out of range gives level 0.
        const int li = cell >= 0 && cell < it->ncombos ? it->levels[static_cast<int64_t>(cell) * it->nfacs + k] : -1;
        const int32_t level = li >= 0 && li < f->nlevels ? f->level[li] : 0;
        level_spec(&spec, level, f->base);
        ts_operator op;
        if ((rc = part_op(f->op, &op, has_ts))) return rc;
        fv_fvar *fr = nullptr;
        if ((rc = fvlist_fvar_get(fv, &fr, f->name, var, &op, &spec, false, true))) return rc;
        t.rec.join[t.rec.nfactor] = it->atbar ? it->atbar[k] : 0;
        if (t.rec.join[t.rec.nfactor]) t.rec.has_join = 1;
        t.rec.fvar[t.rec.nfactor++] = fr;
    }
    for (int k = 0; k < it->nLvars; ++k) {
        const ms_lterm *l = it->Lvar[k];
        ts_operator op;
        if (int rc = part_op(l->op, &op, has_ts)) return rc;
        fv_lvar *lv = nullptr;
        const fv_lvar_levels none;
        if (int rc = fvlist_lvar_get(fv, &lv, text_or_empty(l->name), text_or_empty(l->name), 0, none, &op, 0))
            return rc;
        t.rec.lvar[t.rec.nlatent++] = lv;
    }
    fv_iterm *rec = nullptr;
    if (int rc = fvlist_iterm_get(fv, &rec, &t.term, nullptr, 0)) return rc;
    // Elements that lead to the same record share one term. The caller relies on this, because it
    // counts the cells of an interaction on the record itself.
    if (fv_term *on = fv_term_on(fv, FVT_ITERM, rec)) {
        *term = on;
        return 0;
    }
    int rc;
    fv_term *nt = fvlist_new_term(fv, &rc);
    if (!nt) return rc;
    nt->kind = FVT_ITERM;
    nt->record = rec;
    *term = nt;
    return 0;
}

}  // namespace

int fvlist_add_stripe_var(fvlist *fv, fv_term **term, bool *has_ts, const ms_stripe *ms, int elem, bool omitted,
                          bool allow_missing)
{
    const auto *s = static_cast<const ms_sterm *>(element(ms, elem)->term->rec);
    const char *name = text_or_empty(s->name);
    int var = 0, rc = 0;
    // _cons is not looked up in the dataset and keeps variable number 0, whereas a variable that
    // is absent and allowed to be so carries -1.
    if (std::strcmp(name, "_cons") != 0) {
        var = stripe_var(name, allow_missing, false, &rc);
        if (rc) return rc;
    }
    ts_operator op;
    if ((rc = part_op(s->op, &op, has_ts))) return rc;
    return fvlist_add_plain_term(fv, term, name, var, &op, omitted, false);
}

// The omission flag is not used here; fvlist_columns_from_stripe sets it later on the column, not
// on the term.
int fvlist_add_stripe_factor(fvlist *fv, fv_term **term, bool *has_ts, const ms_stripe *ms, int elem, int level,
                             bool, bool allow_missing)
{
    const auto *f = static_cast<const ms_fterm *>(element(ms, elem)->term->rec);
    const char *name = text_or_empty(f->name);
    int rc = 0;
    const int var = stripe_var(name, allow_missing, true, &rc);
    if (rc) return rc;
    fvop_spec spec;
    // level is a position in the stripe factor's level table, so position 2 of {1, 2, 5} means
    // level 5. A position outside the table falls back to 0.
    const int32_t value = level >= 0 && level < f->nlevels ? f->level[level] : 0;
    level_spec(&spec, value, f->base);
    ts_operator op;
    if ((rc = part_op(f->op, &op, has_ts))) return rc;
    return fvlist_add_factor_term(fv, term, name, var, &op, &spec, false, false);
}

int fvlist_add_stripe_interaction(fvlist *fv, fv_term **term, bool *has_ts, const ms_stripe *ms, int elem,
                                  int cell, bool, bool allow_missing)
{
    return stripe_iterm(fv, term, has_ts, ms, elem, cell, allow_missing);
}

// Writes one stripe cell into the next row of its interaction record. pass_word has two meanings
// in turn: on the first call it holds the number of cells counted while the terms were added and
// sizes the arrays; after that it is the next row to fill. Calls must therefore follow a complete
// count, one for each counted element.
int ivar_cell_from_stripe(fv_ivar *col, const ms_stripe *ms, int element_index)
{
    auto *it = static_cast<fv_iterm *>(col->term->record);
    const ms_element *el = element(ms, element_index);
    const auto *sit = static_cast<const ms_iterm *>(el->term->rec);
    if (!it->compute) {
        for (void *p : {static_cast<void *>(it->levels), static_cast<void *>(it->level_index),
                        static_cast<void *>(it->omit), static_cast<void *>(it->row_sum),
                        static_cast<void *>(it->row_freq)})
            nobj_free(p);
        // Clearing the pointers keeps the record from pointing at freed memory if the allocation
        // below fails.
        it->levels = it->level_index = nullptr;
        it->omit = nullptr;
        it->row_sum = it->row_freq = nullptr;
        if (int rc = iterm_alloc_cells(it, it->pass_word, true)) return rc;
        std::memset(it->levels, 0, sizeof(int32_t) * FV_PARTS_MAX * static_cast<size_t>(it->nrows));
        // Rows are FV_PARTS_MAX entries wide whatever nfactor is, and -1 marks a part with no
        // level position.
        for (int r = 0; r < it->nrows; ++r)
            for (int k = 0; k < FV_PARTS_MAX; ++k) it->level_index[static_cast<size_t>(r) * FV_PARTS_MAX + k] = -1;
        std::memset(it->omit, 0, static_cast<size_t>(it->nrows));
        // From here on compute marks the arrays as made, so later calls for this record skip the
        // block and only add rows.
        it->compute = 1;
        it->pass_word = 0;
        for (int k = 0; k < it->nfactor; ++k) it->fixed[k] = 1;
    }
    const int r = it->pass_word;
    // More cells than were counted would write past the arrays, so this ends with code 171.
    if (r >= it->nrows) return err_report(171);
    int32_t *row = it->levels + static_cast<size_t>(r) * FV_PARTS_MAX;
    int32_t *idx = it->level_index + static_cast<size_t>(r) * FV_PARTS_MAX;
    // Each factor part of the list's record takes the level of the stripe
    // part of the same variable and operator, each stripe part used once.
    bool used[MS_PARTS] = {};
    for (int k = 0; k < it->nfactor; ++k) {
        const fv_fvar *fr = it->fvar[k];
        const std::string op = fr->has_tsop ? ts_op_text(&fr->tsop, false) : "";
        int q = -1;
        // The used marks matter when a variable occurs twice: in 1.g#2.g the first part takes
        // level 1, and the second must pass over that stripe part to reach level 2.
        for (int s = 0; s < sit->nfacs && q < 0; ++s)
            if (!used[s] && std::strcmp(text_or_empty(sit->factor[s]->name), fv_record_name(fr)) == 0 &&
                op == text_or_empty(sit->factor[s]->op))
                q = s;
        if (q < 0) {
            row[k] = 0;
            idx[k] = -1;
            continue;
        }
        used[q] = true;
        const ms_fterm *f = sit->factor[q];
        const int li = el->level >= 0 && el->level < sit->ncombos
                           ? sit->levels[static_cast<int64_t>(el->level) * sit->nfacs + q]
                           : -1;
        row[k] = li >= 0 && li < f->nlevels ? f->level[li] : 0;
        idx[k] = fvterm_level_lookup(fr, row[k]);
    }
    // A latent part, or a continuous part whose variable is absent (number -1), sends the column's
    // level, sums and omission mark to cell 0. The level row written above still goes to row r.
    bool no_var = it->nlatent > 0;
    for (int c = 0; c < it->ncont; ++c) no_var = no_var || it->svar[c]->var < 0;
    col->level = no_var ? 0 : r;
    const int at = no_var ? 0 : r;
    it->row_sum[at] = ms_fvinfo_get1(ms, element_index);
    it->row_freq[at] = ms_fvinfo_get2(ms, element_index);
    // The cell takes the stripe's own omission mark before a latent part forces the column to be
    // omitted below.
    it->omit[at] = col->omitted;
    ++it->pass_word;
    if (it->nlatent > 0) col->omitted = 1;
    return 0;
}

// Works in two passes over elements from..to-1. The first adds a term for each element and notes
// it in terms, which needs room for to - from pointers; the second makes the columns and copies
// their statistics. They cannot be merged, since cell counts and factor levels must be complete
// before the arrays are sized. An error returns at once with fv partly filled, and the caller has
// to reset or free it.
int fvlist_columns_from_stripe(fvlist *fv, bool *has_ts, const ms_stripe *ms, int from, int to, fv_term **terms,
                               bool use_omit, bool allow_missing)
{
    if (to < 0 || to > ms->nel) to = ms->nel;
    if (from < 0) from = 0;
    bool ts = false;
    for (int i = from; i < to; ++i) {
        const ms_element *el = element(ms, i);
        const bool m = use_omit && el->omit;
        fv_term **t = &terms[i - from];
        *t = nullptr;
        int rc = 0;
        const int type = el->term ? el->term->type : -1;
        // The constant is also a simple term, so it is tested before the switch to keep it out of
        // the dataset lookup.
        if (is_constant(el)) {
            ts_operator none{};
            rc = fvlist_add_plain_term(fv, t, "_cons", 0, &none, m, false);
        } else {
            switch (type) {
            case MS_TT_simple: rc = fvlist_add_stripe_var(fv, t, &ts, ms, i, m, allow_missing); break;
            case MS_TT_error:
            case MS_TT_latent: {
                const fv_lvar_levels none;
                ts_operator op{};
                rc = fvlist_add_latent_term(fv, t, "_cons", "_cons", 0, none, &op, type == MS_TT_error ? 1 : 0);
                break;
            }
            case MS_TT_factor: rc = fvlist_add_stripe_factor(fv, t, &ts, ms, i, el->level, m, allow_missing); break;
            // A function term enters the list as a _cons term, and the second pass gives its
            // record a mean of 1.
            case MS_TT_function: {
                ts_operator none{};
                rc = fvlist_add_plain_term(fv, t, "_cons", 0, &none, m, false);
                break;
            }
            case MS_TT_interaction: {
                const auto *it = static_cast<const ms_iterm *>(el->term->rec);
                // Product interactions are refused: the element's text is built just for the error
                // message.
                if (it->product) {
                    std::vector<char> text(PARSE_TOKEN_SIZE);
                    ms_element_text(ms, i, 2, 0, 1, 0, text.data(), static_cast<int64_t>(text.size()));
                    rc = err_name_msg(2, text.data());
                    break;
                }
                rc = fvlist_add_stripe_interaction(fv, t, &ts, ms, i, el->level, m, allow_missing);
                // Counts this element as one more cell of its interaction; ivar_cell_from_stripe
                // allocates that many rows in the second pass.
                if (rc == 0) ++static_cast<fv_iterm *>((*t)->record)->pass_word;
                break;
            }
            default: rc = err_report(198); break;
            }
        }
        if (rc) return rc;
    }
    fv->state = 4;
    fv->has_tsop = ts ? 1 : 0;
    if (has_ts) *has_ts = ts;
    // The second pass writes means and freq by level position, so the value arrays are made here,
    // after the first pass has added all the levels.
    for (int i = 0; i < fv->n_fvars; ++i)
        if (int rc = fvterm_alloc_values(fv->fvars[i])) return rc;
    for (int i = from; i < to; ++i) {
        const ms_element *el = element(ms, i);
        fv_ivar *col = nullptr;
        if (int rc = fvlist_add_ivar(fv, &col)) return rc;
        col->term = terms[i - from];
        col->omitted = use_omit && el->omit ? 1 : 0;
        const int type = el->term ? el->term->type : -1;
        if (is_constant(el) || type == MS_TT_function) {
            static_cast<fv_svar *>(col->term->record)->mean = 1;
        } else if (type == MS_TT_simple) {
            static_cast<fv_svar *>(col->term->record)->mean = ms_fvinfo_get1(ms, i);
        } else if (type == MS_TT_factor) {
            auto *f = static_cast<fv_fvar *>(col->term->record);
            const auto *sf = static_cast<const ms_fterm *>(el->term->rec);
            const int32_t value = el->level >= 0 && el->level < sf->nlevels ? sf->level[el->level] : 0;
            const int li = f->levels && f->nlevels > 0 ? fvterm_level_lookup(f, value) : -1;
            // A level that the list's factor does not hold has no slot for its statistics, and
            // going on would index means and freq with -1.
            if (li < 0) return err_report(171);
            col->level = li;
            f->means[li] = ms_fvinfo_get1(ms, i);
            f->freq[li] = ms_fvinfo_get2(ms, i);
        } else if (type == MS_TT_error || type == MS_TT_latent) {
            col->omitted = 1;
        } else if (type == MS_TT_interaction) {
            if (int rc = ivar_cell_from_stripe(col, ms, i)) return rc;
        }
        // Counted last, because the latent and interaction branches above can still set omitted.
        if (col->omitted) ++fv->n_omitted_ivars;
    }
    // The cells are the stripe's, listed rather than the full product of
    // the parts' levels; they stay as made here.
    for (int i = 0; i < fv->n_iterms; ++i) {
        fv_iterm *it = fv->iterms[i];
        int64_t product = 1;
        // Two factors with 2 and 3 levels span 6 cells; if the stripe lists 4 of them, the record
        // is marked as having explicit cells. When all 6 are listed the marks are left alone.
        for (int k = 0; k < it->nfactor; ++k) product *= it->fvar[k]->nlevels;
        if (product != it->nrows) it->explicit_cells[0] = it->explicit_cells[1] = 1;
    }
    fv->n_obs = static_cast<int64_t>(ms->nobs);
    fv->sum_weights = ms->sumw;
    return 0;
}

// Counts the runs that start before index. With runs starting at 0, 3 and 4, index 4 gives 2, the
// zero-based number of the run it starts, while index 5, inside that run, gives 3.
int ms_run_of_element(const ms_stripe *ms, int index)
{
    int runs = 0;
    for (int i = 0; i < index && i < ms->nel; i = ms_term_span(ms, i)) ++runs;
    return runs;
}

// Builds a list from runs first..last-1 of a stripe. Each run is first built alone in a work list,
// then its columns are appended to the result, so records are not shared between runs while they
// are built. On success the caller owns *out and must free it; on failure *out stays null and both
// lists are freed.
int fvlist_from_stripe(const ms_stripe *ms, int first, int last, bool allow_missing, bool take_omitted,
                       fvlist **out, bool *has_ts)
{
    *out = nullptr;
    if (has_ts) *has_ts = false;
    const int nruns = ms_term_runs(ms);
    // With 3 runs, first 1 and last -1 select runs 1 and 2. An empty selection succeeds and gives
    // a list without columns.
    if (last < 0 || last > nruns) last = nruns;
    if (first < 0 || first > nruns) first = 0;
    fvlist *result = fvlist_create();
    if (!result) return 950;
    fvlist *work = nullptr;
    std::vector<fv_term *> terms;
    try {
        // Sized for the whole stripe, so any single run fits; each run overwrites the entries from
        // 0 on.
        terms.assign(static_cast<size_t>(ms->nel > 0 ? ms->nel : 1), nullptr);
    } catch (...) {
        fvlist_free(result, false);
        return err_report(909);
    }
    int rc = 0;
    int run = 0;
    for (int i = 0; i < ms->nel && rc == 0; ++run) {
        const int end = ms_term_span(ms, i);
        if (run >= first && run < last) {
            // The result waits aside, so that the run's records are its own.
            fvlist_move_to_slot(result, ASIDE_SLOT);
            // The work list is made at the first selected run, after the result has left slot 0,
            // and is reused for the later ones.
            if (!work && !(work = fvlist_create())) {
                rc = 950;
                break;
            }
            bool ts = false;
            rc = fvlist_columns_from_stripe(work, &ts, ms, i, end, terms.data(), take_omitted, allow_missing);
            if (rc == 0 && ts) result->has_tsop = 1;
            for (int j = 0; j < work->n_ivars && rc == 0; ++j) rc = fvlist_append_column(result, work->ivars[j]);
            if (rc == 0) {
                result->n_obs = work->n_obs;
                result->sum_weights = work->sum_weights;
            }
            // The reset follows the append, which still reads the work list's columns, and gives
            // the next run an empty list.
            fvlist_reset(work, false);
        }
        i = end;
    }
    // The work list goes first, so that slot 0 is free when the result moves back. This runs on
    // the error path too.
    if (work) fvlist_free(work, false);
    fvlist_move_to_slot(result, 0);
    if (rc) {
        fvlist_free(result, false);
        return rc;
    }
    result->state = 5;
    if (has_ts) *has_ts = result->has_tsop != 0;
    *out = result;
    return 0;
}
