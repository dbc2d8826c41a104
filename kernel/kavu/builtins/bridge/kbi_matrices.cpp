// Named matrices and stored results from Kavu: kr_matrix() copies a global,
// r() or e() matrix into a Kavu matrix or stores one under such a name,
// kr_replacematrix() replaces a stored matrix's contents in place,
// kr_matrix_hcat() tells a matrix result's visibility; kr_rclear(),
// kr_eclear() and kr_sclear() empty the stored results; kr_estversion().
#include <cstring>
#include <string>

#include "kernel/estimation/results/est_hold.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/bridge/kbi_names.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/matutil/kbi_matutil.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/ops/nmat_helpers.h"
#include "kernel/matrix/stripe/ms_build.h"

namespace {

constexpr int32_t ATTR_VISIBLE = -1;

// The matrix class of a parsed name: global, r() or e(); 0 for the kinds
// that name no matrix.
int class_of(const kbi_name_ref &ref)
{
    switch (ref.kind) {
    case KBI_NAME_PLAIN: return MAT_CLASS_GLOBAL;
    case KBI_NAME_R: return MAT_CLASS_R;
    case KBI_NAME_E: return MAT_CLASS_E;
    default: return 0;
    }
}

// The matrix a name argument finds (e(b), e(V) and e(Cns) served from the
// posted estimation results), the current class put back afterwards.
void lookup(const kbi_name_ref &ref, mat_ref *found)
{
    const int saved = matst.matrix_class;
    const int cls = class_of(ref);
    nmat_lookup_special(found, ref.name, cls ? cls : -2);
    matst.matrix_class = saved;
}

// The checks of a matrix to store and of its name: 0 with the class in
// *cls, or the error code.
int store_checks(int32_t n, kbi_name_ref *ref, const KavuValue **X, int *cls)
{
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return rc;
    *X = kv_arg(n, 2);
    if (int rc = kbi_need_value(*X)) return rc;
    if (int rc = kbi_need_array(*X)) return rc;
    if (int rc = kbi_need_real(*X)) return rc;
    if (kbi_name_arg(name, ref)) return 3300;
    if (kbi_name_settable(2, *ref)) return 3300;
    *cls = class_of(*ref);
    return *cls ? 0 : 3300;
}

// Stores X under name in class cls (symmetric packed when X equals its
// transpose); the stored object or null.
named_matrix *store(const char *name, int cls, const KavuValue *X)
{
    const int saved = matst.matrix_class;
    matst.matrix_class = cls;
    const uint32_t storage = X->rows == X->cols && kv_issymmetriconly(X) ? MAT_SYMMETRIC : MAT_FULL;
    named_matrix *m = mat_store(name, storage, static_cast<const double *>(X->data), X->cols, 0,
                                static_cast<int32_t>(X->rows - 1), 0, static_cast<int32_t>(X->cols - 1));
    matst.matrix_class = saved;
    return m;
}

void mark_attribute(named_matrix *m, int cls, int32_t attr)
{
    if (cls == MAT_CLASS_GLOBAL) return;
    nobj_record(m)->short2 = static_cast<int16_t>(attr);
    if (cls == MAT_CLASS_R) ret_note_matrix();
}

void matrix_read(int32_t n)
{
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) return kbi_fail(3300);
    mat_ref found;
    lookup(ref, &found);
    const matrix_handle &h = found.handle;
    const int32_t R = h.data ? found.rows : 0, C = h.data ? found.cols : 0;
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(R), static_cast<uint64_t>(C));
    if (!r) return;
    double *out = kv_real(r);
    if (h.data && h.storage == MAT_FULL) {
        std::memcpy(out, h.data, sizeof(double) * static_cast<size_t>(R) * static_cast<size_t>(C));
    } else if (h.data) {
        // Symmetric and sparse storage element by element (absent sparse
        // entries read 0); the handle's own shape gives the element order.
        int64_t k = 0;
        for (int32_t i = 0; i < h.rows; ++i)
            for (int32_t j = 0; j < h.cols; ++j) out[k++] = mat_el(&h, i, j);
    }
    if (found.scale != 1.0)
        for (int64_t k = 0, m = static_cast<int64_t>(R) * C; k < m; ++k) out[k] *= found.scale;
    kv_builtin_return(n, r);
}

