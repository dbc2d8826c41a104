// Cell tables of interactions: how the parts' o lists and o. marks start
// them, rebuilding them when a shared interaction is found again, merging
// two copies of one interaction, the expansion to the full product under
// term tracking, sorting, and rebuilding them from the level combinations
// without a sample.
#include <cstring>
#include <vector>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fv_internal.h"

namespace {

// Cell tables are stored under a kind that runs parallel to the interaction's own: the distance
// from FVK_ITERM is carried over to FVK_CELLS. If the interaction kinds gain or lose a member, the
// cell kinds have to move with them.
int cells_kind(const fv_iterm *it) { return nobj_record(const_cast<fv_iterm *>(it))->kind - FVK_ITERM + FVK_CELLS; }

// Prints the message and hands back 103, so callers can return the result directly when a part
// array is already at FV_PARTS_MAX.
int too_many_terms()
{
    err_print("too many terms in interaction\n");
    return 103;
}

int wrong_o_count()
{
    err_print("invalid interaction specification;\n");
    err_print("incorrect number of levels specified within an 'o' operator\n");
    return 198;
}

// Walks the o. marks that share this name. With first_only the comparison is short-circuited and
// tsop is not read, so iterm_olevels_rebuild may pass nullptr for it; otherwise the mark's
// operator has to compare equal.
fv_omitmark *find_omitmark(const char *name, const ts_operator *tsop, bool first_only)
{
    for (void *p = nobj_find_payload(name, FVK_OMITMARK); p; p = nobj_next_same(p)) {
        auto *m = static_cast<fv_omitmark *>(p);
        if (first_only || ts_op_compare(&m->tsop, tsop) == 0) return m;
    }
    return nullptr;
}

// The same search as find_omitmark, over the o lists: the operator counts unless first_only is
// set, and nullptr means the part has no list.
fv_olist *find_olist(const char *name, const ts_operator *tsop, bool first_only)
{
    for (void *p = nobj_find_payload(name, FVK_OLIST); p; p = nobj_next_same(p)) {
        auto *o = static_cast<fv_olist *>(p);
        if (first_only || ts_op_compare(&o->tsop, tsop) == 0) return o;
    }
    return nullptr;
}

// The number of values in an o list is kept in its record's attribute, not in the list itself.
int olist_count(const fv_olist *o) { return nobj_record(const_cast<fv_olist *>(o))->attribute; }

// A new table of n elements of size bytes named name in the record's cell
// kind, zeroed.
void *new_table(const fv_iterm *it, const char *name, size_t size, int n)
{
    // An empty table still gets one element, so its pointer and record length remain usable. For n
    // = 0 and 4-byte elements this asks for 4 bytes, not 0.
    const size_t bytes = size * static_cast<size_t>(n < 1 ? 1 : n);
    void *p = nobj_alloc(name, cells_kind(it), 0, bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

// Clears by the table's recorded length instead of nrows, because the two can differ: before the
// first factor arrives the table is a single byte while nrows is still 0.
void clear_omit(fv_iterm *it)
{
    if (it->omit) std::memset(it->omit, 0, nobj_record(it->omit)->length);
}

// Rows are FV_PARTS_MAX wide whatever nfactor is, so a position keeps its offset while parts are
// being added. Row 2, position 1 is element 2 * FV_PARTS_MAX + 1.
const int32_t *row_of(const fv_iterm *it, int r) { return it->levels + static_cast<size_t>(r) * FV_PARTS_MAX; }

// Fills level_index by looking each row's level up in its part's levels.
void fill_level_index(fv_iterm *it)
{
    if (!it->level_index) return;
    for (int r = 0; r < it->nrows; ++r)
        for (int j = 0; j < it->nfactor; ++j) {
            const fv_fvar *f = it->fvar[j];
            int idx = -1;
            for (int i = 0; i < f->nlevels && f->levels; ++i)
                if (f->levels[i] == row_of(it, r)[j]) {
                    idx = i;
                    break;
                }
            // A level that the part does not list, or a part with no level table, is stored as -1,
            // so readers have to test for it before using it as an index.
            it->level_index[static_cast<size_t>(r) * FV_PARTS_MAX + j] = idx;
        }
}

// Drops the three per-row tables and nulls the pointers so they can't be freed twice. nrows,
// row_freq and row_sum are left as they were; iterm_cells_rebuild deals with those itself.
void free_tables(fv_iterm *it)
{
    nobj_free(it->levels);
    nobj_free(it->level_index);
    nobj_free(it->omit);
    it->levels = it->level_index = nullptr;
    it->omit = nullptr;
}

}  // namespace

// Both conditions are needed: the setting alone changes nothing while the interpreter version is
// below 1500.
bool fv_term_tracking() { return perm_settings.fvtrack != 0 && interp.version >= 1500; }

// Adds a continuous part and keeps the omit mark at 1 just as long as the parts agree on it. With
// x marked and z not, the byte starts at 1 and z clears it; with the order reversed, z leaves no
// table and x then creates one holding 0.
int iterm_add_cont(fvlist *fv, fv_iterm *it, fv_svar *svar)
{
    if (it->ncont >= FV_PARTS_MAX) return too_many_terms();
    if (const fv_omitmark *m = find_omitmark(fv_record_name(svar), &svar->tsop, false)) {
        if (!it->omit) {
            it->omit = static_cast<uint8_t *>(new_table(it, "fv_omit", 1, 1));
            if (!it->omit) return 950;
            // The new byte may be 1 only for the first continuous part. If ncont is above 0 and no
            // table exists, an earlier part had no mark, and that must keep the interaction
            // unmarked.
            it->omit[0] = it->ncont == 0 && m->omit == 1 ? 1 : 0;
        } else if (m->omit == 0) {
            clear_omit(it);
        }
    } else {
        clear_omit(it);
    }
    // The part is stored and counted after registration succeeds, so a failure leaves ncont and
    // the svar array unchanged.
    if (int rc = fvlist_svar_register(fv, svar)) return rc;
    it->svar[it->ncont++] = svar;
    return 0;
}

// Adds a factor part and pairs its o list with those of earlier factors row by row; the lists are
// not crossed. Lists {1,2} and {3,4} give the two cells (1,3) and (2,4), which is why the lists
// have to be equally long.
int iterm_add_factor(fvlist *fv, fv_iterm *it, fv_fvar *fvar)
{
    const int p = it->nfactor;
    if (p >= FV_PARTS_MAX) return too_many_terms();
    if (const fv_olist *o = find_olist(fv_record_name(fvar), &fvar->tsop, false)) {
        const int n = olist_count(o);
        if (p == 0) {
            // The first factor turns the single mark of the continuous parts into one mark per
            // row. With no continuous part there is nothing to disagree, so the rows start at 1;
            // with some but no table, one of them was unmarked and the rows start at 0.
            const uint8_t mark = it->ncont > 0 ? (it->omit ? it->omit[0] : 0) : 1;
            auto *om = static_cast<uint8_t *>(new_table(it, "fv_omit", 1, n));
            if (!om) return 950;
            std::memset(om, mark, static_cast<size_t>(n < 1 ? 1 : n));
            nobj_free(it->omit);
            it->omit = om;
        } else if (it->nrows != 0 && it->nrows != n) {
            // Rows exist from an earlier list of another length, so the values can't be paired.
            // Nothing of the interaction has been replaced yet at this point.
            return wrong_o_count();
        } else if (it->nrows == 0) {
            // A later factor brings a list although no earlier one produced rows, so not all
            // factors are marked and the marks have to go.
            clear_omit(it);
        }
        auto *lv = static_cast<int32_t *>(new_table(it, "fv_levels", sizeof(int32_t) * FV_PARTS_MAX, n));
        if (!lv) return 950;
        if (it->levels) {
            // Copies no more rows than both tables hold, as the new one is sized by this list and
            // the old one by nrows.
            const int keep = it->nrows < n ? it->nrows : n;
            std::memcpy(lv, it->levels, sizeof(int32_t) * FV_PARTS_MAX * static_cast<size_t>(keep));
        }
        // Fills column p alone; the columns of earlier factors came over with the copy, and those
        // of later ones are still 0.
        for (int k = 0; k < n; ++k) lv[static_cast<size_t>(k) * FV_PARTS_MAX + p] = o->values[k];
        nobj_free(it->levels);
        it->levels = lv;
        it->nrows = n;
    } else {
        // A factor without an o list takes the marks away but leaves the rows in place, where this
        // position reads 0.
        clear_omit(it);
    }
    if (int rc = fvlist_fvar_register(fv, fvar)) return rc;
    it->fvar[it->nfactor++] = fvar;
    return 0;
}

// Latent parts have neither levels nor marks, so adding one touches no cell table.
int iterm_add_latent(fvlist *fv, fv_iterm *it, fv_lvar *lvar)
{
    if (it->nlatent >= FV_PARTS_MAX) return too_many_terms();
    if (int rc = fvlist_lvar_register(fv, lvar)) return rc;
    it->lvar[it->nlatent++] = lvar;
    return 0;
}

// Appends the cells that the current o lists and marks describe to an interaction that may already
// have rows. It returns 0 without changing anything as soon as one continuous part is unmarked or
// one factor has no list. The rows are gathered in scratch first, so a length error also leaves
// the interaction untouched.
int iterm_olevels_rebuild(fv_iterm *it)
{
    for (int j = 0; j < it->ncont; ++j) {
        const fv_omitmark *m = find_omitmark(fv_record_name(it->svar[j]), nullptr, true);
        if (!m || !m->omit) return 0;
    }
    int n = 0;
    std::vector<int32_t> scratch;
    for (int j = 0; j < it->nfactor; ++j) {
        const fv_olist *o = find_olist(fv_record_name(it->fvar[j]), nullptr, true);
        if (!o) return 0;
        const int c = olist_count(o);
        if (j == 0) {
            n = c;
            scratch.assign(static_cast<size_t>(n) * FV_PARTS_MAX, 0x01010101);
        } else if (c != n) {
            // The first factor's list sets the row count. Two differing counts are an error when
            // both are nonzero; when one of them is 0 the part is skipped instead.
            if (c != 0 && n != 0) return wrong_o_count();
            continue;
        }
        for (int k = 0; k < n; ++k) scratch[static_cast<size_t>(k) * FV_PARTS_MAX + j] = o->values[k];
    }
    // Without factors there are no rows to append: the interaction is one cell, and its single
    // mark is set because the loop above found all continuous parts marked.
    if (it->nfactor == 0) {
        if (!it->omit) {
            it->omit = static_cast<uint8_t *>(new_table(it, "fv_omit", 1, 1));
            if (!it->omit) return 950;
        }
        it->omit[0] = 1;
        return 0;
    }
    // Old rows stay in front and the new ones follow. With 2 old rows and lists of 3 values, total
    // is 5 and rows 2 to 4 come from scratch.
    const int total = it->nrows + n;
    auto *lv = static_cast<int32_t *>(new_table(it, "fv_levels", sizeof(int32_t) * FV_PARTS_MAX, total));
    auto *om = static_cast<uint8_t *>(new_table(it, "fv_omit", 1, total));
    // Both tables are obtained before either old one is released, so running out of memory leaves
    // the interaction as it was.
    if (!lv || !om) {
        nobj_free(lv);
        nobj_free(om);
        return 950;
    }
    if (it->levels && it->nrows > 0)
        std::memcpy(lv, it->levels, sizeof(int32_t) * FV_PARTS_MAX * static_cast<size_t>(it->nrows));
    if (n > 0)
        std::memcpy(lv + static_cast<size_t>(it->nrows) * FV_PARTS_MAX, scratch.data(),
                    sizeof(int32_t) * scratch.size());
    if (it->omit) {
        const size_t old = nobj_record(it->omit)->length;
        // The old mark table may be shorter than nrows, so the copy stops at the smaller of the
        // two; rows past it keep the 0 from new_table.
        std::memcpy(om, it->omit, old < static_cast<size_t>(it->nrows) ? old : static_cast<size_t>(it->nrows));
    }
    // The appended cells come from o lists, so all of them are marked, while the old rows keep the
    // marks they had.
    std::memset(om + it->nrows, 1, static_cast<size_t>(n));
    nobj_free(it->levels);
    nobj_free(it->omit);
    it->levels = lv;
    it->omit = om;
    it->nrows = total;
    return 0;
}

namespace {

int contrast_conflict()
{
    err_print("invalid interaction specification;\n");
    err_print("conflicting user defined contrasts\n");
    return 198;
}

int contrast_with_coding()
{
    err_print("invalid interaction specification;\n");
    err_print("user defined contrast not allowed with contrast operated factor variables\n");
    return 198;
}

}  // namespace

// Merges the user-defined contrasts of two copies of one interaction, matching positions by index,
// so both copies must have their factors in the same order. For each position where last has
// values, they are appended to those of first. An error at a later position leaves the earlier
// ones already merged; last is not changed.
int iterm_merge_contrasts(fv_iterm *first, const fv_iterm *last)
{
    for (int j = 0; j < last->nfactor; ++j) {
        const bool a = first->ucn[j] > 0, b = last->ucn[j] > 0;
        // Contrasts that start at the same position but span different numbers of factors can't be
        // stacked into one array.
        if (a && b && first->ucw[j] != last->ucw[j]) return contrast_conflict();
        if (a != b) {
            const fv_iterm *with = a ? first : last;
            // When just one copy has a contrast here, the factors it spans, from j to j + ucw[j] -
            // 1, must have default or user coding. A contrast at position 1 with width 2 checks
            // factors 1 and 2.
            for (int k = j; k < j + with->ucw[j] && k < with->nfactor; ++k)
                if (with->fvar[k]->coding != FVC_default && with->fvar[k]->coding != FVC_user)
                    return contrast_with_coding();
        }
        if (!b) continue;
        const nobj_rec *lr = nobj_record(last->ucd[j]);
        // The attribute of a contrast record counts its doubles. With 3 in first and 6 in last the
        // new record has 9, with the values of last starting at index 3.
        const int32_t na = first->ucd[j] ? nobj_record(first->ucd[j])->attribute : 0;
        const int32_t nb = lr->attribute;
        auto *rows = static_cast<double *>(
            nobj_alloc("fv_iterm", cells_kind(first), na + nb, sizeof(double) * static_cast<size_t>(na + nb)));
        if (!rows) return 950;
        if (na) std::memcpy(rows, first->ucd[j], sizeof(double) * static_cast<size_t>(na));
        std::memcpy(rows + na, last->ucd[j], sizeof(double) * static_cast<size_t>(nb));
        nobj_free(first->ucd[j]);
        first->ucd[j] = rows;
        // If first had no contrast here it takes over the width of last; if it had one, the check
        // above proved the widths equal.
        first->ucw[j] = last->ucw[j];
        first->ucn[j] += last->ucn[j];
    }
    return 0;
}

// Appends the cells of last to those of first. The two copies may list the same factors in
// different orders, so each column of last is carried to the matching position in first. Duplicate
// cells aren't looked for here. last keeps its own tables.
int iterm_merge_cells(fv_iterm *first, const fv_iterm *last)
{
    if (last == first || last->nrows == 0 || !last->levels) return 0;
    if (first->nfactor != last->nfactor) return err_report(170);
    int map[FV_PARTS_MAX];
    // Keeps a factor that occurs twice from matching the same position again: for A and A against
    // A and A the map is 0, 1 and not 0, 0.
    bool used[FV_PARTS_MAX] = {};
    for (int j = 0; j < first->nfactor; ++j) {
        map[j] = -1;
        for (int k = 0; k < last->nfactor && map[j] < 0; ++k)
            if (!used[k] && fvar_compare(first->fvar[j], last->fvar[k]) == 0) {
                map[j] = k;
                used[k] = true;
            }
        if (map[j] < 0) return err_report(170);
    }
    const int na = first->levels ? first->nrows : 0, nb = last->nrows;
    auto *lv = static_cast<int32_t *>(new_table(first, "fv_levels", sizeof(int32_t) * FV_PARTS_MAX, na + nb));
    auto *om = static_cast<uint8_t *>(new_table(first, "fv_omit", 1, na + nb));
    if (!lv || !om) {
        nobj_free(lv);
        nobj_free(om);
        return 950;
    }
    if (na) std::memcpy(lv, first->levels, sizeof(int32_t) * FV_PARTS_MAX * static_cast<size_t>(na));
    for (int r = 0; r < nb; ++r)
        for (int j = 0; j < first->nfactor; ++j)
            lv[static_cast<size_t>(na + r) * FV_PARTS_MAX + j] = row_of(last, r)[map[j]];
    // Copies no more marks than the source table holds. An interaction without a table, or with a
    // short one, gives 0 for the remaining rows.
    auto marks_of = [](const fv_iterm *it, int n, uint8_t *dst) {
        if (!it->omit) return;
        const size_t len = nobj_record(it->omit)->length;
        std::memcpy(dst, it->omit, len < static_cast<size_t>(n) ? len : static_cast<size_t>(n));
    };
    marks_of(first, na, om);
    // The marks of last start at na, in step with its rows. With 2 rows in first and 3 in last
    // they fill entries 2 to 4.
    marks_of(last, nb, om + na);
    nobj_free(first->levels);
    nobj_free(first->omit);
    first->levels = lv;
    first->omit = om;
    first->nrows = na + nb;
    if (fv_term_tracking()) {
        for (int j = 0; j < first->nfactor; ++j)
            if (last->fixed[map[j]]) first->fixed[j] = 1;
        return iterm_cells_finish(first, true);
    }
    return 0;
}

// Allocates a zeroed set of row tables and sets nrows. Either all tables are installed or none is.
// The old pointers are overwritten without being freed, so a caller that still has tables must
// free or save them beforehand. Without with_sums, row_freq and row_sum keep their old values.
int iterm_alloc_cells(fv_iterm *it, int n, bool with_sums)
{
    if (n < 0) return err_report(171);
    // An interaction with no rows still gets one, so nrows is at least 1 after a successful call.
    if (n == 0) n = 1;
    auto *lv = static_cast<int32_t *>(new_table(it, "fv_levels", sizeof(int32_t) * FV_PARTS_MAX, n));
    auto *li = static_cast<int32_t *>(new_table(it, "fv_ilevels", sizeof(int32_t) * FV_PARTS_MAX, n));
    auto *om = static_cast<uint8_t *>(new_table(it, "fv_omit", 1, n));
    double *freq = with_sums ? static_cast<double *>(new_table(it, "fv_levels", sizeof(double), n)) : nullptr;
    double *sums = with_sums ? static_cast<double *>(new_table(it, "fv_means", sizeof(double), n)) : nullptr;
    if (!lv || !li || !om || (with_sums && (!freq || !sums))) {
        for (void *p : {static_cast<void *>(lv), static_cast<void *>(li), static_cast<void *>(om),
                        static_cast<void *>(freq), static_cast<void *>(sums)})
            nobj_free(p);
        return 950;
    }
    it->levels = lv;
    it->level_index = li;
    it->omit = om;
    if (with_sums) {
        it->row_freq = freq;
        it->row_sum = sums;
    }
    it->nrows = n;
    return 0;
}

// Every combination of the parts' levels into the tree, the last position
// fastest, then the tables for them.
int iterm_cells_all(fv_iterm *it, lvtree *tree)
{
    if (it->nfactor == 0) return iterm_alloc_cells(it, 1, true);
    int64_t count = 1;
    for (int j = 0; j < it->nfactor; ++j) {
        const int n = it->fvar[j]->nlevels;
        if (n <= 0 || !it->fvar[j]->levels) {
            // A factor without levels admits no combination. The tree stays empty and the call
            // succeeds with 0 rows and no new tables, which callers recognise by a null tree.root.
            it->nrows = 0;
            return 0;
        }
        count *= n;
        // Testing after each factor keeps the product from growing out of the 64-bit range and
        // bounds the later cast to int.
        if (count > ksettings.maxvar) return err_report(907);
    }
    tree->nkey = it->nfactor;
    int idx[FV_PARTS_MAX] = {};
    int32_t key[FV_PARTS_MAX] = {};
    for (int64_t c = 0; c < count; ++c) {
        for (int j = 0; j < it->nfactor; ++j) key[j] = it->fvar[j]->levels[idx[j]];
        if (int rc = lvtree_add(tree, key, nullptr, 0, 0, 0, false, nullptr)) return rc;
        // Counts up like an odometer. For 2 and 3 levels the index pairs run (0,0), (0,1), (0,2),
        // (1,0), (1,1), (1,2): a position that reaches its end returns to 0 and the one before it
        // advances.
        for (int j = it->nfactor - 1; j >= 0; --j) {
            if (++idx[j] < it->fvar[j]->nlevels) break;
            idx[j] = 0;
        }
    }
    return iterm_alloc_cells(it, static_cast<int>(count), true);
}

// The same under term tracking: fixed positions keep the levels of the
// existing rows, the others are enumerated over their levels.
int iterm_cells_tracked(fv_iterm *it, lvtree *tree)
{
    if (it->nrows == 0 || !it->levels) return iterm_cells_all(it, tree);
    bool any_fixed = false;
    int64_t combos = 1;
    for (int j = 0; j < it->nfactor; ++j) {
        if (it->fixed[j]) any_fixed = true;
        else if (it->fvar[j]->nlevels > 0 && it->fvar[j]->levels) combos *= it->fvar[j]->nlevels;
        if (combos > ksettings.maxvar) return err_report(907);
    }
    // Existing rows matter just for their fixed positions; with none fixed a single pass covers
    // all combinations. With 4 rows, one fixed position and a free factor of 3 levels, 4 * 3 = 12
    // keys are added.
    const int64_t rows = any_fixed ? it->nrows : 1;
    if (combos * rows > ksettings.maxvar) return err_report(907);
    tree->nkey = it->nfactor;
    int32_t key[FV_PARTS_MAX] = {};
    for (int64_t r = 0; r < rows; ++r) {
        int idx[FV_PARTS_MAX] = {};
        for (int64_t c = 0; c < combos; ++c) {
            for (int j = 0; j < it->nfactor; ++j) {
                const fv_fvar *f = it->fvar[j];
                // Reads the interaction's old rows, so the tree has to be complete before
                // iterm_alloc_cells below replaces the levels pointer.
                if (it->fixed[j]) key[j] = row_of(it, static_cast<int>(r))[j];
                else if (f->nlevels > 0 && f->levels) key[j] = f->levels[idx[j]];
                else key[j] = 0;
            }
            if (int rc = lvtree_add(tree, key, nullptr, 0, 0, 0, false, nullptr)) return rc;
            for (int j = it->nfactor - 1; j >= 0; --j) {
                // Fixed positions don't take part in the counting, since their level comes from
                // row r.
                if (it->fixed[j] || it->fvar[j]->nlevels <= 0) continue;
                if (++idx[j] < it->fvar[j]->nlevels) break;
                idx[j] = 0;
            }
        }
    }
    return iterm_alloc_cells(it, static_cast<int>(combos * rows), true);
}

// Rebuilds the tables as the full product of the factors' levels. The old tables can be freed at
// the start because iterm_cells_all reads the factors and not the old rows; old marks, frequencies
// and sums are lost. Should a later step fail, the old tables are gone.
int iterm_cells_rebuild(fv_iterm *it)
{
    free_tables(it);
    nobj_free(it->row_sum);
    nobj_free(it->row_freq);
    it->row_sum = it->row_freq = nullptr;
    lvtree tree;
    int rc = iterm_cells_all(it, &tree);
    if (rc == 0 && tree.root) {
        // The count allocated for is withdrawn before the export puts the rows in.
        // fill_level_index loops over nrows, so it has to follow the export.
        it->nrows = 0;
        rc = lvtree_export_cells(&tree, it, 1, true);
        fill_level_index(it);
    }
    lvtree_free(&tree);
    return rc;
}

// Unlike iterm_cells_rebuild, this one needs the old rows while seeding, so it saves their
// pointers in a shallow copy and frees them after the new tables are in. If seeding fails, the old
// tables are still in use.
int iterm_cells_rebuild_tracked(fv_iterm *it)
{
    fv_iterm old = *it;
    lvtree tree;
    int rc = iterm_cells_tracked(it, &tree);
    if (rc == 0) {
        // The old tables were read while seeding; the new ones replace them.
        if (it->levels != old.levels) {
            nobj_free(old.levels);
            nobj_free(old.level_index);
            nobj_free(old.omit);
            if (it->row_sum != old.row_sum) nobj_free(old.row_sum);
            if (it->row_freq != old.row_freq) nobj_free(old.row_freq);
        }
        if (tree.root) {
            it->nrows = 0;
            rc = lvtree_export_cells(&tree, it, 1, true);
            fill_level_index(it);
        }
        // Compute is set when all positions are fixed. An interaction without factors has no fixed
        // position and gets 0.
        bool all_fixed = it->nfactor > 0;
        for (int j = 0; j < it->nfactor; ++j) all_fixed = all_fixed && it->fixed[j];
        it->compute = all_fixed ? 1 : 0;
        it->explicit_cells[0] = it->explicit_cells[1] = 1;
    }
    lvtree_free(&tree);
    return rc;
}

// Sorts by putting the rows into a level tree and writing them back over the same tables, without
// allocating new ones. The mark, frequency and sum go in with the row's key so that they stay with
// their cell. All rows must be in the tree before the export starts overwriting them.
int iterm_cells_sort(fv_iterm *it)
{
    if (it->nrows <= 1 || !it->levels) return 0;
    lvtree tree;
    tree.nkey = it->nfactor;
    int rc = 0;
    for (int r = 0; r < it->nrows && !rc; ++r) {
        const int32_t tag = it->omit ? it->omit[r] : 0;
        rc = lvtree_add(&tree, row_of(it, r), nullptr, tag, it->row_freq ? it->row_freq[r] : 0,
                        it->row_sum ? it->row_sum[r] : 0, false, nullptr);
    }
    if (rc == 0) {
        it->nrows = 0;
        rc = lvtree_export_cells_marked(&tree, it);
    }
    lvtree_free(&tree);
    return rc;
}

// Completes the tables after their rows have changed: optional sorting, the count of levels per
// position, and under compute the level indexes and marks for empty cells. Sorting comes first
// because the counting depends on the row order.
int iterm_cells_finish(fv_iterm *it, bool sort)
{
    if (it->nrows <= 0 || it->nfactor == 0 || !it->levels) return 0;
    if (sort)
        if (int rc = iterm_cells_sort(it)) return rc;
    for (int j = 0; j < it->nfactor; ++j) {
        // Positions that are not fixed keep their earlier count, unless compute is set, which
        // covers all positions.
        if (!it->fixed[j] && !it->compute) continue;
        int32_t largest = row_of(it, 0)[j];
        int count = 1;
        for (int r = 1; r < it->nrows; ++r)
            if (row_of(it, r)[j] > largest) {
                largest = row_of(it, r)[j];
                ++count;
            }
        it->distinct[j] = count;
    }
    if (it->compute) {
        fill_level_index(it);
        if (it->omit && it->row_freq)
            for (int r = 0; r < it->nrows; ++r)
                if (it->row_freq[r] == 0) it->omit[r] = 1;
    }
    return 0;
}

// Replaces the listed cells by the full product of the factors' levels when at least one factor
// has levels_fixed; otherwise the interaction is left alone. A factor without levels counts as one
// level, stored as level 0 with index -1. Marks are carried over by matching whole rows.
int iterm_cells_expand(fvlist *fv, int i)
{
    if (!fv_term_tracking()) return 0;
    fv_iterm *it = fv->iterms[i];
    bool any_fixed = false;
    int64_t count = 1;
    for (int j = 0; j < it->nfactor; ++j) {
        const fv_fvar *f = it->fvar[j];
        if (f->levels_fixed) any_fixed = true;
        if (f->nlevels > 0 && f->levels) count *= f->nlevels;
        if (count > ksettings.maxvar) return err_report(907);
    }
    if (!any_fixed) return 0;
    // Saves the old pointers, because iterm_alloc_cells overwrites them and the old rows are still
    // needed for their marks.
    fv_iterm old = *it;
    if (int rc = iterm_alloc_cells(it, static_cast<int>(count), false)) return rc;
    int idx[FV_PARTS_MAX] = {};
    for (int64_t c = 0; c < count; ++c) {
        int32_t *row = it->levels + static_cast<size_t>(c) * FV_PARTS_MAX;
        int32_t *ix = it->level_index + static_cast<size_t>(c) * FV_PARTS_MAX;
        for (int j = 0; j < it->nfactor; ++j) {
            const fv_fvar *f = it->fvar[j];
            const bool has = f->nlevels > 0 && f->levels;
            row[j] = has ? f->levels[idx[j]] : 0;
            ix[j] = has ? idx[j] : -1;
        }
        // A cell marked in the old table keeps its mark.
        for (int r = 0; r < old.nrows && old.levels && old.omit; ++r) {
            // The old mark table can be shorter than the old row count, so its length is checked
            // before the mark is read.
            if (static_cast<size_t>(r) >= nobj_record(old.omit)->length || !old.omit[r]) continue;
            bool same = true;
            for (int j = 0; j < it->nfactor && same; ++j) same = row_of(&old, r)[j] == row[j];
            if (same) it->omit[c] = 1;
        }
        for (int j = it->nfactor - 1; j >= 0; --j) {
            const fv_fvar *f = it->fvar[j];
            if (f->nlevels <= 0 || !f->levels) continue;
            if (++idx[j] < f->nlevels) break;
            idx[j] = 0;
        }
    }
    // The flags are set before iterm_cells_finish runs, as it counts levels for fixed positions.
    // Its sort is skipped because the loop above already produced the cells with the last position
    // fastest.
    for (int j = 0; j < it->nfactor; ++j)
        if (it->fvar[j]->levels_fixed) it->fixed[j] = 1;
    nobj_free(old.levels);
    nobj_free(old.level_index);
    nobj_free(old.omit);
    it->nrows = static_cast<int>(count);
    return iterm_cells_finish(it, false);
}

// Expands the interactions first and then clears factors, in that order, because the expansion
// reads the factors' level tables that the second loop frees.
int fvlist_cells_expand(fvlist *fv)
{
    if (!fv_term_tracking()) return 0;
    for (int i = 0; i < fv->n_iterms; ++i)
        if (int rc = iterm_cells_expand(fv, i)) return rc;
    for (int i = 0; i < fv->n_fvars; ++i) {
        fv_fvar *f = fv->fvars[i];
        bool used = false;
        for (int t = 0; t < fv->n_terms && !used; ++t)
            used = fv->terms[t]->kind == FVT_FACTOR && fv->terms[t]->record == f;
        // A factor keeps its levels if it is a term of its own and they are fixed. One that occurs
        // just inside interactions, or whose levels aren't fixed, goes back to having none.
        if (used && f->levels_fixed) {
            f->in_use = 1;
            continue;
        }
        f->levels_fixed = 0;
        f->nlevels = 0;
        nobj_free(f->levels);
        nobj_free(f->omitted);
        f->levels = nullptr;
        f->omitted = nullptr;
        f->refs = 0;
    }
    return 0;
}

// Rebuilds all interactions by the rule that term tracking selects, read once so the whole list is
// treated alike. The first error stops the loop, with earlier interactions already rebuilt.
int fvlist_check_iterms(fvlist *fv)
{
    const bool tracking = fv_term_tracking();
    for (int i = 0; i < fv->n_iterms; ++i)
        if (int rc = tracking ? iterm_cells_rebuild_tracked(fv->iterms[i]) : iterm_cells_rebuild(fv->iterms[i]))
            return rc;
    return 0;
}
