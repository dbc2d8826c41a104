// The desktop's entries to stored results, c(), scalars, macros and
// matrices.
#include "include/korva/host/results.h"

#include <new>

#include "include/korva/host/storage_types.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/strval.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/matrix/cmds/mat_macfn.h"
#include "kernel/matrix/store/mat_store.h"

static_assert(HOST_CRETURN_TEXT_MAX == CRETURN_PATH_MAX, "the door's c() texts are the kernel's");
static_assert(HOST_SHORT_TEXT_MAX == STRVAL_SHORT_MAX, "the door's short texts are the kernel's");

int host_result_lookup(char cls, const char *name)
{
    int kind = 0;
    switch (cls) {
    case 'e': kind = eret_lookup(name); break;
    case 'r': kind = ret_lookup(name); break;
    case 's': kind = result_lookup_class(RESULT_CLASS_S, name); break;
    default: kind = result_lookup_class(RESULT_CLASS_RETURN, name); break;
    }
    switch (kind) {
    case RESULT_NUMERIC: return HOST_RESULT_NUMBER;
    case RESULT_STRING: return HOST_RESULT_TEXT;
    case RESULT_MATRIX: return HOST_RESULT_MATRIX;
    default: return HOST_RESULT_NONE;
    }
}

double host_result_found_value() { return result_found_value(); }

void host_result_found_text(char *dst, int size) { result_found_text(dst, size); }

int host_creturn_kind(const char *name, double *x)
{
    const char *text = nullptr;
    switch (creturn_value(name, &text, x)) {
    case CRETURN_NUMBER: return HOST_RESULT_NUMBER;
    case CRETURN_TEXT: return HOST_RESULT_TEXT;
    default: return HOST_RESULT_NONE;
    }
}

const char *host_creturn_text(const char *name, char *dest, int size) { return creturn_value_text(name, dest, size); }

int host_scalar_number(const char *name, double *x) { return scalar_get_num(name, x, false); }

int host_scalar_text(const char *name, std::string *out)
{
    strval v = nullptr;
    if (int rc = scalar_get_strval(&v, name, false))
        return rc;
    int rc = 0;
    try {
        out->assign(strval_data(v), (size_t)strval_length(v));
    } catch (const std::bad_alloc &) {
        rc = 909;
    }
    strval_free(-1, v);
    return rc;
}

const char *host_macro_value(const char *name) { return mac_value(name); }

int64_t host_macro_capacity() { return interp.mac_cap; }

int host_matrix_ref(const char *text, std::string *ref) { return mat_ref_text(text, ref); }

int host_matrix_dim(const char *ref, int64_t *n, int mode) { return mat_lookup_spec(ref, n, mode); }

int host_matrix_values(const char *ref, double *dst) { return mat_fetch_spec(ref, dst); }

int host_matrix_names(const char *ref, std::vector<const char *> *names, std::vector<char> *buffer, int columns)
{
    return mat_macfn_names_ext(ref, names, buffer, columns);
}
