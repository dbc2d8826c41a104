// Coefficient-table options and row labels: the option sets with their
// conflicts, the spacing of label lines, fitting level labels to a width,
// and whether a row is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_display.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Gives each test a started dataset and an initialized syntax context. Option tests pass a line
// through options(), which leaves the parsed result in ctx_ for diopts_parse or diopts_parse_fv to
// read. The label and visibility tests fill fvdispopts, diopts and ms_elinfo by hand and skip the
// parser.
class StripeDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_ = test_dataset_start(1);
        ASSERT_NE(store_, nullptr);
        ASSERT_EQ(syntax_ctx_init(&ctx_), 0);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp stopped at a failed assertion. That is why ctx_ is
        // value-initialized at its declaration and store_ is tested for null.
        syntax_ctx_free(&ctx_);
        if (store_) dsa_destroy(store_);
    }
    dsa_store *store_ = nullptr;
    // Parses the options of text into ctx_.
    int options(const char *text)
    {
        // The + 1 copies the terminating null too. The copy lives in a member because interp.parse
        // is pointed into it and is used again after this returns, by opt_report_leftover.
        line_.assign(text, text + std::strlen(text) + 1);
        parse_ctx_point(&interp.parse, line_.data());
        ctx_.varlist_setting = SYNTAX_NOT_ALLOWED;
        ctx_.if_setting = SYNTAX_NOT_ALLOWED;
        ctx_.in_setting = SYNTAX_NOT_ALLOWED;
        ctx_.options_setting = SYNTAX_ALLOWED;
        return syntax_parse(&interp.parse, &ctx_);
    }
    syntax_ctx ctx_{};
    std::vector<char> line_;
};

TEST_F(StripeDisplay, TableOptions)
{
    diopts d;
    ASSERT_EQ(options(", allbase"), 0);
    ASSERT_EQ(diopts_parse(&ctx_, &d, 1, 1), 0);
    // The abbreviation allbase sets allbaselevels and switches baselevels on with it.
    EXPECT_EQ(d.allbaselevels, 1);
    EXPECT_EQ(d.baselevels, 1);
    EXPECT_EQ(d.omitted, 1);
    ASSERT_EQ(options(", noomitted cformat(%9.3f)"), 0);
    ASSERT_EQ(diopts_parse(&ctx_, &d, 0, 1), 0);
    EXPECT_EQ(d.omitted, 0);
    // With 0 as the third argument, settings the line does not mention come back as 2, which keeps
    // them apart from the 0 that noomitted gives.
    EXPECT_EQ(d.emptycells, 2);
    EXPECT_EQ(d.baselevels, 2);
    EXPECT_STREQ(d.cformat, "%9.3f");
    ASSERT_EQ(options(", coeflegend selegend"), 0);
    err_capture cap;
    EXPECT_EQ(diopts_parse(&ctx_, &d, 1, 1), 198);
    EXPECT_EQ(cap.text(), "only one of coeflegend or selegend is allowed\n");
}

