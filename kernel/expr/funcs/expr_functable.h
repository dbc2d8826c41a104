// The built-in function table: the rows that the function-call resolver
// searches, and the handlers of the built-ins that the evaluator calls
// outside its loop. A family of functions this build lacks has
// no rows here, so its names compile as unknown functions rather than as
// wrong ones.
#pragma once
#include <cstdint>

// Which safety flags of the record a row clears when it is compiled.
enum : uint8_t {
    EXPR_CLEARS_NONE = 0,
    EXPR_CLEARS_PARALLEL = 1,  // parallel_safe only
    EXPR_CLEARS_BOTH = 2,      // parallel_safe and one_pass_safe
};

// One row. Fixed-count tables: count is the exact argument count, kind the
// kind of every argument (0 numeric, 1 string, 2 matrix, 128 none) and
// result the result kind. The variadic table: count is the minimum, kind
// the maximum (255 no limit), result the kind of every argument and
// fourth the result kind. highest_version (x100) limits old-name rows.
struct expr_func_row {
    const char *name;
    uint16_t opcode;
    uint8_t count;
    uint8_t kind;
    uint8_t result;
    uint8_t fourth;
    uint16_t highest_version;
    uint8_t clears;
};

// A fixed form of a name handled outside the main table: one row per
// argument count, kinds the kind of each argument in source order ('n'
// numeric, 's' string), result the result kind.
struct expr_form_row {
    const char *name;
    const char *kinds;
    uint16_t opcode;
    uint8_t result;
    uint8_t clears;
};

// The tables, each ended by a row whose opcode is 0.
extern const expr_func_row expr_main_table[];
extern const expr_func_row expr_oldname_table[];
extern const expr_func_row expr_variadic_table[];
extern const expr_func_row expr_matscalar_table[];
extern const expr_func_row expr_matmatrix_table[];
extern const expr_form_row expr_form_table[];

// The row of that exact (case-sensitive) name in a table; null when none.
const expr_func_row *expr_func_find(const expr_func_row *table, const char *name);
// The first form row of that name; null when none (its other forms follow
// it).
const expr_form_row *expr_form_find(const char *name);

// Values of the constant functions maxdouble() .. minbyte(); false when
// name is not one of them.
bool expr_constant_function(const char *name, double *value);
