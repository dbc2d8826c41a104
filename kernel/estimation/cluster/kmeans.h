// k-means and k-medians partitioning. Everything lives in the dataset: the
// centres are the last k observations, whose clustering variables hold the
// starting centres on entry and the final centres on return; the cluster
// numbers go to a new long variable; the work lists are "_delete" double
// variables:
//   obs_list  rows 1..n the selected observations in ascending order, rows
//             n+1..n+k the centre observations N-k+1..N;
//   tally     per-cluster counts and farthest rows, sums, walk orders;
//   spread    farthest distances, compensations, middle values.
// The clustering variables are the varlist of the global syntax context.
// Every routine returns 0, a return code, or the Break code.
#pragma once
#include <cstdint>

// Internal codes passed up without a message of their own.
enum : int {
    KMEANS_RC_BINARY_WALK = 9387,   // binary median walk: the selection does not fill the sample
    KMEANS_RC_BAD_CODE = 9389,      // a measure code outside 1..24
    KMEANS_RC_WALK_COUNT = 9390,    // median walk: the selection differs from the assignment's
    KMEANS_RC_EMPTY = 9399,         // a centre update met a cluster without members
};

// The Gower arrays of one run (measure code 24): per clustering variable,
// 1 when all its selected values are exactly 0 or 1, and the range that
// divides its differences.
// One cluster's compensated sum of one variable: members, sum and
// compensation.
struct kmeans_mean_acc {
    int32_t count;
    double sum, comp;
};
inline kmeans_mean_acc &operator+=(kmeans_mean_acc &a, const kmeans_mean_acc &b)
{
    a.count += b.count;
    a.sum += b.sum;
    a.comp += b.comp;
    return a;
}

// The records of the selected rows 1 .. n, looked up once per run
// (rows[i]; null outside a run): the dataset's layout does not change
// while the iterations run, so each pass reads a row's cells through them.
//
// The mean centres' sums made by the assignment pass: when want_sums is
// set (means under a measure that is not binary), a pass that sweeps adds
// every row's values into the records of the centre update as it assigns
// the row, thread t over the same rows in the same order as the update's
// thread t would, in sums_T blocks of sums_block records (record (j, c) at
// j * (k + 1) + c); sums_ready says that the last pass left them for the
// update that follows, which then does not read the rows again.
struct kmeans_state {
    uint8_t *gower_binary = nullptr;
    // Set by the first centre written in a run (a repair or an update):
    // the dataset then changed, whatever the run's outcome.
    bool centres_written = false;
    double *gower_range = nullptr;
    char **rows = nullptr;
    int32_t rows_n = 0;
    bool want_sums = false, sums_ready = false;
    kmeans_mean_acc *sums = nullptr;
    size_t sums_cap = 0, sums_block = 0;
    int32_t sums_T = 0, sums_chunk = 0, sums_n = 0, sums_k = 0;
};
extern kmeans_state kmeans;

// Stores x as the value of clustering variable v at the centre observation
// obs, by the variable's storage type, and notes that the data changed.
void kmeans_store_centre(int v, int64_t obs, double x);

// The record of the observation of row i (1 .. n) of obs_list.
char *kmeans_row_record(int32_t obs_list, int32_t i);

// The entry from _cluster: the observation limit, the Gower arrays, the run.
int cluster_kmeans(int32_t k, int32_t code, double arg);
// Options, checks, work variables and the iterations.
int kmeans_main(int32_t k, int32_t code, double arg);

// The dissimilarity of the observation of row `row` to centre c (row n + c
// of obs_list), smaller meaning closer, for every measure code; 9389 for a
// code outside 1..24 (out untouched). The serial form polls per variable;
// the thread form polls on thread 0 only and only under Gower.
int kmeans_distance(double *out, int32_t code, double arg, int32_t row, int32_t c, int32_t obs_list, int32_t n,
                    uint8_t binary);
int kmeans_distance_mt(double *out, int32_t code, double arg, int32_t row, int32_t c, int32_t obs_list, int32_t n,
                       uint8_t binary, int32_t thread);
// The same between two observations given by number (the centre's values
// read as proportions under a binary measure); poll: 0 none, 1 the serial
// rule, 2 the thread rule (thread 0 polls under Gower).
int kmeans_distance_obs(double *out, int32_t code, double arg, int64_t obs, int64_t centre, uint8_t binary,
                        int poll, int32_t thread);

// The same over values already read: kmeans_distance_values in
// kmeans_distance.h.
// The clustering variables' values at observation obs, in varlist order.
void kmeans_read_row(int64_t obs, double *out);

// One assignment pass (with empty-cluster repairs); *changed 1 when an
// observation moved.
int kmeans_assign(int32_t code, double arg, uint8_t binary, int32_t k, int32_t n, int32_t assign, int32_t obs_list,
                  int32_t tally, int32_t spread, uint8_t *changed);
int kmeans_assign_serial(int32_t code, double arg, uint8_t binary, int32_t k, int32_t n, int32_t assign,
                         int32_t obs_list, int32_t tally, int32_t spread, uint8_t *changed);

// Centre updates: means (compensated sums), shares of non-zero values,
// medians by an ordered walk, medians of binary data.
int kmeans_update_means(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally, int32_t spread);
int kmeans_update_means_serial(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally,
                               int32_t spread);
int kmeans_update_props(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally);
int kmeans_update_props_serial(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally);
int kmeans_update_medians(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally, int32_t spread);
int kmeans_update_medians_binary(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally,
                                 int32_t spread);
int kmeans_update_medians_walk(int32_t assign, int32_t obs_list, int32_t k, int32_t n, int32_t tally,
                               int32_t spread, uint8_t binary_mode);

