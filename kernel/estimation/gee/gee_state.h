// The generalized estimating equations kernels: one pass of the GEE cross
// products over the panels (_GEEBT), the working correlation from its
// parameters (_GEERC) and the residuals' correlation statistics (_GEEUC).
// The estimator program iterates; these commands never solve or test
// convergence. Model settings come from the global macros S_X_link,
// S_X_mvar, S_X_corr, S_X_con, S_X_nba and S_X_pow.
#pragma once
#include <cstdint>

#include "kernel/matrix/store/mat_store.h"

constexpr int GEE_TEXT_SIZE = 129;  // 128 characters and the NUL

// Link codes of S_X_link.
enum : int32_t {
    GEE_LINK_LOG = 1,
    GEE_LINK_LOGIT = 2,
    GEE_LINK_RECIP = 3,
    GEE_LINK_PROBIT = 4,
    GEE_LINK_IDENTITY = 5,
    GEE_LINK_CLOGLOG = 6,
    GEE_LINK_NBINOM = 7,
    GEE_LINK_POWER = 8,
    GEE_LINK_OPOWER = 9,
};

// Family codes of S_X_mvar (0: a word outside the table).
enum : int32_t {
    GEE_FAM_POISS = 1,
    GEE_FAM_BINOM = 2,
    GEE_FAM_GAMMA = 3,
    GEE_FAM_GAUSS = 4,
    GEE_FAM_NBINOM = 5,
    GEE_FAM_IGAUSS = 6,
};

// Correlation codes of S_X_corr, c() and ty().
enum : int32_t {
    GEE_CORR_OTHER = 0,
    GEE_CORR_INDEP = 1,
    GEE_CORR_EXCHAN = 2,
    GEE_CORR_STATM = 3,
    GEE_CORR_ARM = 4,
    GEE_CORR_NONST = 5,
    GEE_CORR_UNSTR = 6,
    GEE_CORR_FIXED = 7,
};

// The work record of one _GEEBT call.
struct gee_state {
    int32_t mui_var = 0, n_var = 0, w_var = 0, y_var = 0, score_var = 0, by_var = 0, t_var = 0;
    int32_t score_flag = 0;   // variables score() named; non-zero: scores requested
    int32_t p = 0, n = 0;     // coefficients (covariates + constant); n()
    int32_t k = 0;            // covariate design columns
    double scale = 0;         // running Pearson sum of the scale pass
    double k_nb = 0, pw = 0;  // S_X_nba, S_X_pow
    int32_t link = GEE_LINK_IDENTITY, family = 0, corr = 0;
    uint8_t robust = 0;
    char phi_name[GEE_TEXT_SIZE] = {}, link_word[GEE_TEXT_SIZE] = {}, family_word[GEE_TEXT_SIZE] = {},
         corr_word[GEE_TEXT_SIZE] = {}, con_word[GEE_TEXT_SIZE] = {}, b1_name[GEE_TEXT_SIZE] = {},
         r_name[GEE_TEXT_SIZE] = {}, xx_name[GEE_TEXT_SIZE] = {}, xy_name[GEE_TEXT_SIZE] = {};
    // The one work block: four vectors of matsize doubles, then the
    // matsize x matsize work matrix (row stride matsize).
    double *work = nullptr;
    double *z = nullptr, *v = nullptr, *s = nullptr, *q = nullptr;
    int64_t stride = 0;       // matsize
    matrix_handle b1, rinv, cmat, R, xy, xx;
    uint8_t constant = 1, fwt = 0;
    uint8_t *pattern = nullptr;  // n bytes: the slot pattern "12rinv" belongs to
    // Row-major full copies of what the panel loop reads most: R^-1 of the
    // current pattern (n x n) and b1 (p); refreshed with "12rinv".
    double *rinv_full = nullptr;
    double *b1_row = nullptr;
    // Per-observation scratch of the panel loop (matsize entries each):
    // the panel's weights and the slot flags.
    double *wts = nullptr;
    uint8_t *flags = nullptr;
    int32_t *idx = nullptr;   // the filled slots in ascending order (n entries)
    // The panel's cells (matsize entries each): linear predictor,
    // response, binomial denominator and weight.
    double *eta = nullptr, *yv = nullptr, *nv = nullptr, *wv = nullptr;
    // Plain covariates read straight from the records (null: the design
    // columns through the factor-variable list).
    const int32_t *cols = nullptr;
    // The sums of the pass, held here and stored into xx() and xy() when
    // the pass ends (also when it stops early): p x p each, row-major.
    double *xx_acc = nullptr, *xy_acc = nullptr;
    uint8_t need_n = 0;       // link or family reads the binomial denominator
};

// Names of the kernel matrices of a _GEEBT call (user names cannot begin
// with a digit).
extern const char GEE_RINV_NAME[];  // "12rinv"
extern const char GEE_C_NAME[];     // "0"

int32_t gee_link_code(const char *word);
int32_t gee_family_code(const char *word);
int32_t gee_corr_code(const char *word);
// The kernels read and write numbers only: 109 (type mismatch) when one of
// the count variables (0 entries skipped) holds strings, else 0.
int gee_require_numeric(const int32_t *vars, int count);

// One panel, observations first..last (1-based). 0 or a return code.
int gee_fit(gee_state *g, int64_t first, int64_t last);
// Makes "12rinv" the inverse of the sub-block of R the panel's slots select
// (recomputed only when the slot pattern changes). 0, 9651, 909 or 950.
int gee_rinv_update(gee_state *g, int64_t first, int64_t last);
