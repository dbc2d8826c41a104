// The list of Kavu built-in families: one line per family file.
#include "kernel/kavu/vm/kv_builtin_families.h"

// Gathers pointers to tables of KavuBuiltinImpl rows into one list, which carries no count:
// nullptr must stay last as the end mark, and a new family goes before it.
const KavuBuiltinImpl *const kv_builtin_families[] = {
    kbi_family_machine,
    kbi_family_construct,
    kbi_family_sums,
    kbi_family_truth,
    kbi_family_edit,
    kbi_family_queries,
    kbi_family_select,
    kbi_family_symmetry,
    kbi_family_banded,
    kbi_family_vec,
    kbi_family_runtime,
    kbi_family_control,
    kbi_family_buffers,
    kbi_family_dirs,
    kbi_family_keys,
    kbi_family_timers,
    kbi_family_xlbook,
    kbi_family_xlcells,
    kbi_family_xlsheet,
    kbi_family_xlfmt,
    kbi_family_xlread,
    nullptr,
};
