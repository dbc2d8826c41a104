// Benchmark of tabulate over 10,000,000 observations, through the command
// dispatcher, at 1 and at 8 processors, each against a hand-written loop
// timed in the same rounds (interleaved, best of the rounds):
//   tabulate g (100 levels) against an open-addressing hash count of a
//   plain double array with the sort of the distinct values (the method of
//   a data-frame library's value counts), and against a direct count by
//   the integer value (the floor no general method beats);
//   tabulate g h, chi2 (100 x 10 cells) against the hash count of the
//   pairs with the Pearson chi2 of the table;
//   tabulate g, summarize(y) (100 groups) against the hash-indexed
//   three-pass loop of the summary (compensated sums, squared deviations
//   about each group's mean, then about the grand mean).
// Target of each: a ratio of at most 1 at 8 processors. Prints times,
// ratios, the speed-up and the load when it starts; a command line naming
// one of the three commands runs that row alone.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/parse/syntax_ctx.h"

namespace {

constexpr int64_t N = 10000000;
constexpr double MISS = 0x1p1023;
constexpr int ROUNDS = 5;

// An open-addressing hash of doubles by their bits: the index of each
// distinct value in the order met.
struct value_index {
    std::vector<int32_t> slots = std::vector<int32_t>(1 << 12, -1);
    std::vector<double> values;
    int32_t find(double v)
    {
        uint64_t k = std::bit_cast<uint64_t>(v == 0 ? 0.0 : v);
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        for (uint64_t s = k & (slots.size() - 1);; s = (s + 1) & (slots.size() - 1)) {
            const int32_t i = slots[s];
            if (i < 0) {
                slots[s] = static_cast<int32_t>(values.size());
                values.push_back(v);
                return slots[s];
            }
            if (values[static_cast<size_t>(i)] == v) return i;
        }
    }
};

double hash_count(const std::vector<double> &g)
{
    value_index ix;
    std::vector<double> count;
    for (double v : g) {
        if (!(v < MISS)) continue;
        const int32_t i = ix.find(v);
        if (static_cast<size_t>(i) >= count.size()) count.resize(static_cast<size_t>(i) + 1, 0);
        count[static_cast<size_t>(i)] += 1;
    }
    std::vector<double> keys = ix.values;
    std::sort(keys.begin(), keys.end());
    return count[0] + static_cast<double>(keys.size());
}

double direct_count(const std::vector<double> &g)
{
    std::vector<double> count(100, 0);
    for (double v : g) count[static_cast<size_t>(v)] += 1;
    return count[0];
}

double pair_chi2(const std::vector<double> &g, const std::vector<double> &h)
{
    value_index rx, cx;
    std::vector<std::vector<double>> n;
    for (size_t i = 0; i < g.size(); ++i) {
        if (!(g[i] < MISS) || !(h[i] < MISS)) continue;
        const size_t r = static_cast<size_t>(rx.find(g[i])), c = static_cast<size_t>(cx.find(h[i]));
        if (r >= n.size()) n.resize(r + 1);
        if (c >= n[r].size()) n[r].resize(c + 1, 0);
        n[r][c] += 1;
    }
    const size_t R = rx.values.size(), C = cx.values.size();
    std::vector<double> rt(R, 0), ct(C, 0);
    double total = 0;
    for (size_t r = 0; r < R; ++r) {
        n[r].resize(C, 0);
        for (size_t c = 0; c < C; ++c) rt[r] += n[r][c], ct[c] += n[r][c];
        total += rt[r];
    }
    double chi2 = 0;
    for (size_t r = 0; r < R; ++r)
        for (size_t c = 0; c < C; ++c) {
            const double e = rt[r] * ct[c] / total;
            chi2 += (n[r][c] - e) * (n[r][c] - e) / e;
        }
    return chi2;
}

double summary_loop(const std::vector<double> &g, const std::vector<double> &y)
{
    value_index ix;
    std::vector<neumaier_sum> sum, ss;
    std::vector<double> count;
    std::vector<int32_t> cell(g.size());
    for (size_t i = 0; i < g.size(); ++i) {
        const int32_t k = ix.find(g[i]);
        if (static_cast<size_t>(k) >= sum.size()) {
            sum.emplace_back();
            ss.emplace_back();
            count.push_back(0);
        }
        cell[i] = k;
        count[static_cast<size_t>(k)] += 1;
        sum[static_cast<size_t>(k)].add(y[i]);
    }
    std::vector<double> mean(sum.size());
    neumaier_sum all;
    for (size_t k = 0; k < sum.size(); ++k) {
        mean[k] = sum[k].value() / count[k];
        all.add(sum[k].value());
    }
    for (size_t i = 0; i < g.size(); ++i) {
        const double d = y[i] - mean[static_cast<size_t>(cell[i])];
        ss[static_cast<size_t>(cell[i])].add(d * d);
    }
    const double grand = all.value() / static_cast<double>(g.size());
    neumaier_sum tss;
    for (double v : y) tss.add((v - grand) * (v - grand));
    return ss[0].value() + tss.value();
}

template <typename F>
double once(F f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return seconds_since(t0);
}

// One row: rounds of the baseline and the command at 1 and 8 processors,
// interleaved; the best of each.
struct row_times {
    double base = 1e30, floor = 1e30, p1 = 1e30, p8 = 1e30;
};

template <typename B>
row_times run_row(const std::string &line, B baseline, double *check)
{
    row_times t;
    for (int r = 0; r < ROUNDS; ++r) {
        t.base = std::min(t.base, once([&] { *check += baseline(); }));
        set_processors(1);
        const double a = timed(line);
        set_processors(8);
        const double b = timed(line);
        if (a < 0 || b < 0) return {};
        t.p1 = std::min(t.p1, a);
        t.p8 = std::min(t.p8, b);
    }
    return t;
}

void print_row(const char *what, const row_times &t, const char *against)
{
    std::printf("%s\n", what);
    print_ratio("  processors 1", t.p1, t.base, against);
    print_ratio("  processors 8", t.p8, t.base, against);
    std::printf("  speed-up 8 over 1: %.2f\n", t.p1 / t.p8);
}

}  // namespace

