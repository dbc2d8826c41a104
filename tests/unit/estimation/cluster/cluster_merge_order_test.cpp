// The merge loop against the plain algorithm it must reproduce bit for bit:
// at every step a scan of the whole active triangle for the lowest value
// (ties to the lowest row, then the lowest column), the block move of the
// dendrogram order, and the Lance-Williams update of every linkage in its
// own arithmetic. On many random dissimilarity matrices (values on a
// coarse grid with zeros of both signs, so that most values tie; squared
// distances of integer points with repeated points, so that centroid and
// median heights reverse; continuous values) every linkage must give the
// same order, heights and merge steps, on 1 and on 8 threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/core/parallel.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/parallel_dataset_fixture.h"

namespace {

const double DOT = CL_TEST_DOT;

int64_t tri(int64_t i, int64_t j) { return (i - 1) * (i - 2) / 2 + j; }
int64_t tri_any(int64_t a, int64_t b) { return a > b ? tri(a, b) : tri(b, a); }

struct dendrogram {
    std::vector<double> ord, hgt, pht;
};

// The plain algorithm on the packed triangle D (entry 0 unused) of N rows
// with linkage code 1 average, 2 complete, 3 single, 4 median, 5 waverage,
// 6 centroid, 7 Ward: order, heights and steps by position as the command
// leaves them.
dendrogram plain_merges(std::vector<double> D, int N, int linkage)
{
    std::vector<int> size(N + 1, 1), lab(N + 1);
    std::vector<double> h(N + 1, DOT), st(N + 1, DOT);
    for (int k = 1; k <= N; ++k) lab[k] = k;
    double prev = -DOT;
    bool reversal = false;
    for (int step = 1; step < N; ++step) {
        double best = DOT;
        int r = -1, c = -1;
        for (int i = 2; i <= N; ++i) {
            if (size[i] == 0) continue;
            for (int j = 1; j < i; ++j)
                if (size[j] != 0 && best > D[tri(i, j)]) best = D[tri(i, j)], r = i, c = j;
        }
        if (r < 0) return {};
        if (prev > best) reversal = true;
        prev = best;
        const int colpos = static_cast<int>(std::find(lab.begin() + 1, lab.end(), c) - lab.begin());
        const int rowpos = static_cast<int>(std::find(lab.begin() + 1, lab.end(), r) - lab.begin());
        h[rowpos] = std::isfinite(best) ? best : DOT;
        st[rowpos] = step;
        const int nr = size[r], nc = size[c], dest = colpos + nc;
        std::rotate(lab.begin() + dest, lab.begin() + rowpos, lab.begin() + rowpos + nr);
        std::rotate(h.begin() + dest, h.begin() + rowpos, h.begin() + rowpos + nr);
        std::rotate(st.begin() + dest, st.begin() + rowpos, st.begin() + rowpos + nr);
        const double drc = D[tri(r, c)], dr = nr, dc = nc, wr = dr / (dr + dc), wc = dc / (dr + dc);
        for (int k = 1; k <= N; ++k) {
            if (k == c || k == r) continue;
            const double drk = D[tri_any(r, k)];
            double &dck = D[tri_any(c, k)];
            const double nk = size[k];
            switch (linkage) {
            case 1: dck = wr * drk + wc * dck; break;
            case 2: dck = dck > drk ? dck : drk; break;
            case 3: dck = drk > dck ? dck : drk; break;
            case 4: dck = 0.5 * drk + 0.5 * dck + -0.25 * drc; break;
            case 5: dck = 0.5 * drk + 0.5 * dck; break;
            case 6: dck = wr * drk + wc * dck + -(wr * wc * drc); break;
            default: dck = ((nk + dr) * drk + (nk + dc) * dck - nk * drc) / (dr + dc + nk); break;
            }
        }
        size[c] = nr + nc;
        size[r] = 0;
    }
    dendrogram out;
    for (int k = 1; k <= N; ++k) {
        out.ord.push_back(lab[k]);
        out.hgt.push_back(k < N ? h[k + 1] : DOT);
        out.pht.push_back(k < N && reversal ? st[k + 1] : DOT);
    }
    return out;
}

struct rng {
    uint64_t z;
    double operator()()
    {
        z ^= z << 13, z ^= z >> 7, z ^= z << 17;
        return static_cast<double>(z >> 11) * 0x1p-53;
    }
};

// The packed triangle of one of three kinds of data.
std::vector<double> triangle(int kind, int N, rng &u)
{
    std::vector<double> D(static_cast<size_t>(tri(N, N - 1)) + 1, 0.0);
    if (kind == 1) {
        // Squared distances of points on a 3 x 3 grid: many repeated points.
        std::vector<double> x(N), y(N);
        for (int i = 0; i < N; ++i) x[i] = std::floor(u() * 3), y[i] = std::floor(u() * 3);
        for (int i = 2; i <= N; ++i)
            for (int j = 1; j < i; ++j) {
                const double a = x[i - 1] - x[j - 1], b = y[i - 1] - y[j - 1];
                D[tri(i, j)] = a * a + b * b;
            }
        return D;
    }
    for (int i = 2; i <= N; ++i)
        for (int j = 1; j < i; ++j) {
            double v = u();
            if (kind == 0) {
                v = std::floor(v * 4);
                if (v == 0 && u() < 0.5) v = -0.0;
            }
            D[tri(i, j)] = v;
        }
    return D;
}

class MergeOrder : public ParallelDataset {
protected:
    // The command's dendrogram of D through _clustermat on processors
    // procs; empty after a failure.
    dendrogram run(const std::vector<double> &D, int N, const char *linkage, int procs)
    {
        matrix_handle h;
        EXPECT_EQ(mat_create_global(&h, "Q", MAT_FULL, N, N), 0);
        for (int i = 1; i <= N; ++i) {
            mat_put_el(&h, i - 1, i - 1, 0.0);
            for (int j = 1; j < i; ++j) {
                mat_put_el(&h, i - 1, j - 1, D[tri(i, j)]);
                mat_put_el(&h, j - 1, i - 1, D[tri(i, j)]);
            }
        }
        par_set_processors(procs);
        std::string err;
        const int rc = test_run_line(std::string("_clustermat, dmatrix(Q) ") + linkage +
                                         " idvar(id) ordvar(ord) hgtvar(hgt) phtvar(pht)",
                                     &err);
        par_set_processors(1);
        EXPECT_EQ(rc, 0) << linkage << ": " << err;
        dendrogram out;
        if (rc != 0) return out;
        out.ord = cl_test_column("ord");
        out.hgt = cl_test_column("hgt");
        out.pht = cl_test_column("pht");
        EXPECT_EQ(test_run_line("drop id ord hgt pht"), 0);
        return out;
    }
};

bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (std::signbit(a[k]) != std::signbit(b[k]) || !(a[k] == b[k])) return false;
    return true;
}

