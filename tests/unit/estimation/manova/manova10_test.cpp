// The version-10 manova record and its label and design-listing twins on
// hand-built records: the stored form's columns, term labels with "*" and
// the wider line limits, the design columns with the constant first, and
// anovadef after version-10 manova results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anovadef.h"
#include "kernel/estimation/manova/manova10_model.h"
#include "kernel/estimation/manova/manova_labels.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

// Builds small version-10 manova records by hand, with no fit run, and checks what is derived from
// them. The fixture creates three responses and an empty model, and two_terms() fills the model
// with the design a, a*b, giving six cells after the constant. The tests then store the model and
// load it back, ask for column and term labels, or run anovadef and read its r() results through
// rmacro(). anovadef cannot see the in-memory model, so a test has to store the record and set
// est.est_state before running the command. Stored objects, stripes and est_state are global,
// which is why they are cleared around each test.
class Manova10 : public EstDataset {
protected:
    manova10_model *m = nullptr;
    void SetUp() override
    {
        EstDataset::SetUp();
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND}) nobj_free_kind(k);
        ksettings.matsize = 400;
        run("set obs 1");
        run("generate y1 = 1");
        run("generate y2 = 1");
        run("generate y3 = 1");
        m = manova10_model_new(nullptr);
        ASSERT_NE(m, nullptr);
        m->ndeps = 3;
        // Dependent variables are held as 1-based dataset positions, so y1, y2 and y3, generated
        // in that order, are 1, 2 and 3.
        for (int i = 0; i < 3; ++i) m->depvars[(size_t)i] = i + 1;
    }
    void TearDown() override
    {
        manova10_model_free(m);
        est.est_state = 0;
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND}) nobj_free_kind(k);
        EstDataset::TearDown();
    }
    static const ms_stripe *names(const char *stripe, const std::vector<std::string> &v)
    {
        // The old stripe is dropped first so that a test can rebuild the same name with other
        // elements, as Labels does with "mvn"; it then continues with the newly returned pointer.
        ms_drop(stripe, MAT_EST_STRIPE_KIND, 0);
        ms_stripe *ms = ms_create(stripe, MAT_EST_STRIPE_KIND, (int32_t)v.size());
        for (const std::string &e : v) ms_append(ms, nullptr, 0, "", e.c_str());
        return ms_find_stripe(stripe, MAT_EST_STRIPE_KIND);
    }
    // a (codes 1 2) and a*b (codes 1 1, 1 2, 2 1, 2 2) of dataset variables
    // 10 and 11.
    void two_terms()
    {
        const int32_t va[1] = {10}, vab[2] = {10, 11};
        // Each entry is the operator that follows the variable at the same index: 1 is "*", and 0
        // ends the term.
        const uint8_t op0[1] = {0}, op1[2] = {1, 0};
        ASSERT_EQ(manova10_add_term(m, 1, va, op0, false), 0);
        ASSERT_EQ(manova10_add_term(m, 2, vab, op1, false), 0);
        const int32_t ta = anova10_term_at(&m->am, 0);
        for (int c = 0; c < 2; ++c) {
            const float v = (float)(c + 1);
            // manova10_add_cell returns the new cell's column. Column 1 belongs to the constant,
            // so a takes columns 2 and 3 and the a*b cells below take 4 to 7.
            ASSERT_EQ(manova10_add_cell(m, ta, &v), c + 2);
            anova10_set_cell_code(&m->am, ta, c, 0, c + 1);
        }
        for (int c = 0; c < 4; ++c) {
            const int32_t tab = anova10_term_at(&m->am, 1);
            // The second variable varies fastest: c = 0, 1, 2, 3 gives (1,1), (1,2), (2,1), (2,2).
            const float v[2] = {(float)(c / 2 + 1), (float)(c % 2 + 1)};
            ASSERT_EQ(manova10_add_cell(m, tab, v), c + 4);
            anova10_set_cell_code(&m->am, tab, c, 0, c / 2 + 1);
            anova10_set_cell_code(&m->am, tab, c, 1, c % 2 + 1);
        }
    }
    std::string rmacro(const char *name)
    {
        // The lookup has to come first, because result_found_text takes no name and copies the
        // result that was just found.
        if (ret_lookup(name) == 0) return "<none>";
        char buf[256] = {};
        result_found_text(buf, sizeof buf);
        return buf;
    }
};

