// The cells of interactions over the sample: which level combinations
// become design columns, with each cell's weighted frequency and the mean
// of its column, and the base cells that duplicate lower-order terms of the
// list.
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fv_internal.h"

namespace {

// Values from here upwards are missing values.
constexpr double MISS = 0x1p1023;

// Rows are FV_PARTS_MAX entries apart whatever the number of factors; only the first nfactor
// entries of a row are compared.
const int32_t *row_of(const fv_iterm *it, int r) { return it->levels + static_cast<size_t>(r) * FV_PARTS_MAX; }

size_t omit_len(const uint8_t *omit) { return omit ? nobj_record(const_cast<uint8_t *>(omit))->length : 0; }

// The objects a fresh level pass left in a record that is then restored.
void free_fresh(const fv_fvar *now, const fv_fvar &saved)
{
    // An array is freed only if its pointer differs from the saved one; an equal pointer still
    // belongs to the record about to be restored. This has to run before the saved copy is written
    // back.
    if (now->levels != saved.levels) nobj_free(now->levels);
    if (now->freq != saved.freq) nobj_free(now->freq);
    if (now->means != saved.means) nobj_free(now->means);
    if (now->omitted != saved.omitted) nobj_free(now->omitted);
    if (now->ucontrast != saved.ucontrast) nobj_free(now->ucontrast);
}

// The running product of the continuous parts: missing once a factor is
// missing or its magnitude reaches the missing range or is not finite.
inline double product_step(double p, double v)
{
    // Written as a negated "less than" so that NaN counts as missing too. An overflow such as
    // 1e200 times 1e200 is caught after the multiplication, and once the product is missing it
    // stays so.
    if (!(v < MISS) || !(p < MISS)) return MISS;
    p *= v;
    return std::fabs(p) < MISS ? p : MISS;
}

// A shallow copy: its pointers are the record's own arrays, not duplicates.
struct saved_part {
    fv_fvar *rec;
    fv_fvar copy;
};

}  // namespace

