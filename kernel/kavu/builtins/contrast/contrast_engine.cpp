// Contrast matrices of factors and interactions and their test grouping
// (see contrast_engine.h).
#include "kernel/kavu/builtins/contrast/contrast_engine.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/contrast/contrast_mat.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/output/text/disp.h"

namespace {

// This code turns factor codings and user vectors into contrast matrices, and says which rows are
// tested together. A single factor goes through contrast_factor_matrix, which picks a builder by
// coding; an interaction is cut into pieces by pieces_of, and their matrices are multiplied cell
// by cell into one. contrast_apply_ops then builds the 0/1 grouping matrices, and
// contrast_mark_excluded_cells carries level flags over to interaction cells. The factor records
// are shared state: omitted, ignore, coding and base_level are read throughout and partly changed
// here, so flags must be set before the functions that count or mark by them run. Failures come
// back as nonzero codes.
bool flag_at(const uint8_t *f, int i) { return f && f[i]; }

// The base level's index, -1 when there is none.
int32_t base_index(const fv_fvar *f)
{
    if (f->base_level < 0 || !f->levels) return -1;
    return fvterm_level_lookup(f, f->base_level);
}

std::string op_text(const fv_fvar *f) { return f->has_tsop ? ts_op_text(&f->tsop, true) : ""; }

bool weighted_coding(int32_t c)
{
    return c == FVC_gw || c == FVC_hw || c == FVC_jw || c == FVC_pw || c == FVC_qw;
}

// A rows x cols zero matrix.
int zero_matrix(KavuValue **out, int64_t rows, int64_t cols)
{
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols));
    // On failure *out is left untouched.
    if (!v) return 950;
    double *d = kv_real(v);
    for (int64_t k = 0; k < rows * cols; ++k) d[k] = 0;
    *out = v;
    return 0;
}

// Fills a k x m matrix from packed user vectors (count, values, ...); a
// vector longer than m gives 503 after `too_long`.
int fill_user_rows(KavuValue *v, const double *packed, int k, int m, const std::string &too_long,
                   uint8_t *flags_a, uint8_t *flags_b)
{
    double *d = kv_real(v);
    // The vectors lie one after another, each behind its count. With k = 2, m = 3 and packed 2, 1,
    // -1, 3, 0, 1, -1 the rows become 1 -1 0 and 0 1 -1, and at goes from 0 to 3 to 7.
    int64_t at = 0;
    for (int i = 0; i < k; ++i) {
        // Without packed data every count is 0 and the matrix stays zero.
        const int cnt = packed ? static_cast<int>(packed[at]) : 0;
        if (cnt > m) {
            err_print(too_long);
            disp_flush();
            return 503;
        }
        for (int j = 0; j < cnt; ++j) d[static_cast<int64_t>(i) * m + j] = packed[at + 1 + j];
        at += 1 + cnt;
        // Row i stands at level position i, so clearing its flags keeps that level in play; the
        // caller has set all flags beforehand.
        if (flags_a && i < m) flags_a[i] = 0;
        if (flags_b && i < m) flags_b[i] = 0;
    }
    return 0;
}

// The pieces of an interaction: factor positions, a user run counting as
// one piece.
struct piece {
    int pos;        // first factor position
    int width;      // positions covered (1, or the run's length)
    bool user;
    bool right;     // right of the first @ or |
    bool nesting;   // right of the first | (when that is the first operator)
};

// Walks the factors from left to right, jumping over a user run as a whole. With four factors, a
// run of width 2 at position 1 and '|' after position 2, the pieces start at 0, 1 and 3, and only
// the last is right and nesting.
std::vector<piece> pieces_of(const fv_iterm *it, uint8_t *first_op)
{
    std::vector<piece> out;
    bool passed = false, nest = false;
    *first_op = 0;
    for (int j = 0; j < it->nfactor;) {
        // The piece takes the flags as they stand before its own operator is looked at, so a piece
        // that ends at the first @ or | still counts as left of it.
        piece p{j, 1, false, passed, nest};
        if (it->ucw[j] > 0 && it->ucn[j] > 0) {
            p.user = true;
            p.width = it->ucw[j];
        }
        out.push_back(p);
        const int last = j + p.width - 1;
        // Only the operator after the piece's last position is read; one inside a user run has no
        // effect here.
        if (!passed && last < it->nfactor && it->join[last]) {
            passed = true;
            *first_op = it->join[last];
            nest = *first_op == '|';
        }
        j += p.width;
    }
    return out;
}

