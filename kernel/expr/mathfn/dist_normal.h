// The standard normal distribution function and its logarithm (Cody's
// rational Chebyshev approximations), the normal density and log density
// with mean and standard deviation, and the moment function _Eabsk.
#pragma once

double normal_cdf(double x);
double lnnormal_cdf(double x);
double lnnormal_tail(double x);
double bif_normalden3(double x, double m, double s);
double bif_lnnormalden3(double x, double m, double s);
double bif_Eabsk(double m, double s, double k);
double eabsk_term(double a, double k);
double log1p_series(double x);
