// The engine's evaluator sums as they answer while the engine is not in the
// kernel; see ml_engine_seams.h.
#include "kernel/estimation/ml/ml_engine_seams.h"

#include "kernel/interp/err_msg.h"

xaccum_state xacc{nullptr};

int syn_vecsum(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *, double *) { return err_report(199); }

int syn_matsum(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *, double *) { return err_report(199); }

int syn_matsum_xy(syntax_ctx *, xaccum_opts *, fvcol_list *, xaccum_plan *, double *) { return err_report(199); }