TEST_F(Manova10, StoreAndLoad)
{
    two_terms();
    m->kept = 5;
    m->nobs = 20;
    m->am.aw_norm = 0;
    // am.ncols counts only the cells, here 6, so the constant is added to get the 7 design columns
    // that come back as the object's attribute.
    void *p = manova10_model_store(m, m->am.ncols + 1);
    ASSERT_NE(p, nullptr);
    int32_t attr = 0;
    ASSERT_EQ(nobj_find("manova", MAT_CLASS_EST, &attr), p);
    EXPECT_EQ(attr, 7);
    EXPECT_EQ(nobj_record(p)->short1, 16);
    const int32_t used = anova10_used_bytes(&m->am);
    EXPECT_EQ(nobj_record(p)->length, (uint64_t)(116 + used + 5 * m->am.nvars + 12 * 3));
    // The first cell is stored as ndeps + 1 + 0.
    const auto *b = static_cast<const uint8_t *>(p) + MANOVA10_STORED_HEAD + 5 * m->am.nvars;
    // In memory this cell has column 2. The stored number also counts the three responses, 3 + 1 +
    // 0 = 4, and the loop below checks that loading undoes the shift.
    EXPECT_EQ(anova_rd32(b + ANOVA_REC_HEAD + 5), 4);
    manova10_model *l = manova10_model_load(nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->ndeps, 3);
    EXPECT_EQ(l->kept, 5);
    EXPECT_EQ(l->nobs, 20);
    EXPECT_EQ(l->am.aw_norm, 0);
    EXPECT_EQ(l->am.ncols, 6);
    EXPECT_EQ(anova10_used_bytes(&l->am), used);
    for (int32_t t = 0; t < 2; ++t) {
        const int32_t a = anova10_term_at(&m->am, t), c = anova10_term_at(&l->am, t);
        for (int32_t i = 0; i < anova10_term_ncells(&m->am, a); ++i)
            EXPECT_EQ(anova10_cell_col(&l->am, c, i), anova10_cell_col(&m->am, a, i));
    }
    EXPECT_EQ(manova10_dep_names(l), (std::vector<std::string>{"y1", "y2", "y3"}));
    manova10_model_free(l);
    // A cell that would bring ndeps + design columns to matsize.
    m->am.matsize = 10;
    const float v[2] = {3, 3};
    EXPECT_EQ(manova10_add_cell(m, anova10_term_at(&m->am, 1), v), -146);
}

TEST_F(Manova10, Labels)
{
    two_terms();
    const ms_stripe *vn = names("mvn", {"a", "b"});
    EXPECT_EQ(manova10_design_stripe(m, 0, vn), "_cons");
    EXPECT_EQ(manova10_design_stripe(m, 2, vn), "a[2]");
    // The index is 0-based over the design: 0 is the constant, 1 and 2 are a, and 3 to 6 are a*b,
    // so 5 is the third a*b cell, (2,1).
    EXPECT_EQ(manova10_design_stripe(m, 5, vn), "a[2]*b[1]");
    // Without a name stripe the variables are shown by their 1-based position in the model.
    EXPECT_EQ(manova10_design_stripe(m, 5, nullptr), "1[2]*2[1]");
    // Dropping the constant moves each label down by one index although the cells are untouched:
    // index 5 is now the fourth a*b cell, (2,2).
    m->am.constant = 0;
    EXPECT_EQ(manova10_design_stripe(m, 0, vn), "a[1]");
    EXPECT_EQ(manova10_design_stripe(m, 5, vn), "a[2]*b[2]");
    m->am.constant = 1;
    // Ten-character names: 11 + 10 + 1 = 22 stays below 24 on line 1 (the
    // current label breaks there).
    vn = names("mvn", {"aaaaaaaaaa", "bbbbbbbbbb"});
    std::string lines[4];
    manova10_term_label(m, anova10_term_at(&m->am, 1), vn, lines);
    EXPECT_EQ(lines[0], "aaaaaaaaaa*bbbbbbbbbb");
    EXPECT_EQ(lines[1], "");
    anova_terms *list = anova_terms_new(&m->am);
    ASSERT_NE(list, nullptr);
    list->ngroups = 2;
    // The ends are cumulative: the first term is vars[0] alone and the second is vars[1] and
    // vars[2]. The vars are 0-based positions in the name stripe, so the list reads a, a*b with
    // the long names.
    list->ends[0] = 1;
    list->ends[1] = 3;
    list->vars[0] = 0;
    list->vars[1] = 0;
    list->vars[2] = 1;
    list->ops[0] = 0;
    list->ops[1] = 1;
    list->ops[2] = 0;
    // "aaaaaaaaaa " (11) + 10 + 1 = 22 < 25: the second term starts on line 1.
    EXPECT_EQ(manova10_termlist_label(list, vn, lines), 22);
    EXPECT_EQ(lines[0], "aaaaaaaaaa aaaaaaaaaa*");
    EXPECT_EQ(lines[1], "bbbbbbbbbb");
    anova_terms_free(list);
}

