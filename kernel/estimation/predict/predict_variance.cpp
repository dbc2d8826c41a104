// What a prediction needs from the current results before its loop: the
// needs of the statistic, the variance "VCE" in the context's buffer, the
// regression record's scale and studentizing values and the dependent
// variable, and the coefficient row "_b".
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/predict/predict_ctx.h"
#include "kernel/estimation/results/est_centred.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/tsop.h"

namespace {

constexpr double MISS = 0x1p1023;

// The dependent variable of a regression record (name by unambiguous
// abbreviation, operator text parsed into the context's own record).
int take_dependent(predict_ctx *ctx, const reg_results &rec)
{
    const int v = predict_var_lookup(rec.depvar);
    if (v < 0) return -v;
    ctx->depvar = v;
    ctx->depop = nullptr;
    char op[sizeof rec.depop + 1];
    std::memcpy(op, rec.depop, sizeof rec.depop);
    op[sizeof rec.depop] = '\0';
    if (op[0]) {
        ctx->depop_rec = ts_operator{};
        if (int rc = ts_op_reread(&ctx->depop_rec, op)) return rc;
        if (ts_op_is_active(&ctx->depop_rec)) ctx->depop = &ctx->depop_rec;
    }
    return 0;
}

}  // namespace

int predict_load_variance(predict_ctx *ctx, const reg_results *rec)
{
    // 1. What the statistic needs.
    ctx->missing = 0;
    ctx->needs_index = ctx->needs_dep = ctx->needs_variance = 0;
    switch (ctx->statistic) {
    case PREDICT_XB:
    case PREDICT_PR: ctx->needs_index = 1; break;
    case PREDICT_RESIDUALS: ctx->needs_index = ctx->needs_dep = 1; break;
    case PREDICT_STDP:
    case PREDICT_STDR:
    case PREDICT_STDF:
    case PREDICT_STDDP: ctx->needs_index = ctx->needs_variance = 1; break;
    case PREDICT_HAT: ctx->needs_variance = 1; break;
    case PREDICT_RSTANDARD:
    case PREDICT_COOKSD:
    case PREDICT_RSTUDENT: ctx->needs_index = ctx->needs_dep = ctx->needs_variance = 1; break;
    default: break;
    }
    // 2. The variance.
    if (ctx->needs_variance) {
        matst.matrix_class = MAT_CLASS_EST;
        matrix_handle h;
        if (!mat_lookup("VCE", &h)) return err_report(321);
        if (h.rows > ctx->stride || h.cols > ctx->stride) return err_report(908);
        if (mat_copy_out("VCE", ctx->variance, ctx->stride)) return err_report(908);
        ctx->scale = 1;
        // The fit's variance in its centred coordinates, when it posted one
        // for this "VCE".
        delete ctx->cen;
        ctx->cen = nullptr;
        std::free(ctx->cen_u);
        ctx->cen_u = nullptr;
        if (h.rows == h.cols) {
            est_centring_view *view = new (std::nothrow) est_centring_view;
            if (!view) return err_report(909);
            bool failed = false;
            if (est_centring_load(ctx->variance, h.rows, ctx->stride, view, &failed)) {
                ctx->cen_u = static_cast<double *>(std::calloc(static_cast<size_t>(view->k), sizeof(double)));
                if (!ctx->cen_u) failed = true;
                else ctx->cen = view;
            }
            if (!ctx->cen) delete view;
            if (failed) return err_report(909);
        }
    }
    // 3. The regression record.
    if (rec) {
        if (ctx->needs_variance && rec->nonfw && ctx->statistic != PREDICT_STDP && ctx->statistic != PREDICT_HAT)
            return err_report(135);
        if (ctx->needs_dep)
            if (int rc = take_dependent(ctx, *rec)) return rc;
        ctx->s2 = rec->mse;
        ctx->scale = rec->mse < 0 || !(rec->mse < MISS) ? MISS : std::sqrt(rec->mse);
        ctx->rank = rec->rank;
        const double df = static_cast<double>(rec->df_r);
        if (rec->df_r > 1) {
            ctx->studentizable = 1;
            ctx->df_less_one = df - 1;
            ctx->loo_variance = df / (df - 1) * ctx->s2;
        } else {
            ctx->studentizable = 0;
        }
        // A model-based _regress fit with a constant (also as the anova
        // results _reg_to_anova makes of it) keeps its variance about the
        // means of "mns": the leverage is taken about them.
        std::free(ctx->centre);
        ctx->centre = nullptr;
        const int k = ctx->columns;
        const bool model_based = ctx->kind == 1 || ctx->kind == 26;
        if (!ctx->cen && ctx->needs_variance && model_based && rec->deviation && rec->constant && !rec->hascons &&
            k > 0 && rec->N > 0 && rec->N < MISS) {
            matrix_handle m;
            if (mat_lookup("mns", &m) && m.rows == 1 && m.cols == k) {
                ctx->centre = static_cast<double *>(std::calloc(static_cast<size_t>(k), sizeof(double)));
                if (!ctx->centre) return err_report(909);
                for (int j = 0; j < k; ++j) ctx->centre[j] = mat_el(&m, 0, j) / rec->N;
                ctx->inv_n = 1.0 / rec->N;
            }
        }
    }
    // 4. _regress with HC2 or HC3 passes no record; residuals still take
    // the dependent variable from it.
    if (!rec && ctx->kind == 20 && ctx->needs_dep) {
        reg_results r;
        if (!reg_results_get(&r)) return err_report(301);
        if (int rc = take_dependent(ctx, r)) return rc;
    }
    return 0;
}

int predict_copy_coefficients(predict_ctx *ctx, int32_t *rows, int32_t *cols)
{
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle h;
    *rows = *cols = 0;
    if (!mat_lookup("_b", &h)) return 0;
    const int64_t n = static_cast<int64_t>(h.rows) * h.cols;
    if (n > ksettings.matsize) return err_report(908);
    for (int i = 0; i < h.rows; ++i)
        for (int j = 0; j < h.cols; ++j) ctx->coef[static_cast<int64_t>(i) * h.cols + j] = mat_el(&h, i, j);
    *rows = h.rows;
    *cols = h.cols;
    return 0;
}
