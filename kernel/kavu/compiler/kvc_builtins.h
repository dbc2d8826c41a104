// The Kavu built-in function table and its lookup.
#pragma once
#include <cstdint>

struct KavuBuiltinEntry {
    const char *name;
    int32_t id;        // index into the virtual machine's dispatch table
    uint8_t element;   // result element code (0 transmorphic, 1 real, 2 string, 3 complex, 4 numeric, 5 pointer)
    uint8_t org;       // result organisation code (0 matrix, 1 scalar, 2 vector, 3 rowvector, 4 colvector)
    int32_t min_args;
    int32_t max_args;
};

extern const KavuBuiltinEntry kvc_builtin_table[];  // ends with a row whose name is empty
extern const int kvc_builtin_count;
extern const int kvc_builtin_max_id;

// The row of the name under the version in force (x 100), or -1.
int kvc_find_builtin(const char *name, int version);
