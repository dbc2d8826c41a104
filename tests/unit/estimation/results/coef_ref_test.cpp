// The legacy coefficient lookup on hand-built version-10 models: the item
// table and its limits, terms and level combinations, the constant, the
// manova and multinomial positions, the error answers, and the values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/estimation/manova/manova10_view.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/results/coef_ref.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Tests coefficient references in two stages: the bracketed text is split into items, each a name
// with an optional level, and the items are then matched against a model to give a zero-based
// position and a value or standard error. Matrices, name stripes and settings live in process-wide
// stores, so the fixture wipes them around each test. Some cases hand a model straight to the
// anova or manova lookup; the others go through coef_ref_legacy, where est.est_state says which
// kind of results is stored and has to be set before the call.
constexpr double MISSING = 8.98846567431158e307;

class LegacyCoef : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: it sets matsize to 400, and the name table below gets one slot per
        // unit of matsize.
        clear();
        names.assign((size_t)ksettings.matsize * COEF_NAME_SLOT, '\0');
    }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND, 56}) nobj_free_kind(k);
        est = est_globals{};
        matst.matrix_class = MAT_CLASS_EST;
        // One test lowers matsize to 2, so each wipe puts it back before the next test sizes its
        // table.
        ksettings.matsize = 400;
    }
    static void matrix(const char *name, const std::vector<double> &v, int rows, int cols)
    {
        matst.matrix_class = MAT_CLASS_EST;
        // Values are read row by row with cols as the row length, and the bounds are inclusive: a
        // 2 by 3 matrix spans rows 0 to 1 and columns 0 to 2.
        mat_store(name, MAT_FULL, v.data(), cols, 0, rows - 1, 0, cols - 1);
    }
    // Elements are appended in list order, which fixes the index of each name. A failed ASSERT
    // leaves only this helper, not the calling test.
    static void stripe(const char *name, const std::vector<const char *> &elements)
    {
        ms_stripe *ms = ms_create(name, MAT_EST_STRIPE_KIND, (int32_t)elements.size());
        ASSERT_NE(ms, nullptr);
        for (const char *e : elements) ASSERT_EQ(ms_append(ms, nullptr, 0, "", e), 0);
    }
    // A two-factor model a, b with a constant: main effects and their
    // interaction, the stored columns counting the constant as column 1.
    static anova10_view model()
    {
        anova10_view m;
        m.nvars = 2;
        m.has_cons = 1;
        // A term holds its variable indices, one row of levels per coefficient and, in step with
        // those rows, the stored columns. In the interaction, the row {2, 1} means a[2]*b[1] and
        // belongs to column 7.
        m.terms.push_back({{0}, {{1}, {2}}, {2, 3}});
        m.terms.push_back({{1}, {{1}, {2}}, {4, 5}});
        m.terms.push_back({{0, 1}, {{1, 1}, {2, 1}, {0, 2}}, {6, 7, 8}});
        return m;
    }
    // The lookup runs only when parsing succeeded, so a 198 from the parser is returned as it is.
    // One capture spans both stages, and msg receives whatever either printed.
    int anova(const anova10_view &m, const std::string &ref, int kind, double *value, int *pos, std::string *msg = nullptr)
    {
        std::vector<coef_item> items;
        err_capture cap;
        int rc = coef_legacy_items(ref.data(), ref.data() + ref.size(), &items);
        if (rc == 0)
            rc = coef_ref_anova10(&m, items, kind, 0, names.data(), ref.data(), ref.data() + ref.size(), value, pos);
        if (msg) *msg = cap.text();
        return rc;
    }
    std::vector<char> names;
};

