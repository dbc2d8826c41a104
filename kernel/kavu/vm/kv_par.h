// The parallel plan of Kavu's elementwise operators (the colon operators,
// + and -, a scalar times a matrix, comparisons, unary minus and !). Every
// element is computed by itself, so any split of the elements gives the
// same bits; the plan only decides how much a parallel region may cost.
#pragma once
#include <cstdint>

// The fewest elements of a parallel piece. An operand of fewer than twice
// this runs on the calling thread: its work (a few microseconds) is less
// than what opening a region costs, and far less on a busy machine, where
// a woken thread may wait for a processor.
constexpr int64_t KV_PAR_PIECE_MIN = 8192;
// Pieces per thread of a large operand: each is taken by the next free
// thread, so a thread slowed by other work holds up only the piece it has.
constexpr int64_t KV_PAR_PIECES_PER_THREAD = 8;

// Runs body(lo, hi, piece, data) over elements [0, n): on the calling
// thread when processors is 1, n is below 2 * KV_PAR_PIECE_MIN or the
// planner (par_partition_long with min_chunk) says serial; otherwise in one
// region of at most the planner's thread count, over equal pieces (the
// last may be shorter) of at least KV_PAR_PIECE_MIN elements each. The
// runtime's thread count is set back to the processors setting afterwards.
// The test for a small operand is made here, inline: scalars and short
// vectors go straight to body, as they did before there was a plan.
void kv_par_elements_split(int64_t n, int64_t min_chunk, void (*body)(int64_t, int64_t, int32_t, void *),
                           void *data);
inline void kv_par_elements(int64_t n, int64_t min_chunk, void (*body)(int64_t, int64_t, int32_t, void *), void *data)
{
    if (n <= 0) return;
    if (n < 2 * KV_PAR_PIECE_MIN) {
        body(0, n, 0, data);
        return;
    }
    kv_par_elements_split(n, min_chunk, body, data);
}
