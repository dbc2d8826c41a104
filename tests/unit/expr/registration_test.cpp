// The areas above the expression language fill its table of services and
// register the built-ins that read their stores: an entry left empty would
// make coefficient references, c(), time-series terms, factor-variable
// terms or those built-ins fail quietly in the program.
#include <gtest/gtest.h>

#include "kernel/expr/expr_services.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/winhost/area_registration.h"

TEST(ExprRegistration, TheAreasFillEveryService)
{
    areas_register();
    const expr_services_table &s = expr_services;
    EXPECT_NE(s.coef_equation, nullptr);
    EXPECT_NE(s.coef_lookup, nullptr);
    EXPECT_NE(s.ematrix_canon, nullptr);
    EXPECT_NE(s.scalar_value, nullptr);
    EXPECT_NE(s.matrix_element, nullptr);
    EXPECT_NE(s.c_value, nullptr);
    EXPECT_NE(s.ts_load, nullptr);
    EXPECT_NE(s.find_revar, nullptr);
    EXPECT_NE(s.read_term, nullptr);
    EXPECT_NE(s.set_separators, nullptr);
    EXPECT_NE(s.set_number_separators, nullptr);
    // The settings are read where the settings area keeps them, not in the
    // table's own "off" byte.
    const expr_services_table unfilled;
    EXPECT_NE(s.expr_revar, unfilled.expr_revar);
    EXPECT_NE(s.irngalways64, unfilled.irngalways64);
    EXPECT_NE(s.ts_value, unfilled.ts_value);
}

TEST(ExprRegistration, TheAreasRegisterTheBuiltInsThatReadTheirStores)
{
    areas_register();
    struct row {
        int op;
        const char *name;
    };
    const row rows[] = {
        {EOP_MEL, "matrix element"}, {EOP_MADD, "matrix sum"},   {EOP_MSUB, "submatrix"},
        {OP_I, "I()"},               {OP_el, "el()"},            {OP_kavuel, "kavuel()"},
        {OP_serset, "serset()"},     {OP_strserset, "strserset()"}, {OP_geturi, "geturi()"},
        {OP_abbrev, "abbrev()"},
    };
    for (const row &r : rows) EXPECT_NE(expr_builtin_of(r.op), nullptr) << r.name;
}
