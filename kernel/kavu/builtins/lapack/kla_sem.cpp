// The linear SEM second-derivative blocks: see the header.
#include "kernel/kavu/builtins/lapack/kla_sem.h"

#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Polls for Break; true (error word 1) when it is pending.
bool sem_break()
{
    if (!interp_poll_break(winpoll.pollrate[0])) return false;
    kv_vm.error_word = 1;
    return true;
}

}  // namespace

void sem_d2L_dth2_block(KavuValue *H, const double *v, const double *A, double n, int64_t f, int64_t K,
                        int64_t b0)
{
    double *h = kv_real(H);
    const int64_t ld = H->cols;
    // The position b advances for every pair, zeroed ones included, so it stays in step with (i,
    // j). With K = 3 the pairs (0,0), (0,1), (0,2), (1,1), (1,2), (2,2) fall on b0 to b0 + 5, and
    // f = 1 leaves only the first three to be computed.
    int64_t b = b0;
    for (int64_t i = 0; i < K; ++i)
        for (int64_t j = i; j < K; ++j, ++b) {
            if (sem_break()) return;
            if (i >= f) {
                for (int64_t l = 0; l < K; ++l) h[b * ld + l] = h[l * ld + b] = 0;
                continue;
            }
            double ui = 0, uj = 0;
            for (int64_t k = 0; k < K; ++k) {
                // Skipping a zero weight keeps an infinite element of A out of the sum, where 0
                // times it would be not a number.
                if (v[k] == 0) continue;
                ui += v[k] * A[k * K + i];
                if (i != j) uj += v[k] * A[k * K + j];
            }
            for (int64_t l = 0; l < K; ++l) {
                double e = ui * A[l * K + j];
                if (i != j) e += uj * A[l * K + i];
                h[l * ld + b] = h[b * ld + l] = -(e * n);
            }
        }
}

void sem_d2L_dS2_block(KavuValue *H, const double *A, const double *Q, double n, int64_t f, int64_t K,
                       int64_t a0)
{
    double *h = kv_real(H);
    const int64_t ld = H->cols;
    auto a = [A, K](int64_t r, int64_t c) { return A[r * K + c]; };
    auto q = [Q, K](int64_t r, int64_t c) { return Q[r * K + c]; };
    int64_t p1 = a0;
    for (int64_t i = 0; i < K; ++i)
        for (int64_t j = i; j < K; ++j, ++p1) {
            if (sem_break()) return;
            int64_t p2 = p1;
            // (l, m) starts at (i, j) itself and follows the order of the outer pairs, so p2 can
            // start at p1 and count up by one. With K = 2 the pair (0, 1) meets (0, 1) and then
            // (1, 1).
            for (int64_t l = i; l < K; ++l)
                for (int64_t m = l == i ? j : l; m < K; ++m, ++p2) {
                    double value = 0;
                    if (i < f) {
                        double c = -a(l, i) * a(j, m);
                        if (i < j) c -= a(i, m) * a(l, j);
                        if (Q) {
                            c = -c - q(m, i) * a(j, l) - q(j, l) * a(m, i);
                            if (i < j) c -= a(i, l) * q(m, j) + q(i, l) * a(m, j);
                        }
                        if (kbi_missing(c)) {
                            kv_vm.error_word = 3351;
                            return;
                        }
                        // With A[0,0] = 2, n = 10 and no Q, pair (0, 0) against itself has c = -4
                        // and stores -20.
                        value = l == m ? c * 0.5 * n : c * n;
                    }
                    h[p2 * ld + p1] = value;
                    if (p2 != p1) h[p1 * ld + p2] = value;
                }
        }
}