// Limits are tried from both sides: 8 items pass and 9 fail, a 128-character name passes and 129
// fails, a 9-digit level passes and 10 digits fail. Since 1234567890 still fits a 32-bit int, that
// refusal is not a matter of overflow.
TEST_F(LegacyCoef, ItemTable)
{
    const std::string n128(128, 'v'), n129(129, 'v');
    struct row {
        std::string text;
        int rc;
        size_t items;
        // An item written without a level has -1 here. Rows with a nonzero rc leave this field and
        // items unread.
        int last_level;
    } rows[] = {
        {"[a]", 0, 1, -1},
        {"[a[2]*b[1]]", 0, 2, 1},
        {"[a[123456789]]", 0, 1, 123456789},
        {"[a*b*c*d*e*f*g*h]", 0, 8, -1},
        {"[a*b*c*d*e*f*g*h*i]", 198, 0, 0},
        {"[" + n128 + "]", 0, 1, -1},
        {"[" + n129 + "]", 198, 0, 0},
        {"[a[]]", 198, 0, 0},
        {"[a[1234567890]]", 198, 0, 0},
        {"[a[1x]]", 198, 0, 0},
        {"[a[1]b]", 198, 0, 0},
        {"[a**b]", 198, 0, 0},
        {"[a]b]", 198, 0, 0},
        {"[]", 198, 0, 0},
    };
    for (const row &r : rows) {
        std::vector<coef_item> items;
        err_capture cap;
        EXPECT_EQ(coef_legacy_items(r.text.data(), r.text.data() + r.text.size(), &items), r.rc) << r.text;
        if (r.rc) continue;
        // Has to be fatal, because back() on an empty vector is undefined.
        ASSERT_EQ(items.size(), r.items) << r.text;
        EXPECT_EQ(items.back().level, r.last_level) << r.text;
    }
}

TEST_F(LegacyCoef, AnovaTermsLevelsAndConstant)
{
    // Each value is its position plus 10, so a wrong column shows in the value too.
    std::vector<double> b = {10, 11, 12, 13, 14, 15, 16, 17};
    matrix("_b", b, 1, 8);
    std::vector<double> V(64, 0.0);
    // Steps of 9 follow the diagonal of the 8 by 8 matrix. Position 1 gets variance 4, hence the
    // standard error 2 expected for a[1].
    for (int i = 0; i < 8; ++i) V[(size_t)i * 9] = (i + 1) * (i + 1);
    V[6 * 9] = -4;   // a negative variance has no standard error
    matrix("VCE", V, 8, 8);
    // The variable indices 0 and 1 in model() refer to this order.
    stripe("vn", {"a", "b"});
    const anova10_view m = model();
    struct row {
        const char *ref;
        int kind, rc, pos;
        double value;
    } rows[] = {
        {"[a[2]*b[1]]", COEF_VALUE, 0, 6, 16},     // stored column 7, less the constant's
        {"[b[1]*a[2]]", COEF_VALUE, 0, 6, 16},     // items in any order
        {"[a[5]*b[2]]", COEF_VALUE, 0, 7, 17},     // a level 0 in the model matches any level
        {"[a*b[2]]", COEF_VALUE, 0, 7, 17},        // ... also an item without one
        {"[a[2]]", COEF_VALUE, 0, 2, 12},
        {"[_cons]", COEF_VALUE, 0, 0, 10},
        {"[_cons]", COEF_SE, 0, 0, 1},
        {"[a[1]]", COEF_SE, 0, 1, 2},
        {"[a[2]*b[1]]", COEF_SE, 0, 6, MISSING},
        {"[a*_cons]", COEF_VALUE, 111, 0, 0},      // the constant is no item of a term
        {"[a[3]]", COEF_VALUE, 111, 0, 0},
        {"[c]", COEF_VALUE, 111, 0, 0},
    };
    for (const row &r : rows) {
        double value = -1;
        int pos = -1;
        std::string msg;
        EXPECT_EQ(anova(m, r.ref, r.kind, &value, &pos, &msg), r.rc) << r.ref;
        if (r.rc) {
            EXPECT_FALSE(msg.empty()) << r.ref;
            continue;
        }
        EXPECT_EQ(pos, r.pos) << r.ref;
        EXPECT_EQ(value, r.value) << r.ref;
    }
    std::string msg;
    double value;
    int pos;
    // Both failures answer 111 but differ in text: known names in a combination the model lacks
    // echo the whole reference, while an unknown name is reported alone.
    EXPECT_EQ(anova(m, "[a*_cons]", COEF_VALUE, &value, &pos, &msg), 111);
    EXPECT_EQ(msg, "_b[a*_cons] not found\n");
    EXPECT_EQ(anova(m, "[c]", COEF_VALUE, &value, &pos, &msg), 111);
    EXPECT_EQ(msg, "regressor c not found\n");
}

