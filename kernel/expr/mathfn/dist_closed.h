// Closed-form families: Cauchy, Laplace, exponential, Weibull (scale and
// proportional-hazards forms, with location g), the inverse Gaussian and
// the log densities of the inverse gamma and the location-scale t. Every
// argument must be finite and below "."; a result that is not finite is
// ".".
#pragma once

double bif_cauchyden(double a, double b, double x);
double bif_cauchy(double a, double b, double x);
double bif_cauchytail(double a, double b, double x);
double bif_invcauchy(double a, double b, double p);
double bif_invcauchytail(double a, double b, double q);
double bif_lncauchyden(double a, double b, double x);
double bif_laplaceden(double m, double b, double x);
double bif_laplace(double m, double b, double x);
double bif_laplacetail(double m, double b, double x);
double bif_invlaplace(double m, double b, double p);
double bif_invlaplacetail(double m, double b, double q);
double bif_lnlaplaceden(double m, double b, double x);
double bif_exponential(double b, double x);
double bif_exponentialtail(double b, double x);
double bif_exponentialden(double b, double x);
double bif_invexponential(double b, double p);
double bif_invexponentialtail(double b, double q);
double bif_weibull(double a, double b, double g, double x);
double bif_weibulltail(double a, double b, double g, double x);
double bif_weibullden(double a, double b, double g, double x);
double bif_invweibull(double a, double b, double g, double p);
double bif_invweibulltail(double a, double b, double g, double q);
double bif_weibullph(double a, double b, double g, double x);
double bif_weibullphtail(double a, double b, double g, double x);
double bif_weibullphden(double a, double b, double g, double x);
double bif_invweibullph(double a, double b, double g, double p);
double bif_invweibullphtail(double a, double b, double g, double q);
double sf_log1m_series(double p);

double igaussianden(double m, double l, double x);
double lnigaussianden(double m, double l, double x);
double igaussian(double m, double l, double x);
double igaussiantail(double m, double l, double x);
double invigaussian(double m, double l, double p);
double invigaussiantail(double m, double l, double q);
double sf_invigaussian_root(double m, double l, double p);
double lnigammaden(double a, double b, double x);
double bif_lngentden(double mu, double sigma, double nu, double x);
