// The measure computation of _cluster computemeasures: the driver that
// lists the sample and checks the data, the launcher that runs a measure
// kernel once or on several threads over slices of the sample, the
// dispatcher from measure code to kernel, and the kernels themselves.
//
// Every kernel stores, for the positions first .. end-1 of the position
// variable (position k holds the k-th sample observation), the measure
// between that observation and the comparison observation over the
// variables of the global syntax context's varlist into the result
// variable. Thread 0 polls once per position; every thread stops at the
// first position that finds Break set. A kernel returns the Break flag.
#pragma once
#include <cstdint>

// Driver: 0 or a return code (the Break code after a Break).
int cluster_computemeasures(int32_t result, int64_t compare, int32_t code, double arg, uint8_t propcompares,
                            uint8_t propvars);
// Launcher: the serial run or T threads over contiguous slices.
int cluster_measures_parallel(int32_t code, int32_t result, int64_t compare, int32_t posvar, double arg,
                              uint8_t propcompares, uint8_t propvars, int64_t count);
// Dispatcher: the kernel of the code over first .. end-1; 9388 for a code
// without a kernel (Gower included).
int cluster_measure_dispatch(int32_t code, int32_t result, int64_t compare, int32_t posvar, double arg,
                             uint8_t propcompares, uint8_t propvars, int32_t workvar, int64_t first, int64_t end,
                             int32_t thread);

// Continuous dissimilarities and the correlation and angular similarities.
int cluster_measure_correlation(int32_t result, int64_t compare, int32_t posvar, int32_t workvar, int64_t first,
                                int64_t end, int32_t thread);
int cluster_measure_angular(int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                            int32_t thread);
// root 1: L(#); root 0: Lpower(#).
int cluster_measure_minkowski(int32_t result, int64_t compare, int32_t posvar, double arg, uint8_t root,
                              int64_t first, int64_t end, int32_t thread);
int cluster_measure_l1(int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                       int32_t thread);
// root 1: L2; root 0: L2squared.
int cluster_measure_l2(int32_t result, int64_t compare, int32_t posvar, uint8_t root, int64_t first, int64_t end,
                       int32_t thread);
int cluster_measure_linfinity(int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                              int32_t thread);
int cluster_measure_canberra(int32_t result, int64_t compare, int32_t posvar, int64_t first, int64_t end,
                             int32_t thread);

// Gower's measure over positions 1 .. count, on the calling thread: the
// two per-variable arrays allocated (909 after its message), the kernel
// run, the arrays freed.
int cluster_gower_run(int32_t result, int64_t compare, int32_t posvar, int64_t count);
// binary: one byte per variable; range: one double per variable.
int cluster_measure_gower(int32_t result, int64_t compare, int32_t posvar, int64_t count, uint8_t *binary,
                          double *range);

// The fourteen binary similarities (codes 1 to 14), all with the same
// arguments. propcompares / propvars: that side holds proportions, used as
// they are; otherwise a value counts as present when it is not 0.0.
#define CLUSTER_BINARY_KERNEL(name)                                                                         \
    int name(int32_t result, int64_t compare, uint8_t propcompares, uint8_t propvars, int32_t posvar,       \
             int64_t first, int64_t end, int32_t thread)
CLUSTER_BINARY_KERNEL(cluster_measure_kulczynski);
CLUSTER_BINARY_KERNEL(cluster_measure_anderberg);
CLUSTER_BINARY_KERNEL(cluster_measure_hamann);
CLUSTER_BINARY_KERNEL(cluster_measure_matching);
CLUSTER_BINARY_KERNEL(cluster_measure_jaccard);
CLUSTER_BINARY_KERNEL(cluster_measure_russell);
CLUSTER_BINARY_KERNEL(cluster_measure_dice);
CLUSTER_BINARY_KERNEL(cluster_measure_antidice);
CLUSTER_BINARY_KERNEL(cluster_measure_rogers);
CLUSTER_BINARY_KERNEL(cluster_measure_sneath);
CLUSTER_BINARY_KERNEL(cluster_measure_ochiai);
CLUSTER_BINARY_KERNEL(cluster_measure_yule);
CLUSTER_BINARY_KERNEL(cluster_measure_gower2);
CLUSTER_BINARY_KERNEL(cluster_measure_pearson);
#undef CLUSTER_BINARY_KERNEL

// The similarity of one binary measure (codes 1 to 14) from the agreement
// sums of an observation and the comparison observation over p variables:
// a present in both, b only in the observation, c only in the comparison
// observation, d in neither, m the agreements, sx = a + b and sy = a + c as
// accumulated. The tests of each measure come before any division.
double cluster_binary_similarity(int32_t code, double a, double b, double c, double d, double m, double sx,
                                 double sy, double p);
