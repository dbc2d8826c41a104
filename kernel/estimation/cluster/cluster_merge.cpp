// Agglomerative merging on the packed dissimilarity array. Every cluster
// is represented by its smallest row; when clusters r and c (c < r) merge
// the result keeps c, its dissimilarities rewritten in row and column c
// of D by the Lance-Williams rule of the linkage, and r becomes inactive
// (size 0). The dendrogram order is kept as positions 1 .. N in which
// every cluster occupies a contiguous block, blocks in increasing order of
// their representatives: a merge moves r's block behind c's and records
// the height and the step at the first position of r's block. Inactive
// rows are skipped by their size, not removed. The closest-pair search
// and the update run on threads when the problem is large enough; the
// search's tie rule (lowest row, then lowest column) holds for any thread
// count, so the result does not depend on it.
#include "kernel/estimation/cluster/cluster_merge.h"

#include <vector>

#include "kernel/estimation/cluster/cluster_dist.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"

namespace {

// Runs body(t) for t = 0 .. T-1 on a region of T threads (one after
// another without parallel loops).
template <typename F>
void merge_region(int32_t T, F &&body)
{
#if KORVA_PARALLEL
    omp_set_dynamic(0);
#pragma omp parallel num_threads(T)
    {
        const int nt = omp_get_num_threads();
        for (int t = omp_get_thread_num(); t < T; t += nt) body(t);
    }
#else
    for (int32_t t = 0; t < T; ++t) body(t);
#endif
}

// The set-up of a run: the thread count and band size, the candidate
// tables of a parallel search; the OpenMP thread count lowered for the
// run and given back, and the tables freed, when the run ends.
struct merge_plan {
    int32_t T = 1, f = 1;
    bool parallel = false, lowered = false;
    int32_t *cand_row = nullptr, *cand_col = nullptr;
    double *cand_val = nullptr;
    ~merge_plan()
    {
        mem_free(cand_val);
        mem_free(cand_col);
        mem_free(cand_row);
#if KORVA_PARALLEL
        if (lowered) omp_set_num_threads(par_processors());
#endif
        par.threads = par_processors();
    }
    int setup(int32_t N)
    {
        if (par_processors() > 1 && N > 1)
            par_partition_min(N - 1, static_cast<int32_t>(par_thresholds.MIN_LINK), &f, &parallel);
        if (!parallel) return 0;
        T = par.threads;
        const size_t n = 2 * static_cast<size_t>(T);
        cand_row = static_cast<int32_t *>(mem_alloc(n * sizeof(int32_t)));
        if (cand_row) cand_col = static_cast<int32_t *>(mem_alloc(n * sizeof(int32_t)));
        if (cand_col) cand_val = static_cast<double *>(mem_alloc(n * sizeof(double)));
        if (!cand_val) return err_report(909);
#if KORVA_PARALLEL
        if (T > 1 && T < par_processors()) {
            omp_set_num_threads(T);
            lowered = true;
        }
#endif
        return 0;
    }
};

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
    merge_plan plan;
    if (int rc = plan.setup(N)) return rc;
    const int32_t T = plan.T, f = plan.f;
    const int32_t uchunk = plan.parallel ? (N + T - 1) / T : N;
    const bool par_update = plan.parallel && uchunk > T;

    auto label = [&](int32_t k) { return dsa_get_long(s, ordvar, static_cast<uint64_t>(obs[k])); };
    auto poll = [](int which) {
        return interp_poll_break(winpoll.pollrate[which]) != 0;
    };
    double prev = -CL_MISSING;
    bool reversal = false;
    for (int32_t step = 1; step < N; ++step) {
        if (poll(0)) return interp.break_flag;
        // 1. The closest pair of active clusters.
        int32_t r = -1, c = -1;
        double value = CL_MISSING;
        if (!plan.parallel) {
            if (int rc = cluster_closest_pair(D, size.data(), 2, N + 1, &r, &c, &value, 0)) return rc;
        } else {
            merge_region(T, [&](int32_t t) {
                const cl_bands b = cl_band_of(N, f, t);
                const size_t front = static_cast<size_t>(t), back = static_cast<size_t>(2 * T - 1 - t);
                plan.cand_row[front] = plan.cand_col[front] = -1;
                plan.cand_val[front] = CL_MISSING;
                cluster_closest_pair(D, size.data(), b.front_lo, b.front_hi, &plan.cand_row[front],
                                     &plan.cand_col[front], &plan.cand_val[front], t);
                plan.cand_row[back] = plan.cand_col[back] = -1;
                plan.cand_val[back] = CL_MISSING;
                cluster_closest_pair(D, size.data(), b.back_lo, b.back_hi, &plan.cand_row[back],
                                     &plan.cand_col[back], &plan.cand_val[back], t);
            });
            if (interp.break_flag) return interp.break_flag;
            for (int32_t k = 0; k < 2 * T; ++k)
                if (plan.cand_val[k] < value) {
                    value = plan.cand_val[k];
                    r = plan.cand_row[k];
                    c = plan.cand_col[k];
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
        if (!par_update) {
            if (int rc = cluster_lw_update(1, N + 1, c, r, size.data(), D, linkage, N, 0)) return rc;
        } else {
            std::vector<int> rcs(static_cast<size_t>(T), 0);
            merge_region(T, [&](int32_t t) {
                const int64_t lo = static_cast<int64_t>(t) * uchunk + 1;
                const int64_t hi = static_cast<int64_t>(t + 1) * uchunk;
                rcs[static_cast<size_t>(t)] =
                    cluster_lw_update(static_cast<int32_t>(lo), static_cast<int32_t>((hi < N ? hi : N) + 1), c, r,
                                      size.data(), D, linkage, N, t);
            });
            if (interp.break_flag) return interp.break_flag;
            for (int rc : rcs)
                if (rc) return rc;
        }
        // 7. The sizes.
        size[c] = nr + nc;
        size[r] = 0;
        dsa_put_long(dsa_sys.cur, sizevar, static_cast<uint64_t>(c), size[c]);
        dsa_put_long(dsa_sys.cur, sizevar, static_cast<uint64_t>(r), 0);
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
