// One draw of each variate from the random-variate library.
#include "kernel/expr/rvlib/rng_variates.h"

#include "kernel/expr/rvlib/rv_library.h"

namespace {

constexpr double MISSING = 0x1p1023;

template <class Fill>
double one(Fill fill)
{
    double x = MISSING;
    fill(&x);
    return x;
}

}  // namespace

// The checks of rnormal() (missing s or m, s < 0, m below mindouble; m
// itself without a draw for s below the smallest normal double) are those
// of the library's checking entry.
double bif_rnormal(double m, double s, int g) { return one([&](double *x) { rv_normal_entry(m, s, 1, x, 1, g); }); }
double bif_rbeta(double a, double b, int g) { return one([&](double *x) { rv_beta(a, b, 1, x, 1, g); }); }
double bif_rgamma(double a, double b, int g) { return one([&](double *x) { rv_gamma(a, b, 1, x, 1, g); }); }
double bif_rchi2(double df, int g) { return one([&](double *x) { rv_gamma(df / 2, 2, 1, x, 1, g); }); }
double bif_rt(double df, int g) { return one([&](double *x) { rv_t(df, 1, x, 1, g); }); }
double bif_rpoisson(double m, int g) { return one([&](double *x) { rv_poisson(m, 1, x, 1, g); }); }
double bif_rbinomial(double n, double p, int g) { return one([&](double *x) { rv_binomial(n, p, 1, x, 1, g); }); }
double bif_rhypergeometric(double N, double K, double n, int g)
{
    return one([&](double *x) { rv_hypergeometric(N, K, n, 1, x, 1, g); });
}
double bif_rnbinomial(double n, double p, int g) { return one([&](double *x) { rv_nbinomial(n, p, 1, x, 1, g); }); }
double bif_rlogistic(double m, double s, int g) { return one([&](double *x) { rv_logistic(m, s, 1, x, 1, g); }); }
double bif_rweibull(double a, double b, double c, int g)
{
    return one([&](double *x) { rv_weibull(a, b, c, 1, x, 1, g); });
}
double bif_rweibullph(double a, double b, double c, int g)
{
    return one([&](double *x) { rv_weibullph(a, b, c, 1, x, 1, g); });
}
double bif_rexponential(double b, int g) { return one([&](double *x) { rv_exponential(b, 1, x, 1, g); }); }
double bif_rigaussian(double m, double a, int g) { return one([&](double *x) { rv_igaussian(m, a, 1, x, 1, g); }); }
double bif_rlaplace(double m, double b, int g) { return one([&](double *x) { rv_laplace(m, b, 1, x, 1, g); }); }
double bif_rcauchy(double a, double b, int g) { return one([&](double *x) { rv_cauchy(a, b, 1, x, 1, g); }); }
