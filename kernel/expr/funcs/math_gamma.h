// Log-gamma, gamma, an integer log factorial and the series incomplete
// beta function. Pure functions of doubles: a missing argument, a pole or
// an overflow gives "." (2^1023), underflow gives 0.
#pragma once

// ln|Gamma(x)|.
double sf_lngamma(double x);
// The built-in lngamma(): "." for missing x or x < -2^31; exactly 0 at 1
// and 2.
double bif_lngamma(double x);
// Gamma(x) with its sign.
double sf_gamma(double x);
// ln(x!) for a non-negative integer x up to 1e304.
double sf_lnfactorial_int(double x);
// I_x(a, b) with a guard against non-finite and missing arguments (the
// built-in _ibeta_old()).
double bif_ibeta_old(double a, double b, double x);
// I_x(a, b) by power series and continued fractions.
double sf_incbet(double a, double b, double x);
// 1 - I_{1-y}(a, b) without forming the difference.
double sf_incbet_upper(double a, double b, double y);
double sf_incbet_pseries(double a, double b, double x);
double sf_incbcf(double a, double b, double x);
double sf_incbd(double a, double b, double x);
