// What matuniform() needs from the random-number generators, which are not
// in the kernel yet.
#pragma once
#include <cstdint>

// The uniform draws of matuniform(), row by row, left to right, into rows x
// cols of out (row stride stride), each from the generator that the `set
// rng` setting chooses. Without the generators no draw is made and the call
// answers as an unknown function does: "unknown function matuniform()" and
// 133.
int mat_uniform_draws(double *out, int64_t stride, int32_t rows, int32_t cols);
