#include "kernel/matrix/cmds/mat_macfn_size.h"

#include <cstdio>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/cmds/mat_macfn.h"

int mat_macfn_size(parse_ctx *pc, const char *function, char *out)
{
    // rowsof/colsof the size; rown/colnfreeparms the free parameters;
    // rown/colnlfs the equations with free parameters.
    const bool column = function[0] == 'c';
    const int what = std::strstr(function, "nfreeparms") ? 1 : std::strstr(function, "nlfs") ? 2 : 0;
    mat_macfn_arg a;
    if (int rc = mat_macfn_parse(pc, column ? 1 : 0, &a))
        return rc;
    if (tok_next(pc, TOK_SEP_COMMAND)[0] != '\0')
        return err_report(198);
    // The rows of e(b) and e(Cns) keep no such counts.
    const bool counts = a.stripe && (column || !(a.is_b || a.is_Cns));
    long long n;
    if (what == 0)
        n = column ? a.cols : a.rows;
    else if (what == 1)
        n = counts ? static_cast<long long>(a.stripe->nfreeparms) : 0;
    else
        n = counts ? a.stripe->neq_fp : 0;
    std::sprintf(out, "%lld", n);
    return interp_break_code();
}