TEST_F(Manova10, DesignListing)
{
    two_terms();
    names("mvn", {"a", "b"});
    ASSERT_NE(manova10_model_store(m, 7), nullptr);
    est.est_state = 25;
    run("anovadef");
    EXPECT_EQ(rmacro("tid1"), "1");
    EXPECT_EQ(rmacro("tid2"), "(a==1)");
    EXPECT_EQ(rmacro("tid7"), "(a==2)*(b==2)");
    run("anovadef, alt");
    EXPECT_EQ(rmacro("tn1"), "1");
    EXPECT_EQ(rmacro("tl1"), "c");
    EXPECT_EQ(rmacro("tn6"), "a b");
    EXPECT_EQ(rmacro("tl6"), "2 1");
    // Without a constant the columns start with the first term.
    m->am.constant = 0;
    // anovadef reads the stored record, so the changed model must be stored again, now with 6
    // columns.
    ASSERT_NE(manova10_model_store(m, 6), nullptr);
    run("anovadef");
    EXPECT_EQ(rmacro("tid1"), "(a==1)");
    EXPECT_EQ(rmacro("tid6"), "(a==2)*(b==2)");
    // The first listing did set tid7, so this also shows that results of an earlier run do not
    // linger.
    EXPECT_EQ(rmacro("tid7"), "<none>");
}

// anovadef after version-10 anova results: the constant first, the number
// of columns from the saved regression fit.
TEST_F(Manova10, Anova10Listing)
{
    run("generate a = 1");
    run("generate b = 1");
    anova10_model *a = anova10_model_new(nullptr);
    ASSERT_NE(a, nullptr);
    // No name stripe is built in this test. The terms point at the real variables a and b, which
    // follow y1 to y3 as 4 and 5.
    const int32_t va[1] = {4}, vab[2] = {4, 5};
    const uint8_t op0[1] = {0}, op1[2] = {1, 0};
    ASSERT_EQ(anova10_add_term(a, 1, va, op0, false), 0);
    ASSERT_EQ(anova10_add_term(a, 2, vab, op1, false), 0);
    for (int c = 0; c < 2; ++c) {
        const float v = (float)(c + 1);
        ASSERT_GT(anova10_add_cell(a, anova10_term_at(a, 0), &v), 0);
        anova10_set_cell_code(a, anova10_term_at(a, 0), c, 0, c + 1);
    }
    const float v[2] = {2, 3};
    ASSERT_GT(anova10_add_cell(a, anova10_term_at(a, 1), v), 0);
    anova10_set_cell_code(a, anova10_term_at(a, 1), 0, 0, 2);
    // The level value 3 of b gets code 1, so value and code differ here. The listing must show the
    // value: tid4 has b==3 and tl4 reads "2 3".
    anova10_set_cell_code(a, anova10_term_at(a, 1), 0, 1, 1);
    ASSERT_EQ(anova10_model_store(a), 0);
    anova10_model_free(a);
    // The 4 matches the design: the constant, two cells of a and one of a*b.
    ASSERT_NE(nobj_alloc("regress", MAT_CLASS_EST, 4, 8), nullptr);
    est.est_state = 2;
    run("anovadef");
    EXPECT_EQ(rmacro("tid1"), "1");
    EXPECT_EQ(rmacro("tid2"), "(a==1)");
    EXPECT_EQ(rmacro("tid4"), "(a==2)*(b==3)");
    run("anovadef, alt");
    EXPECT_EQ(rmacro("tl4"), "2 3");
}

}  // namespace
