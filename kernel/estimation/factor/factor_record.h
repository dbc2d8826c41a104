// The factor-analysis results that factor_cmd8 leaves and that its replay,
// rotation and scoring read: the record kept as the estimation-class named
// object "factor" beside the estimation-class matrices Ld (unrotated
// loadings, or eigenvectors, p x k_f), L (rotated loadings), Psi
// (uniquenesses), Psibest (starting uniquenesses), Ev (eigenvalues, or the
// variances of maximum-likelihood factors followed by missing values), Co
// (the analysed correlation or covariance matrix), Mean and SD (of the
// variables), the name list "Nam" (p names of 129 bytes) and, after a
// maximum-likelihood fit, its fit context "facml". After a factor command
// the state of the current estimation results is EST_STATE_FACTOR.
#pragma once
#include <cstdint>

constexpr int EST_STATE_FACTOR = 7;
constexpr int FACTOR_NAME_BYTES = 129;

enum : int32_t {
    FACTOR_PC = 0,    // principal components
    FACTOR_PCF = 1,   // principal-component factors
    FACTOR_PF = 2,    // principal factors
    FACTOR_ML = 3,    // maximum likelihood
    FACTOR_IPF = 4,   // iterated principal factors
};
enum : int32_t { ROTATE_VARIMAX = 1, ROTATE_PROMAX = 2 };

// The record of one factor analysis. The fit fills the first block (a fit
// starts from a zeroed record); rotation and scoring add their options and
// outcomes in the second. k_f is the number of retained factors that
// rotation and scoring read.
struct factor_results {
    // --- the fit ---
    double mineigen = 0;        // eigenvalue a retained factor must exceed
    double best_crit = 0;       // ML: smallest criterion of the current run
    double ll_0 = 0;            // ML: log likelihood of the independence model
    int64_t N = 0;              // observations (integer part of the count)
    double *work = nullptr;     // ML: square roots of the uniquenesses during a fit; null when stored
    int32_t nvars = 0;          // p, the variables analysed after zero-variance drops
    int32_t k_f = 0;            // factors requested, then retained
    int32_t k_f_kept = 0;       // the retained number (principal methods)
    int32_t method = FACTOR_PF;
    int32_t n_eval = 0;         // ML: evaluations in the current run
    int32_t citerate = -1;      // ipf passes beyond the first; -1 until converged
    int32_t protect = 0;        // ML verification runs; -1 random starting values
    uint8_t covariance = 0;     // principal components of the covariance matrix
    uint8_t format = 1;         // the means table uses the display formats
    uint8_t constant = 1;       // centre the variables
    uint8_t means = 0;          // print the means table
    uint8_t boundary_hit = 0;   // ML: a uniqueness reached a bound during the run
    uint8_t auto_factors = 0;   // the number of factors was not given
    // --- rotation and scoring ---
    double ltolerance = 1e-8;   // relative convergence tolerance of the varimax criterion
    double power = 3;           // promax power
    int32_t nrotate = 0;        // k, the factors rotated
    int32_t rotation = ROTATE_VARIMAX;
    int32_t bartlett = 0;       // Bartlett scoring requested
    int32_t nscores = 0;        // m, the scoring columns
    int32_t userotated = 0;     // score from the rotated loadings
    uint8_t coinverted = 0;     // Co already holds its inverse
    uint8_t scorevars = 0;      // new score variables were given
    uint8_t rotated = 0;        // a rotation was completed
    uint8_t trace = 0;          // print the criterion at every iteration
    uint8_t horst = 0;          // Horst (Kaiser) row normalisation
};

// Copies the stored record into out; false when there is none.
bool factor_results_read(factor_results *out);
// Stores the record (replacing the earlier one); 0 or 950.
int factor_results_write(const factor_results &rec);
// The i-th (0-based) analysed variable's name from "Nam"; "" when absent.
const char *factor_var_name(int i);

// One block of the loadings table, columns first .. end-1 of the matrix
// chosen by kind: 0 the fit's loadings "Ld" ("Factor Loadings", or
// "Eigenvectors" for principal components), 1 rotated loadings "L"
// ("Rotated Factor Loadings"), 2 scoring coefficients "B" ("Scoring
// Coefficients"); with uniq the uniqueness column from "Psi". first = end
// with uniq gives the uniquenesses alone. 0, the Break code, or 950 when
// "Nam" is absent.
int factor_display_loadings(const factor_results *rec, int kind, int first, int end, bool uniq);
// The eigenvalue table of a fit from "Ev", which also leaves the first 13
// eigenvalues in r(lambda1) .. r(lambda13) and legacy slots 7 to 19. 0 or
// the Break code.
int factor_eigen_table(const factor_results *rec);
