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

// The work of cluster_hier once its variables exist and the sample is
// marked: D filled from the data (measure 1 .. 24) or from the lower
// triangle of the named matrix (measure 0), the merges, the heights of
// similarity measures turned back, idvar numbered. Variables are 1-based.
int cluster_hier_run(int32_t measure, double arg, int32_t linkage, int32_t ordvar, int32_t hgtvar, int32_t phtvar,
                     int32_t idvar, int32_t meanvar, int32_t sscratch, int32_t sizevar, int32_t rowmap, int32_t N,
                     double *D, const char *matrix);
// For the similarity measures (codes 1 .. 16) the heights at positions
// 1 .. N-1 as similarities, one minus the dissimilarity; 0 or Break.
int cluster_sim_heights(int32_t measure, int32_t hgtvar, int32_t rowmap, int32_t N);
