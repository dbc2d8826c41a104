// The one-draw random-variate functions of the expression language: each
// asks the random-variate library for a single value (count 1, stride 1)
// from the generator of its code (0 the generator in force, 1 kiss32,
// 2 mt64, 3 mt64s) and returns it, or "." when the library rejects the
// parameters. The evaluator supplies the defaults of the shorter forms.
#pragma once

double bif_rnormal(double m, double s, int g);
double bif_rbeta(double a, double b, int g);
double bif_rgamma(double a, double b, int g);
double bif_rchi2(double df, int g);
double bif_rt(double df, int g);
double bif_rpoisson(double m, int g);
double bif_rbinomial(double n, double p, int g);
double bif_rhypergeometric(double N, double K, double n, int g);
double bif_rnbinomial(double n, double p, int g);
double bif_rlogistic(double m, double s, int g);
double bif_rweibull(double a, double b, double c, int g);
double bif_rweibullph(double a, double b, double c, int g);
double bif_rexponential(double b, int g);
double bif_rigaussian(double m, double a, int g);
double bif_rlaplace(double m, double b, int g);
double bif_rcauchy(double a, double b, int g);
