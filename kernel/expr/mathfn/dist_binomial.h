// Binomial, negative binomial and hypergeometric distributions and the
// expectations of 1/k behind E1overkBin and E1overkHyp. Count arguments
// are floored (binomial and binomialtail receive them floored from the
// evaluator). Pure functions of doubles: "." on a bad argument.
#pragma once

double bif_binomial(double n, double k, double p);
double bif_binomialtail(double n, double k, double p);
double bif_binomialp(double n, double k, double p);
double bif_invbinomial(double n, double k, double P);
double bif_invbinomialtail(double n, double k, double P);
double bif_nbinomial(double n, double k, double p);
double bif_nbinomialtail(double n, double k, double p);
double bif_nbinomialp(double n, double k, double p);
double bif_invnbinomial(double n, double k, double q);
double bif_invnbinomialtail(double n, double k, double q);
double bif_hypergeometric(double N, double K, double n, double k);
double bif_hypergeometricp(double N, double K, double n, double k);
double bif_E1overkBin(double N, double K, double n);
double bif_E1overkHyp(double N, double K, double n);
