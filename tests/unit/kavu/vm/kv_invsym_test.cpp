// Kavu's sweep inverse against a plain serial sweep (pivot by pivot, row
// by row, the upper triangle kept with the sign rule for the lower one),
// bit for bit, at 1, 3 and 8 processors: positive definite matrices, a
// singular one whose dropped columns become zero, a negative diagonal, an
// order vector naming columns to sweep first, and pivots taken in natural
// order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_invsym.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/matfn/mat_sweep.h"

namespace {

// The sweep written out directly.
void plain_sweep(std::vector<double> &a, int64_t n, const std::vector<int64_t> &order)
{
    std::vector<double> tol(static_cast<size_t>(n));
    std::vector<uint8_t> st(static_cast<size_t>(n), 0);  // 0 not swept, 1 swept, 2 dropped
    auto at = [&](int64_t x, int64_t y) -> double & { return a[static_cast<size_t>(x * n + y)]; };
    auto full = [&](int64_t x, int64_t y) {
        if (x <= y) return at(x, y);
        const double v = at(y, x);
        return (st[x] == 1) != (st[y] == 1) ? -v : v;
    };
    for (int64_t k = 0; k < n; ++k) {
        double &d = at(k, k);
        if (d < 0) d = 0;
        const double t = sweep_cfg.reltol * d;
        tol[k] = d != 0 ? (t > sweep_cfg.abstol ? t : sweep_cfg.abstol) : sweep_cfg.reltol;
    }
    size_t next = 0;
    for (int64_t s = 0; s < n; ++s) {
        int64_t p;
        if (!sweep_cfg.choose) {
            p = s;
        } else if (next < order.size()) {
            p = order[next++];
        } else {
            p = -1;
            for (int64_t k = 0; k < n; ++k)
                if (st[k] == 0 && (p < 0 || at(k, k) > at(p, p))) p = k;
            if (p < 0) break;
        }
        if (at(p, p) < tol[p]) {
            st[p] = 2;
            for (int64_t j = 0; j < p; ++j) at(j, p) = 0;
            for (int64_t l = p; l < n; ++l) at(p, l) = 0;
            continue;
        }
        const double piv = at(p, p);
        for (int64_t j = 0; j < n; ++j) {
            if (j == p) continue;
            const double b = full(j, p) / piv;
            for (int64_t l = j; l < n; ++l)
                if (l != p) at(j, l) -= full(p, l) * b;
        }
        for (int64_t j = 0; j < p; ++j) at(j, p) = -at(j, p) / piv;
        for (int64_t l = p + 1; l < n; ++l) at(p, l) = at(p, l) / piv;
        at(p, p) = 1 / piv;
        st[p] = st[p] == 1 ? 0 : 1;
    }
    for (int64_t x = 0; x < n; ++x)
        for (int64_t y = x + 1; y < n; ++y) at(y, x) = at(x, y);
}

struct xorshift {
    uint64_t x = 0x243F6A8885A308D3ull;
    double operator()()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<double>(x >> 11) * 0x1p-53 - 0.5;
    }
};

// G'G + I of order n: positive definite.
std::vector<double> spd(int64_t n, xorshift &u)
{
    std::vector<double> g(static_cast<size_t>(n * n)), a(static_cast<size_t>(n * n), 0.0);
    for (double &x : g) x = u();
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            double s = i == j ? 1.0 : 0.0;
            for (int64_t k = 0; k < n; ++k) s += g[static_cast<size_t>(k * n + i)] * g[static_cast<size_t>(k * n + j)];
            a[static_cast<size_t>(i * n + j)] = s;
        }
    return a;
}

enum shape_kind { DEFINITE, SINGULAR, NEGATIVE_DIAGONAL, ORDERED, NATURAL, SINGULAR_SPREAD, ORDERED_LONG };

