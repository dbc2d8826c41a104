// The design columns of a factor-variable list in the form the stripe
// builder reads: per column its kind, term position, omitted mark, mean and
// sum of weights, and the operator, name, level, base, coding and versus
// level of each of its parts.
#include <cstring>
#include <unordered_map>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// The operator record is read only when has_op is set; otherwise dst is the empty string, which
// later comparisons take as "no operator".
void set_op(char *dst, const ts_operator *op, uint8_t has_op)
{
    dst[0] = '\0';
    if (has_op) ms_text_copy(dst, ts_op_text(op, false), MS_OP_MAX);
}

// Base and versus become -1 because the zero left by the memset could be read as level 0. The
// level figures of a variable part stay 0.
void fill_var(ms_fvl_part *p, const fv_svar *s)
{
    std::memset(static_cast<void *>(p), 0, sizeof *p);
    set_op(p->op, &s->tsop, s->has_tsop);
    ms_text_copy(p->name, fv_record_name(s), MS_NAME_MAX);
    p->base = p->versus = -1;
    p->mean = s->mean;
}

// Factor f at level index li (its level value given).
void fill_factor(ms_fvl_part *p, const fv_fvar *f, int li, int32_t value)
{
    std::memset(static_cast<void *>(p), 0, sizeof *p);
    set_op(p->op, &f->tsop, f->has_tsop);
    ms_text_copy(p->name, fv_record_name(f), MS_NAME_MAX);
    p->level = value;
    p->base = f->base_level;
    p->coding = f->coding;
    // Takes the level index, unlike p->level, which holds the level's value. When li is out of
    // range, as after a failed lookup, the part still gets its name and value, but its mean and
    // sum of weights are 0.
    p->versus = fvar_contrast_ref(f, li);
    const bool known = li >= 0 && li < f->nlevels;
    p->level_mean = known && f->means ? f->means[li] : 0.0;
    p->level_sumw = known && f->freq ? f->freq[li] : 0.0;
}

}  // namespace

