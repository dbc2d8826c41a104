// The symmetric sweep inverse of Kavu's invsym() and _invsym(): the matrix
// is swept pivot by pivot while only its upper triangle is kept; a pivot
// that has become too small against its first diagonal is dropped (its row
// and column become zero), so a singular matrix gives a generalized
// inverse. Tolerances and the pivot-order rule come from sweep_cfg.
#pragma once
#include <cstdint>

// Inverts the n x n row-major matrix a in place. order: 0-based columns to
// sweep first, ended by -1 (null none). False on success; true with the
// error word set (1 Break, 3900 no working space).
bool kv_invsym_sweep(double *a, int64_t n, const int64_t *order);