// Number of level combinations in a run: factors with 2 and 3 levels give 6.
int64_t run_cells(const fv_iterm *it, int pos, int width)
{
    int64_t m = 1;
    for (int j = pos; j < pos + width && j < it->nfactor; ++j) m *= it->fvar[j]->nlevels;
    return m;
}

}  // namespace

// Counts the rows a factor contributes: its levels less the flagged ones and less the level its
// coding gives up. With mark that level is also flagged in the record, where later calls see it.
int contrast_op_nrows(fv_fvar *f, bool mark, bool no_contrast)
{
    const int n = f->nlevels;
    if (n <= 0) return 0;
    int count = 0;
    // Without a contrast the ignore flags decide, not the omitted flags, and mark has no effect.
    if (no_contrast) {
        for (int i = 0; i < n; ++i)
            if (!flag_at(f->ignore, i)) ++count;
        return count;
    }
    switch (f->coding) {
    case FVC_a: case FVC_h: case FVC_hw: case FVC_p: case FVC_pw: case FVC_q: case FVC_qw:
        // These codings give up the last level: 4 levels with no flags give 3 rows. The loop stops
        // before that level, so the count is the same with or without mark.
        if (mark && f->omitted) f->omitted[n - 1] = 1;
        for (int i = 0; i + 1 < n; ++i)
            if (!flag_at(f->omitted, i)) ++count;
        return count;
    case FVC_ar: case FVC_j: case FVC_jw:
        // These codings give up the first level instead, so the count starts at index 1.
        if (mark && f->omitted) f->omitted[0] = 1;
        for (int i = 1; i < n; ++i)
            if (!flag_at(f->omitted, i)) ++count;
        return count;
    case FVC_g: case FVC_gw: case FVC_user:
        for (int i = 0; i < n; ++i)
            if (!flag_at(f->omitted, i)) ++count;
        return count;
    default: {
        // The base level is taken off once, even when it is flagged too. With 4 levels, base index
        // 1 and flags on 1 and 3, the count is 2.
        const int32_t b = base_index(f);
        if (mark && b >= 0 && f->omitted) f->omitted[b] = 1;
        count = n;
        for (int i = 0; i < n; ++i)
            if (flag_at(f->omitted, i) || i == b) --count;
        return count;
    }
    }
}

int contrast_user_factor_matrix(KavuValue **out, fv_fvar *f)
{
    const int n = f->nlevels, k = f->ucontrast_rows;
    const char *name = fv_record_name(f);
    // Each user row occupies one level position, so there can be no more rows than levels.
    if (k > n) {
        err_print(std::string("too many user defined contrasts on ") + name + "\n");
        disp_flush();
        return 503;
    }
    if (int rc = zero_matrix(out, k, n)) return rc;
    // All levels are flagged first and fill_user_rows clears the first k. With 4 levels and 2
    // rows, levels 0 and 1 stay in and 2 and 3 are out. The flags stay changed even if the fill
    // fails.
    for (int i = 0; i < n; ++i) {
        if (f->omitted) f->omitted[i] = 1;
        if (f->ignore) f->ignore[i] = 1;
    }
    const int rc = fill_user_rows(*out, f->ucontrast, k, n,
                                  std::string("too many contrast elements supplied to factor ") + name + "\n",
                                  f->omitted, f->ignore);
    if (rc) {
        // A half-filled matrix is never handed back; the caller finds null beside the error code.
        kv_free_value(*out);
        *out = nullptr;
    }
    return rc;
}

int contrast_user_interaction_matrix(KavuValue **out, const fv_iterm *it, int pos)
{
    const int k = it->ucn[pos];
    // One column for each cell of the run, so the number of columns is the product of the level
    // counts.
    const int64_t m = run_cells(it, pos, it->ucw[pos]);
    if (k > m) {
        err_print("too many user defined contrasts on interaction\n");
        return 503;
    }
    if (int rc = zero_matrix(out, k, m)) return rc;
    // No flags are passed, because a row here belongs to the run as a whole and not to a level of
    // one factor.
    const int rc = fill_user_rows(*out, it->ucd[pos], k, static_cast<int>(m),
                                  "too many contrast elements supplied to interaction\n", nullptr, nullptr);
    if (rc) {
        kv_free_value(*out);
        *out = nullptr;
    }
    return rc;
}

