// Benchmark of _merge and _append over 10,000,000 observations, the key a
// long, both sides sorted, the using file in the page cache: a one-to-one
// merge (all matched, one double brought in) and a many-to-one merge
// (10,000,000 master observations on 100,000 keys against a 100,000
// observation using file). The baseline, measured in the same run on the
// same keys, is std::sort of both key arrays with their indices and one
// joining pass that copies the using values; the command's time is shown
// as a multiple of the baseline's (the goal is at most 1.0). _append of
// the 10,000,000-observation file is timed as well.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"

namespace {

constexpr int64_t N = 10000000;
constexpr int64_t KEYS = 100000;

// Makes the current dataset n observations of a long key (key(i) for
// observation i) and, when value is set, a double y; sorted by the key.
dsa_store *make(int64_t n, int64_t (*key)(int64_t), bool value)
{
    dataset_clear(1);
    dsa_store *s = dsa_sys.cur;
    if (dsa_add_obs(s, n, 1)) return nullptr;
    if (dsa_add_var(s, ST_LONG, "id", "%12.0g")) return nullptr;
    if (value && dsa_add_var(s, ST_DOUBLE, "y", "%10.0g")) return nullptr;
    for (int64_t i = 1; i <= n; ++i) {
        dsa_put_long(s, 1, (uint64_t)i, (int32_t)key(i));
        if (value) dsa_put_double(s, 2, (uint64_t)i, 0.5 * (double)i);
    }
    if (s->srt_na < 3 && dsa_grow_srt(s, 0)) return nullptr;
    s->srt[0] = 1;
    s->srt[1] = 0;
    dsa_mirror_load(s);
    interp.committed_vars = (int32_t)s->K;
    data_changed_count() = 0;
    return s;
}

int64_t key_all(int64_t i) { return i; }
int64_t key_groups(int64_t i) { return (i - 1) / (N / KEYS) + 1; }
int64_t key_few(int64_t i) { return i; }

// The baseline: both key arrays with their indices sorted, then one pass
// that pairs them and copies the using value into each master position.
double baseline(int64_t nm, int64_t (*mkey)(int64_t), int64_t nu, int64_t (*ukey)(int64_t))
{
    std::vector<std::pair<int32_t, int64_t>> m((size_t)nm), u((size_t)nu);
    std::vector<double> uval((size_t)nu), out((size_t)nm);
    for (int64_t i = 0; i < nm; ++i) m[(size_t)i] = {(int32_t)mkey(i + 1), i};
    for (int64_t j = 0; j < nu; ++j) {
        u[(size_t)j] = {(int32_t)ukey(j + 1), j};
        uval[(size_t)j] = 0.5 * (double)(j + 1);
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::sort(m.begin(), m.end());
    std::sort(u.begin(), u.end());
    size_t j = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        while (j < u.size() && u[j].first < m[i].first) ++j;
        out[(size_t)m[i].second] = j < u.size() && u[j].first == m[i].first ? uval[(size_t)u[j].second] : -1;
    }
    const double t = seconds_since(t0);
    if (out[(size_t)nm / 2] == -2) std::printf(" ");
    return t;
}

// Best of three merges into a fresh master each time.
double merge_time(const std::string &line, int64_t nm, int64_t (*mkey)(int64_t))
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        if (!make(nm, mkey, false)) return -1;
        const double t = timed(line);
        if (t < 0) return t;
        best = std::min(best, t);
    }
    return best;
}

}  // namespace

int main()
{
    if (!bench_store_start(0)) return 1;
    char dir[] = "/tmp/bench_merge_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string u1 = std::string(dir) + "/u1.dta", u2 = std::string(dir) + "/u2.dta";
    if (!make(N, key_all, true) || timed("save " + u1 + ", replace") < 0) return 1;
    if (!make(KEYS, key_few, true) || timed("save " + u2 + ", replace") < 0) return 1;
    // The using files are read once, so they are in the page cache.
    if (!make(N, key_all, false) || timed("_merge id using " + u1) < 0) return 1;

    double b11 = 1e30, bm1 = 1e30;
    for (int k = 0; k < 3; ++k) {
        b11 = std::min(b11, baseline(N, key_all, N, key_all));
        bm1 = std::min(bm1, baseline(N, key_groups, KEYS, key_few));
    }
    const double t11 = merge_time("_merge id using " + u1, N, key_all);
    const double tm1 = merge_time("_merge id using " + u2, N, key_groups);
    double tap = 1e30;
    for (int k = 0; k < 3 && tap > 0; ++k) {
        if (!make(N, key_all, false)) return 1;
        const double t = timed("_append using " + u1);
        tap = t < 0 ? t : std::min(tap, t);
    }

    std::printf("_merge on a long key, %lld master observations\n", (long long)N);
    std::printf("  1:1, all matched, one double  baseline %7.3f s  _merge %7.3f s  %.2fx the baseline (goal <= 1.00)\n",
                b11, t11, t11 / b11);
    std::printf("  m:1 on %lld keys          baseline %7.3f s  _merge %7.3f s  %.2fx the baseline (goal <= 1.00)\n",
                (long long)KEYS, bm1, tm1, tm1 / bm1);
    std::printf("_append of the %lld-observation file: %.3f s\n", (long long)N, tap);
    unlink(u1.c_str());
    unlink(u2.c_str());
    rmdir(dir);
    return 0;
}
