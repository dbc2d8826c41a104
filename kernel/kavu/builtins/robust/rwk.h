// The robust (sandwich) variance work of _robust_work(): the context that
// the driver fills once per call, the score rows, the observation passes,
// the stage variance kernels and the final scaling. Every pass and kernel
// takes a range of positions [a, b) and writes only its own outputs, so the
// driver can run it once over the whole sample or once per thread with
// private outputs that it adds together in thread order.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>
#include <utility>

#include "kernel/kavu/builtins/kbi_args.h"

struct KavuValue;

struct rwk_ctx {
    std::vector<double> T;           // k: adjusted-weight total of the subpopulation score rows
    bool has_v = false;
    KavuValue *v = nullptr;
    bool has_srs = false;
    KavuValue *v_srs = nullptr, *v_srs_sub = nullptr;
    const KavuValue *order = nullptr, *scores = nullptr;
    int64_t P = 0;
    std::vector<const KavuValue *> cov;   // P entries, null for none
    std::vector<char> cons;               // P flags
    int64_t k = 0;
    bool has_alt = false;
    const KavuValue *scores_alt = nullptr;
    bool has_inuse = false;
    KavuValue *inuse = nullptr;
    const KavuValue *subpop = nullptr, *weight = nullptr;
    bool has_fpc = false;
    const KavuValue *fpc = nullptr;
    bool has_strata = false;
    const KavuValue *strata = nullptr;
    bool has_units = false;
    const KavuValue *units = nullptr;
    std::vector<double> fractions;        // N, by observation: product of earlier stages' fractions
    bool has_post = false;
    const KavuValue *post = nullptr;
    int64_t L = 0;
    std::vector<double> post_size, post_wsum;   // L
    std::vector<double> Z;                // L x k poststratum totals
    double W = 1;
    int64_t m = 0;
    double single_mode = 0;
    bool has_centre = false;
    std::vector<double> centre;           // k
    std::vector<double> strata_n, single_n, certain_n;   // m
    int64_t minus = 0;
    int32_t wtype = 0;
    double mean_w = 1;
    double omit_obs = 0, omit_w = 0;
    int64_t N = 0, Np = 0;
    double D = 0;
    int64_t strata_count = 0, unit_count = 0;
    double n_sub = 0, E = 0;
    bool census = false, single_flag = false;
    int64_t omit_strata = 0;
    bool post_rows = false;               // the design rows are the poststratified ones
};

// x truncated toward zero, saturated outside +-9e18. (The
// per-observation readers below are inline: every pass calls them for
// each observation.)
inline int64_t rwk_trunc(double x)
{
    if (!(std::fabs(x) < 9.0e18)) return x < 0 ? INT64_MIN : INT64_MAX;
    return static_cast<int64_t>(x);
}
// The observation at position p.
inline int64_t rwk_obs(const rwk_ctx &c, int64_t p)
{
    return c.order->rows ? rwk_trunc(kbi_real_flat(c.order, p)) - 1 : p;
}
// The kernel weight of observation i: its weight, times W with poststrata.
inline double rwk_weight(const rwk_ctx &c, int64_t i)
{
    const double w = kbi_real_flat(c.weight, i);
    return c.has_post ? w * c.W : w;
}
// The truncated subpopulation code of observation i.
inline int64_t rwk_code(const rwk_ctx &c, int64_t i) { return rwk_trunc(kbi_real_flat(c.subpop, i)); }

// Score-row builders: out gets the k entries for observation i, code c.
void rwk_score_row(const rwk_ctx &c, int64_t i, int64_t code, double *out);
void rwk_score_row_srs(const rwk_ctx &c, int64_t i, int64_t code, double *out);
void rwk_score_row_post(const rwk_ctx &c, int64_t i, int64_t code, double *out);
// The design rows the driver chose.
void rwk_design_row(const rwk_ctx &c, int64_t i, int64_t code, double *out);
// acc += x * (the design row of observation i); row is work room of k
// elements, used when the row has to be built first.
void rwk_add_design_row(const rwk_ctx &c, int64_t i, int64_t code, double x, double *acc, double *row);