// Builds the matrix for one factor. The empty argument, null outside nested use, marks levels
// without observations and is passed on to most builders; user vectors do not use it.
int contrast_factor_matrix(fv_fvar *f, bool weights, bool no_contrast, const uint8_t *empty, KavuValue **out)
{
    const int32_t n = f->nlevels;
    const int32_t base = base_index(f);
    // This comes before the weight check, so a factor without a contrast prints no note and keeps
    // its coding.
    if (no_contrast) return contrast_mat_levels(out, n, f->omitted, base);
    // The subtraction below relies on each weighted code standing exactly one above its unweighted
    // partner in the enumeration.
    if (!weights && weighted_coding(f->coding)) {
        // The record keeps the unweighted coding for the rest of the command,
        // so the note comes once per factor.
        f->coding -= 1;
        interp.output_level = 1;  // the text style
        disp_set_style();
        disp_text_mode("{p 0 6 2}\n", 1);
        disp_text(("note: weights not available for factor " + op_text(f) + fv_record_name(f) +
                   ", unweighted contrast used instead").c_str());
        disp_text_mode("{p_end}\n", 1);
    }
    // A weighted coding and its partner share a builder; a null w tells them apart.
    const double *w = weighted_coding(f->coding) ? f->freq : nullptr;
    switch (f->coding) {
    case FVC_a: return contrast_mat_1(out, n, f->omitted, empty);
    case FVC_ar: return contrast_mat_2(out, n, f->omitted, empty);
    case FVC_g: case FVC_gw: return contrast_mat_weighted(out, n, f->omitted, w, base, empty);
    case FVC_h: case FVC_hw: return contrast_mat_5(out, n, f->omitted, w, empty);
    case FVC_j: case FVC_jw: return contrast_mat_7(out, n, f->omitted, w, empty);
    case FVC_p: case FVC_pw: return contrast_mat_poly(out, n, f->levels, f->omitted, w, empty);
    // The same builder as for FVC_p, but with null in place of the level values.
    case FVC_q: case FVC_qw: return contrast_mat_poly(out, n, nullptr, f->omitted, w, empty);
    case FVC_user: return contrast_user_factor_matrix(out, f);
    default: return contrast_mat_13(out, n, f->omitted, base, empty);
    }
}

// Builds the matrix of one factor left of | within a single combination of the nesting factors.
// levels holds their level indices, starting with position first_nest.
int contrast_nested_factor_matrix(fv_iterm *it, int pos, const int32_t *levels, int first_nest, KavuValue **out)
{
    fv_fvar *f = it->fvar[pos];
    const int n = f->nlevels;
    std::vector<uint8_t> empty;
    std::vector<double> sums;
    // Only the two allocations can throw here; a failure becomes code 909.
    try {
        empty.assign(static_cast<size_t>(n), 0);
        sums.assign(static_cast<size_t>(n), 0.0);
    } catch (...) {
        return err_report(909);
    }
    for (int c = 0; c < it->nrows; ++c) {
        // Cells are FV_PARTS_MAX entries apart, however many factors the interaction has.
        const int32_t *li = it->level_index + static_cast<size_t>(c) * FV_PARTS_MAX;
        bool same = true;
        for (int j = first_nest; j < it->nfactor && same; ++j) same = li[j] == levels[j - first_nest];
        // Without row_freq each matching cell counts 1, so a level is empty only when no cell of
        // this combination has it.
        if (same && li[pos] >= 0 && li[pos] < n) sums[static_cast<size_t>(li[pos])] += it->row_freq ? it->row_freq[c] : 1;
    }
    int first_full = -1;
    // Sums of 0, 5 and 2 mark level 0 as empty and make level 1 the reference.
    for (int i = 0; i < n; ++i) {
        empty[static_cast<size_t>(i)] = sums[static_cast<size_t>(i)] == 0 ? 1 : 0;
        if (first_full < 0 && !empty[static_cast<size_t>(i)]) first_full = i;
    }
    // The reference within this combination is its first level with
    // observations; the factor's own base comes back afterwards.
    const int32_t saved_base = f->base_level;
    // When every level is empty, -1 makes base_index report no base.
    f->base_level = first_full >= 0 ? f->levels[first_full] : -1;
    // Passing weights as true keeps the coding as it is and prints no note for each combination.
    // The result code is held back so that the base is restored on failure too.
    const int rc = contrast_factor_matrix(f, true, false, empty.data(), out);
    f->base_level = saved_base;
    return rc;
}

