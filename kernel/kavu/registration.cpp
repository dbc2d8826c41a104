#include "kernel/kavu/registration.h"

#include "kernel/data/data_hooks.h"
#include "kernel/docs/docs_hooks.h"
#include "kernel/expr/vm/expr_handlers.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/rvlib/rv_common.h"
#include "kernel/java/jni_register.h"
#include "kernel/kavu/builtins/bridge/jni_kavu.h"
#include "kernel/kavu/compiler/kvc_views.h"
#include "kernel/kavu/vm/kv_clear.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/kavu/vm/kv_vm.h"

void kavu_register()
{
    data_hook.views_drop_var = kv_views_drop_var;
    jni_hook.register_kavu = jni_register_kavu;
    docs_hook.kavu_statement_level = [] { return kv_stmt_level; };
    data_hook.kavu_memory_dump = kv_memory_dump;
    data_hook.discard_kavu = kv_clear_autoloaded;
    rv_hook.on_break = [](int flag) { kv_vm.error_word = flag; };
    // kavuel(lo, hi, row, col): an element of a Kavu matrix named by handle.
    expr_builtin_register(OP_kavuel, h4<kv_matrix_elem_by_handle>);
}
