// A fit's parameters in a centred basis. A likelihood whose covariates
// enter as x b + c (or x b - cut) depends on x only through its
// deviations once the constant takes up the covariates' levels: with m the
// covariates' means, x b + c = (x - m) b + (c + m b). The estimators
// evaluate the likelihood, its derivatives and the scores on x - m, and the
// maximiser steps in that basis, so that a covariate far from zero (1e7 +
// x) gives the same slopes and errors as x: formed from raw covariates the
// Hessian's slope block would lose its digits to the constant's.
//
// The map from the centred parameters c to the raw ones b is b = A c with
// A = I + E, E holding the terms b[to] += by c[from] (a slope's mean times
// -1 into its equation's constant, or times +1 into each cut point). No
// parameter is both a target and a source, so E E = 0 and A's inverse is
// I - E.
#pragma once
#include <cstdint>
#include <vector>

struct mlk_basis {
    struct term {
        int32_t to, from;
        double by;
    };
    // Per covariate (context column j + 1): the value its deviations are
    // taken from; empty when the fit is not centred.
    std::vector<double> means;
    std::vector<term> terms;

    bool centred() const { return !terms.empty(); }
    // b = A c (k values; b and c may not overlap).
    void to_raw(const double *c, double *b, int32_t k) const;
    // c = A^-1 b.
    void to_basis(const double *b, double *c, int32_t k) const;
    // V (k x k, row stride stride, both triangles) becomes A V A'.
    void cov_to_raw(double *V, int32_t k, int64_t stride) const;
    // A step s in the basis as a step in raw coordinates.
    void step_to_raw(const double *s, double *raw, int32_t k) const { to_raw(s, raw, k); }
};

struct est_centring;

// The fit's variance V in the basis (k x k, row stride stride) and its
// coefficients c there (or null) with the map of raw design rows into it, for
// est_centring_post (est_centred.h): the steps of cov_to_raw. 0 or 909.
int mlk_basis_centring(const mlk_basis &basis, const double *V, int32_t k, int64_t stride, const double *c,
                       est_centring *out);

// The means over the estimation sample (the outcome marker above 0) of
// context columns 1 .. kx of the global syntax context, read with their
// time-series operators: the centring of the covariates. A column whose
// mean is not finite gets 0. 0, 909, or 1 after Break.
int mlk_sample_means(int32_t kx, std::vector<double> *means);

// The basis of a single-equation model: covariates 0 .. kx - 1 centred at
// means, the constant (parameter kx) taking up -means b. Without a
// constant the basis stays raw (the model has nothing to take the levels
// up). 0 or 909.
int mlk_basis_constant(mlk_basis *basis, const std::vector<double> &means, int32_t kx, bool has_cons);
