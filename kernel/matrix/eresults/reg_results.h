// The record of the last linear regression (the estimation-kind object
// "regress", attribute word k, the number of coefficients) and the options
// record of one _regress run. The least-squares and two-stage fits write
// the record; the display, the predictions, the tests, the variance
// readers and _qreg read it. Its layout is fixed: other code reads single
// fields by their byte offsets (the residual variance at 40, the residual
// degrees of freedom at 112).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct reg_results {
    double sum_y;        // weighted sum of y
    double yy;           // y'y, about the mean in deviation form, raw otherwise
    double rss;
    double tss;
    double mss;
    double mse;
    double r2;
    double r2_a;
    double F;
    double unused[4];    // not used by the least-squares fits (_qreg keeps its sums here)
    double N;
    int64_t df_r;
    int64_t df_t;        // total degrees of freedom
    int32_t rank;
    int32_t df_m;
    int32_t stepwise;    // 0 or more for a stepwise fit, -1 otherwise
    char depvar[129];
    char depop[20];      // the time-series operator text of the dependent variable
    uint8_t constant;
    uint8_t hascons;
    uint8_t nonfw;       // a weight whose effective kind is not fweight
    uint8_t deviation;   // cross products about the means
    uint8_t spare[4];    // further flags, 0
};
static_assert(offsetof(reg_results, mse) == 40, "readers take the residual variance at byte 40");
static_assert(offsetof(reg_results, N) == 104, "N follows the four unused words");
static_assert(offsetof(reg_results, df_r) == 112, "readers take df_r at byte 112");
static_assert(offsetof(reg_results, depvar) == 140, "the names follow the integers");
static_assert(sizeof(reg_results) == 304, "the saved record is 304 bytes, as the Kavu object bridge lays it out");

// The options of one _regress run, filled by the command and read by the
// fits.
struct reg_options {
    int64_t dof = -1;          // dof(); -1 when not given
    int32_t absorb_var = 0;    // absorb(); 0 when not given
    int64_t absorb_groups = 0; // written by the accumulation
    uint8_t fe = 0;
    uint8_t means = 0;
    uint8_t constant = 1;      // 0 with noconstant; forced on by hascons
    uint8_t hascons = 0;
    uint8_t bmat = 0;
    uint8_t rssmat = 0;        // forced on by tsscons
    uint8_t format = 1;
    uint8_t mse1 = 0;
    uint8_t tsscons = 0;
    uint8_t checkorder = 1;
    uint8_t optsweep = 0;
    // An anova fit: the cross products keep the base levels' columns, so
    // that "H" holds the whole design's estimable functions.
    uint8_t anova_extras = 0;
    char depname[370] = "";
    // Written by the accumulation of a hascons fit: the coefficient index
    // of the column that takes the constant (-1 for none), the constant
    // part of its values and its coefficients on the kept columns (by
    // coefficient index; empty for none); the fit runs with a constant
    // and puts the constant's estimate there.
    int32_t cons_col = -1;
    double cons_value = 0.0;
    std::vector<double> cons_coef;
};

// N as an integer: truncated toward zero, saturated to the 64-bit range.
int64_t reg_n_int(double N);
// Writes the statistics of a fit into the record.
void reg_results_fit(reg_results *r, double rss, double tss, double mss, double mse, double r2, double r2_a,
                     double F, int64_t df_r, int64_t df_t, int32_t rank, int32_t df_m);

// The record of the last regression copied into *out; false when there is
// none (or it is too short).
bool reg_results_get(reg_results *out);
// Writes *r into the "regress" object (created with attribute word k when
// absent or of another size). 0, or 950 when the object cannot be made.
int reg_results_put(const reg_results *r, int32_t k);
// The multiplier of the stored unscaled variance of the classical linear
// fits: the record's mse (1 without a record).
double reg_variance_multiplier();
// Whether the coefficient tables hide an omitted constant: the fit was
// asked with hascons (the user's own constant-like column stays).
bool reg_hides_omitted_cons();
