// The old-version beta-family functions: the series incomplete beta of
// earlier releases and its plainer bisection inverses, kept under their
// _old names and behind invt (version 6 and earlier) and invbinomial
// (below version 10). The F and t entries take the statistic or
// probability first.
#pragma once

double bif_invibeta_old(double a, double b, double p);
double bif_Ftail_old(double f, double df1, double df2);
double bif_F_old(double f, double df1, double df2);
double bif_invFtail_old(double df1, double df2, double p);
double bif_invF_old(double df1, double df2, double p);
double bif_ttail_old(double t, double df);
double bif_invttail_old(double p, double df);
double bif_invt_old(double p, double df);
double bif_Binomial_old(double n, double k, double p);
double bif_invbinomial_old(double n, double k, double P);
double bif_invbinomial_v9(double n, double k, double P);
