// The list of Kavu built-in families: one line per family file.
#include "kernel/kavu/vm/kv_builtin_families.h"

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
    kbi_family_bytes,
    kbi_family_patterns,
    kbi_family_numtext,
    kbi_family_ulength,
    kbi_family_ucase,
    kbi_family_upos,
    kbi_family_usearch,
    kbi_family_uregex,
    kbi_family_uwords,
    kbi_family_ucollate,
    kbi_family_ucodepage,
    kbi_family_ucolumns,
    kbi_family_ulocales,
    nullptr,
};
