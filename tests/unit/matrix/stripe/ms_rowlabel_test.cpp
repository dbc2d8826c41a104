// Row labels of coefficient tables: contrast and level labels of factor
// records, and the header, operator and level lines of stripe elements
// drawn through the label writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/core/utilities.h"
#include "tests/unit/data/test_dataset.h"
#include "kernel/matrix/commands.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_rowlabel.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/matrix/stripe_test_util.h"

namespace {

// A factor record of the given coding over levels with versus levels.
struct fake_factor {
    std::vector<int32_t> level, versus;
    ms_fterm ft{};
    fake_factor(int coding, std::vector<int32_t> levels, std::vector<int32_t> vs)
        : level(std::move(levels)), versus(std::move(vs))
    {
        ft.name = const_cast<char *>("grp");
        ft.nlevels = static_cast<int32_t>(level.size());
        ft.level = level.data();
        ft.versus = versus.data();
        ft.base = -1;
        ft.coding = coding;
    }
};

TEST(ContrastLabels, CodingsAndAlignment)
{
    std::vector<int32_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    fake_factor poly(FVC_p, ten, std::vector<int32_t>(10, -1));
    // The degree width is that of "quadratic" (and of "degree 10").
    EXPECT_EQ(fterm_level_width(&poly.ft), 9);
    EXPECT_EQ(contrast_label(&poly.ft, 0, nullptr), "   (linear)");
    EXPECT_EQ(contrast_label(&poly.ft, 9, nullptr), "(degree 10)");
    struct row {
        int coding;
        std::vector<int32_t> versus;
        int index;
        const char *want;
    } rows[] = {
        {FVC_h, {-1, -1, -1}, 1, "(2 vs >2)"},
        {FVC_h, {-1, 3, -1}, 1, "(2 vs  3)"},
        {FVC_j, {-1, -1, -1}, 2, "(3 vs <3)"},
        {FVC_g, {-1, 1, -1}, 1, "(2 vs mean)"},
        {FVC_r, {-1, 1, 1}, 1, "(2 vs 1)"},
        {FVC_r, {-1, -1, -1}, 1, "(2 vs base)"},
        {FVC_a, {-1, -1, -1}, 0, "(1 vs next)"},
        {FVC_ar, {-1, -1, -1}, 2, "(3 vs prev)"},
        {FVC_user, {-1, -1, -1}, 1, "(2)"},
    };
    for (const row &r : rows) {
        fake_factor f(r.coding, {1, 2, 3}, r.versus);
        EXPECT_EQ(contrast_label(&f.ft, r.index, nullptr), r.want) << r.want;
    }
    // Compare labels right-align both numbers to the largest level.
    std::vector<int32_t> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<int32_t> vs(12, -1);
    vs[1] = 1;
    fake_factor cmp(FVC_r, twelve, vs);
    EXPECT_EQ(contrast_vs_label(&cmp.ft, 1, nullptr), " 2 vs  1");
    EXPECT_EQ(fv_level_label(7, nullptr, 3), "  7");
    EXPECT_EQ(fv_level_label(7, nullptr, 0), "7");
}

TEST(ContrastLabels, WrappingValueLabels)
{
    strpool *pool = strpool_new("test");
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(label_wrap_words("a label much wider than the column", 11, 2, pool), 0);
    ASSERT_EQ(pool->count, 2);
    EXPECT_EQ(std::string(pool->items[0]), "a label");
    EXPECT_EQ(std::string(pool->items[1]).substr(std::string(pool->items[1]).size() - 2), "..");
    strpool_free(pool);
    // A part of an interaction keeps its separator on its last line, also
    // when that line is the one cut short.
    struct row {
        const char *text;
        int maxlines;
        std::vector<std::string> want;
    };
    const row rows[] = {
        {"first group with a long label#", 1, {"first.." "#"}},
        {"first group with a long label#", 2, {"first", "group wit.." "#"}},
        {"first group with a long label#", 9, {"first", "group with", "a long", "label#"}},
        {"first group with a long label)", 2, {"first", "group.." ")"}},
        {"short#", 1, {"short#"}},
    };
    for (const row &r : rows) {
        strpool *p = strpool_new("test");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(label_wrap_words(r.text, 11, r.maxlines, p), 0);
        std::vector<std::string> got(p->items, p->items + p->count);
        EXPECT_EQ(got, r.want) << r.text << " in " << r.maxlines;
        strpool_free(p);
    }
}

class RowLabels : public ::testing::Test {
protected:
    void TearDown() override { ms_drop("R", 11, 0); }
    // The label lines of element index as the writer draws them.
    std::string drawn(const ms_stripe *ms, int index)
    {
        ms_elinfo info;
        EXPECT_EQ(ms_elinfo_init(&info), 0);
        fvdispopts o{};
        o.width = 12;
        o.vbar = o.v1bar = 1;
        o.name = 1;
        EXPECT_EQ(rowlabel_element(ms, 0, index, nullptr, &info, &o), 0);
        std::string text;
        {
            err_capture cap;
            ms_label_show(&info, nullptr, &o);
            text = cap.text();
        }
        ms_elinfo_free(&info);
        return text;
    }
};

TEST_F(RowLabels, OperatorsOfOneVariable)
{
    ms_stripe *ms = test_stripe("R", 11, {"x", "L.x", "L2.x", "D.x"});
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(drawn(ms, 0), std::string(11, ' ') + "x |\n" + std::string(8, ' ') + "--.  |");
    EXPECT_EQ(drawn(ms, 1), std::string(8, ' ') + "L1.  |");
    EXPECT_EQ(drawn(ms, 2), std::string(8, ' ') + "L2.  |");
    EXPECT_EQ(drawn(ms, 3), std::string(8, ' ') + "D1.  |");
}

TEST_F(RowLabels, FactorsAndInteractions)
{
    ms_stripe *ms = test_stripe("R", 11, {"1b.grp", "2.grp", "3.grp", "1b.grp#c.age", "2.grp#c.age", "x*y", "_cons"});
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms_finalize_fv(ms), 0);
    EXPECT_EQ(drawn(ms, 0), std::string(9, ' ') + "grp |\n" + std::string(10, ' ') + "1  |");
    EXPECT_EQ(drawn(ms, 1), std::string(10, ' ') + "2  |");
    EXPECT_EQ(drawn(ms, 3), std::string(3, ' ') + "grp#c.age |\n" + std::string(10, ' ') + "1  |");
    EXPECT_EQ(drawn(ms, 4), std::string(10, ' ') + "2  |");
    ms_elinfo info;
    ASSERT_EQ(ms_elinfo_init(&info), 0);
    fvdispopts o{};
    o.width = 12;
    ASSERT_EQ(rowlabel_element(ms, 0, 5, nullptr, &info, &o), 0);
    EXPECT_EQ(std::string(info.name->items[0]), "x*y");
    EXPECT_EQ(info.kind, static_cast<uint32_t>(MS_TT_product));
    ms_elinfo_free(&info);
    ASSERT_EQ(ms_elinfo_init(&info), 0);
    ASSERT_EQ(rowlabel_element(ms, 0, 0, nullptr, &info, &o), 0);
    EXPECT_EQ(info.newgroup, 1);
    EXPECT_EQ(info.nlevparts, 1);
    ms_elinfo_free(&info);
}