// Puts one matrix per piece into work and their product into *out. The piece matrices stay in work
// after success and after failure; this function frees only those it replaces.
int contrast_interaction_matrix(fv_iterm *it, bool weights, KavuValue **out, KavuValue **work)
{
    uint8_t first_op = 0;
    const std::vector<piece> ps = pieces_of(it, &first_op);
    const int np = static_cast<int>(ps.size());
    if (np > FV_PARTS_MAX) return err_report(9999);
    for (int p = 0; p < np; ++p) {
        const piece &pc = ps[static_cast<size_t>(p)];
        // Pieces right of @ or | take part by level, so they are built without a contrast.
        const int rc = pc.user ? contrast_user_interaction_matrix(&work[p], it, pc.pos)
                               : contrast_factor_matrix(it->fvar[pc.pos], weights, pc.right, nullptr, &work[p]);
        if (rc) return rc;
    }
    int64_t R = 1, C = 1;
    bool missing = false;
    // The sizes are taken once and used for the whole run, so a matrix rebuilt for a nesting
    // combination must have the same shape as the first one.
    std::vector<int64_t> pr(static_cast<size_t>(np)), pcn(static_cast<size_t>(np));
    for (int p = 0; p < np; ++p) {
        pr[static_cast<size_t>(p)] = work[p]->rows;
        pcn[static_cast<size_t>(p)] = work[p]->cols;
        // Rows and columns multiply: pieces of 2 x 3 and 1 x 2 give 2 x 6.
        R *= work[p]->rows;
        C *= work[p]->cols;
        // The first element stands for the whole piece. Written as a negated comparison, the test
        // also catches NaN.
        if (work[p]->rows * work[p]->cols > 0 && !(kv_real(work[p])[0] < MATH_MISSING)) missing = true;
    }
    if (int rc = zero_matrix(out, R, C)) return rc;
    double *d = kv_real(*out);
    // One piece that cannot be computed makes the whole result missing, which is not an error.
    if (missing) {
        for (int64_t k = 0; k < R * C; ++k) d[k] = MATH_MISSING;
        return 0;
    }
    // With |, the rows are filled in passes over the combinations of the
    // nesting pieces; before each the factors left of | are rebuilt within
    // that combination.
    int first_nest_piece = np;
    if (first_op == '|')
        for (int p = 0; p < np; ++p)
            if (ps[static_cast<size_t>(p)].nesting) {
                first_nest_piece = p;
                break;
            }
    // Without | the product is empty and G is 1, so the loop makes a single pass over all rows.
    int64_t G = 1;
    for (int p = first_nest_piece; p < np; ++p) G *= pr[static_cast<size_t>(p)];
    std::vector<int64_t> rd(static_cast<size_t>(np)), cd(static_cast<size_t>(np));
    for (int64_t g = 0; g < G; ++g) {
        if (first_nest_piece < np) {
            // The level indices of the nesting factors in combination g: the
            // r-th level that takes part for row digit r.
            std::vector<int32_t> lv(static_cast<size_t>(it->nfactor - ps[static_cast<size_t>(first_nest_piece)].pos));
            int64_t rest = g;
            for (int p = np - 1; p >= first_nest_piece; --p) {
                // The last piece varies fastest. With row counts 2 and 3, g = 4 gives digit 1 for
                // the last piece and digit 1 for the one before.
                const int64_t digit = rest % pr[static_cast<size_t>(p)];
                rest /= pr[static_cast<size_t>(p)];
                const fv_fvar *f = it->fvar[ps[static_cast<size_t>(p)].pos];
                int64_t seen = -1;
                int32_t at = 0;
                // Turns a row digit into a level index by stepping over omitted levels: with only
                // level 1 flagged, digit 1 is level 2.
                for (int i = 0; i < f->nlevels; ++i)
                    if (!flag_at(f->omitted, i) && ++seen == digit) {
                        at = i;
                        break;
                    }
                lv[static_cast<size_t>(ps[static_cast<size_t>(p)].pos - ps[static_cast<size_t>(first_nest_piece)].pos)] = at;
            }
            for (int p = 0; p < first_nest_piece; ++p) {
                const piece &pc = ps[static_cast<size_t>(p)];
                // User rows are fixed numbers and do not depend on the combination.
                if (pc.user) continue;
                KavuValue *m = nullptr;
                if (int rc = contrast_nested_factor_matrix(it, pc.pos, lv.data(),
                                                           ps[static_cast<size_t>(first_nest_piece)].pos, &m))
                    return rc;
                // The old matrix is freed only once the new one exists, so a failed rebuild leaves
                // work[p] valid.
                kv_free_value(work[p]);
                work[p] = m;
            }
        }
        for (int64_t r = 0; r < R; ++r) {
            int64_t rest = r;
            for (int p = np - 1; p >= 0; --p) {
                rd[static_cast<size_t>(p)] = rest % pr[static_cast<size_t>(p)];
                rest /= pr[static_cast<size_t>(p)];
            }
            if (first_nest_piece < np) {
                int64_t gg = 0;
                for (int p = first_nest_piece; p < np; ++p) gg = gg * pr[static_cast<size_t>(p)] + rd[static_cast<size_t>(p)];
                // The row's nesting digits are put together in the order used to take g apart, so
                // every row is filled in exactly one pass, with the matrices that belong to it.
                if (gg != g) continue;
            }
            for (int64_t c = 0; c < C; ++c) {
                int64_t cr = c;
                double x = 1;
                // The column splits into digits like the row, and the cell is the product of one
                // element per piece. With 2 and 3 columns, c = 4 takes column 1 of both.
                for (int p = np - 1; p >= 0; --p) {
                    cd[static_cast<size_t>(p)] = cr % pcn[static_cast<size_t>(p)];
                    cr /= pcn[static_cast<size_t>(p)];
                    x *= kv_real(work[p])[rd[static_cast<size_t>(p)] * pcn[static_cast<size_t>(p)] + cd[static_cast<size_t>(p)]];
                }
                d[r * C + c] = x;
            }
        }
    }
    return 0;
}

