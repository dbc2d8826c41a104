// The hierarchical engines that _cluster and _clustermat hand linkage to:
// cluster_hier with linkage code 1 average, 2 complete, 3 single,
// 4 median, 5 waverage, 6 centroid, 7 wards, on the varlist's
// observations by the measure (matrix null) or on the named dissimilarity
// matrix (code 0, argument 0.0); cluster_slink, single linkage without a
// pairwise matrix. Each reads its own options from the parsed command.
#pragma once
#include <cstdint>

int cluster_hier(int32_t code, double arg, int32_t linkage, const char *matrix);
int cluster_slink(int32_t code, double arg);
