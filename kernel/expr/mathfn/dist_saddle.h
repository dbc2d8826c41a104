// Binomial and Poisson point probabilities by the saddle-point expansion
// (Loader, 2000): the probability is exp(-(Stirling corrections) -
// (deviance terms)) over a square root. Each term is small and keeps its
// digits where the log-gamma formula subtracts logarithms of size n ln n,
// so the densities and point probabilities built on these keep nearly
// full precision for any size of their parameters. Pure functions of
// doubles; no missing-value rules of their own (the callers check).
#pragma once

// ln Gamma(n + 1) - (n + 1/2) ln n + n - ln sqrt(2 pi), for n > 0: the
// error of Stirling's formula for n!.
double sf_stirlerr(double n);

// The deviance term x ln(x/np) + np - x for x >= 0 and np > 0, summed as a
// series when x is near np.
double sf_bd0(double x, double np);

// P(X = x) for X binomial with n trials and success probability p, with
// q = 1 - p given apart (so that a q near 0 keeps its digits); x and n
// need not be integers, 0 <= x <= n. Underflow gives 0.
double sf_dbinom_raw(double x, double n, double p, double q);

// The same with the number of failures m = n - x given apart, for callers
// whose x and n are so large that n - x would lose the digits of m.
double sf_dbinom_split(double x, double m, double p, double q);

// lambda^x e^(-lambda)/Gamma(x + 1) for x >= 0 and lambda >= 0 (x need not
// be an integer). Underflow gives 0.
double sf_dpois_raw(double x, double lambda);