// Rebuilds the cell table of one interaction: set up the candidate cells in the tree, add each
// sample observation to its cell, export the tree as rows, then carry over the old marks. The
// caller owns the tree and frees it on success and on failure.
int iterm_cells_sample(syntax_ctx *ctx, fv_iterm *it, int touse, int wvar, double total, lvtree *tree)
{
    const bool tracking = fv_term_tracking();
    std::vector<saved_part> saved;
    int rc = 0;
    // Under term tracking the free factor parts get their levels afresh for
    // this sample; their records are restored afterwards.
    if (tracking) {
        for (int j = 0; j < it->nfactor && rc == 0; ++j) {
            if (it->fixed[j]) continue;
            fv_fvar *f = it->fvar[j];
            saved.push_back({f, *f});
            f->levels_known = 0;
            f->levels_fixed = 0;
            // The pointers are cleared, not freed, because the saved copy still owns the arrays.
            f->means = f->freq = nullptr;
            f->ucontrast = nullptr;
            // A base fixed by value survives the fresh pass together with the level list; with any
            // other rule the levels are found from nothing and without a base.
            if (f->base_rule == FVR_VALUE) {
                f->base_arg = f->base_level;
            } else {
                f->base_rule = FVR_NONE_GIVEN;
                f->nlevels = 0;
                f->levels = nullptr;
                f->omitted = nullptr;
            }
            rc = fvar_levels_build(ctx, f, false, touse, wvar, total, false);
        }
    }
    // Taken before the cell builders touch the record, since the old rows and marks are needed
    // after the export.
    const fv_iterm old = *it;
    if (rc == 0) rc = tracking ? iterm_cells_tracked(it, tree) : iterm_cells_all(it, tree);
    // An interaction of continuous variables only has no levels, so it gets a single cell with an
    // empty key.
    if (rc == 0 && it->nfactor == 0) {
        tree->nkey = 0;
        const int32_t none[FV_PARTS_MAX] = {};
        rc = lvtree_add(tree, none, nullptr, 0, 0, 0, false, nullptr);
    }
    if (rc == 0) {
        bool all_latent = it->ncont == 0;
        uint8_t mask[FV_PARTS_MAX] = {};
        bool masked = false;
        for (int j = 0; j < it->nfactor; ++j) {
            if (it->fvar[j]->latent) mask[j] = 1, masked = true;
            else all_latent = false;
        }
        // Latent factors have no data to read, so when nothing else takes part every cell is set
        // present without a pass over the sample.
        if (all_latent) {
            lvtree_set_all(tree->root, 1, 1);
        } else {
            const fv_sample s = fv_sample_of(ctx, touse, wvar);
            fv_sample_reader rd;
            if ((rc = rd.open(s, false))) rc = err_report(rc);
            constexpr int B = 256;
            std::vector<double> fvals(static_cast<size_t>(FV_PARTS_MAX) * B), cvals(static_cast<size_t>(FV_PARTS_MAX) * B);
            uint8_t in[B];
            double w[B];
            // The sample is read in blocks of 256: observations 1 to 600 come as 256, 256 and 88.
            // Part j's value for entry i of the block is at j * 256 + i.
            for (int64_t lo = s.first; rc == 0 && lo <= s.last; lo += B) {
                const int nb = static_cast<int>(s.last - lo + 1 < B ? s.last - lo + 1 : B);
                rd.load(lo, nb, in, w);
                for (int j = 0; j < it->nfactor; ++j)
                    if (!mask[j]) fv_fvar_values(it->fvar[j], lo, lo + nb - 1, &fvals[static_cast<size_t>(j) * B]);
                for (int c = 0; c < it->ncont; ++c)
                    fv_svar_values(it->svar[c], lo, lo + nb - 1, &cvals[static_cast<size_t>(c) * B]);
                for (int i = 0; i < nb && rc == 0; ++i) {
                    if (!in[i]) continue;
                    int32_t key[FV_PARTS_MAX] = {};
                    bool matches = true;
                    // A latent part is not looked up in the data; its key entry is a constant 1
                    // and the mask goes along to the tree.
                    for (int j = 0; j < it->nfactor && matches; ++j)
                        if (mask[j]) key[j] = 1;
                        else matches = fv_level_value(fvals[static_cast<size_t>(j) * B + i], &key[j]);
                    double p = s.touse > 0 && s.weighted ? w[i] : 1;
                    for (int c = 0; c < it->ncont; ++c) p = product_step(p, cvals[static_cast<size_t>(c) * B + i]);
                    double weight = 1;
                    if (s.touse <= 0 && s.weighted) {
                        p = product_step(p, w[i]);
                        weight = w[i];
                    }
                    if (!matches) continue;   // a missing factor value matches no cell
                    rc = lvtree_add(tree, key, masked ? mask : nullptr, 0, weight, p, true, nullptr);
                }
            }
        }
    }
    if (rc == 0) {
        it->nrows = 0;
        rc = lvtree_export_cells(tree, it, total, perm_settings.emptycells != 0);
    }
    // Runs on failure as well, hence before rc is tested. Going backwards matters when a record
    // was saved twice: the copy from the first visit is written last and wins.
    for (auto it_s = saved.rbegin(); it_s != saved.rend(); ++it_s) {
        free_fresh(it_s->rec, it_s->copy);
        *it_s->rec = it_s->copy;
    }
    if (rc) return rc;
    // Marks of the old table carry over to the rows with the same levels.
    if (old.omit) {
        // Rows are matched by their levels because their numbers can shift: if the old row 2 held
        // levels 1 2 and was omitted, the new row with 1 2 is marked wherever it stands. Old rows
        // that no longer exist lose their mark.
        const size_t len = omit_len(old.omit);
        if (it->nfactor == 0) {
            if (len > 0 && old.omit[0] && it->omit) it->omit[0] = 1;
        } else if (old.levels) {
            for (int r = 0; r < old.nrows && static_cast<size_t>(r) < len; ++r) {
                if (!old.omit[r]) continue;
                for (int q = 0; q < it->nrows; ++q)
                    if (std::memcmp(row_of(&old, r), row_of(it, q), sizeof(int32_t) * static_cast<size_t>(it->nfactor)) == 0)
                        it->omit[q] = 1;
            }
        }
    }
    // The export may have kept some of the old arrays, so only those the record no longer points
    // to are freed, and only after the old marks were read.
    for (void *p : {static_cast<void *>(old.levels), static_cast<void *>(old.level_index),
                    static_cast<void *>(old.omit), static_cast<void *>(old.row_sum), static_cast<void *>(old.row_freq)})
        if (p != it->levels && p != it->level_index && p != it->omit && p != it->row_sum && p != it->row_freq)
            nobj_free(p);
    // Makes fvlist_iterm_cells skip the data pass for this interaction from now on.
    it->compute = 1;
    it->explicit_cells[0] = perm_settings.emptycells == 0 ? 1 : 0;
    it->explicit_cells[1] = tracking ? 1 : 0;
    return iterm_cells_finish(it, false);
}

// ---- base cells ------------------------------------------------------------------------

void iterm_mark_base_cells(fv_iterm *it, const uint8_t *flags, int which)
{
    // Omits the rows in which every part with flags equal to which is at its base; the other parts
    // may have any level. With bases 1 and 2 for a and b, flags 1 0 and which 1 omit all rows with
    // a at 1, while flags 0 0 and which 0 omit only the row 1 2. At least one part must be
    // selected, or every row would be omitted.
    if (!it->omit || !it->levels) return;
    const bool tracking = fv_term_tracking();
    if (tracking && it->nrows <= 1) return;
    for (int j = 0; j < it->nfactor; ++j) {
        if (flags[j] != which) continue;
        const fv_fvar *f = it->fvar[j];
        // Under term tracking, a selected part with at most one level in the cells, and not in
        // use, calls off the marking for the whole interaction.
        if (tracking && it->distinct[j] <= 1 && !f->in_use) return;
    }
    for (int r = 0; r < it->nrows; ++r) {
        bool at_base = true;
        for (int j = 0; j < it->nfactor && at_base; ++j)
            if (flags[j] == which) at_base = row_of(it, r)[j] == it->fvar[j]->base_level;
        if (at_base) it->omit[r] = 1;
    }
}

