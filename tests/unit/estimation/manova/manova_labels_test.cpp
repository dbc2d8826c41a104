// The manova label builders: term labels over four lines, term-list
// labels, design-column labels and the constraint display's column names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/estimation/manova/manova_model.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

class ManovaLabels : public EstDataset {
protected:
    manova_model *m = nullptr;
    void SetUp() override
    {
        EstDataset::SetUp();
        nobj_free_kind(MAT_EST_STRIPE_KIND);
        ksettings.matsize = 400;
        run("set obs 1");
        run("generate y1 = 1");
        run("generate y2 = 1");
        m = manova_model_new(nullptr);
        ASSERT_NE(m, nullptr);
        m->ndeps = 2;
        m->depvars[0] = 1;
        m->depvars[1] = 2;
    }
    void TearDown() override
    {
        manova_model_free(m);
        nobj_free_kind(MAT_EST_STRIPE_KIND);
        EstDataset::TearDown();
    }
    // "mvns" naming the model variables in order.
    static const ms_stripe *names(const std::vector<std::string> &v)
    {
        ms_drop("mvns", MAT_EST_STRIPE_KIND, 0);
        ms_stripe *ms = ms_create("mvns", MAT_EST_STRIPE_KIND, (int32_t)v.size());
        for (const std::string &e : v) ms_append(ms, nullptr, 0, "", e.c_str());
        return ms_find_stripe("mvns", MAT_EST_STRIPE_KIND);
    }
    // A term of the dataset variables 10, 11, ... (model positions in
    // order of first use) joined by op, with the given kinds.
    int32_t term(const std::vector<int32_t> &vars, uint8_t op, const std::vector<uint8_t> &kinds)
    {
        std::vector<uint8_t> ops(vars.size(), op);
        ops.back() = 0;
        EXPECT_EQ(manova_add_term(m, (int)vars.size(), vars.data(), ops.data(), kinds.data(), false), 0);
        return anova_term_at(&m->am, m->am.nterms - 1);
    }
    void cell(int32_t t, const std::vector<float> &levels) { EXPECT_GT(manova_add_cell(m, t, levels.data()), 0); }
};

TEST_F(ManovaLabels, TermLabelLines)
{
    struct row {
        std::vector<std::string> names;
        uint8_t op;
        std::vector<std::string> lines;
    };
    const std::string e6 = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";  // six columns, twelve bytes
    const std::vector<row> rows = {
        {{"a"}, 1, {"a", "", "", ""}},
        // 9 + 8 + 1 = 18 joins line 1; 18 + 8 = 26 starts line 2.
        {{"alphaaaa", "betaaaaa", "gammaaaa"}, 1, {"alphaaaa#betaaaaa#", "gammaaaa", "", ""}},
        {{"a", "b"}, 2, {"a|b", "", "", ""}},
        // Display columns count, not bytes.
        {{e6, e6, e6, e6}, 1, {e6 + "#" + e6 + "#", e6 + "#" + e6, "", ""}},
        // A fifth line is replaced by "etc." on the fourth.
        {{"aaaaaaaaaaa", "bbbbbbbbbbb", "ccccccccccc", "ddddddddddd", "eeeeeeeeeee"},
         1,
         {"aaaaaaaaaaa#", "bbbbbbbbbbb#", "ccccccccccc#", "etc."}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.names[0]);
        manova_model_free(m);
        m = manova_model_new(nullptr);
        std::vector<int32_t> vars;
        for (size_t i = 0; i < r.names.size(); ++i) vars.push_back(10 + (int32_t)i);
        const int32_t t = term(vars, r.op, std::vector<uint8_t>(vars.size(), 0));
        std::string lines[4];
        manova_term_label(m, t, names(r.names), lines);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i], r.lines[(size_t)i]) << i;
    }
    // Long names are abbreviated to 11 columns with "~"; without the
    // stripe variables are their positions + 1.
    std::string lines[4];
    manova_term_label(m, anova_term_at(&m->am, 0), names({"averyveryverylongname", "b", "c", "d", "e"}), lines);
    const std::string first = lines[0].substr(0, lines[0].find('#'));
    EXPECT_EQ(anova_text_width(first), 11);
    EXPECT_NE(first.find('~'), std::string::npos);
    manova_term_label(m, anova_term_at(&m->am, 0), nullptr, lines);
    EXPECT_EQ(lines[0], "1#2#3#4#5");
}

TEST_F(ManovaLabels, TermListLabel)
{
    for (int32_t v = 10; v < 13; ++v) term({v}, 0, {0});
    anova_terms *list = anova_terms_new2(&m->am);
    ASSERT_NE(list, nullptr);
    list->ngroups = 2;
    list->ends[0] = 1;
    list->ends[1] = 3;
    list->vars[0] = 0;
    list->vars[1] = 1;
    list->vars[2] = 2;
    list->ops[0] = 0;
    list->ops[1] = 1;
    list->ops[2] = 0;
    std::string lines[4];
    EXPECT_EQ(manova_termlist_label(list, names({"a", "b", "c"}), lines), 5);
    EXPECT_EQ(lines[0], "a b#c");
    // The second term does not fit: the first line loses its blank.
    EXPECT_EQ(manova_termlist_label(list, names({"aaaaaaaaaaa", "bbbbbbbbbbb", "c"}), lines), 13);
    EXPECT_EQ(lines[0], "aaaaaaaaaaa");
    EXPECT_EQ(lines[1], "bbbbbbbbbbb#c");
    EXPECT_EQ(lines[2], "");
    anova_terms_free(list);
}

TEST_F(ManovaLabels, DesignColumnsAndColumnNames)
{
    // A model without terms has only the constant.
    const ms_stripe *vns = names({"a", "x"});
    EXPECT_EQ(manova_design_stripe(m, 0, vns), "_cons");
    EXPECT_EQ(manova_design_stripe(m, 1, vns), "");
    m->am.constant = 0;
    EXPECT_EQ(manova_design_stripe(m, 0, vns), "");
    m->am.constant = 1;
    // a (two levels) and a#c.x.
    const int32_t ta = term({10}, 0, {0});
    cell(ta, {1});
    cell(ta, {2});
    const int32_t tx = term({10, 11}, 1, {0, 1});
    cell(tx, {1, 0});
    cell(tx, {2, 0});
    vns = names({"a", "x"});
    EXPECT_EQ(manova_design_stripe(m, 0, vns), "1.a");
    EXPECT_EQ(manova_design_stripe(m, 3, vns), "2.a#x");
    EXPECT_EQ(manova_design_stripe(m, 4, vns), "_cons");
    EXPECT_EQ(manova_design_stripe(m, 3, nullptr), "2.1#2");
    // A column no record holds: the first term's first cell.
    EXPECT_EQ(manova_design_stripe(m, 7, vns), "1.a");
    // The constraint display: [depvar]label over both equations.
    char buf[64];
    ASSERT_TRUE(manova_column_name(m, 1, buf, sizeof buf));
    EXPECT_STREQ(buf, "[y1]2.a");
    ASSERT_TRUE(manova_column_name(m, 5 + 3, buf, sizeof buf));
    EXPECT_STREQ(buf, "[y2]2.a#x");
    ASSERT_TRUE(manova_column_name(m, 9, buf, sizeof buf));
    EXPECT_STREQ(buf, "[y2]_cons");
    EXPECT_FALSE(manova_column_name(m, 10, buf, sizeof buf));
    EXPECT_FALSE(manova_column_name(m, -1, buf, sizeof buf));
    EXPECT_FALSE(manova_column_name(nullptr, 0, buf, sizeof buf));
}

}  // namespace