TEST_F(LegacyCoef, AnovaRefusesEquationsAndSmallMatsize)
{
    matrix("_b", {1, 2, 3}, 1, 3);
    stripe("vn", {"a", "b"});
    est.est_state = 2;   // version-10 anova results
    const std::string ref = "[a]";
    std::vector<char> table(400 * COEF_NAME_SLOT);
    anova10_view *loaded = nullptr;
    double value;
    int pos;
    {
        err_capture cap;
        // The equation argument counts from zero, so 1 is reported as equation #2.
        EXPECT_EQ(coef_ref_legacy(ref.data(), ref.data() + 3, COEF_VALUE, 1, &value, &pos, table.data(), &loaded), 303);
        EXPECT_EQ(cap.text(), "equation #2 not found\n");
    }
    {
        // No model is stored: the copy the lookup needs cannot be made.
        err_capture cap;
        EXPECT_EQ(coef_ref_legacy(ref.data(), ref.data() + 3, COEF_VALUE, 0, &value, &pos, table.data(), &loaded), 909);
    }
    ksettings.matsize = 2;
    const anova10_view m = model();
    EXPECT_EQ(anova(m, "[a]", COEF_VALUE, &value, &pos), 908);
}

TEST_F(LegacyCoef, MultinomialAndManovaPositions)
{
    // Multinomial results: one row of e(b) per equation.
    est.est_state = 10;
    matrix("_b", {1, 2, 3, 4, 5, 6}, 2, 3);
    stripe("mlogit", {"x1", "x2", "_cons"});
    std::vector<char> table(400 * COEF_NAME_SLOT);
    anova10_view *loaded = nullptr;
    double value = 0;
    int pos = 0;
    const std::string x2 = "[x2]", two = "[x1*x2]";
    // Equation 1 is the second row and x2 the second of 3 columns: position 1 * 3 + 1 = 4, value
    // 5.
    EXPECT_EQ(coef_ref_legacy(x2.data(), x2.data() + x2.size(), COEF_VALUE, 1, &value, &pos, table.data(), &loaded), 0);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(value, 5);
    {
        err_capture cap;
        EXPECT_EQ(coef_ref_legacy(two.data(), two.data() + two.size(), COEF_VALUE, 0, &value, &pos, table.data(), &loaded), 111);
    }

    // Version-10 manova: two equations of four coefficients each; a stored
    // column c of the model is c - neq with a constant.
    nobj_free_kind(MAT_CLASS_EST);
    nobj_free_kind(MAT_EST_STRIPE_KIND);
    est.est_state = 25;
    matrix("_b", {1, 2, 3, 4, 5, 6, 7, 8}, 1, 8);
    std::vector<double> V(64, 0.0);
    // Equal variances of 4 make each standard error 2.
    for (int i = 0; i < 8; ++i) V[(size_t)i * 9] = 4;
    matrix("VCE", V, 8, 8);
    stripe("mvn", {"a"});
    anova10_view m;
    m.nvars = 1;
    m.has_cons = 1;
    m.neq = 2;
    m.terms.push_back({{0}, {{1}, {2}, {3}}, {3, 4, 5}});
    std::vector<coef_item> items;
    const std::string a2 = "[a[2]]", cons = "[_cons]";
    ASSERT_EQ(coef_legacy_items(a2.data(), a2.data() + a2.size(), &items), 0);
    // Level 2 is in stored column 4, which is 4 - 2 = 2 within an equation; equation 1 adds 4
    // more, giving position 6 and value 7.
    EXPECT_EQ(manova10_coef_ref(&m, items, COEF_VALUE, 1, table.data(), a2.data(), a2.data() + a2.size(), &value, &pos), 0);
    EXPECT_EQ(pos, 2 + 1 * 4);
    EXPECT_EQ(value, 7);
    // The vector still holds a[2], so the parser has to replace its contents for _cons to stand
    // alone.
    ASSERT_EQ(coef_legacy_items(cons.data(), cons.data() + cons.size(), &items), 0);
    EXPECT_EQ(manova10_coef_ref(&m, items, COEF_SE, 0, table.data(), cons.data(), cons.data() + cons.size(), &value, &pos), 0);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(value, 2);
    err_capture cap;
    // With neq at 2 the valid equations are 0 and 1.
    EXPECT_EQ(manova10_coef_ref(&m, items, COEF_VALUE, 2, table.data(), cons.data(), cons.data() + cons.size(), &value, &pos), 303);
}

TEST_F(LegacyCoef, ColumnlessCoefficientIsZero)
{
    double value = -1;
    int pos = -1;
    // No matrix is stored in this test, so the zero cannot come from e(b).
    EXPECT_EQ(coef_value(COEF_VALUE, 6, 0, COEF_NO_COLUMN, &pos, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(pos, COEF_NO_COLUMN);
}

}  // namespace
