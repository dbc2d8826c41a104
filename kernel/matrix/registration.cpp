#include "kernel/matrix/registration.h"

#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/macros/macro_hooks.h"
#include "kernel/matrix/cmds/mat_macfn.h"
#include "kernel/matrix/cmds/mat_macfn_size.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

// A matrix made by the next command is of the estimation class unless that
// command says otherwise.
void reset_matrix()
{
    matst.matrix_class = MAT_CLASS_EST;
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
    macro_hook.est_matrix_exists = est_matrix_exists;
    macfn_pieces[MACFN_MATRIX_NAMES] = mat_macfn_names;
    macfn_pieces[MACFN_MATRIX_NUMB] = mat_macfn_numb;
    macfn_pieces[MACFN_MATRIX_EQNUMB] = mat_macfn_eqnumb;
    macfn_pieces[MACFN_MATRIX_SIZE] = mat_macfn_size;
}
