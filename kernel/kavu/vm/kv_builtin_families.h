// The families of Kavu built-in handlers, each a table of (name, handler)
// rows ending with a row whose name is null. kv_builtin_families lists them
// (ending with null); the dispatch table is filled from it on first use.
#pragma once
#include "kernel/kavu/vm/kv_builtins.h"

// Machine and call conventions: opcount().
extern const KavuBuiltinImpl kbi_family_machine[];
// User-function calls: args().
extern const KavuBuiltinImpl kbi_family_functions[];
// File handles: fopen(), fget(), fput(), fclose() ... and their twins.
extern const KavuBuiltinImpl kbi_family_files[];

extern const KavuBuiltinImpl *const kv_builtin_families[];