bool fvlist_has_subterm(const fvlist *fv, int nf, fv_fvar *const *fparts, int nc, fv_svar *const *cparts)
{
    // No parts left would mean the constant, which is not a term of the list. The cell with all
    // factors at base is handled by fvlist_iterm_cells instead.
    if (nf + nc == 0) return false;
    // A single part is listed as a factor or variable term of its own, not as an interaction.
    if (nf + nc == 1) {
        const int kind = nf == 1 ? FVT_FACTOR : FVT_VAR;
        const void *rec = nf == 1 ? static_cast<const void *>(fparts[0]) : static_cast<const void *>(cparts[0]);
        for (int t = 0; t < fv->n_terms; ++t)
            if (fv->terms[t]->kind == kind && fv->terms[t]->record == rec) return true;
        return false;
    }
    // Parts are compared by record address and in any order, so b#a answers for a#b.
    for (int t = 0; t < fv->n_terms; ++t) {
        if (fv->terms[t]->kind != FVT_ITERM) continue;
        const auto *x = static_cast<const fv_iterm *>(fv->terms[t]->record);
        if (x->nfactor != nf || x->ncont != nc) continue;
        bool same = true;
        for (int a = 0; a < nf && same; ++a) {
            bool found = false;
            for (int b = 0; b < nf && !found; ++b) found = x->fvar[b] == fparts[a];
            same = found;
        }
        for (int a = 0; a < nc && same; ++a) {
            bool found = false;
            for (int b = 0; b < nc && !found; ++b) found = x->svar[b] == cparts[a];
            same = found;
        }
        if (same) return true;
    }
    return false;
}

namespace {

// Every set of flagged positions once: the rows at the bases of the
// flagged parts are marked when the term of the other parts is in the list.
void mark_subsets(const fvlist *fv, fv_iterm *it, uint8_t *flags, std::vector<uint8_t> &visited)
{
    for (int j = 0; j < it->nfactor; ++j) {
        if (flags[j]) continue;
        flags[j] = 1;
        // The flagged positions form a bit set, for example parts 0 and 2 give 5. It stops a set
        // reached in another order, such as b then a after a then b, from being worked through
        // again.
        unsigned set = 0;
        for (int k = 0; k < it->nfactor; ++k)
            if (flags[k]) set |= 1u << k;
        if (!visited[set]) {
            visited[set] = 1;
            fv_fvar *rest[FV_PARTS_MAX];
            int nr = 0;
            for (int k = 0; k < it->nfactor; ++k)
                if (!flags[k]) rest[nr++] = it->fvar[k];
            // With a (2 levels), b (3 levels) and a#b in the list, flagging a leaves b, so the 3
            // rows at a's base go; flagging b removes the 2 rows at b's base. They share one row,
            // and 6 - 3 - 2 + 1 = 2 cells remain. Without b in the list, a's base rows would stay.
            if (fvlist_has_subterm(fv, nr, rest, it->ncont, it->svar)) iterm_mark_base_cells(it, flags, 1);
            mark_subsets(fv, it, flags, visited);
        }
        flags[j] = 0;
    }
}

}  // namespace

// Flags must be all 0 on entry, and they are all 0 again on return because each level of the
// recursion clears the one it set.
void iterm_mark_subterms(const fvlist *fv, fv_iterm *it, uint8_t *flags)
{
    std::vector<uint8_t> visited(1u << FV_PARTS_MAX, 0);
    mark_subsets(fv, it, flags, visited);
}

int fvlist_iterm_cells(syntax_ctx *ctx, fvlist *fv, int touse, int wvar, double total)
{
    for (int i = 0; i < fv->n_iterms; ++i) {
        fv_iterm *it = fv->iterms[i];
        if (!it->compute) {
            lvtree tree;
            const int rc = iterm_cells_sample(ctx, it, touse, wvar, total, &tree);
            // Freed before rc is tested so that a failed pass does not leak the tree.
            lvtree_free(&tree);
            if (rc) return rc;
        }
        if (it->nfactor > 0) {
            uint8_t flags[FV_PARTS_MAX] = {};
            // The cell with all factors at base duplicates the constant, but only without a
            // continuous part; with one, it is a slope that just the subterm check may drop.
            if (it->ncont == 0) iterm_mark_base_cells(it, flags, 0);
            iterm_mark_subterms(fv, it, flags);
        }
    }
    return 0;
}
