// The studentized range (srangeprob, with r ranges; tukeyprob is r = 1)
// and the two-sided Dunnett many-to-one distribution, with their secant
// inverses, by Gauss quadrature. A missing degrees of freedom means
// infinitely many.
#pragma once

double bif_srangeprob(double k, double r, double df, double q);
double bif_invsrangeprob(double k, double r, double df, double p);
double bif_tukeyprob(double k, double df, double q);
double bif_invtukeyprob(double k, double df, double p);
double bif_dunnettprob(double k, double df, double x);
double bif_invdunnettprob(double k, double df, double p);

double sf_srange_prob(double k, double r, double df, double q);
double sf_srange_inv(double k, double r, double df, double p);
// The infinite-df range probability and its parts, with the 12-point
// Legendre rule leg12 (nodes then weights).
double sf_srange_wprob(double k, double r, double w, const double *leg12);
double sf_srange_inner(double k, double w, double D, double S, const double *leg12);
double sf_srange_df(double k, double r, double df, double q, const double *leg16, const double *leg12);
double sf_srange_qinv(double k, double r, double df, double p, const double *leg16, const double *leg12);
// Dunnett with the 12-point Hermite rule herm12 and, for finite df, the
// 18-point Laguerre rule lag18 for the exponent df/2 - 1.
double sf_dunnett_inf(double k, double x, const double *herm12);
double sf_dunnett_df(double k, double df, double x, const double *lag18, const double *herm12);
double sf_invdunnett_df(double k, double df, double p, const double *lag18, const double *herm12);