namespace {

// Each row gets a group of its own and is tested alone.
int identity_groups(KavuValue **out, int64_t r)
{
    if (int rc = zero_matrix(out, r, r)) return rc;
    for (int64_t i = 0; i < r; ++i) kv_real(*out)[i * r + i] = 1;
    return 0;
}

// All rows fall into one group and are tested jointly.
int ones_groups(KavuValue **out, int64_t r)
{
    if (int rc = zero_matrix(out, r, 1)) return rc;
    for (int64_t i = 0; i < r; ++i) kv_real(*out)[i] = 1;
    return 0;
}

}  // namespace

// Gives each term a matrix with a row per contrast row and a column per test group, a 1 marking
// membership. When a term fails, the terms before it are already stored.
int contrast_apply_ops(int neq, fvlist *fv, KavuValue *contrasts, KavuValue *groups)
{
    const int N = fv->n_terms;
    for (int t = 0; t < N; ++t) {
        const fv_term *term = fv->terms[t];
        // Without contrasts the row count falls back on the factor's levels or the interaction's
        // cells. Only the first nterms entries are read.
        const KavuValue *cm = contrasts ? static_cast<KavuValue **>(contrasts->data)[t] : nullptr;
        KavuValue *g = nullptr;
        if (term->kind == FVT_FACTOR) {
            auto *f = static_cast<fv_fvar *>(term->record);
            const int64_t r = cm ? cm->rows : f->nlevels;
            // An explicit coding asks for separate tests; the default coding gives one joint test.
            if (int rc = f->coding != FVC_default ? identity_groups(&g, r) : ones_groups(&g, r)) return rc;
        } else if (term->kind == FVT_ITERM) {
            auto *it = static_cast<fv_iterm *>(term->record);
            const int64_t r = cm ? cm->rows : it->nrows;
            uint8_t first_op = 0;
            const std::vector<piece> ps = pieces_of(it, &first_op);
            std::vector<int64_t> count;
            std::vector<uint8_t> marked;
            for (const piece &pc : ps) {
                const fv_fvar *f = it->fvar[pc.pos];
                if (pc.right && (pc.user || f->coding != FVC_default)) {
                    err_print(first_op == '|'
                                  ? "contrast operators not allowed to the right of nested within operator '|'\n"
                                  : "contrast operators not allowed to the right of simple effects operator '@'\n");
                    return 198;
                }
                if (pc.user) {
                    // count has to follow the row counts of the piece matrices, because the row
                    // number is split by it below. marked says whether the piece separates groups.
                    count.push_back(it->ucn[pc.pos]);
                    marked.push_back(1);
                } else if (!pc.right) {
                    count.push_back(contrast_op_nrows(it->fvar[pc.pos], false, false));
                    marked.push_back(f->coding != FVC_default ? 1 : 0);
                } else {
                    count.push_back(contrast_op_nrows(it->fvar[pc.pos], false, true));
                    // Every level combination right of the operator is tested apart, whatever the
                    // left side has.
                    marked.push_back(1);
                }
            }
            int64_t G = 1;
            bool any = false;
            for (size_t p = 0; p < ps.size(); ++p)
                if (marked[p]) {
                    any = true;
                    // A count of 0 is taken as 1, which keeps the modulo below defined.
                    G *= count[p] > 0 ? count[p] : 1;
                }
            if (!any) {
                if (int rc = ones_groups(&g, r)) return rc;
            } else {
                if (int rc = zero_matrix(&g, r, G)) return rc;
                for (int64_t i = 0; i < r; ++i) {
                    // Only marked pieces add to the column. With counts 2 unmarked and 3 marked,
                    // rows 1 and 4 both have last digit 1 and share column 1.
                    int64_t rest = i, col = 0, scale = 1;
                    for (int p = static_cast<int>(ps.size()) - 1; p >= 0; --p) {
                        const int64_t c = count[static_cast<size_t>(p)] > 0 ? count[static_cast<size_t>(p)] : 1;
                        const int64_t digit = rest % c;
                        rest /= c;
                        if (marked[static_cast<size_t>(p)]) {
                            col += digit * scale;
                            scale *= c;
                        }
                    }
                    if (col < G) kv_real(g)[i * G + col] = 1;
                }
            }
        } else {
            return err_report(9999);
        }
        contrast_store_each_eq(groups, t, N, neq, g);
    }
    return 0;
}

