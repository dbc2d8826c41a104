// The iteration options of a kernel estimator as they stand without their
// reader; see mlopt_seams.h.
#include "kernel/estimation/ml/mlopt_seams.h"

#include <cstring>

#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/interp/startup_prefs.h"

int mlopt_parse(parse_ctx *, syntax_ctx *, mlk_context *ctx, bool)
{
    ctx->maxiter = perm_settings.maxiter;
    ctx->tolerance = 1e-4;
    ctx->ltolerance = 0.0;
    ctx->nrtolerance = 1e-5;
    ctx->tolerance_set = ctx->ltolerance_set = 0;
    ctx->offset_var = 0;
    std::strcpy(ctx->crittype, "log likelihood");
    ctx->crittype_set = 0;
    return 0;
}
