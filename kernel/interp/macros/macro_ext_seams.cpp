// The serset query of the extended macro functions, standing in for the
// graph subsystem.
#include "kernel/interp/macros/macro_ext_seams.h"

#include "kernel/interp/core/err_msg.h"

int serset_query_points(parse_ctx *, char *out)
{
    // No serset exists without the graph subsystem.
    out[0] = '\0';
    return err_not_found("serset");
}
