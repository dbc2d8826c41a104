// Gamma, chi-squared and Poisson distributions through the incomplete
// gamma ratio, with their bisection inverses, and the old-version forms
// through the series and continued fraction of the derivative code. The
// chi-squared entries take x first, then df.
#pragma once

double bif_gammap(double a, double x);
double bif_gammaptail(double a, double x);
double bif_invgammap(double a, double p);
double bif_invgammaptail(double a, double q);
double bif_gammaden(double a, double b, double g, double x);
double bif_chi2(double x, double df);
double bif_chi2tail(double x, double df);
double bif_invchi2(double df, double p);
double bif_invchi2tail(double df, double q);
double bif_chi2den(double df, double x);
double bif_poisson(double m, double k);
double bif_poissontail(double m, double k);
double bif_poissonp(double m, double k);
double bif_invpoisson(double k, double p);
double bif_invpoissontail(double k, double q);
double bif_invgammap_old(double a, double p);
double sf_invgammaq_old(double a, double q);
double bif_chi2_old(double x, double df);
double bif_chi2tail_old(double x, double df);
double bif_invchi2_old(double df, double p);
double bif_invchi2tail_old(double df, double q);
double bif_invchi_old(double df, double p);
