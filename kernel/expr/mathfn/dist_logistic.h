// The logistic distribution with mean m and scale s: distribution
// function, density, upper tail and the inverses of the distribution
// function and of the upper tail. The expression functions logistic(),
// logisticden(), logistictail(), invlogistic() and invlogistictail() and
// Kavu's built-ins of the same names call these, with m = 0 when given two
// arguments (s, x) and m = 0, s = 1 when given one (x).
//
// Every argument must be below "." and finite, s above 0 and the argument
// of an inverse strictly between 0 and 1 (and not below the smallest
// normal double); otherwise the result is ".". Where exp() would pass
// +-709 the limiting value is returned without the call.
#pragma once

double logistic_cdf_ms(double m, double s, double x);
double logistic_den_ms(double m, double s, double x);
double logistic_tail_ms(double m, double s, double x);
double invlogistic_ms(double m, double s, double p);
double invlogistictail_ms(double m, double s, double q);
