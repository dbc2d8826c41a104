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
    const double drc = D[cl_tri(r, c)];
    const double nr = static_cast<double>(size[r]), nc = static_cast<double>(size[c]);
    const double wr = nr / (nr + nc), wc = nc / (nr + nc);
    int32_t counter = 0;
    if (end > N + 1) end = N + 1;
    for (int32_t k = first; k < end; ++k) {
        if (thread == 0) win_poll_counter(&counter, winpoll.pollrate[0]);
        if (interp.break_flag) return interp.break_flag;
        if (k == c || k == r) continue;
        const double drk = D[cl_tri_any(r, k)];
        double &dck = D[cl_tri_any(c, k)];
        switch (linkage) {
        case 1: dck = wr * drk + wc * dck; break;
        case 2: dck = dck > drk ? dck : drk; break;
        case 3: dck = drk > dck ? dck : drk; break;
        case 4: dck = 0.5 * drk + 0.5 * dck + -0.25 * drc; break;
        case 5: dck = 0.5 * drk + 0.5 * dck; break;
        case 6: dck = wr * drk + wc * dck + -(wr * wc * drc); break;
        default: {
            const double nk = static_cast<double>(size[k]);
            dck = ((nk + nr) * drk + (nk + nc) * dck - nk * drc) / (nr + nc + nk);
            break;
        }
        }
    }
    return 0;
}

int cluster_merge_loop(int32_t linkage, int32_t ordvar, int32_t hgtvar, int32_t phtvar, int32_t idvar,
                       int32_t hscratch, int32_t sscratch, int32_t sizevar, int32_t rowmap, int32_t N, double *D)
{
    const dsa_store *s = dsa_sys.cur;
    // Observation of each row, and the sizes the search reads (kept in
    // step with the cluster-size variable).
    std::vector<int64_t> obs(static_cast<size_t>(N) + 1, 0);
    std::vector<int32_t> size(static_cast<size_t>(N) + 1, 0);
    for (int32_t r = 1; r <= N; ++r) {
        obs[r] = dsa_get_long(s, rowmap, static_cast<uint64_t>(r));
        size[r] = dsa_get_long(s, sizevar, static_cast<uint64_t>(r));
    }
    // Each active row's minimum over its earlier columns.
    std::vector<double> rmin(static_cast<size_t>(N) + 1, CL_MISSING);
    std::vector<int32_t> rcol(static_cast<size_t>(N) + 1, -1);
    int32_t counter = 0;
    auto refresh = [&](int32_t i) {
        win_poll_counter(&counter, winpoll.pollrate[0]);
        row_minimum(D, size.data(), i, &rmin[i], &rcol[i]);
        return interp.break_flag;
    };
    for (int32_t i = 2; i <= N; ++i)
        if (size[i] != 0 && refresh(i)) return interp.break_flag;

    auto label = [&](int32_t k) { return dsa_get_long(s, ordvar, static_cast<uint64_t>(obs[k])); };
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
        int32_t colpos = 0, rowpos = 0;
        for (int32_t k = 1; k <= N && (colpos == 0 || rowpos == 0); ++k) {
            if (poll(0)) return interp.break_flag;
            const int32_t l = label(k);
            if (l == c) colpos = k;
            if (l == r) rowpos = k;
        }
        // 4. The merge recorded at the first position of r's block.
        cl_store(hgtvar, obs[rowpos], value);
        cl_store(phtvar, obs[rowpos], static_cast<double>(step));
        // 5. r's block moved behind c's: saved, the positions between
        // shifted right, and written back.
        const int32_t nr = size[r], nc = size[c], dest = colpos + nc;
        if (dest != rowpos) {
            for (int32_t m = 0; m < nr; ++m) {
                if (poll(0)) return interp.break_flag;
                const int64_t from = obs[rowpos + m];
                cl_store(idvar, m + 1, cl_value(ordvar, from));
                cl_store(hscratch, m + 1, cl_value(hgtvar, from));
                cl_store(sscratch, m + 1, cl_value(phtvar, from));
            }
            for (int32_t k = rowpos - 1; k >= dest; --k) {
                if (poll(0)) return interp.break_flag;
                const int64_t from = obs[k], to = obs[k + nr];
                cl_store(ordvar, to, cl_value(ordvar, from));
                cl_store(hgtvar, to, cl_value(hgtvar, from));
                cl_store(phtvar, to, cl_value(phtvar, from));
            }
            for (int32_t m = 0; m < nr; ++m) {
                if (poll(0)) return interp.break_flag;
                const int64_t to = obs[dest + m];
                cl_store(ordvar, to, cl_value(idvar, m + 1));
                cl_store(hgtvar, to, cl_value(hscratch, m + 1));
                cl_store(phtvar, to, cl_value(sscratch, m + 1));
            }
        }
        // 6. Row and column c rewritten for the merged cluster.
        if (int rc = cluster_lw_update(1, N + 1, c, r, size.data(), D, linkage, N, 0)) return rc;
        // 7. The sizes.
        size[c] = nr + nc;
        size[r] = 0;
        dsa_put_long(dsa_sys.cur, sizevar, static_cast<uint64_t>(c), size[c]);
        dsa_put_long(dsa_sys.cur, sizevar, static_cast<uint64_t>(r), 0);
        // 8. The row minima: row c and every row whose minimum was at c or
        // r are searched again; the other rows after c weigh their new
        // value at c against the minimum they hold (a tie goes to c when
        // it is the lower column).
        if (c >= 2 && refresh(c)) return interp.break_flag;
        for (int32_t k = c + 1; k <= N; ++k) {
            if (size[k] == 0) continue;
            if (rcol[k] == c || rcol[k] == r) {
                if (refresh(k)) return interp.break_flag;
                continue;
            }
            const double v = D[cl_tri(k, c)];
            if (v < rmin[k] || (v == rmin[k] && c < rcol[k])) {
                rmin[k] = v;
                rcol[k] = c;
            }
        }
    }
    // Position k now tells how it joins position k + 1; the last position
    // joins nothing. Without a reversal the steps say nothing the heights
    // do not, and are left missing.
    for (int32_t k = 1; k < N; ++k) {
        if (poll(1)) return interp.break_flag;
        cl_store(hgtvar, obs[k], cl_value(hgtvar, obs[k + 1]));
        cl_store(phtvar, obs[k], reversal ? cl_value(phtvar, obs[k + 1]) : CL_MISSING);
    }
    if (N >= 1) {
        cl_store(hgtvar, obs[N], CL_MISSING);
        cl_store(phtvar, obs[N], CL_MISSING);
    }
    return interp.break_flag;
}
