// The dynamic-panel kernels: the difference weighting G x against the
// dense matrix, the integer reading of panel ids (missing, negative, too
// large, outside the data), and the search for each panel's first
// observation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/estimation/xtabond/xtabond_state.h"
#include "kernel/data/store/varname.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

TEST(XtabondHweight, EqualsTheDenseDifferenceWeighting)
{
    for (int32_t m = 0; m <= 6; ++m) {
        std::vector<double> x(static_cast<size_t>(m)), y(static_cast<size_t>(m), 99.0);
        for (int32_t k = 0; k < m; ++k) x[static_cast<size_t>(k)] = 1.5 * k * k - 2.0 * k + 0.25;
        xtabond_hweight(x.data(), m, y.data());
        for (int32_t r = 0; r < m; ++r) {
            double want = x[static_cast<size_t>(r)];
            if (r > 0) want -= 0.5 * x[static_cast<size_t>(r - 1)];
            if (r + 1 < m) want -= 0.5 * x[static_cast<size_t>(r + 1)];
            EXPECT_DOUBLE_EQ(y[static_cast<size_t>(r)], want) << "m " << m << " row " << r;
        }
    }
}

class XtabondPanels : public EstDataset {
protected:
    int32_t id = 0;
    void ids(const std::vector<std::string> &values)
    {
        run("set obs " + std::to_string(values.size()));
        run("generate long id = .");
        for (size_t k = 0; k < values.size(); ++k)
            run("replace id = " + values[k] + " in " + std::to_string(k + 1));
        id = varname_find_exact("id");
    }
};

TEST_F(XtabondPanels, IdsReadAsNonNegativeIntegers)
{
    ids({"3", ".", "-1", "2147483646", ".a"});
    EXPECT_EQ(xt_get_int_value(id, 1), 3);
    EXPECT_EQ(xt_get_int_value(id, 2), XTABOND_NO_ID);
    EXPECT_EQ(xt_get_int_value(id, 3), XTABOND_NO_ID);
    EXPECT_EQ(xt_get_int_value(id, 4), 2147483646);
    EXPECT_EQ(xt_get_int_value(id, 5), XTABOND_NO_ID);
    // outside the data
    EXPECT_EQ(xt_get_int_value(id, 0), XTABOND_NO_ID);
    EXPECT_EQ(xt_get_int_value(id, 6), XTABOND_NO_ID);
    EXPECT_EQ(xt_get_int_value(id, -5), XTABOND_NO_ID);
}

TEST_F(XtabondPanels, SearchFindsEachPanelsFirstObservation)
{
    // ids 1, 2, 4 with a missing and a negative id before panel 2
    ids({"1", "1", ".", "-3", "2", "2", "4"});
    uint64_t start = 0;
    ASSERT_EQ(xtabond_find_panel(&start, id, 1), 0);
    EXPECT_EQ(start, 1u);
    ASSERT_EQ(xtabond_find_panel(&start, id, 2), 0);
    EXPECT_EQ(start, 5u);
    // an absent id stops at the next panel's first observation
    ASSERT_EQ(xtabond_find_panel(&start, id, 3), 0);
    EXPECT_EQ(start, 7u);
    ASSERT_EQ(xtabond_find_panel(&start, id, 4), 0);
    EXPECT_EQ(start, 7u);
    // past the last id
    EXPECT_EQ(xtabond_find_panel(&start, id, 5), 298);
}

TEST_F(XtabondPanels, SearchRefusesAFirstIdAboveTheOneSought)
{
    ids({"2", "3"});
    uint64_t start = 0;
    EXPECT_EQ(xtabond_find_panel(&start, id, 1), 298);
    // a first observation with no id is skipped; a larger id met while
    // searching ends the search there
    run("replace id = . in 1");
    start = 0;
    ASSERT_EQ(xtabond_find_panel(&start, id, 1), 0);
    EXPECT_EQ(start, 2u);
    start = 0;
    ASSERT_EQ(xtabond_find_panel(&start, id, 3), 0);
    EXPECT_EQ(start, 2u);
}

}  // namespace
