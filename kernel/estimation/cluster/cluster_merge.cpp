// Agglomerative merging on the packed dissimilarity array. Every cluster
// is represented by its smallest row; when clusters r and c (c < r) merge
// the result keeps c, its dissimilarities rewritten in row and column c
// of D by the Lance-Williams rule of the linkage, and r becomes inactive
// (size 0). The dendrogram order is kept as positions 1 .. N in which
// every cluster occupies a contiguous block, blocks in increasing order of
// their representatives: a merge moves r's block behind c's and records
// the height and the step at the first position of r's block. Inactive
// rows are skipped by their size, not removed.
//
// The closest pair is the lowest value of the active part of D, ties to
// the lowest row and then the lowest column. Instead of scanning the whole
// triangle at every step, the loop keeps each active row's minimum over
// its earlier active columns (ties to the lowest column), which is the
// same pair as the full scan: the lowest of the row minima, ties to the
// lowest row. A merge changes only column and row c and retires r, so a
// row's minimum is searched again only when it was at c or r (or it is
// row c itself); every other row compares its new value at c with the
// minimum it holds. The steps are serial: their work is linear in N, less
// than what starting threads costs, and a busy machine cannot stall them.

#include "kernel/estimation/cluster/cluster_merge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/estimation/cluster/cluster_dist.h"
#include "kernel/interp/core/err_msg.h"

namespace {

// The minimum of row i over its active columns 1 .. i-1 by the search's
// rule: the lowest value below ".", ties to the lowest column; "." and -1
// when no column qualifies.
inline void row_minimum(const double *D, const int32_t *size, int32_t i, double *value, int32_t *col)
{
    double best = CL_MISSING;
    int32_t bc = -1;
    const double *Di = D + cl_tri(i, 0);
    for (int32_t j = 1; j < i; ++j) {
        if (size[j] != 0 && best > Di[j]) {
            best = Di[j];
            bc = j;
        }
    }
    *value = best;
    *col = bc;
}

// The Lance-Williams rule of a merge of r and c: d(c, k) from d(r, k),
// d(c, k), d(r, c) and the sizes, the weights divided first and then
// multiplied.
struct lw_terms {
    double drc, nr, nc, wr, wc;
    lw_terms(const double *D, const int32_t *size, int32_t c, int32_t r)
        : drc(D[cl_tri(r, c)]), nr(static_cast<double>(size[r])), nc(static_cast<double>(size[c])),
          wr(nr / (nr + nc)), wc(nc / (nr + nc))
    {
    }
    double value(int32_t linkage, double drk, double dck, int32_t size_k) const
    {
        switch (linkage) {
        case 1: return wr * drk + wc * dck;
        case 2: return dck > drk ? dck : drk;
        case 3: return drk > dck ? dck : drk;
        case 4: return 0.5 * drk + 0.5 * dck + -0.25 * drc;
        case 5: return 0.5 * drk + 0.5 * dck;
        case 6: return wr * drk + wc * dck + -(wr * wc * drc);
        default: {
            const double nk = static_cast<double>(size_k);
            return ((nk + nr) * drk + (nk + nc) * dck - nk * drc) / (nr + nc + nk);
        }
        }
    }
};

// d(c, k) rewritten for every active k other than c and r, by the rule
// of the linkage (a code 1 .. 7) as a template argument so that the loop
// has no switch; the entries of merged-away rows are never read again and
// are left alone. Each new d(k, c) with k > c is weighed at once against
// row k's minimum, unless that minimum was at c or r: such rows are
// listed in redo, to be searched again once the sizes are updated.
template <int32_t L>
void merge_update(double *D, const int32_t *size, int32_t c, int32_t r, int32_t N, double *rmin, int32_t *rcol,
                  std::vector<int32_t> &redo)
{
    const lw_terms w(D, size, c, r);
    double *Dc = D + cl_tri(c, 0);
    for (int32_t k = 1; k < c; ++k)
        if (size[k] != 0) Dc[k] = w.value(L, D[cl_tri_any(r, k)], Dc[k], size[k]);
    // Rows after c: d(k, c) and d(k, r) lie in column c and column r of
    // the triangle, a row apart each; their lines are fetched ahead.
    constexpr int32_t AHEAD = 8;
    for (int32_t k = c + 1; k <= N; ++k) {
        if (k + AHEAD <= N) {
            const int32_t a = k + AHEAD;
            __builtin_prefetch(D + cl_tri(a, c), 1);
            __builtin_prefetch(D + cl_tri_any(a, r), 0);
        }
        if (size[k] == 0 || k == r) continue;
        double &dck = D[cl_tri(k, c)];
        const double v = w.value(L, D[cl_tri_any(r, k)], dck, size[k]);
        dck = v;
        if (rcol[k] == c || rcol[k] == r) {
            redo.push_back(k);
        } else if (v < rmin[k] || (v == rmin[k] && c < rcol[k])) {
            rmin[k] = v;
            rcol[k] = c;
        }
    }
}

}  // namespace

