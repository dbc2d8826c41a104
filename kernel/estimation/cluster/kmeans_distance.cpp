// The dissimilarity of one selected observation to one k-means centre read
// from the dataset: the clustering variables' values of both observations,
// then the measure of kmeans_distance.h.
#include <cmath>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/cluster/cluster_data.h"
#include "kernel/matrix/dissim/cluster_measure.h"
#include "kernel/estimation/cluster/kmeans.h"
#include "kernel/estimation/cluster/kmeans_distance.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

// Measures one observation against one centre by copying the clustering variables of both dataset
// rows into two arrays and handing them to the inline measure. The two outer forms first turn a
// row number and a centre number into observation numbers through the row list, and differ in how
// the measure polls for Break.
void kmeans_read_row(int64_t obs, double *out)
{
    const dsa_store *s = dsa_sys.cur;
    const char *rec = dsa_record(s, static_cast<uint64_t>(obs));
    for (int j = 0; j < syntax_global.var_count; ++j) out[j] = cl_read(s, rec, syntax_global.varlist[j]);
}

int kmeans_distance_obs(double *out, int32_t code, double arg, int64_t obs, int64_t centre, uint8_t binary,
                        int poll, int32_t thread)
{
    // Tested before the two arrays are allocated and either row is read, so a bad code costs
    // nothing.
    if (code < 1 || code > 24) return KMEANS_RC_BAD_CODE;
    const int p = syntax_global.var_count;
    std::vector<double> x(static_cast<size_t>(p)), y(static_cast<size_t>(p));
    kmeans_read_row(obs, x.data());
    kmeans_read_row(centre, y.data());
    return kmeans_distance_values(out, code, arg, x.data(), y.data(), p, binary, poll, thread);
}

int kmeans_distance(double *out, int32_t code, double arg, int32_t row, int32_t c, int32_t obs_list, int32_t n,
                    uint8_t binary)
{
    // Centres follow the n selected rows in the list: with n = 100, centre 2 is at position 102.
    return kmeans_distance_obs(out, code, arg, cl_row(obs_list, row), cl_row(obs_list, int64_t(n) + c), binary, 1,
                               0);
}

int kmeans_distance_mt(double *out, int32_t code, double arg, int32_t row, int32_t c, int32_t obs_list, int32_t n,
                       uint8_t binary, int32_t thread)
{
    // In mode 2 only the Gower loop polls, and only on thread 0, though each thread there tests
    // the Break flag.
    return kmeans_distance_obs(out, code, arg, cl_row(obs_list, row), cl_row(obs_list, int64_t(n) + c), binary, 2,
                               thread);
}
