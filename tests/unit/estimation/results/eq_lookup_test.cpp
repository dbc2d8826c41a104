// Equation specifications without equation stripes: numbers, "#n" bounds
// by e(b) and the values of "_bv".
#include <gtest/gtest.h>

#include <string>

#include "kernel/estimation/results/eq_lookup.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"

namespace {

// Checks both directions between equation numbers and their names when no equation stripe exists:
// an index is turned into a name, and a typed specification into an index. Both rest on the
// one-row matrices that the tests store as "_b" and "_bv", which are wiped around each test.
class EqSpec : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        nobj_free_kind(MAT_CLASS_EST);
        est = est_globals{};
        matst.matrix_class = MAT_CLASS_EST;
    }
    static void store(const char *name, const double *v, int n)
    {
        matst.matrix_class = MAT_CLASS_EST;
        mat_store(name, MAT_FULL, v, n, 0, 0, 0, n - 1);
    }
};

TEST_F(EqSpec, NamesFallBackToValuesThenNumbers)
{
    char out[EQ_NAME_SIZE];
    EXPECT_STREQ(bn_eqname(4, out), "#5");
    const double bv[3] = {1, 2.5, 0x1p1023};
    store("_bv", bv, 3);
    EXPECT_STREQ(bn_eqname(1, out), "2.5");
    EXPECT_STREQ(colnames_eqname(0, out), "1");
    EXPECT_STREQ(bn_eqname(2, out), "#3");   // a missing value is no name
}

// "#n" is bounded by the 2 columns of e(b), so "#3" fails although "_bv" has 3 values. Plain
// numbers are matched by value, so "1.0" finds 1 and "7" finds nothing. Paired quotes are accepted
// around a number, a lone one is not.
TEST_F(EqSpec, Specifications)
{
    const double b[2] = {0.5, 1.5};
    store("_b", b, 2);
    const double bv[3] = {1, 2, 3};
    store("_bv", bv, 3);
    struct {
        const char *eqref;
        int index;
    } cases[] = {{"#1", 0}, {" #2", 1}, {"#3", -1}, {"#0", -1}, {"#-1", -1}, {"#a", -1},
                 {"2", 1},  {"3", EQ_LAST}, {"1.0", 0}, {"7", -1}, {"\"\"", -1}, {"\"2\"", 1},
                 {"\"2", -1}, {"name", -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(eq_index_bn(nullptr, c.eqref), c.index) << c.eqref;
        EXPECT_EQ(eq_index_colnames(nullptr, c.eqref), c.index) << c.eqref;
    }
}

}  // namespace
