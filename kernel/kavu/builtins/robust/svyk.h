// The survey estimates of _svy(): totals, means and ratios of p variables
// in G groups, their linearized variance over the sampling stages, the SRS
// variances and the design counts. The context is filled once per call;
// every pass and kernel works on a range of observations [a, b) and writes
// only its own outputs, which the driver adds together in range order.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/kavu/builtins/kbi_args.h"

struct svyk_ctx;
// Fills z (k entries) with the linearized contributions of observation a
// to the estimates, gi its group index (negative outside every group).
using svyk_score_fn = void (*)(double *z, const svyk_ctx &c, int64_t a, int64_t gi);

struct svyk_ctx {
    int32_t kind = 1;                     // 1 total, 2 mean, 3 ratio
    const KavuValue *X = nullptr;         // N x p analysis variables
    int64_t p = 0, G = 0, k0 = 0, k = 0, N = 0;
    std::vector<double> T;                // k0 totals
    std::vector<double> counts, wsums, status;   // G during the passes, k afterwards
    bool has_pre = false;
    const KavuValue *pre = nullptr;
    bool has_marker = false;
    KavuValue *marker = nullptr;
    const KavuValue *group = nullptr;
    bool has_std = false;
    const KavuValue *stdd = nullptr;
    int64_t S = 0;
    bool std_pergroup = false;
    std::vector<double> sw, SWs, U;       // S x G, S x G, S x k0
    const KavuValue *weight = nullptr;
    bool has_fpc = false;
    const KavuValue *fpc = nullptr;
    bool has_strata = false;
    const KavuValue *strata = nullptr;
    bool has_units = false;
    const KavuValue *units = nullptr;
    std::vector<double> fractions;
    bool has_post = false;
    const KavuValue *post = nullptr;
    int64_t L = 0;
    std::vector<double> post_size, post_wsum;   // L
    std::vector<double> PT, PW;           // (L or L x S) x k0, x G
    double o = 1;
    int64_t h = 0;
    double single_mode = 0;
    std::vector<double> centre;           // k
    std::vector<double> strata_n, single_n, certain_n;   // h
    int mult = 0;
    double zc = 0, omit_obs = 0, omit_w = 0, omit_strata = 0;
    double W = 0, in_count = 0, in_weight = 0;
    double strata_count = 0, unit_count = 0;
    bool census = false, single_flag = false;
    svyk_score_fn score = nullptr;        // variance and centre scores
    svyk_score_fn srs_score = nullptr;
};

// x truncated toward zero, saturated at half the 64-bit range outside
// +-9e18 (so that adding 1 cannot overflow).
inline int64_t svyk_trunc(double x)
{
    if (!(std::fabs(x) < 9.0e18)) return x < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
    return static_cast<int64_t>(x);
}
// Observation helpers: weight, group number (truncated), poststratum and
// standard stratum (0-based). The first two are inline: every pass reads
// them for each observation.
inline double svyk_w(const svyk_ctx &c, int64_t a) { return kbi_real_flat(c.weight, a); }
inline int64_t svyk_group(const svyk_ctx &c, int64_t a) { return svyk_trunc(kbi_real_flat(c.group, a)); }
int64_t svyk_post_of(const svyk_ctx &c, int64_t a);
int64_t svyk_std_of(const svyk_ctx &c, int64_t a);

// The score function of each case.
svyk_score_fn svyk_pick_score(const svyk_ctx &c, bool srs);

// Passes (status 0 or a return code 464-467). The poststratum pass sets
// zero[h] when a size of 0 came before any other size of h.
int svyk_post_pass(const svyk_ctx &c, int64_t a, int64_t b, double *wsums, double *sizes, char *zero, bool *all_ones);
// sw_zero[c] says that a standard weight of 0 came before any other in
// cell c.
struct svyk_totals {
    std::vector<double> T, counts, wsums, U, SWs, sw, PT, PW;
    std::vector<char> sw_zero;
    double W = 0, in_count = 0, zc = 0, in_weight = 0;
};
int svyk_totals_pass(const svyk_ctx &c, int64_t a, int64_t b, svyk_totals &t);
// Merges value x into the stored slot by the relative agreement test;
// false when they disagree.
bool svyk_agree(double *slot, double x);
// Returns 1 on a Break (error word set).
int svyk_std_normalize(svyk_ctx &c);
void svyk_group_status(svyk_ctx &c);
void svyk_centre_pass(const svyk_ctx &c, int64_t a, int64_t b, double *z, double *centre);
void svyk_srs_pass(const svyk_ctx &c, int64_t a, int64_t b, double *z, double *A, double *B);
void svyk_finish_estimates(svyk_ctx &c, KavuValue *est);
void svyk_finish_variance(svyk_ctx &c, KavuValue *V, KavuValue *A, KavuValue *B, bool srs);

// Stage kernels.
struct svyk_count_out {
    double units = 0, strata = 0, omit_strata = 0, omit_obs = 0, omit_w = 0;
    double strata_n = 0, certain_n = 0, single_n = 0;
    int status = 0;
};
struct svyk_var_out {
    std::vector<double> acc;   // k x k, upper triangle
    bool single_flag = false;
    int status = 0;
};
void svyk_count_stage(svyk_ctx &c, int64_t s, bool with_strata, bool with_units, int64_t a, int64_t b, bool poll,
                      const double *prev, double *cur, svyk_count_out &o);
void svyk_var_stage(svyk_ctx &c, int64_t s, bool with_strata, bool with_units, int64_t a, int64_t b, bool poll,
                    const double *prev, double *cur, svyk_var_out &o);
void svyk_add_stage(const svyk_ctx &c, int64_t s, const double *acc, KavuValue *V);

// Every stage's counting and variance sweep in one pass, for nested designs
// whose every stage has units (svyk_fused.cpp): 0 when done (the counts in
// c, the stage sums added into V, and when census is not null whether every
// first-stage FPC is 1), 1 on a Break, 2 when the stage kernels must do the
// work (nothing is then changed).
bool svyk_fused_fits(const svyk_ctx &c);
int svyk_fused_stages(svyk_ctx &c, int32_t threads, int64_t chunk, KavuValue *V, bool *census);
