/*
 * Builds lists of the variables of one storage type on a small dataset, from a range of variable
 * numbers or from the parsed variable list, and then refuses allocations to see that a failure
 * leaves nothing half made. typed_varlist_free releases a list's arrays and mem_free the record
 * itself, in that order. The parsed list is global state, so it is swapped and put back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/typed_varlist.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/parse/strl_varlist.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/dsa_test_util.h"

namespace {

class TypedVarlist : public StoreTest {};

TEST_F(TypedVarlist, VariablesOfOneTypeWithTheirCells)
{
    add(ST_DOUBLE, "a");
    add(ST_STRL, "s1");
    add(ST_INT, "b");
    add(ST_STRL, "s2");
    add(ST_INT, "c");
    ASSERT_EQ(dsa_add_obs(s, 3, 1), 0);

    struct row { storage_type type; int first, last; std::vector<int> vars; };
    // Variable numbers start at 1 and both ends of the range count. An end past the dataset, 99
    // with five variables, simply stops at the last one.
    const row rows[] = {
        {ST_STRL, 1, 5, {2, 4}}, {ST_STRL, 3, 5, {4}}, {ST_STRL, 1, 1, {}}, {ST_INT, 1, 5, {3, 5}},
        {ST_INT, 4, 4, {}}, {ST_DOUBLE, 1, 5, {1}}, {ST_INT, 4, 99, {5}},
    };
    for (const row &r : rows) {
        typed_varlist *l = typed_varlist_new(r.type, r.first, r.last, true);
        ASSERT_NE(l, nullptr);
        std::vector<int> got(l->vars, l->vars + l->count);
        EXPECT_EQ(got, r.vars) << r.type << " " << r.first << ".." << r.last;
        for (int i = 0; i < l->count; ++i) EXPECT_EQ(l->cells[i], dsa_cell_at(s, l->vars[i], 0));
        EXPECT_EQ(l->extra, nullptr);
        typed_varlist_free(l);
        // The arrays are gone and the pointer cleared, but the record still exists and may be read
        // until mem_free.
        EXPECT_EQ(l->vars, nullptr);
        mem_free(l);
    }
    typed_varlist *nocells = typed_varlist_new(ST_STRL, 1, 5, false);
    EXPECT_EQ(nocells->count, 2);
    EXPECT_EQ(nocells->cells, nullptr);
    typed_varlist_free(nocells);
    mem_free(nocells);

    // The strL variables of the parsed variable list, in list order.
    int32_t list[] = {4, 1, 2, 5};
    int32_t *saved = syntax_global.varlist;
    int32_t saved_count = syntax_global.var_count;
    syntax_global.varlist = list;
    syntax_global.var_count = 4;
    typed_varlist *fl = typed_varlist_of_list();
    // Restored before the first assertion, because a failed one leaves the test and would leave
    // the global pointing at a local array.
    syntax_global.varlist = saved;
    syntax_global.var_count = saved_count;
    ASSERT_NE(fl, nullptr);
    // Only 4 and 2 are strL, and they keep the order of the list instead of being sorted.
    EXPECT_EQ(std::vector<int>(fl->vars, fl->vars + fl->count), (std::vector<int>{4, 2}));
    typed_varlist_free(fl);
    mem_free(fl);

    typed_varlist empty{0, nullptr, nullptr, nullptr};
    // A count of zero is no failure: the call returns false and allocates no arrays.
    EXPECT_FALSE(typed_varlist_alloc(&empty, 0, true));
    EXPECT_EQ(empty.vars, nullptr);
    interp.quiet_level = 5;
    {
        refuse_guard refuse(SIZE_MAX, 1);   // numbers granted, cells refused
        // True means failure. The array already granted must be given up too, so both pointers are
        // null afterwards.
        EXPECT_TRUE(typed_varlist_alloc(&empty, 3, true));
        EXPECT_EQ(empty.vars, nullptr);
        EXPECT_EQ(empty.cells, nullptr);
    }
    {
        refuse_guard refuse(SIZE_MAX, 1);   // record granted, arrays refused
        EXPECT_EQ(typed_varlist_new(ST_STRL, 1, 5, true), nullptr);
    }
    interp.quiet_level = 0;
}

}  // namespace