int main(int argc, char **argv)
{
    // A command line names the one row to run (its command as timed).
    auto wanted = [&](const char *line) { return argc < 2 || std::string(line) == argv[1]; };
    bench_print_load();
    dsa_store *s = bench_store_start(N);
    if (!s) return 1;
    dsa_add_var(s, ST_DOUBLE, "g", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "h", "%9.0g");
    dsa_add_var(s, ST_DOUBLE, "y", "%9.0g");
    std::vector<double> g(static_cast<size_t>(N)), h(static_cast<size_t>(N)), y(static_cast<size_t>(N));
    bench_uniform u;
    for (int64_t o = 1; o <= N; ++o) {
        const double gv = std::floor((u() + 0.5) * 100);
        const double hv = std::floor((u() + 0.5) * 10);
        const double yv = 100 * u() + gv;
        g[static_cast<size_t>(o - 1)] = gv;
        h[static_cast<size_t>(o - 1)] = hv;
        y[static_cast<size_t>(o - 1)] = yv;
        dsa_put_double(s, 1, static_cast<uint64_t>(o), gv);
        dsa_put_double(s, 2, static_cast<uint64_t>(o), hv);
        dsa_put_double(s, 3, static_cast<uint64_t>(o), yv);
    }
    dsa_mirror_load(s);
    interp.committed_vars = static_cast<int32_t>(s->K);
    // The command context as a session starts it: varlists name existing
    // variables.
    if (syntax_ctx_ensure(&syntax_global)) return 1;
    syntax_ctx_reset(&syntax_global);

    double check = 0;
    std::printf("%lld observations\n", static_cast<long long>(N));
    if (wanted("tabulate g")) {
        row_times t = run_row("tabulate g", [&] { return hash_count(g); }, &check);
        for (int r = 0; r < ROUNDS; ++r) t.floor = std::min(t.floor, once([&] { check += direct_count(g); }));
        print_row("tabulate g (100 levels)", t, "hash count + sort");
        std::printf("  direct count by value (floor) %8.3f s   ratio at 8 %6.2f\n", t.floor, t.p8 / t.floor);
        std::printf("  (target: ratio to the hash count at most 1 at 8 processors)\n");
    }
    if (wanted("tabulate g h, chi2")) {
        const row_times t = run_row("tabulate g h, chi2", [&] { return pair_chi2(g, h); }, &check);
        print_row("tabulate g h, chi2 (100 x 10 cells)", t, "pair hash + chi2");
        std::printf("  (target: ratio at most 1 at 8 processors)\n");
    }
    if (wanted("tabulate g, summarize(y)")) {
        const row_times t = run_row("tabulate g, summarize(y)", [&] { return summary_loop(g, y); }, &check);
        print_row("tabulate g, summarize(y) (100 groups)", t, "three-pass loop");
        std::printf("  (target: ratio at most 1 at 8 processors)\n");
    }
    std::printf("(check %g)\n", check);
    dsa_destroy(s);
    return 0;
}
