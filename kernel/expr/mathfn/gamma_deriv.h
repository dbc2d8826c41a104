// The incomplete gamma integral with its derivatives in the shape a and
// the argument x (a power series for small x, the continued fraction of
// the complement otherwise, each carrying the derivatives in a), the
// old-version P and Q built on it, and digamma and trigamma.
#pragma once

// index: 0 dP/dx, 1 d2P/dx2, 2 d2P/dadx, 3 dP/da, 4 d2P/da2, 5 P (series)
// or Q (continued fraction); a > 0 and x > 0.
double sf_gamma_deriv_series(double a, double x, int index);
double sf_gamma_deriv_cf(double a, double x, int index);

double bif_gammap_old(double a, double x);
double sf_gammaq_old(double a, double x);
double bif_dgammapdx(double a, double x);
double bif_dgammapdxdx(double a, double x);
double bif_dgammapda(double a, double x);
double bif_dgammapdada(double a, double x);
double bif_dgammapdadx(double a, double x);
double bif_digamma(double x);
double bif_trigamma(double x);
