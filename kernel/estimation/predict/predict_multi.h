// The multi-equation prediction engine (predict_multi, declared with the
// context): the row handling that selects one equation of a coefficient row
// that holds several, and the observation loops built on it.
//
// Class 4 results (a multinomial fit) have one row of "_b" per outcome
// with a coefficient row, all with the same regressors: the design row
// holds one block of design_columns values per row of "_b", and an
// equation is selected by moving the observation's values into its block
// with every other block zero. Class 7 results (posted with equation names)
// have one coefficient row: the column map alone selects the equation,
// every column outside it reading 0.
#pragma once
#include <cstdint>

#include "kernel/estimation/predict/predict_ctx.h"

// Sets row[first, end) to 0.
void predict_zero_range(double *row, int32_t first, int32_t end);

// Copies block `from` of the row into block `to` and zeroes block `from`;
// a `to` that is the base outcome or not below ctx->equations receives
// nothing (the from block is zeroed all the same); nothing at all when the
// two are equal. Blocks are ctx->design_columns long.
void predict_move_block(const predict_ctx *ctx, double *row, int32_t from, int32_t to);

// How the loops treat each row, fixed by predict_multi before the loop.
struct predict_multi_plan {
    uint8_t blocks;         // class 4: the design row is laid out in blocks
    uint8_t probability;    // class 4: the chosen outcome's probability
    uint8_t difference;     // stddp
    uint8_t same;           // stddp of an equation with itself
    int32_t neg_first;      // class 7 with stddp: the second equation's
    int32_t neg_end;        // elements, negated in every row
};

// The statistic of a filled row (rs holds the row, offset, dependent value
// and skip flag); the row is changed in the course.
double predict_multi_value(const predict_ctx *ctx, const predict_multi_plan *plan, int64_t obs,
                           predict_row_state *rs);

// The serial loop over the `in` range (tests `if` per observation) and the
// parallel worker over list positions [lo, hi) (data: the plan).
int predict_loop_multi(predict_ctx *ctx, const int32_t *map, const predict_multi_plan *plan);
int predict_chunk_multi(const predict_ctx *ctx, const int32_t *map, const int64_t *list, int64_t lo, int64_t hi,
                        int32_t thread, predict_row_state *rs, int64_t *missing, void *data);
