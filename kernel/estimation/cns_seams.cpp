// The constraint engine's entry points as they answer without the engine.
#include "kernel/estimation/cns_seams.h"

int cns_make(cns_request *req, char *text_buffer, int show_all)
{
    (void)req;
    (void)text_buffer;
    (void)show_all;
    return 0;
}

int test_spec_kind(const char *text)
{
    (void)text;
    return 0;
}

int test_build_equality(cns_request *req, compiled_expr *left, compiled_expr *right)
{
    (void)req;
    (void)left;
    (void)right;
    return 0;
}
