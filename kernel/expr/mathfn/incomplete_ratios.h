// The regularized incomplete beta ratio I_x(a, b) with its complement
// (ACM TOMS 708, routine BRATIO with its auxiliaries) and the regularized
// incomplete gamma ratio P(a, x) with Q(a, x) (ACM TOMS 654, routine
// GRATIO), in double precision, without forming a complement by
// subtraction.
#pragma once

// w = I_x(a, b), w1 = 1 - w for a, b >= 0 and x, y in [0, 1] with
// y = 1 - x supplied by the caller. *ierr: 0 success, 1 a or b negative,
// 2 a = b = 0, 3 x outside [0, 1], 4 y outside [0, 1], 5 |x + y - 1| > 3
// eps, 6 x = 0 and a = 0, 7 y = 0 and b = 0 (w and w1 then stay 0).
void sf_beta_ratio(double a, double b, double x, double y, double *w, double *w1, int *ierr);

// p = P(a, x), q = Q(a, x); ind is the accuracy index (0 full precision).
// p = 2 signals failure.
void sf_gamma_ratio(double a, double x, double *p, double *q, int ind);

// Auxiliaries other kernels share: erf, erfc (ind != 0: scaled by
// exp(x^2)), 1/Gamma(1 + a) - 1, ln Gamma(1 + a) for -0.2 <= a <= 1.25,
// and ln Gamma(a) for a > 0.
double sf_toms_erf(double x);
double sf_toms_erfc1(int ind, double x);
double sf_toms_gam1(double a);
double sf_toms_gamln1(double a);
double sf_toms_gamln(double a);
