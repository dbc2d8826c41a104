// The Gauss hypergeometric function 2F1(a, b; c; x) (behind _hyp2f1, which
// fixes a = 2/3, b = 1/3, c = 5/3) and the Bessel-polynomial helpers
// _lnbk, _dibk and _tribk.
#pragma once

struct sf_hyp_result {
    double value;
    double err;  // estimated relative error
};

double bif_hyp2f1(double x);
double sf_hyp2f1(double a, double b, double c, double x);
sf_hyp_result sf_hyp2f1_transformed(double a, double b, double c, double x);
sf_hyp_result sf_hyp2f1_series(double a, double b, double c, double x);
double bif_lnbk(double x, double n);
double bif_dibk(double x, double n);
double bif_tribk(double x, double n);
