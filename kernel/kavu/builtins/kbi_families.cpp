// The list of Kavu built-in families: one line per family file.
#include "kernel/kavu/vm/kv_builtin_families.h"

const KavuBuiltinImpl *const kv_builtin_families[] = {
    kbi_family_machine,
    kbi_family_dist,
    kbi_family_logistic,
    kbi_family_round,
    kbi_family_elem,
    kbi_family_complex_parts,
    kbi_family_discrete,
    kbi_family_random,
    kbi_family_uniform,
    kbi_family_rdiscrete,
    kbi_family_boxcox,
    nullptr,
};
