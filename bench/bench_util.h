// Helpers shared by the benchmarks: wall-clock timing, the processors
// setting, timed command lines through the dispatcher, and a started
// dataset with its command-line buffer.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/strval.h"
#include "kernel/winhost/area_registration.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/flow/prefix_cmds.h"
#if KORVA_PARALLEL
#include <omp.h>
#endif

inline double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A xorshift generator of doubles in [-0.5, 0.5), the same sequence in
// every benchmark.
struct bench_uniform {
    uint64_t x = 0x9E3779B97F4A7C15ull;
    double operator()()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<double>(x >> 11) * 0x1p-53 - 0.5;
    }
};

// The best of runs timings of f().
template <typename F>
double best_time(int runs, F f)
{
    double best = 1e30;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

// A plain OpenMP loop for the hand-written baselines: f(thread, c) for
// c < count, each block of `block` items handed to the next free of nt
// threads (with nt 1, the calling thread alone).
template <typename F>
void bench_omp_for(int nt, int64_t count, int block, F &&f)
{
#if KORVA_PARALLEL
    if (nt > 1) {
#pragma omp parallel for num_threads(nt) schedule(dynamic, block)
        for (int64_t c = 0; c < count; ++c) f(omp_get_thread_num(), c);
        return;
    }
#endif
    (void)nt;
    (void)block;
    for (int64_t c = 0; c < count; ++c) f(0, c);
}

// One line of a benchmark: our time, the baseline's and their ratio.
inline void print_ratio(const char *what, double ours, double base, const char *against)
{
    std::printf("%-34s %8.3f s   %-22s %8.3f s   ratio %6.2f\n", what, ours, against, base, ours / base);
}

// The machine's load when a benchmark starts: speed-ups need idle cores.
inline void bench_print_load()
{
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        char buf[128] = {};
        if (std::fgets(buf, sizeof buf, f)) std::printf("load average at the start: %s", buf);
        std::fclose(f);
    }
}

inline void set_processors(int n)
{
    par.processors = n;
    par_set_processors(n);
}

// Runs one command line quietly; its time in seconds, negative on failure.
inline double timed(const std::string &line)
{
    interp.quiet_level = 5;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = cmd_exec_builtin_string(line.c_str());
    const double t = seconds_since(t0);
    interp.quiet_level = 0;
    if (rc) {
        std::printf("%s: r(%d)\n", line.c_str(), rc);
        return -1;
    }
    return t;
}

// Best of three runs of a command; drop_after: the variable count to cut
// back to after each run (0: keep what the command made).
inline double best_of(const std::string &line, dsa_store *s, uint32_t drop_after)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k) {
        const double t = timed(line);
        if (t < 0) return t;
        best = std::min(best, t);
        if (drop_after) {
            dsa_drop_vars_after(s, drop_after, 0);
            dsa_mirror_load(s);
        }
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    return best;
}

// The registered areas, the macro store, a command-line buffer, the string
// pools and a started current dataset of n observations without variables; null on failure.
inline dsa_store *bench_store_start(int64_t n, uint32_t k_max = 0)
{
    // The areas' commands and built-in functions, as the program's start-up
    // registers them.
    areas_register();
    if (mac_capacity_ensure()) return nullptr;
    static std::vector<char> line(mac_line_capacity());
    interp.cmdline = line.data();
    interp.line_cap = mac_line_capacity();
    if (dsa_system_init()) return nullptr;
    strval_pools_start(8);
    dsa_store *s = dsa_create(1, 0);
    if (s && k_max) s->K_max = k_max;
    if (!s || dsa_start(s)) return nullptr;
    if (dsa_add_obs(s, n, 1)) return nullptr;
    return s;
}

// A one-observation dataset of nvars - 3 float variables v1, v2, … (the
// benchmarks' three generates bring it to nvars), for the variable lists;
// null, with the reason printed, when it cannot be made.
inline dsa_store *bench_wide_store(int nvars)
{
    ksettings.maxvar = nvars;
    dsa_store *s = bench_store_start(1, (uint32_t)std::min(nvars, 120000));
    if (!s) {
        std::printf("no dataset\n");
        return nullptr;
    }
    for (int k = 1; k <= nvars - 3; ++k)
        if (int rc = dsa_add_var(s, ST_FLOAT, ("v" + std::to_string(k)).c_str(), "%9.0g")) {
            std::printf("variable %d not added: r(%d)\n", k, rc);
            return nullptr;
        }
    dsa_mirror_load(s);
    interp.committed_vars = (int32_t)s->K;
    return s;
}