// Sets omit for cells with an excluded level or beyond the user rows. Flags are only ever set
// here, so marks made earlier stay.
int contrast_mark_excluded_cells(fvlist *fv)
{
    for (int k = 0; k < fv->n_iterms; ++k) {
        fv_iterm *it = fv->iterms[k];
        if (!it->omit || !it->level_index) continue;
        // The position whose following operator is the first @ or |.
        int op_pos = it->nfactor;
        for (int j = 0; j < it->nfactor; ++j)
            if (it->join[j]) {
                op_pos = j;
                break;
            }
        for (int c = 0; c < it->nrows; ++c) {
            const int32_t *li = it->level_index + static_cast<size_t>(c) * FV_PARTS_MAX;
            bool off = false;
            for (int j = 0; j < it->nfactor && !off;) {
                if (it->ucw[j] > 0 && it->ucn[j] > 0) {
                    int64_t digits = 0;
                    // Numbers the cell within the run and keeps the first ucn of them. For factors
                    // with 2 and 3 levels and 2 user rows, cell (0,1) is number 1 and stays, while
                    // (1,0) is number 3 and goes.
                    for (int q = j; q < j + it->ucw[j] && q < it->nfactor; ++q)
                        digits = digits * it->fvar[q]->nlevels + li[q];
                    off = digits >= it->ucn[j];
                    j += it->ucw[j];
                    continue;
                }
                const fv_fvar *f = it->fvar[j];
                const int32_t l = li[j];
                // Left of the operator the omitted flags decide, right of it the ignore flags, as
                // in the row counts. An index outside the levels excludes nothing.
                if (l >= 0 && l < f->nlevels) off = j <= op_pos ? flag_at(f->omitted, l) : flag_at(f->ignore, l);
                ++j;
            }
            if (off) it->omit[c] = 1;
        }
    }
    return 0;
}

// Gives v a new type and shape, with real cells set to 0. Other types stay as kv_value_reshape
// leaves them.
int contrast_value_shape(KavuValue *v, int16_t eltype, int64_t rows, int64_t cols)
{
    // Strings and pointers are let go while the old type and size are still known. A view skips
    // this step.
    if (!v->view) {
        if (v->eltype == KV_STRING) kv_free_strings(v);
        if (v->eltype == KV_POINTER)
            for (int64_t i = 0, c = v->rows * v->cols; i < c; ++i)
                kv_set_ptr(static_cast<KavuValue **>(v->data), i, nullptr);
    }
    if (kv_value_reshape(v, eltype, 0, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols))) return 950;
    if (eltype == KV_REAL)
        for (int64_t k = 0; k < rows * cols; ++k) kv_real(v)[k] = 0;
    return 0;
}

void contrast_store_each_eq(KavuValue *vec, int t, int nterms, int neq, KavuValue *m)
{
    auto **el = static_cast<KavuValue **>(vec->data);
    // Slots run through all terms of one equation before the next: with 3 terms and 2 equations,
    // term 1 fills slots 1 and 4. The slots get the same matrix, not copies.
    for (int e = 0; e < neq; ++e) kv_set_ptr(el, t + static_cast<int64_t>(e) * nterms, m);
    // With no equations no slot has taken m, so it is freed here.
    if (neq <= 0) kv_free_value(m);
}
