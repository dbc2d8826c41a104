// The one wrapper around the Boost.Math functions the kernels use:
// Student t, noncentral t, noncentral chi-squared, the noncentral F
// quantile, digamma, trigamma and the ratio of two gamma functions. Every exception of the library is caught here; an error is
// reported beside the value (status 1), never as a special value, so that
// a quantile that truly is -1 stays -1.
#pragma once

enum sf_boost_fn : int {
    SFB_T_CDF,          // students_t(df): cdf at x
    SFB_T_PDF,          // students_t(df): pdf at x
    SFB_NT_CDF,         // non_central_t(df, np): cdf at x
    SFB_NT_CCDF,        // complement of the cdf
    SFB_NT_PDF,
    SFB_NT_QUANTILE,    // quantile at p (x holds p)
    SFB_NT_CQUANTILE,   // complement quantile at p
    SFB_NCHI2_CDF,      // non_central_chi_squared(df, np)
    SFB_NCHI2_CCDF,
    SFB_NCHI2_PDF,
    SFB_NCHI2_QUANTILE,
    SFB_NCHI2_CQUANTILE,
    SFB_NF_QUANTILE,    // non_central_f(df1, df2, np): quantile at p
    SFB_DIGAMMA,        // psi(x)
    SFB_TRIGAMMA,       // psi'(x)
    SFB_GAMMA_RATIO,    // Gamma(x)/Gamma(x + p1), to full precision for large x
};

// Evaluates fn with the parameters p1, p2 (p3 only for the F quantile) at
// x. Returns 0 with *out the value, or 1 when the library raised any
// error (*out then 0).
int sf_boost(sf_boost_fn fn, double p1, double p2, double p3, double x, double *out);

// A test hook: when set, sf_boost returns what it returns instead of
// calling the library.
using sf_boost_hook_fn = int (*)(sf_boost_fn fn, double p1, double p2, double p3, double x, double *out);
extern sf_boost_hook_fn sf_boost_hook;
