// The factor-analysis results as rotation and scoring read them: the record
// kept as the estimation-class named object "factor" beside the
// estimation-class matrices Ld (unrotated loadings, p x r), L (rotated
// loadings), Psi (uniquenesses), Ev (eigenvalues), Co (the analysed
// correlation or covariance matrix), Mean and SD (of the variables) and the
// name list "Nam" (p names of 129 bytes). After a factor command the state
// of the current estimation results is EST_STATE_FACTOR.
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

struct factor_results {
    double ltolerance = 1e-8;   // relative convergence tolerance of the varimax criterion
    double power = 3;           // promax power
    int32_t nvars = 0;          // p
    int32_t nretained = 0;      // r, the retained factors
    int32_t nrotate = 0;        // k, the factors rotated
    int32_t method = FACTOR_PF;
    int32_t rotation = ROTATE_VARIMAX;
    int32_t bartlett = 0;       // Bartlett scoring requested
    int32_t nscores = 0;        // m, the scoring columns
    int32_t userotated = 0;     // score from the rotated loadings
    uint8_t covariance = 0;     // principal components of the covariance matrix
    uint8_t constant = 1;       // centre the variables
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

// One block of the loadings table, factors first .. end-1 of the matrix of
// that estimation-class name: kind 0 unrotated ("Factor Loadings", or
// "Eigenvectors" for principal components), 1 rotated ("Rotated Factor
// Loadings"), 2 scoring coefficients ("Scoring Coefficients"); with uniq the
// uniqueness column from Psi. The Break flag, or 950.
int factor_display_loadings(const factor_results *rec, int kind, int first, int end, bool uniq, const char *matrix);
