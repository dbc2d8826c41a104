// Stripes built from the design columns of a factor-variable list made by
// hand: the view the builder reads and the elements it appends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "tests/unit/matrix/fv_test_util.h"

namespace {

// Builds a factor-variable list by hand and checks how its design columns turn into stripe
// elements. made() parses a list, then fills in the levels, cells, statistics and columns itself,
// so every expected number can be traced to a constant in the fixture. One test reads the column
// view taken from that list; the other appends the columns to stripe "F" and compares the printed
// text. The interpreter's user version is global state, so the fixture sets it before a test and
// restores it afterwards.
class StripeFvlist : public FvTest {
protected:
    void SetUp() override
    {
        FvTest::SetUp();
        // Read after the base set-up, so that teardown, which runs in reverse order, hands the
        // base fixture back the value it left.
        saved_user_version = interp.user_version;
        interp.user_version = 1510;
    }
    void TearDown() override
    {
        ms_drop("F", 10, 0);
        interp.user_version = saved_user_version;
        FvTest::TearDown();
    }
    static void levels(fv_fvar *f, std::vector<int32_t> values, int32_t base)
    {
        // A failed ASSERT returns from this helper only: the test is marked failed, but made()
        // carries on.
        ASSERT_EQ(fvterm_alloc_levels(f, static_cast<int>(values.size()), false), 0);
        for (size_t i = 0; i < values.size(); ++i) {
            f->levels[i] = values[i];
            // The statistics depend on position alone: the second level gets mean 0.5 and
            // frequency 20.
            f->means[i] = 0.25 * static_cast<double>(i + 1);
            f->freq[i] = 10.0 * static_cast<double>(i + 1);
        }
        f->nlevels = static_cast<int32_t>(values.size());
        // The base is a level value, not a position: base 1 of {1, 2} is the first level.
        f->base_level = base;
    }
    static void column(fvlist *fv, fv_term *term, int level, bool omitted)
    {
        fv_ivar *c = nullptr;
        ASSERT_EQ(fvlist_add_ivar(fv, &c), 0);
        c->term = term;
        // A zero-based position: into the levels for a factor, into the cell rows for an
        // interaction. Position 1 of g is therefore level 2.
        c->level = level;
        c->omitted = omitted ? 1 : 0;
    }
    // "L.x i.g / i.a@i.b#c.z" with the columns L.x, 1b.g, 2.g and the
    // interaction cells (1,2) and (2,1).
    fvlist *made()
    {
        if (parse("L.x i.g / i.a@i.b#c.z", [](syntax_ctx &c) { c.fv_slash = 1; }) != 0) return nullptr;
        fvlist *fv = ctx.fvlist;
        fv_term **t = fv->terms;
        // The casts of the records rely on the term order in the parsed text: simple, factor,
        // interaction. Changing that text means changing them too.
        static_cast<fv_svar *>(t[0]->record)->mean = 3.5;
        levels(static_cast<fv_fvar *>(t[1]->record), {1, 2}, 1);
        auto *it = static_cast<fv_iterm *>(t[2]->record);
        levels(it->fvar[0], {1, 2}, 1);
        levels(it->fvar[1], {1, 2}, 1);
        it->svar[0]->mean = 7.0;
        if (iterm_alloc_cells(it, 2, true) != 0) return nullptr;
        const int32_t cells[2][2] = {{1, 2}, {2, 1}};
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k) {
                // Rows are FV_PARTS_MAX apart however many factors the interaction has, so cell 1
                // starts at that offset, not at 2.
                it->levels[r * FV_PARTS_MAX + k] = cells[r][k];
                it->level_index[r * FV_PARTS_MAX + k] = cells[r][k] - 1;
            }
        // The view reports row_sum as the cell's mean unchanged: cell 0 reads 0.5, not 0.5 / 4.
        it->row_sum[0] = 0.5, it->row_sum[1] = 0.125;
        it->row_freq[0] = 4, it->row_freq[1] = 1;
        column(fv, t[0], 0, false);
        column(fv, t[1], 0, true);
        column(fv, t[1], 1, false);
        column(fv, t[2], 0, false);
        column(fv, t[2], 1, true);
        fv->state = 5;
        fv->n_obs = 40;
        fv->sum_weights = 39.5;
        return fv;
    }
    std::string text(const ms_stripe *ms)
    {
        char buf[512];
        EXPECT_EQ(ms_elements_text(ms, 0, ms->nel, 2, 0, 1, 1, buf, sizeof buf), 0);
        return buf;
    }
    int16_t saved_user_version = 0;
};

