// The cross-product engine's entries as they answer while the engine is
// not in the kernel; see xaccum_engine_seams.h.
#include "kernel/matrix/xaccum_engine_seams.h"

#include "kernel/interp/err_msg.h"
#include "kernel/interp/mem_block.h"

// Without the engine a plan holds nothing; it is a real block so that the
// callers' allocate, use and free sequence runs as it will.
struct xaccum_plan {
    int32_t with_blocks;
};

int syn_accum_xx(syntax_ctx *, xaccum_opts *, double *, float *, float *) { return err_report(199); }

int syn_accum_matrix(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *, double *) { return err_report(199); }

xaccum_plan *xaccum_plan_create(const xaccum_opts *opts, const fvcol_list *list, int with_blocks)
{
    if (!opts || !list) return nullptr;
    auto *plan = static_cast<xaccum_plan *>(mem_alloc(sizeof(xaccum_plan)));
    if (plan) plan->with_blocks = with_blocks;
    return plan;
}

void xaccum_plan_free(xaccum_plan *plan) { mem_free(plan); }
