// Constraint rows as r() texts: the signs and numbers of each term, the
// constant, and the automatic constraints left out of the numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/estimation/wald/cns_build.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

// Each test starts and ends with empty r() and e() results and a default est, since
// constraint_apply takes the automatic count from e() and leaves its texts in r().
class CnsText : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        ret_clear();
        eret_clear(1);
        est = est_globals{};
    }
    static std::string r_text(const char *name)
    {
        char buf[256] = {};
        if (ret_lookup(name) != RESULT_STRING) return "<none>";
        result_found_text(buf, sizeof buf);
        return buf;
    }
};

TEST_F(CnsText, RowsBecomeNumberedTexts)
{
    ms_stripe *cn = ms_create("colnames", MAT_EST_STRIPE_KIND, 3);
    ASSERT_NE(cn, nullptr);
    for (const char *e : {"x1", "x2", "_cons"}) ASSERT_EQ(ms_append(cn, nullptr, 0, "", e), 0);
    const int stride = ksettings.matsize;
    // Rows lie matsize apart, although only k + 1 = 4 cells of each are filled: three coefficients
    // and then the constant.
    std::vector<double> work((size_t)4 * stride, 0.0);
    auto row = [&](int i, std::vector<double> v) {
        for (size_t j = 0; j < v.size(); ++j) work[(size_t)i * stride + j] = v[j];
    };
    row(0, {1, 0, 0, 0});          // automatic constraints
    row(1, {0, 1, 0, 0});
    row(2, {-1, 0.5, 0, 2.25});
    row(3, {2, -3, 1, -1});
    cns_request req;
    req.colnames = cn;
    req.n_stripe = 3;
    req.k = 3;
    req.eclass = 6;
    char buffer[64];
    // Must be set before the first call: the count of 2 drops rows 0 and 1, so row 2 becomes cns1.
    ASSERT_EQ(eret_set_scalar("k_autoCns", 2, RESULT_VISIBLE), 0);
    ASSERT_EQ(constraint_apply(work.data(), 4, &req, buffer, 0), 0);
    // From {-1, 0.5, 0, 2.25}: a coefficient of -1 prints as a bare sign, 0.5 loses its leading
    // zero, and the zero _cons term vanishes.
    EXPECT_EQ(r_text("cns1"), "- x1 + .5*x2 = 2.25");
    EXPECT_EQ(r_text("cns2"), "2*x1 - 3*x2 + _cons = -1");
    EXPECT_EQ(r_text("cns3"), "<none>");
    ASSERT_EQ(ret_lookup("k"), RESULT_NUMERIC);
    EXPECT_EQ(result_found_value(), 2);
    // show_all: every row, numbered from 1
    ASSERT_EQ(constraint_apply(work.data(), 4, &req, buffer, 1), 0);
    // With the last argument 1 the automatic rows count too, so the text that was cns1 moves to
    // cns3 and k rises from 2 to 4.
    EXPECT_EQ(r_text("cns1"), "x1 = 0");
    EXPECT_EQ(r_text("cns3"), "- x1 + .5*x2 = 2.25");
    ASSERT_EQ(ret_lookup("k"), RESULT_NUMERIC);
    EXPECT_EQ(result_found_value(), 4);
}

}  // namespace