TEST_F(RowLabels, CompactFactorsOnOneLine)
{
    ms_stripe *ms = test_stripe("R", 11, {"3.grp", "_cons"});
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(drawn(ms, 0), std::string(7, ' ') + "3.grp |");
}

}  // namespace

namespace {

class LabelCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::vector<char> line(65536);
        ASSERT_EQ(mac_capacity_ensure(), 0);
        if (!interp.cmdline) interp.cmdline = line.data();
        store_ = test_dataset_start(4);
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override
    {
        cmd_exec_builtin_string("matrix drop _all");
        if (store_) dsa_destroy(store_);
    }
    std::string run(const char *cmd)
    {
        err_capture cap;
        EXPECT_EQ(cmd_exec_builtin_string(cmd), 0) << cmd;
        return cap.text();
    }
    dsa_store *store_ = nullptr;
};

TEST_F(LabelCommands, EquationAndElementLabels)
{
    ASSERT_EQ(cmd_exec_builtin_string("matrix E = (1, 2, 3, 4, 5)"), 0);
    ASSERT_EQ(cmd_exec_builtin_string("matrix colnames E = y:x y:L.x y:_cons a_long_equation_name:1b.grp "
                                      "a_long_equation_name:2.grp"),
              0);
    // The equation name in the result style, padded to the width plus one,
    // then the bar; /name under aux, right-aligned under diparm.
    EXPECT_EQ(run("_ms_eq_display, equation(1) matrix(E)"), "y            |");
    EXPECT_EQ(run("_ms_eq_display, equation(1) matrix(E) aux"), "          /y|");
    EXPECT_EQ(run("_ms_eq_display, equation(1) matrix(E) diparm"), "           y|");
    EXPECT_EQ(run("_ms_eq_display, equation(2) matrix(E)"), "a_long_equ~e |");
    EXPECT_EQ(run("_ms_eq_display, equation(1) matrix(E) indent(2) novbar"), "  y             ");
    // Element rows: the variable's header with its current value, a lag.
    EXPECT_EQ(run("_ms_display, element(1) matrix(E)"), std::string(11, ' ') + "x |\n" + std::string(8, ' ') + "--.  |");
    EXPECT_EQ(run("_ms_display, element(2) matrix(E)"), std::string(8, ' ') + "L1.  |");
    // A factor of a base and one other level is labelled on one line.
    EXPECT_EQ(run("_ms_display, element(1) matrix(E) equation(#2) baselevels"), std::string(7, ' ') + "1.grp |");
}

}  // namespace

namespace {

// margin runs margins with the rest of its line: a line that would not fit
// the command-line buffer is refused before it is run.
TEST_F(LabelCommands, MarginLineIsBounded)
{
    const uint64_t cap = mac_line_capacity();
    std::string rest(static_cast<size_t>(cap - 8), 'x');
    parse_ctx saved;
    parse_ctx_save(&interp.parse, &saved);
    parse_ctx_point(&interp.parse, rest.data());
    {
        err_capture cap_out;
        EXPECT_EQ(cmd_margin(0), 1004);
        EXPECT_NE(cap_out.text().find("command too long"), std::string::npos);
    }
    std::string shorter = "x, dydx(*)";
    parse_ctx_point(&interp.parse, shorter.data());
    {
        err_capture cap_out;
        // The margins program is not part of the kernel: it is looked for
        // and not found.
        EXPECT_EQ(cmd_margin(0), 199);
    }
    parse_ctx_restore(&interp.parse, &saved);
}

}  // namespace
