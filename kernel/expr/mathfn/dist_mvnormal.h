// Orthant probabilities of the bivariate normal (Owen's T series) and the
// trivariate normal (Plackett's reduction with Gauss-Legendre quadrature),
// unit variances.
#pragma once

double binormal_cdf(double h, double k, double rho);
double trivariate_normal_prob(double x1, double x2, double x3, double r12, double r13, double r23, double n);
// arctan(a)/(2 pi) - T(h, a), T Owen's T function; c scales the
// convergence test; "." after 30,000 terms.
double sf_owen_series(double h, double a, double c);
double sf_owen_v(double h, double a, double c);
