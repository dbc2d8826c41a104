// The merge loop of hierarchical clustering on the packed dissimilarity
// array D (see cluster_dist.h) and its two kernels.
#pragma once
#include <cstdint>

// The N - 1 merges with the linkage's Lance-Williams update (1 average,
// 2 complete, 3 single, 4 median, 5 waverage, 6 centroid, 7 Ward),
// leaving the dendrogram order in ordvar, the joining heights in hgtvar
// and, when some merge was lower than the one before it, the merge steps
// in phtvar, all by position at the observations of the rows (written
// when the merges are done; idvar and the two scratch variables are not
// used). The cluster-size variable holds each representative's size. 0,
// the Break flag, 504 (no pair below "." left, after its message) or 9400.
int cluster_merge_loop(int32_t linkage, int32_t ordvar, int32_t hgtvar, int32_t phtvar, int32_t idvar,
                       int32_t hscratch, int32_t sscratch, int32_t sizevar, int32_t rowmap, int32_t N, double *D);
// The closest pair among rows first .. end-1 (each against its earlier
// columns) whose sizes are not 0: the lowest value, ties to the lowest
// row and then the lowest column; values at or above "." are never
// taken. 0, or the Break flag without writing the outputs.
int cluster_closest_pair(const double *D, const int32_t *size, int32_t first, int32_t end, int32_t *row,
                         int32_t *col, double *value, int32_t thread);
// d(c, k) for first <= k < end, k != c, k != r, k <= N, by the linkage's
// rule from d(r, k), d(c, k), d(r, c) and the sizes. 0, the Break flag or
// 9400 for a linkage code outside 1 .. 7.
int cluster_lw_update(int32_t first, int32_t end, int32_t c, int32_t r, const int32_t *size, double *D,
                      int32_t linkage, int32_t N, int32_t thread);
