// The single-linkage engine called directly: the measure code checked only
// when there is a pair to measure, the dataset-changed counter raised once
// on success (wrapping from 32,766 to 1) and left alone on failure, and the
// pointer representation of the worked example.
#include <gtest/gtest.h>

#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/cluster/cluster_hier.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/std_syntax.h"
#include "tests/unit/estimation/cluster/cluster_test_data.h"
#include "tests/unit/estimation/est_dataset_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

class Slink : public EstDataset {
protected:
    // Parses "varlist [if] [in], options" as _cluster does and runs the
    // engine with the measure code and exponent given.
    int engine(const std::string &line, int32_t code, double arg = 0.0)
    {
        text_ = line;
        syntax_ctx *sc = &syntax_global;
        EXPECT_EQ(syntax_ctx_ensure(sc), 0);
        syntax_ctx_reset(sc);
        sc->options_setting = SYNTAX_ALLOWED;
        parse_ctx_point(&interp.parse, text_.data());
        EXPECT_EQ(syntax_parse(&interp.parse, sc), 0) << line;
        err_capture cap;
        const int rc = cluster_slink(code, arg);
        text = cap.text();
        return rc;
    }
    void data()
    {
        dataset_clear(1);
        run("set obs 3");
        run("generate x = 0");
        run("replace x = 1 in 2");
        run("replace x = 3 in 3");
    }
    std::string text_, text;
};

const char *const OPTIONS = ", idvar(id) ordvar(ord) hgtvar(hgt) pivar(pi) lamvar(lam)";

TEST_F(Slink, WorkedExamplePointerRepresentation)
{
    data();
    ASSERT_EQ(engine(std::string("x") + OPTIONS, 19), 0) << text;
    const double pi[] = {2, 3, 3}, lam[] = {1, 2, CL_TEST_DOT}, ord[] = {1, 2, 3}, hgt[] = {1, 2, CL_TEST_DOT};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(cl_test_value("pi", k), pi[k - 1]) << k;
        EXPECT_EQ(cl_test_value("lam", k), lam[k - 1]) << k;
        EXPECT_EQ(cl_test_value("ord", k), ord[k - 1]) << k;
        EXPECT_EQ(cl_test_value("hgt", k), hgt[k - 1]) << k;
        EXPECT_EQ(cl_test_value("id", k), k);
    }
    // The five results are kept, the work variables after them are not.
    EXPECT_EQ(interp.committed_vars, varname_find_checked("lam", false));
}

TEST_F(Slink, MeasureCodeIsCheckedOnlyWithAPair)
{
    data();
    EXPECT_EQ(engine(std::string("x") + OPTIONS, 25), 9391);
    EXPECT_EQ(text, "");
    data();
    EXPECT_EQ(engine(std::string("x") + OPTIONS, 0), 9391);
    data();
    EXPECT_EQ(engine(std::string("x in 2") + OPTIONS, 25), 0) << text;
    EXPECT_EQ(cl_test_value("ord", 2), 1);
    EXPECT_EQ(cl_test_value("hgt", 2), CL_TEST_DOT);
}

TEST_F(Slink, DatasetChangedCounterOnSuccessOnly)
{
    data();
    data_changed_count() = 32766;
    ASSERT_EQ(engine(std::string("x") + OPTIONS, 19), 0) << text;
    EXPECT_EQ(data_changed_count(), 1);
    data();
    data_changed_count() = 7;
    ASSERT_EQ(engine(std::string("x") + OPTIONS, 19), 0) << text;
    EXPECT_EQ(data_changed_count(), 8);

    struct failing {
        std::string line;
        int rc;
        const char *message;
    } cases[] = {
        {"x, idvar(id) ordvar(ord) hgtvar(hgt) lamvar(lam)", 198, "pivar() option required\n"},
        {std::string("x if x > 5") + OPTIONS, 2000, "no observations\n"},
        {std::string("x") + OPTIONS, 9391, ""},
    };
    for (const failing &c : cases) {
        data();
        data_changed_count() = 5;
        const int32_t committed = interp.committed_vars;
        EXPECT_EQ(engine(c.line, c.rc == 9391 ? 30 : 19), c.rc) << c.line;
        EXPECT_EQ(text, c.message) << c.line;
        EXPECT_EQ(data_changed_count(), 5) << c.line;
        EXPECT_EQ(interp.committed_vars, committed) << c.line;
    }
}

}  // namespace