int fvlist_stripe_view(const fvlist *list, std::vector<ms_fvl_column> *cols, std::vector<uint8_t> *slash,
                       ms_fvl_view *view)
{
    cols->clear();
    slash->clear();
    *view = ms_fvl_view{0, nullptr, 0, nullptr, 0, 0, 0.0};
    if (!list) return 0;
    // Columns point to their term, while the stripe builder wants the term's position, so the map
    // turns one into the other. Emplace keeps the first entry: a term listed at 0 and 2 gives its
    // columns position 0.
    std::unordered_map<const fv_term *, int> term_at;
    slash->assign(static_cast<size_t>(list->n_terms > 0 ? list->n_terms : 0), 0);
    for (int t = 0; t < list->n_terms; ++t) {
        term_at.emplace(list->terms[t], t);
        if (list->slash) (*slash)[static_cast<size_t>(t)] = list->slash[t] == 1;
    }
    // Means and sums of weights are known once the levels are.
    const bool has_means = list->state >= 4;
    // Under term tracking an interaction may mark factors whose levels were
    // fixed by the user; those never sit at their base.
    const bool tracked_bases = interp.user_version >= 1500;
    try {
        // On failure the view is still the empty one set above, so the caller gets 950 and no
        // pointer into a half-built array.
        cols->resize(static_cast<size_t>(list->n_ivars > 0 ? list->n_ivars : 0));
    } catch (...) {
        return 950;
    }
    for (int c = 0; c < list->n_ivars; ++c) {
        ms_fvl_column &col = (*cols)[static_cast<size_t>(c)];
        std::memset(static_cast<void *>(&col), 0, sizeof col);
        const fv_ivar *iv = list->ivars[c];
        const fv_term *term = iv ? iv->term : nullptr;
        col.kind = term ? term->kind : FVT_LATENT;
        const auto at = term_at.find(term);
        col.term = at == term_at.end() ? -1 : at->second;
        col.omitted = iv && iv->omitted ? 1 : 0;
        col.has_mean = has_means ? 1 : 0;
        // A column without a term or record counts as latent. Its term position and omitted mark
        // are already set, and the memset has left zero parts, mean and sum of weights.
        if (!term || !term->record) {
            col.kind = FVT_LATENT;
            continue;
        }
        switch (term->kind) {
        case FVT_VAR: {
            const auto *s = static_cast<const fv_svar *>(term->record);
            col.nvars = 1;
            fill_var(&col.vars[0], s);
            col.mean = s->mean;
            // A variable's sum of weights is that of the whole list, whereas a factor column takes
            // the one of its own level.
            col.sumw = list->sum_weights;
            break;
        }
        case FVT_FACTOR: {
            const auto *f = static_cast<const fv_fvar *>(term->record);
            const int li = iv->level;
            const int32_t value = f->levels && li >= 0 && li < f->nlevels ? f->levels[li] : 0;
            col.nfacs = 1;
            fill_factor(&col.facs[0], f, li, value);
            col.mean = col.facs[0].level_mean;
            col.sumw = col.facs[0].level_sumw;
            break;
        }
        case FVT_ITERM: {
            const auto *it = static_cast<const fv_iterm *>(term->record);
            const int cell = iv->level;
            const bool in_table = it->levels && cell >= 0 && cell < it->nrows;
            // Rows of the list's level table are FV_PARTS_MAX wide whatever the number of factors,
            // so part 1 of cell 3 is at 3 * FV_PARTS_MAX + 1. A negative cell is turned to row 0
            // only to keep the unsigned product in range; in_table is false then and nothing is
            // read.
            const size_t row = static_cast<size_t>(cell > 0 ? cell : 0) * FV_PARTS_MAX;
            col.nfacs = it->nfactor < MS_PARTS ? it->nfactor : MS_PARTS;
            for (int k = 0; k < col.nfacs; ++k) {
                const fv_fvar *f = it->fvar[k];
                const int32_t value = in_table ? it->levels[row + static_cast<size_t>(k)] : 0;
                int li = in_table && it->level_index ? it->level_index[row + static_cast<size_t>(k)] : -1;
                // The stored index is used only if the factor has the cell's value at that place.
                // With levels 1, 2, 3, a cell value of 3 and a stored index of 1, levels[1] is 2,
                // so the index is looked up again by value.
                if (li < 0 || li >= f->nlevels || !f->levels || f->levels[li] != value)
                    li = fvterm_level_lookup(f, value);
                fill_factor(&col.facs[k], f, li, value);
                col.facs[k].never_base = tracked_bases && it->explicit_cells[0] && it->fixed[k] == 1;
                // join[k - 1] stands between parts k - 1 and k, so part 0 has none and keeps atbar
                // 0.
                if (k > 0) col.facs[k].atbar = static_cast<char>(it->join[k - 1]);
            }
            col.nvars = it->ncont < MS_PARTS ? it->ncont : MS_PARTS;
            for (int k = 0; k < col.nvars; ++k) fill_var(&col.vars[k], it->svar[k]);
            col.mean = in_table && it->row_sum ? it->row_sum[cell] : 0.0;
            col.sumw = in_table && it->row_freq ? it->row_freq[cell] : 0.0;
            break;
        }
        default:
            col.kind = FVT_LATENT;
            break;
        }
    }
    view->ncols = list->n_ivars > 0 ? list->n_ivars : 0;
    // The view only borrows the storage of cols and slash. The caller must keep both vectors alive
    // and unchanged in size for as long as it reads the view.
    view->cols = cols->data();
    view->nterms = list->n_terms > 0 ? list->n_terms : 0;
    view->term_slash = slash->data();
    view->has_slash = list->has_slash;
    view->nobs = static_cast<uint64_t>(list->n_obs > 0 ? list->n_obs : 0);
    view->sumw = list->sum_weights;
    return 0;
}
