// The uniform draws of matuniform() as they answer without the generators.
#include "kernel/matrix/matfn/mat_rng_seams.h"

#include "kernel/interp/err_msg.h"

int mat_uniform_draws(double *out, int64_t stride, int32_t rows, int32_t cols)
{
    (void)out;
    (void)stride;
    (void)rows;
    (void)cols;
    err_print("unknown function matuniform()\n");
    return 133;
}