int cluster_closest_pair(const double *D, const int32_t *size, int32_t first, int32_t end, int32_t *row,
                         int32_t *col, double *value, int32_t thread)
{
    double best = *value;
    int32_t br = *row, bc = *col, counter = 0;
    if (first < 2) first = 2;
    for (int32_t i = first; i < end; ++i) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        if (size[i] == 0) continue;
        const double *Di = D + cl_tri(i, 0);
        for (int32_t j = 1; j < i; ++j) {
            if (size[j] != 0 && best > Di[j]) {
                best = Di[j];
                br = i;
                bc = j;
            }
        }
    }
    *value = best;
    *row = br;
    *col = bc;
    return 0;
}

int cluster_lw_update(int32_t first, int32_t end, int32_t c, int32_t r, const int32_t *size, double *D,
                      int32_t linkage, int32_t N, int32_t thread)
{
    if (linkage < 1 || linkage > 7) return 9400;
    const lw_terms w(D, size, c, r);
    int32_t counter = 0;
    if (end > N + 1) end = N + 1;
    for (int32_t k = first; k < end; ++k) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        if (k == c || k == r) continue;
        double &dck = D[cl_tri_any(c, k)];
        dck = w.value(linkage, D[cl_tri_any(r, k)], dck, size[k]);
    }
    return 0;
}