// Poststratum pass over observations [a, b): sizes and weight sums (L each),
// zero[h] set when a size of 0 came before any other size of h, and
// whether every weight is 1. Returns 0, 5 or 6.
int rwk_post_pass(const rwk_ctx &c, int64_t a, int64_t b, double *sizes, char *zero, double *wsums, bool *all_ones);
// Weight totals: D, n_sub, E; with poststrata also T (k) and Z (L x k).
void rwk_totals_pass(const rwk_ctx &c, int64_t a, int64_t b, double *D, double *n_sub, double *E);
void rwk_totals_pass_post(const rwk_ctx &c, int64_t a, int64_t b, double *T, double *D, double *n_sub, double *E,
                          double *Z);
// Adds w_i times the design row of every observation in [a, b) into centre.
void rwk_centre_pass(const rwk_ctx &c, int64_t a, int64_t b, double *work, double *centre);
// The two SRS accumulators (upper triangles) over positions [a, b).
void rwk_srs_pass(const rwk_ctx &c, int64_t a, int64_t b, double *work, double *acc, double *acc_sub);
// Scales, zeroes when the variance is withheld, and mirrors v, v_srs and
// v_srs_sub.
void rwk_finish_variance(rwk_ctx &c);

// What one stage kernel adds up over its range.
struct rwk_stage_out {
    std::vector<double> acc;             // k x k, upper triangle
    double strata_n = 0, certain_n = 0, single_n = 0;
    bool single_flag = false;
    int64_t unit_count = 0, strata_count = 0, omit_strata = 0;
    double omit_obs = 0, omit_w = 0;
    int status = 0;                      // 0, 1 (Break), 7, 8 or 9
};

// The stage-s kernel over positions [a, b): strata and units as the stage
// has them. prev holds the unit numbers of stage s - 1 (by position), cur
// receives those of stage s. poll: this range polls for Break.
void rwk_var_stage_kernel(rwk_ctx &c, int64_t s, bool with_strata, bool with_units, int64_t a, int64_t b,
                          bool poll, const double *prev, double *cur, rwk_stage_out &o);
// K[e][g] += (f (z_e - c_e)) (z_g - c_g) for e <= g; nothing when f <= 0.
void rwk_outer_accumulate(int64_t k, const double *z, const double *centre, double f, double *K);
// Adds the upper triangle of the stage accumulator into v (scaled in
// single-unit mode 2).
void rwk_add_stage(rwk_ctx &c, int64_t s, const double *acc);

// All stages in one sweep, for designs whose every stage has units and
// whose arrays are plain (rwk_fused.cpp).
constexpr int64_t RWK_FUSED_MAX_STAGES = 16;
bool rwk_fused_fits(const rwk_ctx &c);
// What one piece of the sweep adds up.
struct rwk_fused_out {
    std::vector<double> acc;             // m blocks of k x k, upper triangles
    std::vector<double> strata_n, certain_n, single_n;   // m
    std::vector<char> single_flag;       // m
    int64_t unit_count = 0, strata_count = 0, omit_strata = 0;
    double omit_obs = 0, omit_w = 0;
    std::vector<std::pair<int64_t, int64_t>> omitted;   // position ranges of omitted first-stage strata
    // Without first-stage strata: the piece's part of the one first-stage
    // stratum, which the driver closes.
    double nh0 = 0, cnt0 = 0, wsum0 = 0;
    bool contrib0 = false;
    std::vector<double> raw0;            // k x k: sum of the unit totals' outer products
    std::vector<double> pend0;           // m blocks: later stages' sums waiting for its fraction
    std::vector<double> first_unit;      // k: the total of the piece's first unit
    // With totals asked for: the piece's weight totals and whether every
    // first-stage FPC in it is 1.
    double D = 0, n_sub = 0, E = 0;
    bool census = true;
    int status = 0;                      // 0, 1 (Break) or 2 (an FPC fault: the stage kernels decide)
};
// The sweep over the first-stage strata (or units) beginning in [a, b).
// With totals, it also adds up the weight totals and tests for a census.
void rwk_fused_piece(const rwk_ctx &c, int64_t a, int64_t b, bool poll, bool totals, rwk_fused_out &o);
// Runs the sweep over pieces of the n positions on `threads` threads and
// adds its sums into c and v, with totals also D, n_sub, E and census
// (which must start at 0, 0, 0 and true): 0 when done, 1 on a Break, 2 when
// the stage kernels must do the work (c and v are then as they were).
int rwk_fused_stages(rwk_ctx &c, int64_t n, int64_t chunk, int32_t threads, bool totals);
