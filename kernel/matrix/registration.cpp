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
#include "kernel/matrix/stripe/ms_text.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/interp_state.h"

#include <string>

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

// One word of a margins variable list read as a stripe term (the grammar
// of version 15 at least, so that every form it refuses is recognised) and
// written back in its canonical form.
int margins_term(const char *word, std::string *text, const char **refused)
{
    ms_desc_scope desc;
    if (!desc.p) return 950;
    parse_ctx pc{};
    const int version = interp.version < 1500 ? 1500 : interp.version;
    if (ms_desc_parse(&pc, desc.p, word, version, 1, 2, 1) != 0) return 198;
    const ms_eldesc &d = *desc.p;
    if (d.type == MS_TT_error)
        *refused = "e. operator not allowed";
    else if (d.type == MS_TT_latent || d.nLvars > 0)
        *refused = "latent variables not allowed";
    else if (d.type == MS_TT_function || d.nfuncs > 0)
        *refused = "functions not allowed";
    else if (d.type == MS_TT_interaction)
        *refused = "interactions not allowed";
    else if (d.type == MS_TT_product)
        *refused = "products not allowed";
    if (*refused) return 198;
    char buf[151] = {};
    ms_desc_format(desc.p, 2, 0, buf, sizeof buf);
    *text = buf;
    return 0;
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
    settings_hook.margins_term = margins_term;
    macro_hook.est_matrix_exists = est_matrix_exists;
    macfn_pieces[MACFN_MATRIX_NAMES] = mat_macfn_names;
    macfn_pieces[MACFN_MATRIX_NUMB] = mat_macfn_numb;
    macfn_pieces[MACFN_MATRIX_EQNUMB] = mat_macfn_eqnumb;
    macfn_pieces[MACFN_MATRIX_SIZE] = mat_macfn_size;
}
