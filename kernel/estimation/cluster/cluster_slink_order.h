// The dendrogram order of a single-linkage hierarchy from its pointer
// representation (for every row k the row pi[k] of the cluster it joins and
// the height lambda[k] at which it joins): the order of the rows in which
// every cluster, at every height, occupies consecutive positions, with the
// height at which each position joins the next.
#pragma once
#include <cstdint>

// Rows 1..n (n >= 1); row k's cells are the variables' values at the
// observation that entry k of the long variable rowmap names. Reads pivar
// (long) and lamvar (double); writes ordvar (long: the row at position j)
// and hgtvar (double: the height joining positions j and j + 1, "." at n),
// both "." at every other observation; uses entries 1..n of the double
// variable dist and the long variable link as its work arrays. A height at
// or above "." (or a NaN) stands just before row n, such rows in
// descending row number. 0, the Break code, or 9392 to 9398 for a link
// structure that no pointer representation gives.
int cluster_slink_order(int32_t rowmap, int64_t n, int32_t pivar, int32_t lamvar, int32_t ordvar, int32_t hgtvar,
                        int32_t dist, int32_t link);
