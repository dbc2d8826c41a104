// The iteration options of the kernel maximisers; see mlopt_parse.h.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/estimation/ml/mlopt_parse.h"

#include <climits>
#include <cstring>

#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"

namespace {

constexpr int ITERATE_MAX = 16000;

void error_line(const char *name, const char *low, const char *high)
{
    interp.output_level = 3;
    disp_set_style();
    disp_text(name);
    disp_text(" must be between ");
    disp_text(low);
    disp_text(" and ");
    disp_text(high);
    disp_text("\n");
}

}  // namespace

int mlopt_tolerance(parse_ctx *tok, syntax_ctx *opts, const char *name, int min, double *out, unsigned char *given,
                    double dflt)
{
    double v = 0;
    // "." reads as a number and then fails the range test.
    if (opt_number_args(tok, opts, name, min, &v, 1, true) != 1) {
        *out = dflt;
        *given = 0;
        return 0;
    }
    if (!(v >= 0.0 && v <= 1.0 / 10.0)) {
        error_line(name, "0", ".1");
        return 198;
    }
    *out = v;
    *given = 1;
    return 0;
}

int mlopt_parse(parse_ctx *tok, syntax_ctx *opts, mlk_context *ctx, int offset_min)
{
    // 1. The iteration limit; an unreadable count leaves the setting's.
    const int iter = opt_int_arg(tok, opts, "iterate", 4, perm_settings.maxiter);
    ctx->maxiter = iter;
    if (static_cast<unsigned>(iter) > static_cast<unsigned>(ITERATE_MAX)) {
        error_line("iterate", "0", "16000");
        return 198;
    }
    // 2. The coefficient and log-likelihood tolerances.
    if (int rc = mlopt_tolerance(tok, opts, "tolerance", 3, &ctx->tolerance, &ctx->tolerance_set, 1e-4)) return rc;
    if (int rc = mlopt_tolerance(tok, opts, "ltolerance", 4, &ctx->ltolerance, &ctx->ltolerance_set, 0.0))
        return rc;
    // 3. nonrtolerance switches the scaled-gradient test off; an
    // nrtolerance() typed beside it is then never looked for.
    if (opt_find(tok, opts, "nonrtolerance", 7, false)) {
        ctx->nrtolerance = -1.0;
    } else {
        unsigned char given = 0;
        if (int rc = mlopt_tolerance(tok, opts, "nrtolerance", 5, &ctx->nrtolerance, &given, 1e-5)) return rc;
    }
    // 4, 5. trace shows the log whatever log says.
    ctx->trace = static_cast<uint8_t>(opt_switch(tok, opts, "trace", 2, 0));
    ctx->log = static_cast<uint8_t>(opt_switch(tok, opts, "log", 2, ctx->log));
    if (ctx->trace) ctx->log = 1;
    // 6. offset(): one variable.
    ctx->offset_var = offset_min > 0 ? opt_one_var(tok, opts, "offset", offset_min) : 0;
    // 7. crittype(): the words joined by single blanks, at most 31 bytes.
    ctx->crittype[0] = '\0';
    if (!opt_string_arg(tok, opts, "crittype", 8, ctx->crittype, sizeof ctx->crittype, INT_MAX))
        ctx->crittype[0] = '\0';
    if (ctx->crittype[0] == '\0') {
        std::strcpy(ctx->crittype, "log likelihood");
        ctx->crittype_set = 0;
    } else {
        ctx->crittype_set = 1;
    }
    return 0;
}
