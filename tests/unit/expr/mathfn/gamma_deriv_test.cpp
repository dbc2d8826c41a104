// The incomplete gamma integral and its derivatives against mpmath
// (tests/ref/gamma_deriv_ref.py): integer and non-integer shapes, arguments
// on both sides of x = a + 1, to 1e-12 relative, beyond what the stored
// (rounded) coefficients of digamma and trigamma leave: digamma is off by
// up to 4.1e-13 and trigamma by up to 1.9e-11 (at half-integer shapes),
// and those enter the a-derivatives multiplied by P, Q or the density.
// The grid holds integer shapes with x >= a + 1, where the continued
// fraction for Q ends at a zero coefficient while its derivatives have not
// converged (dgammapda(2, 3) was -0.19765359004976918 for
// -0.19742541957920247).
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/expr/mathfn/gamma_deriv.h"

namespace {

struct gamma_ref {
    double a, x;
    double dpda, dpdada, dpdx, dpdxdx, dpdadx, p;
};

const gamma_ref REF[] = {
#include "tests/unit/expr/mathfn/gamma_deriv_ref.inc"
};

// What the rounded digamma and trigamma may add to the error (absolute).
constexpr double PSI_ERR = 5e-13, PSI1_ERR = 2.5e-11;

TEST(GammaDeriv, ValueAndDerivativesMatchMpmath)
{
    constexpr double TOL = 1e-12;
    for (const gamma_ref &r : REF) {
        // The digamma and trigamma errors enter the a-derivatives
        // multiplied by P where the series is used and by Q where the
        // continued fraction is; the second derivative's digamma error
        // also by 2 |ln x - digamma(a)| and twice the first derivative.
        const double F = (r.x < r.a + 1 || r.x < 1) ? r.p : 1 - r.p;
        const double spread = 2 * std::fabs(std::log(r.x) - bif_digamma(r.a));
        const double psi2 = F * (PSI1_ERR + PSI_ERR * spread) + 2 * PSI_ERR * std::fabs(r.dpda);
        const struct {
            const char *name;
            double got, want, psi;
        } cases[] = {
            {"dgammapda", bif_dgammapda(r.a, r.x), r.dpda, F * PSI_ERR},
            {"dgammapdada", bif_dgammapdada(r.a, r.x), r.dpdada, psi2},
            {"dgammapdx", bif_dgammapdx(r.a, r.x), r.dpdx, 0},
            {"dgammapdxdx", bif_dgammapdxdx(r.a, r.x), r.dpdxdx, 0},
            {"dgammapdadx", bif_dgammapdadx(r.a, r.x), r.dpdadx, PSI_ERR * r.dpdx},
            {"_gammap_old", bif_gammap_old(r.a, r.x), r.p, 0},
        };
        for (const auto &c : cases)
            EXPECT_LE(std::fabs(c.got - c.want), TOL * std::fabs(c.want) + c.psi)
                << c.name << "(" << r.a << ", " << r.x << ") = " << c.got << ", want " << c.want;
    }
}

}  // namespace
