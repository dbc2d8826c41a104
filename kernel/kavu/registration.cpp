#include "kernel/kavu/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/data/store/dsa_views.h"
#include "kernel/docs/docs_hooks.h"
#include "kernel/expr/rvlib/rv_common.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/flow/program_hooks.h"
#include "kernel/interp/settings/settings_hooks.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/kavu/compiler/klib_list.h"
#include "kernel/expr/vm/expr_handlers.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/java/jni_register.h"
#include "kernel/kavu/builtins/bridge/jni_kavu.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg.h"
#include "kernel/kavu/compiler/kvc_views.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/matrix_hooks.h"

#include <cstdint>

namespace {

// The (inverse) Wishart density for the matrix functions: the density works
// on a Kavu matrix holding X (V for the inverse form). The value is a Kavu
// temporary; its allocation failure is recorded in the error word without
// a Kavu traceback line.
double matrix_lnwishartden(double df, int64_t n, double *V, double *X, bool inverse)
{
    kv_quiet_scope quiet;
    KavuValue *value = kv_new_matrix(KV_REAL, static_cast<uint64_t>(n), static_cast<uint64_t>(n));
    if (!value) {
        kv_vm.error_word = 3900;
        return MAT_MISSING;
    }
    const double *src = inverse ? V : X;
    double *dst = kv_real(value);
    for (int64_t i = 0; i < n * n; ++i) dst[i] = src[i];
    const double r = inverse ? kv_lniwishartden(df, n, value, V, X) : kv_lnwishartden(df, n, value, V, X);
    kv_free_value(value);
    return r;
}

}  // namespace

namespace {

// True while Kavu holds objects after what can go without asking has gone:
// with no Kavu value in use, unused programs and the automatically loaded
// functions are dropped, and when no function is left then, Kavu is
// cleared completely and asked again.
bool holds_objects()
{
    if (!kv_any_objects()) return false;
    if (kv_next_global(nullptr)) return true;
    program_drop_unused();
    kv_clear_autoloaded();
    if (nobj_tables.kind_heads[KV_KIND_FUNCTION] == nullptr) kv_clear_all();
    return kv_any_objects();
}

}  // namespace

void kavu_register()
{
    dsa_view_hook.drop_var = kv_views_drop_var;
    fv_slot_hook.kavu_lists_released = kv_view_ops_forget;
    dsa_view_hook.drop_marked = kv_views_drop_marked;
    dsa_view_hook.drop_after = kv_views_drop_after;
    jni_hook.register_kavu = jni_register_kavu;
    docs_hook.kavu_statement_level = [] { return kv_stmt_level; };
    data_hook.kavu_memory_dump = kv_memory_dump;
    data_hook.discard_kavu = kv_clear_autoloaded;
    program_hook.kavu_members = kv_scope_functions;
    program_hook.kavu_members_drop = kv_drop_scope_functions;
    // A Kavu statement that runs commands is running.
    settings_hook.kavu_running = [] { return kv_stmt_level != 0; };
    settings_hook.kavu_holds_objects = holds_objects;
    settings_hook.kavu_library_index = klib_index;
    rv_hook.on_break = [](int flag) { kv_vm.error_word = flag; };
    matrix_hook.lnwishartden = matrix_lnwishartden;
    matrix_hook.lnmvnormalden = kv_lnmvnormalden;
    matrix_hook.note_error = [](int code) { kv_vm.error_word = code; };
    // kavuel(lo, hi, row, col): an element of a Kavu matrix named by handle.
    expr_builtin_register(OP_kavuel, h4<kv_matrix_elem_by_handle>);
}
