// The pairwise kernels of the fourteen binary measures (codes 1 to 14):
// each counts, over the varlist, the variables present in both rows, in
// one only and in neither (present: not equal to 0.0, missing values
// included) and stores one minus the measure's similarity. Hamann and
// matching share a kernel, Hamann doubling the stored value.
#include "kernel/estimation/cluster/cluster_dist.h"

#define CL_BINARY_PAIR(name, code)                                                                  \
    int cluster_dist_##name(double *D, int32_t rowmap, int32_t N)                                   \
    {                                                                                               \
        return cl_dist_serial(D, rowmap, N, cl_pd_binary<code>{cl_pair_current()});                 \
    }                                                                                               \
    int cluster_dist_##name##_block(double *D, int32_t rowmap, int32_t first, int32_t end, int32_t thread) \
    {                                                                                               \
        return cl_dist_band(D, rowmap, first, end, thread, cl_pd_binary<code>{cl_pair_current()});  \
    }
CL_BINARY_PAIR(kulczynski, 1)
CL_BINARY_PAIR(anderberg, 2)
CL_BINARY_PAIR(jaccard, 5)
CL_BINARY_PAIR(russell, 6)
CL_BINARY_PAIR(dice, 7)
CL_BINARY_PAIR(antidice, 8)
CL_BINARY_PAIR(rogers, 9)
CL_BINARY_PAIR(sneath, 10)
CL_BINARY_PAIR(ochiai, 11)
CL_BINARY_PAIR(yule, 12)
CL_BINARY_PAIR(gower2, 13)
CL_BINARY_PAIR(pearson, 14)
#undef CL_BINARY_PAIR

int cluster_dist_matching(double *D, int32_t rowmap, int32_t N, bool hamann)
{
    if (hamann) return cl_dist_serial(D, rowmap, N, cl_pd_binary<3>{cl_pair_current()});
    return cl_dist_serial(D, rowmap, N, cl_pd_binary<4>{cl_pair_current()});
}

int cluster_dist_matching_block(double *D, int32_t rowmap, int32_t first, int32_t end, bool hamann,
                                int32_t thread)
{
    if (hamann) return cl_dist_band(D, rowmap, first, end, thread, cl_pd_binary<3>{cl_pair_current()});
    return cl_dist_band(D, rowmap, first, end, thread, cl_pd_binary<4>{cl_pair_current()});
}
