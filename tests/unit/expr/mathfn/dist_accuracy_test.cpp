// Accuracy of the distribution and special-function kernels against
// values computed independently (dist_reference.py: mpmath, numpy and
// scipy), with the tolerance each algorithm meets, and the quadrature
// rules against numpy and scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/expr/mathfn/quadrature.h"
#include "kernel/expr/mathfn/dist_beta.h"
#include "kernel/expr/mathfn/dist_binomial.h"
#include "kernel/expr/mathfn/dist_gamma.h"
#include "kernel/expr/mathfn/dist_mvnormal.h"
#include "kernel/expr/mathfn/dist_noncentral.h"
#include "kernel/expr/mathfn/dist_normal.h"
#include "kernel/expr/mathfn/dist_srange.h"
#include "kernel/expr/mathfn/gamma_deriv.h"
#include "kernel/expr/mathfn/hyp2f1.h"
#include "kernel/interp/core/mem_block.h"
#include "tests/unit/expr/mathfn/dist_reference_values.inc"

namespace {

const double DOT = 0x1p1023;

struct ref_row {
    const char *table;
    double a[4];
    double want;
};

const ref_row rows[] = {DIST_REFERENCE_ROWS};

struct quad_row {
    const char *rule;
    int n, i;
    double node, weight;
};

const quad_row quad_rows[] = {QUAD_REFERENCE_ROWS};

// A missing degrees of freedom is written -1 in the reference rows.
double df_arg(double d) { return d < 0 ? DOT : d; }

// The computed value and the tolerance (relative unless abs_tol) for one row.
bool evaluate(const ref_row &r, double *got, double *tol, bool *abs_tol)
{
    const double *a = r.a;
    const std::string t = r.table;
    *abs_tol = false;
    *tol = 1e-13;
    if (t == "R_pbeta" || t == "R_pbetatail") {
        // The same published algorithm: agreement to the last digits.
        *got = t == "R_pbeta" ? bif_ibeta(a[0], a[1], a[2]) : bif_ibetatail(a[0], a[1], a[2]);
        *tol = 1e-15;
    } else if (t == "ibeta") *got = bif_ibeta(a[0], a[1], a[2]);
    else if (t == "ibetatail") *got = bif_ibetatail(a[0], a[1], a[2]);
    else if (t == "F") *got = bif_F(a[2], a[0], a[1]);
    else if (t == "Ftail") *got = bif_Ftail(a[2], a[0], a[1]);
    else if (t == "t") {
        *got = bif_t(a[0], a[1]);
        *tol = 1e-12;
    } else if (t == "ttail") {
        *got = bif_ttail(a[1], a[0]);
        *tol = 1e-12;
    } else if (t == "gammap") *got = bif_gammap(a[0], a[1]);
    else if (t == "gammaptail") *got = bif_gammaptail(a[0], a[1]);
    else if (t == "poisson") *got = bif_poisson(a[0], a[1]);
    else if (t == "poissonp") *got = bif_poissonp(a[0], a[1]);
    else if (t == "binomial" || t == "binomialp") {
        *got = t == "binomial" ? bif_binomial(a[0], a[1], a[2]) : bif_binomialp(a[0], a[1], a[2]);
        // Near 1e-289 the beta ratio's exponent of about -665 keeps 12
        // digits (the published algorithm gives the same bits elsewhere:
        // see the R_pbetatail row of (6, 995, 0.5)).
        if (r.want < 1e-280) *tol = 2e-12;
    }
    else if (t == "nbinomial") *got = bif_nbinomial(a[0], a[1], a[2]);
    else if (t == "hypergeometric" || t == "hypergeometricp") {
        *got = t == "hypergeometric" ? bif_hypergeometric(a[0], a[1], a[2], a[3])
                                     : bif_hypergeometricp(a[0], a[1], a[2], a[3]);
        // Above N = 10,000 the point probability comes from a sum of nine
        // log-gamma values of size N ln N, which keeps about N eps.
        if (a[0] > 10000) *tol = 1e-10;
    }
    else if (t == "normal") {
        *got = normal_cdf(a[0]);
        *tol = 1e-14;
    } else if (t == "lnnormal") {
        *got = lnnormal_cdf(a[0]);
        *tol = 1e-14;
    } else if (t == "digamma" || t == "trigamma") {
        // The stored 11- and 12-digit coefficients; trigamma above 2.5
        // subtracts the recurrence's sum from a value near 1, which can
        // double the relative error of the small result.
        *got = t == "digamma" ? bif_digamma(a[0]) : bif_trigamma(a[0]);
        *tol = t == "digamma" ? 1e-12 : 2e-12;
    } else if (t == "hyp2f1") {
        *got = bif_hyp2f1(a[0]);
        *tol = 1e-12;
    } else if (t == "binormal") {
        *got = binormal_cdf(a[0], a[1], a[2]);
        *tol = 1e-13;
        *abs_tol = true;
    } else if (t == "nt" || t == "nttail" || t == "nchi2" || t == "nchi2tail" || t == "nibeta" || t == "nF") {
        *tol = 1e-10;
        if (t == "nt") *got = bif_nt(a[0], a[1], a[2]);
        else if (t == "nttail") *got = bif_nttail(a[0], a[1], a[2]);
        else if (t == "nchi2") *got = bif_nchi2(a[0], a[1], a[2]);
        else if (t == "nchi2tail") *got = bif_nchi2tail(a[0], a[1], a[2]);
        else if (t == "nibeta") *got = bif_nibeta(a[0], a[1], a[2], a[3]);
        else *got = bif_nF(a[0], a[1], a[2], a[3]);
    } else if (t == "srange") {
        *got = bif_srangeprob(a[0], a[1], df_arg(a[2]), a[3]);
        *tol = 1e-9;
        *abs_tol = true;
    } else if (t == "dunnett_rule") {
        *got = bif_dunnettprob(a[0], df_arg(a[1]), a[2]);
        *tol = 1e-12;
        *abs_tol = true;
    } else if (t == "dunnett_exact") {
        // The 12-point Hermite rule's own error: below 1e-6 for one
        // comparison and for finite df, up to 1.3e-5 for five.
        *got = bif_dunnettprob(a[0], df_arg(a[1]), a[2]);
        *tol = a[0] == 1 || a[1] > 0 ? 1e-6 : 2e-5;
        *abs_tol = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

TEST(DistAccuracy, AgainstIndependentReference)
{
    int checked = 0;
    for (const ref_row &r : rows) {
        double got, tol;
        bool abs_tol;
        ASSERT_TRUE(evaluate(r, &got, &tol, &abs_tol)) << r.table;
        const double err = abs_tol ? std::fabs(got - r.want) : std::fabs(got - r.want) / std::fabs(r.want);
        EXPECT_LE(err, tol) << r.table << "(" << r.a[0] << ", " << r.a[1] << ", " << r.a[2] << ", " << r.a[3]
                            << ") = " << got << ", want " << r.want;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(DistAccuracy, QuadratureRules)
{
    const char *last_rule = "";
    int last_n = 0;
    double *q = nullptr;
    for (const quad_row &r : quad_rows) {
        if (std::strcmp(r.rule, last_rule) != 0 || r.n != last_n) {
            mem_free(q);
            const std::string name = r.rule;
            if (name == "legendre") q = quad_gauss_legendre(r.n);
            else if (name == "hermite") q = quad_gauss_hermite(r.n);
            else if (name == "laguerre0") q = quad_gauss_laguerre(r.n, 0);
            else if (name == "laguerre05") q = quad_gauss_laguerre(r.n, 0.5);
            else q = quad_gauss_laguerre(r.n, 2);
            ASSERT_NE(q, nullptr) << r.rule << " " << r.n;
            last_rule = r.rule;
            last_n = r.n;
        }
        const bool legendre = std::strcmp(r.rule, "legendre") == 0;
        EXPECT_NEAR(q[r.i], r.node, 1e-13 * std::fmax(1, std::fabs(r.node))) << r.rule << " n=" << r.n << " i=" << r.i;
        EXPECT_NEAR(q[r.n + r.i], r.weight, (legendre ? 1e-9 : 1e-11) * std::fabs(r.weight))
            << r.rule << " n=" << r.n << " i=" << r.i;
    }
    mem_free(q);
}