int cluster_merge_loop(int32_t linkage, int32_t ordvar, int32_t hgtvar, int32_t phtvar, int32_t idvar,
                       int32_t hscratch, int32_t sscratch, int32_t sizevar, int32_t rowmap, int32_t N, double *D)
{
    // The block moves use no dataset scratch here: the positions are kept
    // in memory and written to ordvar, hgtvar and phtvar at the end.
    (void)idvar, (void)hscratch, (void)sscratch;
    dsa_store *s = dsa_sys.cur;
    // Per row its observation and the size the search reads (kept in step
    // with the cluster-size variable); per position the label, height and
    // step as the variables hold them, and per label its position.
    const size_t n1 = static_cast<size_t>(N) + 1;
    std::vector<int64_t> obs(n1, 0);
    std::vector<int32_t> size(n1, 0), lab(n1, 0), pos(n1, 0);
    std::vector<double> hgt(n1, CL_MISSING), stp(n1, CL_MISSING);
    for (int32_t k = 1; k <= N; ++k) {
        obs[k] = dsa_get_long(s, rowmap, static_cast<uint64_t>(k));
        size[k] = dsa_get_long(s, sizevar, static_cast<uint64_t>(k));
    }
    for (int32_t k = 1; k <= N; ++k) {
        lab[k] = dsa_get_long(s, ordvar, static_cast<uint64_t>(obs[k]));
        hgt[k] = cl_value(hgtvar, obs[k]);
        stp[k] = cl_value(phtvar, obs[k]);
        if (lab[k] >= 1 && lab[k] <= N) pos[lab[k]] = k;
    }
    // Each active row's minimum over its earlier columns.
    std::vector<double> rmin(n1, CL_MISSING);
    std::vector<int32_t> rcol(n1, -1), redo;
    int32_t counter = 0;
    auto refresh = [&](int32_t i) {
        win_poll_counter(&counter, winpoll.pollrate[0]);
        row_minimum(D, size.data(), i, &rmin[i], &rcol[i]);
        return interp.break_flag;
    };
    for (int32_t i = 2; i <= N; ++i)
        if (size[i] != 0 && refresh(i)) return interp.break_flag;

    auto poll = [](int which) {
        return interp_poll_break(winpoll.pollrate[which]) != 0;
    };
    double prev = -CL_MISSING;
    bool reversal = false;
    for (int32_t step = 1; step < N; ++step) {
        if (poll(0)) return interp.break_flag;
        // 1. The closest pair of active clusters: the lowest row minimum,
        // ties to the lowest row.
        int32_t r = -1, c = -1;
        double value = CL_MISSING;
        for (int32_t i = 2; i <= N; ++i) {
            if (size[i] != 0 && value > rmin[i]) {
                value = rmin[i];
                r = i;
                c = rcol[i];
            }
        }
        // No active pair below ".": missing dissimilarities (or an update
        // that overflowed) leave nothing to merge.
        if (r < 0) return err_report(504);
        // 2. A merge lower than the one before it.
        if (prev > value) reversal = true;
        prev = value;
        // 3. The positions of the two representatives.
        const int32_t colpos = pos[c], rowpos = pos[r];
        // 4. The merge recorded at the first position of r's block, as
        // the variables would hold it.
        hgt[rowpos] = std::isfinite(value) ? value : CL_MISSING;
        stp[rowpos] = static_cast<double>(step);
        // 5. r's block moved behind c's, the positions between shifted
        // right.
        const int32_t nr = size[r], nc = size[c], dest = colpos + nc;
        if (dest != rowpos) {
            std::rotate(lab.begin() + dest, lab.begin() + rowpos, lab.begin() + rowpos + nr);
            std::rotate(hgt.begin() + dest, hgt.begin() + rowpos, hgt.begin() + rowpos + nr);
            std::rotate(stp.begin() + dest, stp.begin() + rowpos, stp.begin() + rowpos + nr);
            for (int32_t k = dest; k < rowpos + nr; ++k) pos[lab[k]] = k;
        }
        // 6. Row and column c rewritten for the merged cluster, and the
        // rows after c weighed against their minima.
        if (linkage < 1 || linkage > 7) return 9400;
        redo.clear();
        switch (linkage) {
        case 1: merge_update<1>(D, size.data(), c, r, N, rmin.data(), rcol.data(), redo); break;
        case 2: merge_update<2>(D, size.data(), c, r, N, rmin.data(), rcol.data(), redo); break;
        case 3: merge_update<3>(D, size.data(), c, r, N, rmin.data(), rcol.data(), redo); break;
        case 4: merge_update<4>(D, size.data(), c, r, N, rmin.data(), rcol.data(), redo); break;
        case 5: merge_update<5>(D, size.data(), c, r, N, rmin.data(), rcol.data(), redo); break;
        case 6: merge_update<6>(D, size.data(), c, r, N, rmin.data(), rcol.data(), redo); break;
        default: merge_update<7>(D, size.data(), c, r, N, rmin.data(), rcol.data(), redo); break;
        }
        // 7. The sizes.
        size[c] = nr + nc;
        size[r] = 0;
        dsa_put_long(s, sizevar, static_cast<uint64_t>(c), size[c]);
        dsa_put_long(s, sizevar, static_cast<uint64_t>(r), 0);
        // 8. Row c, and the rows whose minimum was at c or r, searched
        // again.
        if (c >= 2 && refresh(c)) return interp.break_flag;
        for (int32_t k : redo)
            if (refresh(k)) return interp.break_flag;
    }
    // Position k now tells how it joins position k + 1; the last position
    // joins nothing. Without a reversal the steps say nothing the heights
    // do not, and are left missing.
    for (int32_t k = 1; k <= N; ++k) {
        if (poll(1)) return interp.break_flag;
        cl_store(ordvar, obs[k], static_cast<double>(lab[k]));
        cl_store(hgtvar, obs[k], k < N ? hgt[k + 1] : CL_MISSING);
        cl_store(phtvar, obs[k], k < N && reversal ? stp[k + 1] : CL_MISSING);
    }
    return interp.break_flag;
}
