// The exact logistic and Poisson enumeration: the observations of a run,
// the conditioning context with the feasibility bounds of the conditioned
// covariates, and the engine that builds the distribution of the
// sufficient statistics one observation at a time in the two generation
// tables of exact_store.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The observations of a run, in order, as the command read them (the ones
// an if condition excludes are left out). Values may be missing: the
// passes check them.
struct exact_data {
    int32_t k = 0;                  // covariates
    std::vector<int64_t> obs;       // observation numbers, for the messages
    std::vector<double> y, w, a, g; // outcome, weight, exposure, group value
    std::vector<double> x;          // n x k, row-major
    bool has_exposure = false, has_group = false;
    int64_t n() const { return static_cast<int64_t>(y.size()); }
    const double *row(int64_t j) const { return x.data() + j * k; }
};

// One conditioned covariate.
struct exact_condvar {
    uint8_t binary = 1;
    int32_t cov = 0;
    double pos_left = 0, neg_left = 0;
    double max_left = 0, min_left = 0;
    double total = 0, done = 0;
    std::vector<double> pair_11, pair_10, pair_01, pair_min1;
};

struct exact_ctx {
    int32_t n_condvars = 0;
    int32_t group_mode = 0;         // 0 none, 1 same group, 2 a new group opens
    int32_t n_binary = 0;
    std::vector<exact_condvar> entries;
    std::vector<double> yx;         // observed statistics
    double sum_wy = 0, sum_w = 0;
    double group_sy = 0, group_n = 0, group_done = 0;
    double max_freq = 0;
    // The group arrays: each group's sum of w*y and of w.
    std::vector<double> g_sy, g_n;
    int32_t group_index = -1;       // current group during the enumeration
    double group_last = 0;
    double y_max = 0;               // largest group sum of w*y (T without groups)
};

struct exact_options {
    int32_t condcons = 0;
    int32_t log = 1;
    std::vector<int32_t> condvars;  // covariate positions, 0-based
};

// Values of the system's numeric constants the enumeration uses.
constexpr double EXACT_SMALLEST = 0x1p-1022;                // smallest normal double
constexpr double EXACT_MAXDOUBLE = 0x1.fffffffffffffp+1022; // largest non-missing double
constexpr double EXACT_MINDOUBLE = -0x1.fffffffffffffp+1022;
constexpr double EXACT_EPSDOUBLE = 0x1p-52;
constexpr double EXACT_DOT = 0x1p1023;                      // "."
// The largest predicted generation size the tables are sized for.
constexpr double EXACT_PREDICT_CAP = 60000011.0;

inline bool exact_missing(double v) { return !(v < EXACT_DOT); }

// Sets up the conditioned covariates and yx. 0 or 111 (not a covariate).
int exact_condvars_parse(exact_ctx *ctx, const std::vector<int32_t> &positions, int32_t k);
void exact_condvars_free(exact_ctx *ctx);

// The group pass and the totals pass, with their messages: 0, 416, 459, 498.
int exact_group_pass(const exact_data &d, exact_ctx *ctx, const exact_options &opt);
int exact_totals_pass(const exact_data &d, exact_ctx *ctx);
// The pair sums of the binary conditioned covariates.
void exact_pair_pass(const exact_data &d, exact_ctx *ctx);

// Updates the bounds for processed observation j (0-based in d).
void exact_bounds_advance(const exact_data &d, int64_t j, exact_ctx *ctx, double w);
// 1 when the state can still reach the observed statistics, else 0.
int exact_state_feasible(const exact_ctx *ctx, const double *v, double sg, double s);

// The predicted number of states of the next generation from the sizes
// and counts of the two tables, capped at EXACT_PREDICT_CAP.
double exact_predict_size(int32_t size_prev, int32_t size_next, int64_t count_prev, int64_t count_next);

// Builds the weight table; 0, 459 (Poisson total too large, after its
// message) or 909.
int exact_weight_table(exact_ctx *ctx, double wmax);
void exact_weight_table_free();
// Puts the all-zero initial state into the table before processed
// observation 0. 0 or the store's code.
int exact_initial_state(exact_ctx *ctx);
// The step for processed observation j (0-based) into the table of its
// parity (observation 0 extends the initial state, whose Poisson frequency
// 0 stands for 1). 0 or a code after its messages.
int exact_step(const exact_data &d, int64_t j, exact_ctx *ctx);
// The table holding the generation after processed observation j.
inline int exact_table_of(int64_t j) { return static_cast<int>((j + 1) & 1); }

// Everything from the group pass to the last generation: 0 or a code after
// its messages (the final messages of the code not yet printed).
int exact_enumerate(const exact_data &d, exact_ctx *ctx, const exact_options &opt);
// The closing messages of a failed run ("computations aborted
// unexpectedly" and the like); nothing for the other codes.
void exact_final_messages(int rc);
// Releases everything a run holds.
void exact_cleanup(exact_ctx *ctx);