TEST_F(StripeDisplay, FactorVariableOptionConflicts)
{
    struct {
        const char *opts;
        const char *message;
    } cases[] = {
        {", sem gsem", "only one of sem or gsem is allowed\n"},
        {", compare coding", "only one of compare or coding is allowed\n"},
        {", compare joint", "only one of compare or coding is allowed\n"},
        {", compare versus", "only one of compare or versus is allowed\n"},
        {", coding versus", "only one of coding or versus is allowed\n"},
        {", fvwrapon(w)", "invalid fvwrapon() option;\nsuboption w not allowed\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opts);
        ASSERT_EQ(options(c.opts), 0);
        // The options and the capture are new for each case, so the text compared holds this
        // case's message alone.
        fvdispopts o;
        err_capture cap;
        EXPECT_EQ(diopts_parse_fv(&ctx_, &o, 1, 0), 198);
        EXPECT_EQ(cap.text(), c.message);
    }
    fvdispopts o;
    ASSERT_EQ(options(", fvwrapon(wo) width(3)"), 0);
    ASSERT_EQ(diopts_parse_fv(&ctx_, &o, 1, 0), 0);
    EXPECT_EQ(o.fvwrapon, 0);
    // A width of 3 is raised to 7.
    EXPECT_EQ(o.width, 7);
    ASSERT_EQ(options(", fvwrapon(wi) width(2.5)"), 0);
    ASSERT_EQ(diopts_parse_fv(&ctx_, &o, 1, 0), 0);
    EXPECT_EQ(o.fvwrapon, 1);
    // The fraction 2.5 is not taken as a width: o still held 7 from the parse before, and now
    // reads 12. The option stays in ctx_, so the leftover check below returns 198.
    EXPECT_EQ(o.width, 12);
    {
        err_capture cap;
        EXPECT_EQ(opt_report_leftover(&interp.parse, &ctx_), 198);
    }
    ASSERT_EQ(options(", nextra(2) wextra(5)"), 0);
    ASSERT_EQ(diopts_parse_fv(&ctx_, &o, 1, 0), 0);
    EXPECT_EQ(o.nextra, 2);
    EXPECT_EQ(o.wextra, 5);
    ASSERT_EQ(options(", nextra(2) wextra(0)"), 0);
    ASSERT_EQ(diopts_parse_fv(&ctx_, &o, 1, 0), 0);
    // A zero wextra cancels the extra columns, although nextra(2) was given.
    EXPECT_EQ(o.nextra, 0);
    ASSERT_EQ(options(", markdown indent(4)"), 0);
    ASSERT_EQ(diopts_parse_fv(&ctx_, &o, 1, 0), 0);
    EXPECT_EQ(o.indent, 0);
}

TEST_F(StripeDisplay, LabelLineSpacingAndBars)
{
    fvdispopts o{};
    o.width = 12;
    o.vbar = o.v1bar = 1;
    // Captures o by reference, so the changes made to it between calls take effect, while each
    // call has its own capture.
    auto line = [&](const char *t, int adj, int bars) {
        err_capture cap;
        ms_label_line(t, &o, adj, bars);
        return cap.text();
    };
    // The text ends at column 12, a blank follows and the bar is in column 14. An adj of -1 or 1
    // shifts the text one column left or right and leaves the bar where it is.
    EXPECT_EQ(line("x", 0, 1), std::string(11, ' ') + "x |");
    EXPECT_EQ(line("x", -1, 1), std::string(10, ' ') + "x  |");
    EXPECT_EQ(line("x", 1, 1), std::string(12, ' ') + "x|");
    o.nextra = 2;
    o.wextra = 5;
    // Each of the two extra columns is five blanks and a bar. Passing 0 for bars drops them but
    // keeps the first bar.
    EXPECT_EQ(line("x", 0, 1), std::string(11, ' ') + "x |     |     |");
    EXPECT_EQ(line("x", 0, 0), std::string(11, ' ') + "x |");
    o.nextra = 0;
    o.vbar = 0;
    o.v1bar = 0;
    o.v1space = 1;
    EXPECT_EQ(line("x", 0, 1), std::string(11, ' ') + "x  ");
    o.v1space = 0;
    o.vbar = 1;
    o.v0bar = 1;
    o.indent = 2;
    // The leading bar and its blank come first, then the indent of 2, then "ab" right-aligned in
    // 12: 2 + 10 makes the 12 blanks.
    EXPECT_EQ(line("ab", 0, 1), "| " + std::string(12, ' ') + "ab |");
    o.v0bar = 0;
    o.indent_pending = 1;
    o.indent_extra = 1;
    // A pending indent puts the text on the left, after 2 + 1 blanks. The bar follows 16 columns:
    // indent 2, extra 1, width 12 and one blank.
    EXPECT_EQ(line("ab", 0, 1), std::string(3, ' ') + "ab" + std::string(11, ' ') + "|");
    o = fvdispopts{};
    o.width = 12;
    o.markdown = 1;
    // Markdown aligns left and escapes the underscore. The backslash is not counted in the
    // padding: 5 letters and 8 blanks make 13, the width plus one.
    EXPECT_EQ(line("_cons", 0, 1), "\\_cons" + std::string(8, ' ') + "| ");
}

TEST_F(StripeDisplay, RowLabelsFromEntries)
{
    ms_elinfo info;
    ASSERT_EQ(ms_elinfo_init(&info), 0);
    fvdispopts o{};
    o.width = 12;
    o.vbar = o.v1bar = 1;
    o.name = 1;
    info.newgroup = 1;
    ASSERT_EQ(strpool_add(info.name, "income"), 0);
    {
        err_capture cap;
        ms_label_show(&info, nullptr, &o);
        EXPECT_EQ(cap.text(), std::string(6, ' ') + "income |");
    }
    ms_elinfo_free(&info);
    ASSERT_EQ(ms_elinfo_init(&info), 0);
    info.newgroup = 1;
    // With several entries the first is the whole text and the rest are its wrapped lines. Only
    // the wrapped lines are drawn, whereas a single entry, as above, is drawn itself.
    for (const char *t : {"a rather long header", "a rather", "long header"}) ASSERT_EQ(strpool_add(info.name, t), 0);
    {
        err_capture cap;
        ms_label_show(&info, nullptr, &o);
        EXPECT_EQ(cap.text(), std::string(4, ' ') + "a rather |\n" + " long header |");
    }
    ms_elinfo_free(&info);
}

TEST_F(StripeDisplay, RowsShownByOptions)
{
    ms_elinfo info{};
    diopts d{};
    d.omitted = 1;
    d.emptycells = 1;
    info.mark_base = 1;
    EXPECT_FALSE(ms_elinfo_visible(&info, nullptr));
    EXPECT_FALSE(ms_elinfo_visible(&info, &d));
    d.baselevels = 1;
    EXPECT_TRUE(ms_elinfo_visible(&info, &d));
    info.kind = MS_TT_interaction;
    // mark_base is still set here. For an interaction with implied_any, baselevels alone no longer
    // shows the row; it takes allbaselevels.
    info.implied_any = 1;
    EXPECT_FALSE(ms_elinfo_visible(&info, &d));
    d.allbaselevels = 1;
    EXPECT_TRUE(ms_elinfo_visible(&info, &d));
    // Clears the base mark and the kind, so that only the omitted mark can hide the row.
    info = ms_elinfo{};
    info.mark_omit = 1;
    d.omitted = 0;
    EXPECT_FALSE(ms_elinfo_visible(&info, &d));
    info = ms_elinfo{};
    info.mark_empty = 1;
    d.emptycells = 0;
    EXPECT_FALSE(ms_elinfo_visible(&info, &d));
}

TEST_F(StripeDisplay, FittingLevelLabels)
{
    char t[64] = "(abc def ghi jkl)";
    ms_label_fit(t, 10);
    // A closing parenthesis survives the cut: 7 characters, two dots and ")" make 10. A name
    // without one, as below, keeps its first 6 characters, a tilde and its last character for a
    // width of 8.
    EXPECT_STREQ(t, "(abc de..)");
    char n[64] = "verylongvariablename";
    ms_label_fit(n, 8);
    EXPECT_STREQ(n, "verylo~e");
    char h[64] = "name#";
    ms_label_fit(h, 10);
    EXPECT_STREQ(h, "name#");
    char c[64] = "abcdef";
    ms_label_cut(c, 4);
    EXPECT_STREQ(c, "ab..");
    // Widths below 2 are clamped: nothing is written before the text.
    for (int w : {1, 0, -5}) {
        // Eight guard bytes precede the text. An unclamped cut at w - 2 would write from buf[7],
        // buf[6] and buf[1] for the three widths, and the last check would see it.
        std::vector<char> buf(32, '#');
        std::strcpy(buf.data() + 8, "abcdef");
        ms_label_cut(buf.data() + 8, w);
        EXPECT_STREQ(buf.data() + 8, "..");
        EXPECT_EQ(std::string(buf.data(), 8), std::string(8, '#'));
    }
}

TEST_F(StripeDisplay, ElementLabelsOfAStripe)
{
    for (int k : {10, 50, 57}) nobj_free_kind(k);
    ms_stripe *ms = ms_create("L", 10, 3);
    ASSERT_NE(ms, nullptr);
    ms_eldesc *w = ms_desc_new();
    parse_ctx ctx{};
    for (const char *t : {"y:x", "y:2b.averyveryverylongname", "o.z"}) {
        ASSERT_EQ(ms_desc_parse(&ctx, w, t, 1510, 1, 0, 1), 0);
        ASSERT_EQ(ms_append_desc(ms, w), 0);
    }
    ms_desc_free(w);
    strpool **pools = ms_element_label_pools(ms, 12, 0, 0, 1);
    ASSERT_NE(pools, nullptr);
    ASSERT_EQ(pools[0]->count, 2);
    // Item 0 is the equation with its colon and item 1 the element. An element without an equation
    // keeps an empty item 0, so the positions hold. The long name is cut to 12 characters: ten, a
    // tilde and the last.
    EXPECT_STREQ(pools[0]->items[0], "y:");
    EXPECT_STREQ(pools[0]->items[1], "x");
    EXPECT_STREQ(pools[1]->items[1], "2b.averyve~e");
    EXPECT_STREQ(pools[2]->items[0], "");
    EXPECT_STREQ(pools[2]->items[1], "o.z");
    // Takes the stripe as well as the pools, so it comes before ms_drop.
    ms_element_label_pools_free(ms, pools);
    ms_drop("L", 10, 0);
}

}  // namespace