TEST_F(MergeOrder, EveryLinkageMergesAsTheFullScanDoes)
{
    const char *const words[] = {"average", "complete", "single", "median", "waverage", "centroid", "wards"};
    const int sizes[] = {2, 3, 4, 5, 7, 10, 16, 25, 41, 64, 97, 160, 400};
    rng u{0x2545F4914F6CDD1Dull};
    bool reversal_seen = false;
    for (int kind = 0; kind < 3; ++kind)
        for (int N : sizes) {
            const std::vector<double> D = triangle(kind, N, u);
            dataset_clear(1);
            ASSERT_EQ(test_run_line("set obs " + std::to_string(N)), 0);
            // A variable that stays when the results are dropped (a dataset
            // without variables has no observations).
            ASSERT_EQ(test_run_line("generate byte one = 1"), 0);
            for (int code = 1; code <= 7; ++code) {
                const dendrogram want = plain_merges(D, N, code);
                ASSERT_EQ(want.ord.size(), static_cast<size_t>(N));
                if (want.pht[0] < DOT) reversal_seen = true;
                for (int procs : {1, 8}) {
                    const std::string what = std::string(words[code - 1]) + " kind " + std::to_string(kind) +
                                             " N " + std::to_string(N) + " processors " + std::to_string(procs);
                    const dendrogram got = run(D, N, words[code - 1], procs);
                    EXPECT_EQ(got.ord, want.ord) << what;
                    EXPECT_TRUE(same_bits(got.hgt, want.hgt)) << what;
                    EXPECT_TRUE(same_bits(got.pht, want.pht)) << what;
                }
            }
        }
    EXPECT_TRUE(reversal_seen) << "no data made a reversal to compare";
}

}  // namespace
