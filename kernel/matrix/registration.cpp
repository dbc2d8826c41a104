#include "kernel/matrix/registration.h"

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/matrix/store/mat_plugin_slots.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "kernel/matrix/cmds/mat_macfn.h"
#include "kernel/matrix/cmds/mat_macfn_size.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/programs/programs_hooks.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/expr/compile/expr_fvterm.h"
#include "kernel/expr/expr_services.h"
#include "kernel/matrix/ops/expr_matrix_ops.h"
#include "kernel/matrix/stripe/ms_exprterm.h"
#include "kernel/matrix/stripe/ms_parse.h"

namespace {

// A matrix made by the next command is of the estimation class unless that
// command says otherwise.
void reset_matrix()
{
    matst.matrix_class = MAT_CLASS_EST;
}

// A term of an expression in stripe notation, read by the stripe-element
// parser into the expression compiler's record.
int read_term(parse_ctx *tok, int quiet, const char *names, int nnames, expr_fvterm *out)
{
    ms_eldesc *desc = ms_desc_new();
    if (!desc) return -1;
    const int rc = ms_term_desc_to_global(tok, quiet, names, nnames, desc);
    ms_desc_free(desc);
    if (rc == 0) *out = ms_exprterm.term;
    return rc;
}

// Whether e(name) is a standard estimation matrix (b, V, Cns) that exists.
bool est_matrix_exists(const char *name)
{
    const char *canon = eret_matrix_canon(name);
    return canon && nobj_find_payload(canon, MAT_CLASS_EST);
}

}  // namespace

void matrix_register()
{
    dispatch_hook.reset_matrix = reset_matrix;
    programs_hook.plugin_matrix_slots = pg_fill_matrix_slots;
    stored_results_hook.stripe_drop = ms_drop;
    expr_matrix_fn_install();
    expr_services.matrix_element = expr_matrix_element_now;
    expr_services.ematrix_canon = eret_matrix_canon;
    expr_services.read_term = read_term;
    macro_hook.est_matrix_exists = est_matrix_exists;
    macfn_pieces[MACFN_MATRIX_NAMES] = mat_macfn_names;
    macfn_pieces[MACFN_MATRIX_NUMB] = mat_macfn_numb;
    macfn_pieces[MACFN_MATRIX_EQNUMB] = mat_macfn_eqnumb;
    macfn_pieces[MACFN_MATRIX_SIZE] = mat_macfn_size;
}
