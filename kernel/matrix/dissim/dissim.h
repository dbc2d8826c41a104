// matrix dissimilarity name = [varlist] [if] [in] [, options]: similarities
// or dissimilarities between observations (the default) or variables,
// stored as a symmetric global matrix named after the items; the measure
// driver with its conversions; and the measure routines, binary (codes 1 to
// 14), continuous (15 to 23) and Gower's (24).
//
// The work array W has matsize x matsize doubles, row stride matsize, and is
// addressed 1-based: the value of items i and j (1 <= i, j <= m) is at
// W[i * matsize + j]; row 0 and column 0 are not used. The measure routines
// fill the upper triangle and the diagonal; the driver mirrors. Items are the
// n mapped observations (obsmode) or the variables of the global syntax
// context's varlist; the observation map is the double variable obsmap
// whose observation k holds the data observation of item (or position) k.
// Every routine returns 0, 1 after Break, or its own code.
#pragma once
#include <cstdint>

// The handler; W belongs to the caller.
int mat_dissimilarity_cmd(double *W);

int dissim_compute(double *W, int code, double arg, int obsmap, int64_t n, bool obsmode, bool proportions,
                   bool oneminus, bool standard);
// Every off-diagonal cell of the m x m item square 0, every diagonal cell
// diagval (m: count when obsmode, else the varlist's variable count).
int dissim_init_matrix(double *W, double diagval, int64_t count, bool obsmode);
// The row (which 0) or column (which 1) stripe of "<mat1>": the variable
// names, obs# with the data observation numbers, or the names() variable's
// values with blanks, points and colons made "_", "," and ";".
int dissim_store(int which, bool obsmode, int64_t n, int obsmap, int namesvar);

// Binary similarities (values count as 1 when not 0.0; with proportions,
// fractions between 0 and 1).
int dissim_kulczynski(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_anderberg(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_matching(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_jaccard(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_russell(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_dice(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_antidice(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_rogers(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_sneath(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_ochiai(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_yule(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_gower2(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);
int dissim_pearson(double *W, int obsmap, int64_t n, bool obsmode, bool proportions);

// Continuous measures. S: matsize doubles of the driver's.
int dissim_correlation(double *W, int obsmap, int64_t n, bool obsmode);
int dissim_correlation_kernel(double *W, int obsmap, int64_t n, bool obsmode, double *means, double *ss);
int dissim_angular(double *W, int obsmap, int64_t n, bool obsmode, double *S);
// L(p) with root, Lpower(p) without; 198 ("L() argument must be >= 1") for
// p < 1.
int dissim_minkowski(double p, int root, double *W, int obsmap, int64_t n, bool obsmode);
int dissim_l1(double *W, int obsmap, int64_t n, bool obsmode);
// L2 with root, L2squared without.
int dissim_l2(int root, double *W, int obsmap, int64_t n, bool obsmode);
int dissim_linfinity(double *W, int obsmap, int64_t n, bool obsmode);
int dissim_canberra(double *W, int obsmap, int64_t n, bool obsmode);

// Gower's measure for mixed data with missing values; 909 without memory.
int dissim_gower(double *W, int obsmap, int64_t n, bool obsmode);
// flags: one byte per chosen variable (1 binary); ranges: one double per
// chosen variable (obsmode) or per mapped observation at index k (k = 1..n).
int dissim_gower_kernel(double *W, int obsmap, int64_t n, bool obsmode, uint8_t *flags, double *ranges);
