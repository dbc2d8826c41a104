// Sorting by an index variable and the sortpreserve records: the order and
// the recorded sort order come back, and a program that dropped a sort or
// index variable loses the restore.
#include "kernel/interp/parse/syntax_ctx.h"
#include "tests/unit/data/sort_test_util.h"

#include <cstring>

#include "kernel/data/sort/sort_cmd.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/data/store/varname.h"

namespace {

class SortCmdTest : public SortTest {
protected:
    int x = 0, y = 0;
    // Six observations: x = 3 1 2 3 1 2 (ties), y = 6 5 4 3 2 1, sorted
    // stably by x, so that the order is x = 1 1 2 2 3 3, y = 5 2 4 1 6 3.
    void SetUp() override
    {
        SortTest::SetUp();
        x = add(ST_DOUBLE, "x");
        y = add(ST_DOUBLE, "y");
        obs(6);
        const double xs[] = {3, 1, 2, 3, 1, 2};
        for (uint64_t r = 1; r <= 6; ++r) {
            dsa_put_double(s, x, r, xs[r - 1]);
            dsa_put_double(s, y, r, static_cast<double>(7 - r));
        }
        ASSERT_EQ(sort({x}, 1), 0);
        ASSERT_EQ(sortlist(), std::vector<int32_t>{x});
    }
};

const std::vector<double> Y_SORTED_BY_X = {5, 2, 4, 1, 6, 3};

TEST_F(SortCmdTest, ProgramThatSortsOtherwiseLeavesOrderAndSortListAsBefore)
{
    char index[129] = {};
    ASSERT_EQ(sortpreserve_begin("1", index), 0);
    EXPECT_EQ(std::strncmp(index, "__", 2), 0);
    const int iv = varname_find_exact(index);
    ASSERT_EQ(iv, 3);
    EXPECT_EQ(s->typ[iv - 1], ST_LONG);
    // The program sorts by y.
    ASSERT_EQ(sort({y}), 0);
    EXPECT_EQ(column(y), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(sortpreserve_end("1", 1), 0);
    EXPECT_EQ(column(y), Y_SORTED_BY_X);
    EXPECT_EQ(sortlist(), std::vector<int32_t>{x});
    EXPECT_EQ(varname_find_exact(index), 0);
    EXPECT_EQ(s->K, 2u);
    EXPECT_EQ(nobj_find("1", NOBJ_SORTPRESERVE, nullptr), nullptr);
}

TEST_F(SortCmdTest, ProgramThatKeepsTheOrderCostsOnlyTheCheck)
{
    char index[129] = {};
    ASSERT_EQ(sortpreserve_begin("2", index), 0);
    ASSERT_EQ(sortpreserve_end("2", 1), 0);
    EXPECT_EQ(column(y), Y_SORTED_BY_X);
    EXPECT_EQ(sortlist(), std::vector<int32_t>{x});
    EXPECT_EQ(s->K, 2u);
}

TEST_F(SortCmdTest, DroppedSortOrIndexVariableLosesTheRestore)
{
    char index[129] = {};
    ASSERT_EQ(sortpreserve_begin("3", index), 0);
    ASSERT_EQ(sort({y}), 0);
    ASSERT_EQ(dsa_drop_var(s, x), 0);  // the program drops the sort variable
    EXPECT_EQ(sortpreserve_end("3", 1), 196);
    EXPECT_EQ(varname_find_exact(index), 0);
    EXPECT_EQ(nobj_find("3", NOBJ_SORTPRESERVE, nullptr), nullptr);

    ASSERT_EQ(sortpreserve_begin("4", index), 0);
    ASSERT_EQ(dsa_drop_var(s, varname_find_exact(index)), 0);
    EXPECT_EQ(sortpreserve_end("4", 1), 196);
    EXPECT_EQ(nobj_find("4", NOBJ_SORTPRESERVE, nullptr), nullptr);
}

TEST_F(SortCmdTest, EndWithoutRecordOrWithoutRestore)
{
    EXPECT_EQ(sortpreserve_end("9", 1), 9196);
    EXPECT_EQ(sortpreserve_end("9", 0), 0);
    char index[129] = {};
    ASSERT_EQ(sortpreserve_begin("5", index), 0);
    ASSERT_EQ(sort({y}), 0);
    // Without restore the order stays as the program left it.
    ASSERT_EQ(sortpreserve_end("5", 0), 0);
    EXPECT_EQ(column(y), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s->K, 2u);
}

TEST_F(SortCmdTest, IndexSortCutsOrSortsByKeysThenIndex)
{
    // n = 1..N in the current order, recorded order x n: only the cut.
    const int n = add(ST_LONG, "n");
    for (uint64_t r = 1; r <= 6; ++r) dsa_put_long(s, n, r, static_cast<int32_t>(r));
    s->srt[1] = n;
    s->srt[2] = 0;
    keys({x});
    ASSERT_EQ(sort_by_varlist_if_needed("n", 1), 0);
    EXPECT_EQ(sortlist(), std::vector<int32_t>{x});
    EXPECT_EQ(column(y), Y_SORTED_BY_X);

    // n a reversed permutation: the data follow x and then n.
    for (uint64_t r = 1; r <= 6; ++r) dsa_put_long(s, n, r, static_cast<int32_t>(7 - r));
    keys({x});
    ASSERT_EQ(sort_by_varlist_if_needed("n", 0), 0);
    EXPECT_EQ(column(y), (std::vector<double>{2, 5, 1, 4, 3, 6}));
    EXPECT_EQ(sortlist(), std::vector<int32_t>{x});
    EXPECT_EQ(syntax_global.var_count, 1);
    EXPECT_EQ(sort_by_varlist_if_needed("nosuch", 1), 111);
}

}  // namespace
