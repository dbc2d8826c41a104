// Noncentral chi-squared, beta and F distributions. From version 13 the
// chi-squared family uses Boost.Math with the kernel's domain checks and
// the beta and F families sum the Poisson mixture to 1e-15 (np at most
// 10,000); earlier versions get the series and searches of the earlier
// releases. The version in force is read when the function runs.
#pragma once

double bif_nchi2(double df, double np, double x);
double bif_nchi2tail(double df, double np, double x);
double bif_nchi2den(double df, double np, double x);
double bif_invnchi2(double df, double np, double p);
double bif_invnchi2tail(double df, double np, double p);
double bif_npnchi2(double df, double x, double p);
double bif_invnchi2_old(double df, double np, double p);
double bif_npnchi2_old(double df, double x, double p);
double npnchi2_search(double df, double x, double p);
double nchi2_series_old(double df, double np, double x);
double invnchi2_bisect_old(double df, double np, double p);
double npnchi2_bisect_old(double df, double x, double p);

double nibeta_series(double a, double b, double np, double x, double errmax, double npmax);
double bif_nibeta(double a, double b, double np, double x);
double bif_nbetaden(double a, double b, double np, double x);
double invnibeta_bisect(double a, double b, double np, double p);
double bif_invnibeta_old(double a, double b, double np, double p);
double bif_nF(double df1, double df2, double np, double f);
double bif_nFden(double df1, double df2, double np, double f);
double bif_nFtail(double df1, double df2, double np, double f);
double bif_invnF(double df1, double df2, double np, double p);
double bif_invnFtail(double df1, double df2, double np, double p);
double bif_invnFtail_old(double df1, double df2, double np, double p);
double bif_npnF(double df1, double df2, double f, double p);
double npnF_search(double df1, double df2, double f, double p);
