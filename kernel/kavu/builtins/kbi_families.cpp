// The list of Kavu built-in families: one line per family file.
#include "kernel/kavu/vm/kv_builtin_families.h"

const KavuBuiltinImpl *const kv_builtin_families[] = {
    kbi_family_machine,
    kbi_family_functions,
    kbi_family_files,
    nullptr,
};
