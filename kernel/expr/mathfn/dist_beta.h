// Beta, Student t and F distribution functions (cumulative, tail,
// density, inverses) and the noncentral t family. Pure functions of
// doubles: "." for a missing, non-finite or out-of-domain argument. The F
// and t entries that other code calls take the statistic or probability
// first, as the evaluator passes them.
#pragma once

double bif_ibeta(double a, double b, double x);
double bif_ibetatail(double a, double b, double x);
double bif_betaden(double a, double b, double x);
double bif_invibeta(double a, double b, double p);
double bif_invibetatail(double a, double b, double p);
double bif_F(double f, double df1, double df2);
double bif_Ftail(double f, double df1, double df2);
double bif_Fden(double df1, double df2, double f);
double bif_invF(double df1, double df2, double p);
double bif_invFtail(double df1, double df2, double p);
double bif_t(double df, double t);
double bif_ttail(double t, double df);
double bif_tden(double df, double t);
double bif_tprob(double t, double df);
double bif_invt(double df, double p);
double bif_invttail(double p, double df);

// I_x(a, b) (upper = 0) or its complement (upper = 1) from the beta
// ratio; "." on a non-zero status.
double sf_ibeta_pair(double a, double b, double x, int upper);
// F(f) (upper = 0) or Ftail(f) (upper = 1) without the domain checks.
double sf_F_pair(double f, double df1, double df2, int upper);

// Noncentral t.
double bif_nt(double df, double np, double t);
double bif_nttail(double df, double np, double t);
double bif_ntden(double df, double np, double t);
double bif_invnt(double df, double np, double p);
double bif_invnttail(double df, double np, double p);
double bif_npnt(double df, double t, double p);
double sf_npnt_search(double df, double t, double p);
