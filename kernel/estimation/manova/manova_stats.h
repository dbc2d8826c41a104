// The four multivariate test statistics of one hypothesis: from the
// eigenvalues of E^-1 H (largest first), the hypothesis and error degrees
// of freedom and the number of dependent variables, Wilks' lambda, Pillai's
// trace, the Lawley-Hotelling trace and Roy's largest root with their F
// approximations, degrees of freedom, upper-tail p-values and exactness.
#pragma once
#include <cstdint>

// Rows of the statistics matrix and its columns.
enum : int { MANOVA_WILKS = 0, MANOVA_PILLAI = 1, MANOVA_LAWLEY = 2, MANOVA_ROY = 3 };
enum : int { MANOVA_STAT = 0, MANOVA_F = 1, MANOVA_DF1 = 2, MANOVA_DF2 = 3, MANOVA_P = 4, MANOVA_EXACT = 5 };

// Fills stat (4 x 6, row-major) and aux (s, m, n). 0, 9327 when the first
// eigenvalue is not positive (stat and aux untouched), or the Break code
// (the values computed so far stay).
int manova_stats_compute(double nu_h, const double *eig, int32_t count, double p, double nu_e, double stat[24],
                         double aux[3]);

// Computes the statistics and stores them as the labelled matrices stat_name
// (4 x 6, rows Wilks Pillai Lawley Roy, columns statistic F df1 df2 pvalue
// exact) and aux_name (3 x 1, rows s m n, column value) in matrix class cls
// (9, 22, 27, or the running level's pending return() for any other). 0,
// 9327 (nothing made), 950, or the Break code. The current matrix class is
// the estimation class afterwards.
int manova_tests(const char *stat_name, const char *aux_name, int cls, double nu_h, const double *eig,
                 int32_t count, double p, double nu_e);
// The version-10 fit's statistics: the same computation, layout and names.
int manova10_tests(const char *stat_name, const char *aux_name, int cls, double nu_h, const double *eig,
                   int32_t count, double p, double nu_e);
