// The services of the frequency tables: the header cell with its stub and
// column title bottom-aligned, the registry of distinct values at its
// limit, and the adjusted probabilities of oneway's comparisons against
// scipy (tests/ref/tabulate_ref.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/store/vlab.h"
#include "kernel/estimation/tabulate/sumcell.h"
#include "kernel/estimation/tabulate/tab_header.h"
#include "kernel/estimation/tabulate/tab_values.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/output/kmcl/kmcl_capture.h"
#include "tests/unit/data/test_dataset.h"

namespace {

class TabulateServices : public ::testing::Test {
protected:
    dsa_store *s = nullptr;
    void SetUp() override
    {
        s = test_dataset_start(8);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(dsa_add_var(s, ST_DOUBLE, "x", "%9.0g"), 0);
        ASSERT_EQ(dsa_add_var(s, static_cast<storage_type>(5), "s", "%9s"), 0);
        dsa_mirror_load(s);
        interp.committed_vars = static_cast<int32_t>(s->K);
    }
    void TearDown() override
    {
        interp.quiet_level = 0;
        dsa_destroy(s);
    }
    std::vector<std::string> header(const char *label, int w, const char *title, int tw)
    {
        var_label_set(1, label, nullptr);
        kmcl_capture cap;
        kmcl_capture_begin(&cap);
        table_cell_print(1, w, title, tw);
        return kmcl_capture_end(&cap);
    }
};

TEST_F(TabulateServices, HeaderCellAlignsStubAndTitleAtTheBottom)
{
    using L = std::vector<std::string>;
    struct row {
        const char *label, *title;
        int w, tw;
        L want;
    };
    const row ROWS[] = {
        // no label: the name; no title: the stub alone, left after its bar
        {"", "", 12, 0, {"          x |"}},
        // a three-line title over a one-line stub: four lines, the stub
        // on the last, the title's last line just above it
        {"", "alpha beta gamma", 11, 7, {"           | alpha", "           |  beta", "           | gamma", "         x |"}},
        // a three-line stub under a one-line title: the title on the
        // second line, the stub's last line on the third
        {"one two three", "top", 6, 22, {"  one |", "  two |          top", "three |"}},
        // a stub longer than the cell breaks hard
        {"abcdefghij", "", 5, 0, {"abcd |", "efgh |", "  ij |"}},
    };
    for (const row &r : ROWS) EXPECT_EQ(header(r.label, r.w, r.title, r.tw), r.want) << r.title;
}

TEST_F(TabulateServices, RegistryFindsEachValueOnceUpToItsLimit)
{
    const double MISS = 0x1p1023;
    const double xs[] = {2, 1, -0.0, 0.0, MISS, dsa_missing_k(1), 1, 7};
    const char *ss[] = {"b", "a", "", "b", "a ", "", "c", "d"};
    for (int64_t i = 1; i <= 8; ++i) {
        dsa_put_double(s, 1, static_cast<uint64_t>(i), xs[i - 1]);
        dsa_put_str(s, 2, static_cast<uint64_t>(i), ss[i - 1]);
    }
    struct row {
        int var, limit;
        std::vector<int> want;   // per observation: index, or -134
        std::vector<int> order;  // ascending value order of the indexes
    };
    const row ROWS[] = {
        // -0 and 0 are one value; "." and ".a" two more, after the numbers
        {1, 12, {0, 1, 2, 2, 3, 4, 1, 5}, {2, 1, 0, 5, 3, 4}},
        {1, 5, {0, 1, 2, 2, 3, 4, 1, -134}, {}},
        {1, 2, {0, 1, -134}, {}},
        // strings by their bytes: "a " is not "a"; the empty string first
        {2, 12, {0, 1, 2, 0, 3, 2, 4, 5}, {2, 1, 3, 0, 4, 5}},
        {2, 4, {0, 1, 2, 0, 3, 2, -134}, {}},
    };
    interp.quiet_level = 5;
    for (const row &r : ROWS) {
        std::vector<int64_t> first(static_cast<size_t>(r.limit));
        tab_registry reg;
        ASSERT_EQ(tab_registry_init(&reg, r.var, first.data(), r.limit), 0);
        for (size_t i = 0; i < r.want.size(); ++i)
            EXPECT_EQ(tab_value_slot(&reg, static_cast<int64_t>(i) + 1), r.want[i]) << "var " << r.var << " obs " << i + 1;
        if (r.order.empty()) continue;
        std::vector<int32_t> order(r.order.size() + 1);
        ASSERT_EQ(tab_value_sort(&reg, order.data()), 0);
        EXPECT_EQ(order.back(), static_cast<int32_t>(r.order.size()));
        order.pop_back();
        EXPECT_EQ(order, std::vector<int32_t>(r.order.begin(), r.order.end())) << "var " << r.var;
    }
}

struct comparison {
    int method;
    double mj, mc;
    int nj, nc;
    double ms_w;
    int df;
    int k;
    double p;
};

const comparison COMPARISONS[] = {
#include "tests/unit/estimation/tabulate/tabulate_ref.inc"
};

TEST(OnewayComparisons, ProbabilitiesMatchScipyTails)
{
    for (const comparison &c : COMPARISONS)
        EXPECT_NEAR(oneway_pair_probability(c.method, c.mj, c.mc, c.nj, c.nc, c.ms_w, c.df, c.k), c.p, 1e-10 * c.p)
            << c.method << " " << c.mj << " " << c.mc;
}

TEST(OnewayComparisons, NoVarianceWithinGroupsGivesNoProbability)
{
    const double MISS = 0x1p1023;
    for (int method : {1, 2, 3}) {
        EXPECT_EQ(oneway_pair_probability(method, 1, 2, 3, 3, 0, 4, 2), MISS);
        EXPECT_EQ(oneway_pair_probability(method, 1, 2, 3, 3, MISS, 0, 2), MISS);
    }
}

}  // namespace
