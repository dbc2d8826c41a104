// The block product and the panel score row of the dynamic-panel built-ins.
#include "kernel/kavu/builtins/xtdpd/xtdpd_args.h"

// Both functions add into storage the caller owns and never clear it, so a plain product needs a
// zeroed target and repeated calls sum block by block. The block product loops p, k, q, which
// keeps the inner loop on one row of C, and the score row likewise runs along one row of Z at a
// time.
void xtdpd_block_mult(const xtd_block &a, bool ta, const xtd_block &b, bool tb, KavuValue *c, int64_t cr0,
                      int64_t cc0)
{
    // op(A) is P x K, op(B) is K x Q.
    const int64_t P = ta ? a.nc : a.nr, K = ta ? a.nr : a.nc, Q = tb ? b.nr : b.nc;
    auto A = [&](int64_t p, int64_t k) { return ta ? xtd_at(a.m, a.r0 + k, a.c0 + p) : xtd_at(a.m, a.r0 + p, a.c0 + k); };
    auto B = [&](int64_t k, int64_t q) { return tb ? xtd_at(b.m, b.r0 + q, b.c0 + k) : xtd_at(b.m, b.r0 + k, b.c0 + q); };
    for (int64_t p = 0; p < P; ++p)
        for (int64_t k = 0; k < K; ++k) {
            const double x = A(p, k);
            if (x == 0) continue;
            double *row = kv_real(c) + (cr0 + p) * c->cols + cc0;
            for (int64_t q = 0; q < Q; ++q) row[q] += x * B(k, q);
        }
}

void xtdpd_score_row(const KavuValue *z, const KavuValue *e, int64_t first, int64_t count, double *w, int64_t at,
                     bool skip_zero)
{
    if (count <= 0) return;
    const int64_t m = z->cols;
    for (int64_t r = first; r < first + count; ++r) {
        const double er = xtd_el(e, r);
        const double *zr = static_cast<const double *>(z->data) + r * m;
        // With er = 2 and zr = (3, 0), w[at] gains 6. The second product is still formed without
        // skip_zero, so a NaN in er reaches w[at + 1] too.
        for (int64_t k = 0; k < m; ++k)
            if (!skip_zero || zr[k] != 0) w[at + k] += er * zr[k];
    }
}
