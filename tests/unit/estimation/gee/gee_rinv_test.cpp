// The GEE kernels' word codes (compared in full) and the per-panel inverse
// of the working correlation: the sub-block of R at the panel's time slots,
// kept while the slot pattern repeats and rebuilt when it changes, and
// refused (9651) for slots outside 1..n or taken twice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/gee/gee_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

TEST(GeeCodes, WordsAreComparedInFull)
{
    struct {
        const char *word;
        int32_t link, family, corr;
    } const cases[] = {
        {"log", GEE_LINK_LOG, 0, 0},          {"logit", GEE_LINK_LOGIT, 0, 0},
        {"recip", GEE_LINK_RECIP, 0, 0},      {"probit", GEE_LINK_PROBIT, 0, 0},
        {"cloglog", GEE_LINK_CLOGLOG, 0, 0},  {"nbinom", GEE_LINK_NBINOM, GEE_FAM_NBINOM, 0},
        {"power", GEE_LINK_POWER, 0, 0},      {"opower", GEE_LINK_OPOWER, 0, 0},
        {"poiss", GEE_LINK_IDENTITY, GEE_FAM_POISS, 0}, {"binom", GEE_LINK_IDENTITY, GEE_FAM_BINOM, 0},
        {"gamma", GEE_LINK_IDENTITY, GEE_FAM_GAMMA, 0}, {"gauss", GEE_LINK_IDENTITY, GEE_FAM_GAUSS, 0},
        {"igauss", GEE_LINK_IDENTITY, GEE_FAM_IGAUSS, 0},
        {"indep", GEE_LINK_IDENTITY, 0, GEE_CORR_INDEP}, {"exchan", GEE_LINK_IDENTITY, 0, GEE_CORR_EXCHAN},
        {"statm", GEE_LINK_IDENTITY, 0, GEE_CORR_STATM}, {"arm", GEE_LINK_IDENTITY, 0, GEE_CORR_ARM},
        {"nonst", GEE_LINK_IDENTITY, 0, GEE_CORR_NONST}, {"unstr", GEE_LINK_IDENTITY, 0, GEE_CORR_UNSTR},
        {"fixed", GEE_LINK_IDENTITY, 0, GEE_CORR_FIXED},
        // prefixes, longer words and other cases are other words
        {"lo", GEE_LINK_IDENTITY, 0, 0},      {"Log", GEE_LINK_IDENTITY, 0, 0},
        {"poisson", GEE_LINK_IDENTITY, 0, 0}, {"exchangeable", GEE_LINK_IDENTITY, 0, 0},
        {"", GEE_LINK_IDENTITY, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gee_link_code(c.word), c.link) << c.word;
        EXPECT_EQ(gee_family_code(c.word), c.family) << c.word;
        EXPECT_EQ(gee_corr_code(c.word), c.corr) << c.word;
    }
}

class GeeRinv : public EstDataset {
protected:
    static constexpr int32_t n = 3;
    gee_state g;
    std::vector<double> work, rinv;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> idx;