TEST_F(StripeFvlist, ViewOfHandMadeColumns)
{
    fvlist *fv = made();
    ASSERT_NE(fv, nullptr) << msg;
    std::vector<ms_fvl_column> cols;
    std::vector<uint8_t> slash;
    ms_fvl_view view;
    ASSERT_EQ(fvlist_stripe_view(fv, &cols, &slash, &view), 0);
    ASSERT_EQ(view.ncols, 5);
    EXPECT_EQ(view.nterms, 3);
    EXPECT_EQ(view.has_slash, 1);
    // The mark sits on the term that the "/" follows, here the factor g.
    EXPECT_EQ(std::vector<uint8_t>(view.term_slash, view.term_slash + 3), (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(view.nobs, 40u);

    const ms_fvl_column &x = view.cols[0];
    EXPECT_EQ(x.kind, 0);
    EXPECT_STREQ(x.vars[0].op, "L");
    EXPECT_STREQ(x.vars[0].name, "x");
    EXPECT_EQ(x.mean, 3.5);
    EXPECT_EQ(x.sumw, 39.5);

    const ms_fvl_column &g2 = view.cols[2];
    EXPECT_EQ(g2.kind, 1);
    EXPECT_EQ(g2.term, 1);
    EXPECT_EQ(g2.facs[0].level, 2);
    EXPECT_EQ(g2.facs[0].base, 1);
    EXPECT_EQ(g2.mean, 0.5);
    EXPECT_EQ(g2.sumw, 20.0);
    EXPECT_EQ(view.cols[1].omitted, 1);

    const ms_fvl_column &cell = view.cols[3];
    EXPECT_EQ(cell.kind, 3);
    EXPECT_EQ(cell.nfacs, 2);
    EXPECT_EQ(cell.nvars, 1);
    EXPECT_EQ(cell.facs[0].level, 1);
    EXPECT_EQ(cell.facs[1].level, 2);
    EXPECT_EQ(cell.facs[1].atbar, '@');
    // The factor part carries the statistics of its own level, 2.b, apart from those of the cell
    // below.
    EXPECT_EQ(cell.facs[1].level_mean, 0.5);
    EXPECT_EQ(cell.facs[1].level_sumw, 20.0);
    EXPECT_STREQ(cell.vars[0].name, "z");
    EXPECT_EQ(cell.vars[0].mean, 7.0);
    EXPECT_EQ(cell.mean, 0.5);
    EXPECT_EQ(cell.sumw, 4.0);

    // Before the levels are known no column has a mean.
    fv->state = 2;
    ASSERT_EQ(fvlist_stripe_view(fv, &cols, &slash, &view), 0);
    EXPECT_EQ(view.cols[0].has_mean, 0);
    // A null list succeeds and resets the view, which held five columns until now.
    EXPECT_EQ(fvlist_stripe_view(nullptr, &cols, &slash, &view), 0);
    EXPECT_EQ(view.ncols, 0);
}

TEST_F(StripeFvlist, AppendedElements)
{
    fvlist *fv = made();
    ASSERT_NE(fv, nullptr) << msg;
    ms_stripe *ms = ms_create("F", 10, 6);
    ASSERT_NE(ms, nullptr);
    ASSERT_EQ(ms_append_fvlist(ms, "y", fv, 0, 5, 1, 1), 0);
    // A base level prints "b" even in an omitted column, so the last cell shows "o" only on 2.a
    // and c.z.
    EXPECT_EQ(text(ms), "L.x 1b.g 2.g / 1b.a@2.b#c.z 2o.a@1b.b#co.z _cons");
    EXPECT_EQ(ms->neq, 1);
    EXPECT_EQ(ms->has_slash, 1);
    EXPECT_EQ(ms->nobs, 40u);
    EXPECT_EQ(ms->sumw, 39.5);

    // Without omitted marks, from the second column: the "/" after the
    // factor's term still follows its last column.
    ms_drop("F", 10, 0);
    ms = ms_create("F", 10, 6);
    ASSERT_NE(ms, nullptr);
    // The column range is half-open: 1 to 4 takes columns 1, 2 and 3, leaving out the omitted
    // cell.
    ASSERT_EQ(ms_append_fvlist(ms, nullptr, fv, 1, 4, 0, 0), 0);
    EXPECT_EQ(text(ms), "1b.g 2.g / 1b.a@2.b#c.z");
}

}  // namespace
