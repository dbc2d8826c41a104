// The steps of the symmetric sweep inverse on the upper triangle of a
// matrix, on one thread or on a team of threads, for the matrix language's
// invsym() and Kavu's. Each step sweeps the pivot its caller chooses, or
// drops it (its row and column become zero) when its diagonal has fallen
// below its tolerance. On a team the pivots are taken in panels: thread 0
// chooses a panel's pivots and brings their rows and columns up to date,
// then every thread applies the panel's sweeps to its own rows, so that the
// team meets twice a panel instead of twice a pivot. Every element takes
// each pivot's update in the pivots' order from the same operands as on one
// thread, so the results are the same bit for bit at any thread count.
#pragma once
#include <cstdint>

// Column statuses.
enum : uint8_t { SWEEP_NOT_SWEPT = 0, SWEEP_SWEPT = 1, SWEEP_DROPPED = 2 };

// What the caller decides, on thread 0 alone and in step order.
struct sweep_team_calls {
    // The pivot of step s (0-based) from the diagonal as the steps so far
    // left it and the columns' statuses; -1 ends the steps.
    int64_t (*choose)(void *ctx, const double *diag, const uint8_t *status, int64_t s);
    // Before step s on pivot p, with its diagonal d and tolerance tol, and
    // whether it is dropped: true when Break stops the steps there.
    bool (*step)(void *ctx, int64_t p, double d, double tol, bool drop);
    // Pumps the window layer for so many row updates; may be null.
    void (*pump)(void *ctx, int64_t rows);
    void *ctx;
};

// Sweeps the n x n matrix a (row stride lda; only the upper triangle read
// and written) with the column statuses (SWEEP_NOT_SWEPT on entry) and
// tolerances, on that many threads. 0 when done, 1 after Break (the matrix
// then partly swept), 2 without working space.
int sweep_team_run(double *a, int64_t lda, int64_t n, uint8_t *status, const double *tol, int threads,
                   const sweep_team_calls &calls);