TEST(KvInvsym, ThreadsGiveThePlainSerialSweepBitForBit)
{
    const bool choose = sweep_cfg.choose;
    const int procs = par_processors();
    xorshift u;
    struct shape {
        int64_t n;
        shape_kind kind;
    };
    // Sizes with and without threads (64 rows at least), pieces of uneven
    // length; on threads the pivots go in panels, so sizes that are no
    // multiple of a panel, columns dropped in several panels and an order
    // vector longer than a panel.
    const shape shapes[] = {{40, DEFINITE},         {301, DEFINITE},       {257, SINGULAR},
                            {180, NEGATIVE_DIAGONAL}, {200, ORDERED},       {150, NATURAL},
                            {413, SINGULAR_SPREAD}, {233, ORDERED_LONG},   {389, NATURAL}};
    for (const shape &c : shapes) {
        const int64_t n = c.n;
        std::vector<double> a = spd(n, u);
        std::vector<int64_t> order;
        switch (c.kind) {
        case DEFINITE: break;
        case SINGULAR:
            // Column 5 a copy of column 2, row 9 and column 9 zero.
            for (int64_t i = 0; i < n; ++i) {
                a[static_cast<size_t>(i * n + 5)] = a[static_cast<size_t>(i * n + 2)];
                a[static_cast<size_t>(5 * n + i)] = a[static_cast<size_t>(2 * n + i)];
            }
            a[static_cast<size_t>(5 * n + 5)] = a[static_cast<size_t>(2 * n + 2)];
            for (int64_t i = 0; i < n; ++i) a[static_cast<size_t>(i * n + 9)] = a[static_cast<size_t>(9 * n + i)] = 0;
            break;
        case SINGULAR_SPREAD:
            // Columns 60, 131 and 300 copies of columns 3, 77 and 250 (each
            // dropped when its twin has been swept), row and column 200 zero.
            for (const auto [to, from] : {std::pair<int64_t, int64_t>{60, 3}, {131, 77}, {300, 250}}) {
                for (int64_t i = 0; i < n; ++i) {
                    a[static_cast<size_t>(i * n + to)] = a[static_cast<size_t>(i * n + from)];
                    a[static_cast<size_t>(to * n + i)] = a[static_cast<size_t>(from * n + i)];
                }
                a[static_cast<size_t>(to * n + to)] = a[static_cast<size_t>(from * n + from)];
            }
            for (int64_t i = 0; i < n; ++i) a[static_cast<size_t>(i * n + 200)] = a[static_cast<size_t>(200 * n + i)] = 0;
            break;
        case ORDERED_LONG:
            // Two columns swept a second time (undone) a few steps after
            // the first, within one panel, other sweeps between.
            for (int64_t k = 0; k < 40; ++k) {
                if (k == 12) order.insert(order.end(), {order[2], order[5]});
                order.push_back((k * 37 + 11) % n);
            }
            break;
        case NEGATIVE_DIAGONAL: a[static_cast<size_t>(7 * n + 7)] = -1; break;
        case ORDERED: order = {n - 1, 3, n / 2, 0}; break;
        case NATURAL: break;
        }
        sweep_cfg.choose = c.kind != NATURAL;
        std::vector<double> want = a;
        plain_sweep(want, n, order);
        std::vector<int64_t> ended = order;
        ended.push_back(-1);
        for (int p : {1, 3, 8}) {
            SCOPED_TRACE("n " + std::to_string(n) + ", case " + std::to_string(c.kind) + ", processors " +
                         std::to_string(p));
            par_set_processors(p);
            std::vector<double> got = a;
            kv_vm.error_word = 0;
            ASSERT_FALSE(kv_invsym_sweep(got.data(), n, order.empty() ? nullptr : ended.data()));
            int64_t differ = 0, first = -1;
            for (size_t k = 0; k < got.size(); ++k)
                if (std::memcmp(&got[k], &want[k], sizeof(double)) != 0 && differ++ == 0) first = static_cast<int64_t>(k);
            EXPECT_EQ(differ, 0) << "first at row " << first / n << ", column " << first % n;
        }
    }
    sweep_cfg.choose = choose;
    par_set_processors(procs);
}

}  // namespace