    void SetUp() override
    {
        EstDataset::SetUp();
        run("set obs 7");
        // panels 1..4 at observations 1-3, 4-6 and 7; t() holds the slots
        run("generate double t = 1");
        run("matrix R = (1, .5, .25 \\ .5, 1, .5 \\ .25, .5, 1)");
        const int64_t ms = setting_matsize();
        work.assign(static_cast<size_t>(ms * (ms + 4)), 0.0);
        rinv.assign(n * n, 0.0);
        bytes.assign(2 * n, 0);
        idx.assign(n, 0);
        g.n = n;
        g.stride = ms;
        g.work = work.data();
        g.rinv_full = rinv.data();
        g.pattern = bytes.data();
        g.flags = bytes.data() + n;
        g.idx = idx.data();
        g.t_var = varname_find_exact("t");
        matst.matrix_class = MAT_CLASS_GLOBAL;
        ASSERT_NE(mat_create(&g.rinv, GEE_RINV_NAME, MAT_SYMMETRIC, n, n), nullptr);
        lookup_r();
    }
    void TearDown() override
    {
        mat_drop_global(GEE_RINV_NAME);
        mat_drop_global("R");
        EstDataset::TearDown();
    }
    void lookup_r()
    {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        ASSERT_NE(mat_lookup("R", &g.R), nullptr);
    }
    void slots(const std::string &list)
    {
        run("replace t = " + list);
    }
    // The inverse of R at the slots, indexed by position.
    std::vector<double> expected(std::vector<int> sl)
    {
        const size_t m = sl.size();
        std::vector<double> a(m * m), inv(m * m, 0.0);
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < m; ++j) a[i * m + j] = mat_el(&g.R, sl[i], sl[j]);
        // Gauss-Jordan on the small block
        std::vector<double> aug(m * 2 * m, 0.0);
        for (size_t i = 0; i < m; ++i) {
            for (size_t j = 0; j < m; ++j) aug[i * 2 * m + j] = a[i * m + j];
            aug[i * 2 * m + m + i] = 1;
        }
        for (size_t c = 0; c < m; ++c) {
            const double p = aug[c * 2 * m + c];
            for (size_t j = 0; j < 2 * m; ++j) aug[c * 2 * m + j] /= p;
            for (size_t r = 0; r < m; ++r)
                if (r != c) {
                    const double f = aug[r * 2 * m + c];
                    for (size_t j = 0; j < 2 * m; ++j) aug[r * 2 * m + j] -= f * aug[c * 2 * m + j];
                }
        }
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < m; ++j) inv[i * m + j] = aug[i * 2 * m + m + j];
        return inv;
    }
    void expect_inverse(const std::vector<int> &sl)
    {
        const std::vector<double> e = expected(sl);
        const size_t m = sl.size();
        for (size_t i = 0; i < m; ++i)
            for (size_t j = 0; j < m; ++j)
                EXPECT_NEAR(rinv[i * n + j], e[i * m + j], 1e-13) << i << "," << j;
    }
};

TEST_F(GeeRinv, KeptWhileThePatternRepeatsRebuiltWhenItChanges)
{
    run("replace t = _n in 1/3");
    run("replace t = _n - 3 in 4/6");
    ASSERT_EQ(gee_rinv_update(&g, 1, 3), 0);
    expect_inverse({0, 1, 2});
    // the same pattern: the cached inverse stays, even when R changed
    run("matrix R[1,2] = .9");
    run("matrix R[2,1] = .9");
    lookup_r();
    const std::vector<double> before = rinv;
    ASSERT_EQ(gee_rinv_update(&g, 4, 6), 0);
    EXPECT_EQ(rinv, before);
    // a gap: slots 1 and 3, the inverse of their 2 x 2 block of the new R
    run("replace t = 3 in 5");
    ASSERT_EQ(gee_rinv_update(&g, 4, 5), 0);
    expect_inverse({0, 2});
    // back to all three slots: rebuilt from the R in force
    ASSERT_EQ(gee_rinv_update(&g, 1, 3), 0);
    expect_inverse({0, 1, 2});
    // slots given in another order select the same filled pattern
    run("replace t = 3 in 1");
    run("replace t = 1 in 3");
    ASSERT_EQ(gee_rinv_update(&g, 1, 3), 0);
    expect_inverse({0, 1, 2});
}

TEST_F(GeeRinv, SlotsOutsideTheRangeOrTakenTwiceAreRefused)
{
    struct {
        const char *first, *second;
    } const cases[] = {{"0", "2"}, {"4", "2"}, {"1.5", "2"}, {".", "2"}, {"2", "2"}};
    for (const auto &c : cases) {
        run(std::string("replace t = ") + c.first + " in 1");
        run(std::string("replace t = ") + c.second + " in 2");
        std::fill(bytes.begin(), bytes.end(), 0);
        EXPECT_EQ(gee_rinv_update(&g, 1, 2), 9651) << c.first << " " << c.second;
        // the pattern is not taken over
        for (int32_t a = 0; a < n; ++a) EXPECT_EQ(g.pattern[a], 0);
    }
    // without t() the slots are the positions
    g.t_var = 0;
    ASSERT_EQ(gee_rinv_update(&g, 1, 2), 0);
    expect_inverse({0, 1});
}

}  // namespace
