// Boost.Math calls behind t, tden, the noncentral t and chi-squared
// families, the noncentral F quantile, digamma, trigamma and the gamma
// ratio, with every exception caught.
#include "kernel/expr/mathfn/boost_dist.h"

#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <boost/math/distributions/non_central_f.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/digamma.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/special_functions/trigamma.hpp>

// Evaluates one Boost.Math function picked by an enum value and reports failure through the return
// status, apart from the value. A call goes first to the hook, if one is set, and otherwise
// through the switch inside the try block. The hook pointer is the only state kept between calls.
sf_boost_hook_fn sf_boost_hook = nullptr;

int sf_boost(sf_boost_fn fn, double p1, double p2, double p3, double x, double *out)
{
    *out = 0;
    // The hook replaces the whole evaluation. It runs outside the try block, so an exception it
    // throws reaches the caller.
    if (sf_boost_hook) return sf_boost_hook(fn, p1, p2, p3, x, out);
    namespace bm = boost::math;
    // The distribution constructors check their parameters and may throw, so they are built inside
    // the try block too.
    try {
        double r = 0;
        switch (fn) {
        case SFB_T_CDF: r = bm::cdf(bm::students_t_distribution<double>(p1), x); break;
        case SFB_T_PDF: r = bm::pdf(bm::students_t_distribution<double>(p1), x); break;
        case SFB_NT_CDF: r = bm::cdf(bm::non_central_t_distribution<double>(p1, p2), x); break;
        // The complement computes the upper tail directly; 1 - cdf would round a tail of 1e-20 to
        // 0.
        case SFB_NT_CCDF: r = bm::cdf(bm::complement(bm::non_central_t_distribution<double>(p1, p2), x)); break;
        case SFB_NT_PDF: r = bm::pdf(bm::non_central_t_distribution<double>(p1, p2), x); break;
        case SFB_NT_QUANTILE: r = bm::quantile(bm::non_central_t_distribution<double>(p1, p2), x); break;
        case SFB_NT_CQUANTILE:
            r = bm::quantile(bm::complement(bm::non_central_t_distribution<double>(p1, p2), x));
            break;
        case SFB_NCHI2_CDF: r = bm::cdf(bm::non_central_chi_squared_distribution<double>(p1, p2), x); break;
        case SFB_NCHI2_CCDF:
            r = bm::cdf(bm::complement(bm::non_central_chi_squared_distribution<double>(p1, p2), x));
            break;
        case SFB_NCHI2_PDF: r = bm::pdf(bm::non_central_chi_squared_distribution<double>(p1, p2), x); break;
        case SFB_NCHI2_QUANTILE:
            r = bm::quantile(bm::non_central_chi_squared_distribution<double>(p1, p2), x);
            break;
        case SFB_NCHI2_CQUANTILE:
            r = bm::quantile(bm::complement(bm::non_central_chi_squared_distribution<double>(p1, p2), x));
            break;
        case SFB_NF_QUANTILE: r = bm::quantile(bm::non_central_f_distribution<double>(p1, p2, p3), x); break;
        case SFB_DIGAMMA: r = bm::digamma(x); break;
        case SFB_TRIGAMMA: r = bm::trigamma(x); break;
        // With x = 5 and p1 = 2 this is 24/720 = 1/30.
        case SFB_GAMMA_RATIO: r = bm::tgamma_delta_ratio(x, p1); break;
        }
        *out = r;
        return 0;
    } catch (...) {
        *out = 0;
        return 1;
    }
}
