// Stand-ins for the factor-variable list parser.
#include "kernel/matrix/tsop_neighbours.h"

int fvlist_parse(parse_ctx *, syntax_ctx *ctx, const char *, int)
{
    ctx->fvlist = nullptr;
    return 0;
}

int syn_vars_from_fvlist(syntax_ctx *, struct fvlist *) { return 0; }
