// Benchmark of the exact enumeration: a logistic run conditioned on the
// constant (40 observations, 3 covariates with integer values 0 to 9 in six
// patterns, weights 1 to 3) whose largest generation holds about a million states,
// against a hand-written enumeration of the same states in a
// std::unordered_map with exact integer keys and the same bound on the
// success count, in the same run (the target: at most 3x). Reports the
// states per second of both and the peak bytes of the state pools.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "bench/bench_util.h"
#include "kernel/estimation/exact/exact_enum.h"
#include "kernel/estimation/exact/exact_store.h"

namespace {

constexpr int N_OBS = 40, K = 3, PATTERNS = 6;

exact_data fixture()
{
    exact_data d;
    d.k = K;
    uint64_t x = 0x2545F4914F6CDD1Dull;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    // Six covariate patterns shared by the observations: with 40 distinct
    // random rows the generations would grow far past a million states.
    int pattern[PATTERNS][K];
    for (auto &p : pattern)
        for (int &v : p) v = static_cast<int>(next() % 10);
    for (int j = 0; j < N_OBS; ++j) {
        d.obs.push_back(j + 1);
        d.w.push_back(static_cast<double>(1 + next() % 3));
        d.y.push_back(static_cast<double>(next() % 2));
        d.a.push_back(0);
        d.g.push_back(0);
        const int *p = pattern[next() % PATTERNS];
        for (int l = 0; l < K; ++l) d.x.push_back(static_cast<double>(p[l]));
    }
    return d;
}

struct key4 {
    int64_t v[K + 1];
    bool operator==(const key4 &o) const
    {
        for (int l = 0; l <= K; ++l)
            if (v[l] != o.v[l]) return false;
        return true;
    }
};
struct key4_hash {
    size_t operator()(const key4 &k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (int l = 0; l <= K; ++l) h = (h ^ static_cast<uint64_t>(k.v[l])) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// The same states by plain maps: the statistics and the success count s,
// kept only while max(0, T - (N - done)) <= s <= min(T, done). Returns the
// number of states created over the run; largest: the largest generation.
int64_t map_enumeration(const exact_data &d, int64_t *largest, size_t *final_states)
{
    double T = 0, N = 0;
    for (int j = 0; j < N_OBS; ++j) {
        T += d.w[j] * d.y[j];
        N += d.w[j];
    }
    std::unordered_map<key4, double, key4_hash> prev, next;
    prev[key4{{0, 0, 0, 0}}] = 1;
    double done = 0;
    int64_t created = 0;
    *largest = 0;
    for (int j = 0; j < N_OBS; ++j) {
        const int n = static_cast<int>(d.w[j]);
        done += d.w[j];
        const double lo = std::max(0.0, T - (N - done)), hi = std::min(T, done);
        next.clear();
        next.reserve(prev.size() * 3);
        const double *x = d.row(j);
        for (const auto &st : prev) {
            key4 k = st.first;
            double c = 1;
            for (int i = 0; i <= n; ++i) {
                if (k.v[K] >= lo && k.v[K] <= hi) next[k] += c * st.second;
                for (int l = 0; l < K; ++l) k.v[l] += static_cast<int64_t>(x[l]);
                ++k.v[K];
                c = c * (n - i) / (i + 1);
            }
        }
        created += static_cast<int64_t>(next.size());
        *largest = std::max<int64_t>(*largest, static_cast<int64_t>(next.size()));
        std::swap(prev, next);
    }
    *final_states = prev.size();
    return created;
}

}  // namespace

int main()
{
    if (!bench_store_start(1)) return 1;
    const exact_data d = fixture();
    exact_ctx ctx;
    exact_options opt;
    opt.condcons = 1;
    opt.log = 0;
    int64_t created = 0, largest = 0;
    int rc = 0;
    const double ours = best_time(3, [&] {
        exact_cleanup(&ctx);
        exact_settings_reset();
        exact_set.eps = std::sqrt(EXACT_EPSDOUBLE);
        exact_set.eps_exponent = std::ilogb(exact_set.eps);
        exact_set.memory_limit = uint64_t(4) << 30;
        rc = exact_enumerate(d, &ctx, opt);
    });
    const uint64_t peak = exact_set.peak_bytes;
    const int64_t final_ours = exact_table_count(exact_table_of(N_OBS - 1));
    exact_cleanup(&ctx);
    size_t final_map = 0;
    const double base = best_time(3, [&] { created = map_enumeration(d, &largest, &final_map); });
    if (rc != 0 || static_cast<size_t>(final_ours) != final_map) {
        std::printf("the enumerations disagree: code %d, %lld against %zu final states\n", rc,
                    static_cast<long long>(final_ours), final_map);
        return 1;
    }
    print_ratio("exact enumeration, condcons", ours, base, "std::unordered_map");
    std::printf("largest generation %lld states, %lld states in all\n", static_cast<long long>(largest),
                static_cast<long long>(created));
    std::printf("states per second: %.3g (ours), %.3g (map); peak pool bytes %llu\n", created / ours,
                created / base, static_cast<unsigned long long>(peak));
    return 0;
}