void matrix_store(int32_t n)
{
    kbi_name_ref ref;
    const KavuValue *X = nullptr;
    int cls = 0;
    if (int rc = store_checks(n, &ref, &X, &cls)) return kbi_fail(rc);
    int32_t attr = ATTR_VISIBLE;
    if (int rc = kbi_hcat_arg(n, 3, &attr)) return kbi_fail(rc);
    switch (cls) {
    case MAT_CLASS_GLOBAL: mat_drop_with_stripes(ref.name, cls); break;
    case MAT_CLASS_R: ret_drop(ref.name); break;
    default: eret_drop(ref.name); break;
    }
    if (X->rows == 0) return kbi_return_empty(n);
    named_matrix *m = nullptr;
    if (X->rows <= INT32_MAX && X->cols <= INT32_MAX) m = store(ref.name, cls, X);
    if (m) mark_attribute(m, cls, attr);
    if (!m || ms_set_default_both(ref.name, cls)) {
        mat_drop_with_stripes(ref.name, cls);
        return kbi_fail(3900);
    }
    kbi_return_empty(n);
}

void kbi_matrix(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_matrix()";
    if (n == 1) return matrix_read(n);
    matrix_store(n);
}

void kbi_replacematrix(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_replacematrix()";
    kbi_name_ref ref;
    const KavuValue *X = nullptr;
    int cls = 0;
    if (int rc = store_checks(n, &ref, &X, &cls)) return kbi_fail(rc);
    mat_ref found;
    lookup(ref, &found);
    const int32_t R = found.handle.data ? found.rows : 0, C = found.handle.data ? found.cols : 0;
    if (X->rows != R || X->cols != C) return kbi_fail(3200);
    if (R == 0 || C == 0) return kbi_return_empty(n);
    const int32_t attr = nobj_record(found.handle.payload)->short2;
    named_matrix *m = store(ref.name, cls, X);
    if (!m) {
        mat_drop_with_stripes(ref.name, cls);
        return kbi_fail(3900);
    }
    mark_attribute(m, cls, attr);
    kbi_return_empty(n);
}

void kbi_matrix_hcat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_matrix_hcat()";
    std::string name;
    if (int rc = kbi_text_arg(kv_arg(n, 1), &name)) return kbi_fail(rc);
    kbi_name_ref ref;
    if (kbi_name_arg(name, &ref)) return kbi_fail(3300);
    if (ref.kind != KBI_NAME_PLAIN && ref.kind != KBI_NAME_R && ref.kind != KBI_NAME_E) return kbi_fail(3999);
    int32_t attr = ATTR_VISIBLE;
    if (ref.kind != KBI_NAME_PLAIN) {
        int32_t storage = 0;
        if (void *p = nobj_find(ref.name, class_of(ref), &storage)) attr = nobj_record(p)->short2;
    }
    char buf[64];
    kbi_return_text(n, result_attr_text(buf, attr));
}

void kbi_rclear(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_rclear()";
    ret_clear();
    kbi_return_empty(n);
}

void kbi_eclear(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_eclear()";
    eret_clear(0);
    // The estimation-sample variable goes with the results: moved last,
    // the views renumbered, and dropped.
    const int e = varname_find_last_e();
    if (e > 0) est_var_drop(e);
    kbi_return_empty(n);
}

void kbi_sclear(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_sclear()";
    nobj_free_kind(NOBJ_SMACRO);
    kbi_return_empty(n);
}

void kbi_estversion(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_estversion()";
    kbi_return_real(n, 6);
}

}  // namespace

const KavuBuiltinImpl kbi_family_matrices[] = {
    {"kr_matrix", kbi_matrix, 1, 3},
    {"kr_replacematrix", kbi_replacematrix, 2, 2},
    {"kr_matrix_hcat", kbi_matrix_hcat, 1, 1},
    {"kr_rclear", kbi_rclear, 0, 0},
    {"kr_eclear", kbi_eclear, 0, 0},
    {"kr_sclear", kbi_sclear, 0, 0},
    {"kr_estversion", kbi_estversion, 0, 0},
    {nullptr, nullptr},
};
