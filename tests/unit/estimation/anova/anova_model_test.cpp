// The anova model record and its term area: sizes, terms, error links,
// cells, the bounded walk over damaged areas, the stored form; the term
// classification, the zero-row removal, the product and snapping (also
// across thread counts), the names of terms and columns, and the
// hypothesis and sum-of-squares builders on a hand-made fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/estimation/anova/anova_model.h"
#include "kernel/estimation/anova/anova_products.h"
#include "kernel/estimation/anova/anova_table.h"
#include "kernel/estimation/anova/anova_test.h"
#include "kernel/data/store/est_state.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/estimation/est_dataset_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using model_ptr = std::unique_ptr<anova_model, void (*)(anova_model *)>;
using terms_ptr = std::unique_ptr<anova_terms, void (*)(anova_terms *)>;

constexpr float FMISS = 0x1p127f;

class AnovaModel : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override
    {
        clear();
        par_set_processors(1);
    }
    static void clear()
    {
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND, 56}) nobj_free_kind(k);
        est = est_globals{};
        matst.matrix_class = MAT_CLASS_EST;
        ksettings.matsize = 400;
        interp.break_flag = 0;
    }
    static model_ptr fresh() { return model_ptr(anova_model_new(nullptr), anova_model_free); }
    // Adds a term of the given dataset variables (kinds 0 factor, 1
    // continuous; ops 1 between them) and returns its offset.
    static int32_t term(anova_model *m, std::vector<int32_t> vars, std::vector<uint8_t> kinds, bool slash = false,
                        uint8_t op = 1)
    {
        std::vector<uint8_t> ops(vars.size(), op);
        ops.back() = 0;
        EXPECT_EQ(anova_add_term(m, (int)vars.size(), vars.data(), ops.data(), kinds.data(), slash), 0);
        return anova_term_at(m, m->nterms - 1);
    }
    static void cell(anova_model *m, int k, std::vector<float> v)
    {
        EXPECT_GT(anova_add_cell(m, anova_term_at(m, k), v.data()), 0);
    }
    static void stripe(const char *name, const std::vector<std::string> &elements)
    {
        ms_stripe *ms = ms_create(name, MAT_EST_STRIPE_KIND, (int32_t)elements.size());
        ASSERT_NE(ms, nullptr);
        for (const std::string &e : elements) ASSERT_EQ(ms_append(ms, nullptr, 0, "", e.c_str()), 0);
    }
    static void matrix(const char *name, const std::vector<double> &v, int rows, int cols)
    {
        matst.matrix_class = MAT_CLASS_EST;
        ASSERT_NE(mat_store(name, MAT_FULL, v.data(), cols, 0, rows - 1, 0, cols - 1), nullptr);
    }
    // The model a b a#b of two-level factors 1 (a) and 2 (b): columns
    // 1a 2a 1b 2b 11 12 21 22, then the constant.
    static model_ptr two_by_two()
    {
        model_ptr m = fresh();
        term(m.get(), {1}, {0});
        term(m.get(), {2}, {0});
        term(m.get(), {1, 2}, {0, 0});
        for (float l : {1.f, 2.f}) cell(m.get(), 0, {l});
        for (float l : {1.f, 2.f}) cell(m.get(), 1, {l});
        for (float a : {1.f, 2.f})
            for (float b : {1.f, 2.f}) cell(m.get(), 2, {a, b});
        return m;
    }
};

TEST_F(AnovaModel, TermAreaSizeFollowsMatsize)
{
    struct row {
        int32_t matsize, cap;
    } rows[] = {{100, 42000}, {400, 53600}, {1100, 147400}, {40000, 4194304}};
    for (const row &r : rows) {
        ksettings.matsize = r.matsize;
        model_ptr m = fresh();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->terms_cap, r.cap) << r.matsize;
        EXPECT_EQ(m->cap, r.matsize);
        // An empty model is one end word: no term, four bytes in use.
        EXPECT_EQ(anova_term_next(m.get(), -1), -1);
        EXPECT_EQ(anova_used_bytes(m.get()), 4);
    }
}

TEST_F(AnovaModel, ErrorTermLinks)
{
    struct row {
        std::vector<bool> slash;
        std::vector<int32_t> links;
    } rows[] = {
        {{false, true, true}, {1, 2, -2}},              // a / b / c
        {{false, true, false, true}, {1, -2, 3, -2}},   // a / b c / d
        {{false, false, true}, {2, 2, -2}},             // a b / c
        {{false, false}, {-1, -1}},                     // a b
    };
    for (const row &r : rows) {
        model_ptr m = fresh();
        for (size_t i = 0; i < r.slash.size(); ++i) term(m.get(), {(int32_t)i + 1}, {0}, r.slash[i]);
        for (size_t i = 0; i < r.links.size(); ++i)
            EXPECT_EQ(anova_term_errterm(m.get(), anova_term_at(m.get(), (int32_t)i)), r.links[i]) << i;
    }
}

TEST_F(AnovaModel, TermsRegisterVariablesAndKinds)
{
    model_ptr m = fresh();
    term(m.get(), {5}, {0});
    term(m.get(), {7}, {1});
    term(m.get(), {7, 5}, {0, 0});
    EXPECT_EQ(m->nvars, 2);
    EXPECT_EQ(m->vars[0], 5);
    EXPECT_EQ(m->vars[1], 7);
    EXPECT_EQ(m->kinds[0], 2);
    EXPECT_EQ(m->kinds[1], 3);   // continuous in one term, a factor in another
    const int32_t t = anova_term_at(m.get(), 2);
    EXPECT_EQ(anova_term_pos(m.get(), t, 0), 1);
    EXPECT_EQ(anova_term_pos(m.get(), t, 1), 0);
    const int32_t vars[] = {5, 7};
    const uint8_t kinds[] = {0, 0}, wrong[] = {0, 1};
    EXPECT_TRUE(anova_term_matches(m.get(), t, 2, vars, kinds));
    EXPECT_FALSE(anova_term_matches(m.get(), t, 2, vars, wrong));
    // Nine variables, and kind bytes other than 0 and 1.
    int32_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint8_t zeros[9] = {}, ops[9] = {};
    err_capture cap;
    EXPECT_EQ(anova_add_term(m.get(), 9, nine, ops, zeros, false), 145);
    uint8_t bad[1] = {2};
    EXPECT_EQ(anova_add_term(m.get(), 1, nine + 8, ops, bad, false), 9137);
    EXPECT_EQ(anova_add_term(m.get(), 1, nine + 4, ops, bad, false), 9138);
}

TEST_F(AnovaModel, CellsTakeColumnsAndSinglePrecisionLevels)
{
    model_ptr m = fresh();
    term(m.get(), {1}, {0});
    term(m.get(), {1, 2}, {0, 1});
    cell(m.get(), 0, {1.f});
    cell(m.get(), 1, {1.f, FMISS});
    // A cell added to the first term moves the second term's cells.
    cell(m.get(), 0, {(float)16777217.0});
    EXPECT_EQ(m->ncols, 3);
    const int32_t a = anova_term_at(m.get(), 0), ab = anova_term_at(m.get(), 1);
    EXPECT_EQ(anova_term_ncells(m.get(), a), 2);
    EXPECT_EQ(anova_cell_col(m.get(), a, 1), 3);
    // Levels 16777216 and 16777217 are one value in single precision.
    EXPECT_EQ(anova_cell_code(m.get(), a, 1, 0), 16777216);
    EXPECT_EQ(anova_cell_col(m.get(), ab, 0), 2);
    EXPECT_EQ(anova_cell_code(m.get(), ab, 0, 1), 0);
    EXPECT_EQ(anova_used_bytes(m.get()), anova_term_len(m.get(), a) + anova_term_len(m.get(), ab) + 4);
}

TEST_F(AnovaModel, CellRefusedWhenTheEndWordWouldLeaveTheArea)
{
    // One term of one variable: a 24-byte record and the end word. A cell
    // of 12 bytes fits exactly when the moved end word ends at the area's
    // last byte. The area is cut to that size so that a write past it is
    // caught under the address sanitizer.
    for (int32_t cap : {39, 40}) {
        model_ptr m = fresh();
        m->terms.assign((size_t)cap, 0);
        m->terms.shrink_to_fit();
        m->terms_cap = cap;
        term(m.get(), {1}, {0});
        const std::vector<uint8_t> before = m->terms;
        float v = 1;
        err_capture c;
        const int32_t col = anova_add_cell(m.get(), 0, &v);
        if (cap == 39) {
            EXPECT_EQ(col, -146);
            EXPECT_EQ(m->terms, before);
        } else {
            EXPECT_EQ(col, 1);
            EXPECT_EQ(anova_used_bytes(m.get()), 40);
        }
    }
}

TEST_F(AnovaModel, FullAreaRefusesATermBeforeWritingIt)
{
    model_ptr m = fresh();
    m->terms.assign(40, 0);
    m->terms_cap = 40;
    term(m.get(), {1}, {0});
    const std::vector<uint8_t> before = m->terms;
    int32_t v = 2;
    uint8_t z = 0;
    err_capture c;
    EXPECT_EQ(anova_add_term(m.get(), 1, &v, &z, &z, false), 146);
    EXPECT_EQ(m->terms, before);
}

TEST_F(AnovaModel, WalkStopsAtDamagedLengths)
{
    // A 24-byte record at 0 whose length word is replaced, and the end
    // word at 24, in an area of 64 bytes.
    struct row {
        int32_t len;
        int32_t next_from_first;   // the walk from the first record
        int32_t end;               // anova_area_end
    } rows[] = {
        {24, -1, 24},        // sound
        {-24, -1, -1},       // negative
        {5, -1, -1},         // below the smallest record
        {64, -1, -1},        // past the end of the area
        {0x7ffffff0, -1, -1},
        {36, -1, -1},        // lands inside zeros beyond the end word: the
                             // word there is 0, so the walk ends; the area
                             // then ends at 36, not at its end word
    };
    for (const row &r : rows) {
        std::vector<uint8_t> area(64, 0);
        anova_wr32(area.data(), r.len);
        area[12] = 1;
        EXPECT_EQ(anova_area_next(area.data(), 64, 0, 24), r.next_from_first) << r.len;
        const int32_t first = anova_area_next(area.data(), 64, -1, 24);
        EXPECT_EQ(first, r.len == 24 || r.len == 36 ? 0 : -1) << r.len;
        if (r.len != 36) EXPECT_EQ(anova_area_end(area.data(), 64, 24), r.end) << r.len;
    }
    // No end word at all: every record claims the next.
    std::vector<uint8_t> area(48, 0);
    anova_wr32(area.data(), 24);
    anova_wr32(area.data() + 24, 24);
    EXPECT_EQ(anova_area_end(area.data(), 48, 24), -1);
    EXPECT_EQ(anova_area_next(area.data(), 48, 0, 24), -1);
    // Records of odd sizes (version 10: 18 + 5 nv bytes) begin at odd
    // offsets; the k-th term is k + 1 steps from -1.
    std::vector<uint8_t> v10(70, 0);
    anova_wr32(v10.data(), 33);
    anova_wr32(v10.data() + 33, 23);
    EXPECT_EQ(anova10_term_next(v10.data(), 70, -1), 0);
    EXPECT_EQ(anova10_term_next(v10.data(), 70, 0), 33);
    EXPECT_EQ(anova10_term_next(v10.data(), 70, 33), -1);
    EXPECT_EQ(anova10_term_next(v10.data(), 70, 56), -1);   // the end word itself
}

TEST_F(AnovaModel, Classification)
{
    // Variables 1 a, 2 b (factors), 3 x (continuous): terms a, x, a#x, b,
    // a#b, a#b#x.
    model_ptr m = fresh();
    term(m.get(), {1}, {0});
    term(m.get(), {3}, {1});
    term(m.get(), {1, 3}, {0, 1});
    term(m.get(), {2}, {0});
    term(m.get(), {1, 2}, {0, 0});
    term(m.get(), {1, 2, 3}, {0, 0, 1});
    terms_ptr s(anova_terms_new2(m.get()), anova_terms_free);
    auto classes = [&](int32_t k) {
        anova_term_load(m.get(), anova_term_at(m.get(), k), s.get());
        std::string out;
        for (int32_t t = anova_term_next(m.get(), -1); t >= 0; t = anova_term_next(m.get(), t))
            out += std::to_string(anova_term_classify(m.get(), t, s.get()));
        return out;
    };
    EXPECT_EQ(classes(0), "100020");   // a: a#x adds a continuous variable
    EXPECT_EQ(classes(2), "001002");   // a#x is contained in a#b#x
    EXPECT_EQ(classes(3), "000120");
    // Two groups a and b (positions 0 and 2): a#b contains each of them
    // and leaves the joint hypothesis; a#x and a#b#x add a continuous
    // variable.
    s->ngroups = 2;
    s->vars[0] = 0;
    s->vars[1] = 2;
    s->kinds[0] = s->kinds[1] = 0;
    s->ends[0] = 1;
    s->ends[1] = 2;
    anova_term_spec_prepare(s.get());
    std::string out;
    for (int32_t t = anova_term_next(m.get(), -1); t >= 0; t = anova_term_next(m.get(), t))
        out += std::to_string(anova_term_classify(m.get(), t, s.get()));
    EXPECT_EQ(out, "100120");
    // The group c.a alone: a#b holds a as a factor, whose columns span the
    // continuous a, so it contains the group; a term a of its own does not.
    s->ngroups = 1;
    s->vars[0] = 0;
    s->kinds[0] = 1;
    s->ends[0] = 1;
    anova_term_spec_prepare(s.get());
    out.clear();
    for (int32_t t = anova_term_next(m.get(), -1); t >= 0; t = anova_term_next(m.get(), t))
        out += std::to_string(anova_term_classify(m.get(), t, s.get()));
    EXPECT_EQ(out, "000020");
    // The finder matches sorted pairs: b#a finds a#b.
    const int32_t pos[] = {0, 2};
    const uint8_t kinds[] = {0, 0};
    EXPECT_EQ(anova_find_term(m.get(), 2, pos, kinds), anova_term_at(m.get(), 4));
    const uint8_t cont[] = {0, 1};
    EXPECT_EQ(anova_find_term(m.get(), 2, pos, cont), -1);
}

TEST_F(AnovaModel, ZeroRowsAreDropped)
{
    const int64_t stride = 4;
    std::vector<double> W(16, 0.0);
    W[1 * stride + 2] = 1;
    W[3 * stride + 0] = std::nan("");
    int32_t cols[] = {0, 1, 2, 3};
    int32_t n = 4;
    anova_drop_zero_rows(W.data(), stride, cols, &n, 4);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(cols[0], 1);
    EXPECT_EQ(cols[1], 3);
    int32_t zero[] = {0, 2};
    n = 2;
    anova_drop_zero_rows(W.data(), stride, zero, &n, 4);
    EXPECT_EQ(n, 0);
}

TEST_F(AnovaModel, SnappingRule)
{
    struct row {
        double x, want;
    } rows[] = {
        {2.9999999, 3},        {-2.9999999, -3},     {10000.0005, 10000}, {31999.99999, 32000},
        {4e-8, 0},             {2.00000001, 2},      {-0.99999999, -1},   {3.5e-8, 0},
        {1e-8, 0},             {31999.9999, 32000},  {1.000001, 1.000001}, {0.0005, 0.0005},
        {2e-7, 2e-7},          {100.0001, 100.0001}, {-0.5, -0.5},        {32000.0000001, 32000.0000001},
        {32000, 32000},        {0x1p1023, 0x1p1023}, {0.0, 0.0},
    };
    for (const row &r : rows) EXPECT_EQ(anova_snap_value(r.x), r.want) << r.x;
    EXPECT_TRUE(std::signbit(anova_snap_value(-4e-8)));
    EXPECT_TRUE(std::isnan(anova_snap_value(std::nan(""))));
}

TEST_F(AnovaModel, ProductAndSnapAreTheSameForEveryThreadCount)
{
    // A symmetric B (as every caller passes) and entries near integers.
    for (int32_t n : {10, 11, 61}) {
        std::mt19937 gen(7 + n);
        std::uniform_real_distribution<double> u(-3, 3);
        std::vector<double> A((size_t)n * n), B((size_t)n * n);
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j <= i; ++j) {
                B[(size_t)i * n + j] = B[(size_t)j * n + i] = std::round(u(gen) * 4) / 4;
                A[(size_t)i * n + j] = u(gen);
                A[(size_t)j * n + i] = u(gen) + 1e-9;
            }
        const int64_t stride = n + 3;
        std::vector<double> ref((size_t)stride * n, -1.0);
        par_set_processors(1);
        ASSERT_EQ(anova_matmul_par(ref.data(), stride, A.data(), n, B.data(), n, n), 0);
        // The serial product: each entry summed in increasing l.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t k = 0; k < n; ++k) {
                double s = 0;
                for (int32_t l = 0; l < n; ++l) s = s + A[(size_t)i * n + l] * B[(size_t)l * n + k];
                ASSERT_EQ(ref[(size_t)i * stride + k], s);
            }
        ASSERT_EQ(anova_snap_integers(ref.data(), stride, n - 1), 0);
        for (int32_t p = 2; p <= 8; ++p) {
            par_set_processors(p);
            std::vector<double> P((size_t)stride * n, -1.0);
            ASSERT_EQ(anova_matmul_par(P.data(), stride, A.data(), n, B.data(), n, n), 0);
            ASSERT_EQ(anova_snap_integers(P.data(), stride, n - 1), 0);
            for (int32_t i = 0; i < n; ++i)
                EXPECT_EQ(std::memcmp(&P[(size_t)i * stride], &ref[(size_t)i * stride], (size_t)n * 8), 0)
                    << "n " << n << " processors " << p << " row " << i;
        }
    }
    // With two processors order 10 stays serial (chunk 5 is not above 5)
    // and order 11 splits 6 / 5.
    par_set_processors(2);
    int32_t chunk = 0;
    bool parallel = true;
    par_partition32(10, (int32_t)par_thresholds.MIN_ANOVA, &chunk, &parallel);
    EXPECT_FALSE(parallel && par.threads > 1);
    par_partition32(11, (int32_t)par_thresholds.MIN_ANOVA, &chunk, &parallel);
    EXPECT_TRUE(parallel);
    EXPECT_EQ(chunk, 6);
}

TEST_F(AnovaModel, StripesAndColumnLabels)
{
    model_ptr m = two_by_two();
    stripe("vns", {"a", "b"});
    const ms_stripe *vns = ms_find_stripe("vns", MAT_EST_STRIPE_KIND);
    EXPECT_EQ(anova_design_stripe(m.get(), 0, vns), "1.a");
    EXPECT_EQ(anova_design_stripe(m.get(), 6, vns), "2.a#1.b");
    EXPECT_EQ(anova_design_stripe(m.get(), 8, vns), "_cons");
    EXPECT_EQ(anova_design_stripe(m.get(), 6, nullptr), "2.1#1.2");
    char buf[64];
    EXPECT_TRUE(anova_column_name(m.get(), 7, buf, sizeof buf));
    EXPECT_STREQ(buf, "2.a#2.b");
    EXPECT_FALSE(anova_column_name(m.get(), 9, buf, sizeof buf));
    std::string lines[3];
    anova_column_label(m.get(), 4, vns, lines);
    EXPECT_EQ(lines[0], "a#b");
    EXPECT_EQ(lines[1], "        1  1");
    anova_column_label(m.get(), 5, vns, lines);
    EXPECT_EQ(lines[0], "        1  2");
    EXPECT_EQ(lines[1], "");
    anova_column_label(m.get(), 1, vns, lines);
    EXPECT_EQ(lines[0], "           2");
    anova_column_label(m.get(), 8, vns, lines);
    EXPECT_EQ(lines[0], "_cons");
    EXPECT_EQ(anova_term_text(m.get(), anova_term_at(m.get(), 2), vns), "a#b");
    EXPECT_EQ(anova_term_index(m.get(), anova_term_at(m.get(), 2)), 2);
    EXPECT_EQ(anova_term_index(m.get(), -1), 3);
}

TEST_F(AnovaModel, LabelLinesCountColumnsAndNeverBreakFromAnEmptyLine)
{
    // Three-byte letters: an 11-column abbreviation takes 33 bytes. The
    // lines hold whatever they get and break by display columns, so the
    // layout is the same as for ASCII names of the same widths.
    const std::string deva = "कखगघङचछजझञटठ", ascii = "abcdefghijkl";
    for (const std::string &base : {ascii, deva}) {
        clear();
        std::vector<std::string> names;
        for (int i = 0; i < 5; ++i) names.push_back(base + std::to_string(i));
        stripe("vns", names);
        const ms_stripe *vns = ms_find_stripe("vns", MAT_EST_STRIPE_KIND);
        model_ptr m = fresh();
        term(m.get(), {1, 2, 3, 4, 5}, {0, 0, 0, 0, 0});
        std::string lines[4];
        anova_term_name_lines(m.get(), 0, vns, 24, lines);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(lines[i].empty()) << base << " line " << i;
            EXPECT_LE(anova_text_width(lines[i]), 23) << base << " line " << i;
        }
        // The term test's label: a row never loses its label.
        terms_ptr s(anova_terms_new2(m.get()), anova_terms_free);
        anova_term_load(m.get(), 0, s.get());
        const int w = anova_spec_label_lines(s.get(), vns, lines);
        EXPECT_GT(w, 0);
        EXPECT_FALSE(lines[0].empty());
        err_capture cap;
        anova_table_row(lines, 1.0, 2.0, 1, 5);
        EXPECT_NE(cap.text().find("|"), std::string::npos);
    }
}

TEST_F(AnovaModel, RowLabelOfFullWidthGetsOneBar)
{
    std::string lines[4] = {"abcdefghijklmnopqrstuvwx", "", "", ""};
    err_capture cap;
    anova_table_row(lines, 1.0, 2.0, 1, 5);
    const std::string t = cap.text();
    EXPECT_EQ(t.find("|"), t.rfind("|")) << t;
    EXPECT_EQ(t.substr(0, 27), "abcdefghijklmnopqrstuvwx | ");
}

TEST_F(AnovaModel, SymbolicExpressions)
{
    // Rows r1, r2, r3 over four columns.
    const int32_t names[] = {1, 2, 3};
    const double W[] = {
        0,  1,   0.5, 0.3,   //
        -1, 0,   0.5, 0,     //
        -1, -1,  0,   0.3,   //
    };
    EXPECT_EQ(anova_symbolic_expr(W, 4, 0, 3, names), "-(r2+r3)");
    EXPECT_EQ(anova_symbolic_expr(W, 4, 1, 3, names), " r1 - r3");
    EXPECT_EQ(anova_symbolic_expr(W, 4, 2, 3, names), " 1/2 (r1+r2)");
    EXPECT_EQ(anova_symbolic_expr(W, 4, 3, 3, names), "       .3 (r1+r3)");
    const double Z[] = {1e-6, 0, 2e-6};
    EXPECT_EQ(anova_symbolic_expr(Z, 1, 0, 3, names), "0");
}

// A hand-made fit of the model a (two levels, base 1) with a constant:
// the basis H, VCE and _b of y = 1, 3 at a = 1 and 5, 7 at a = 2.
void one_factor_fit(anova_model *m)
{
    const std::vector<double> H = {0, 0, 0, -1, 1, 0, 1, 0, 1};
    const std::vector<double> V = {0, 0, 0, 0, 1, -0.5, 0, -0.5, 0.5};
    const std::vector<double> b = {0, 4, 2};
    matst.matrix_class = MAT_CLASS_EST;
    mat_store("H", MAT_FULL, H.data(), 3, 0, 2, 0, 2);
    mat_store("VCE", MAT_FULL, V.data(), 3, 0, 2, 0, 2);
    mat_store("_b", MAT_FULL, b.data(), 3, 0, 0, 0, 2);
    (void)m;
}

const void *refuse(size_t) { return nullptr; }
void *refuse_heap(size_t) { return nullptr; }
void *refuse_pages(size_t) { return nullptr; }
void no_free(void *) {}
void no_free_pages(void *, size_t) {}

TEST_F(AnovaModel, SumOfSquaresOfATermAndASweepWithoutMemory)
{
    model_ptr m = fresh();
    term(m.get(), {1}, {0});
    cell(m.get(), 0, {1.f});
    cell(m.get(), 0, {2.f});
    one_factor_fit(m.get());
    terms_ptr s(anova_terms_new2(m.get()), anova_terms_free);
    anova_term_load(m.get(), 0, s.get());
    std::vector<int32_t> cols((size_t)m->matsize);
    std::vector<double> work((size_t)m->matsize * m->matsize);
    int32_t q = -1;
    ASSERT_EQ(anova_term_test_matrices(m.get(), s.get(), &q, cols.data(), work.data()), 0);
    ASSERT_EQ(q, 1);   // the base level's row is zero
    EXPECT_EQ(cols[0], 1);
    double ss, F;
    int32_t df;
    ASSERT_EQ(anova_ss_table(2.0, &ss, &F, &df), 0);
    EXPECT_DOUBLE_EQ(ss, 16.0);   // 4^2 / 1
    EXPECT_EQ(df, 1);
    EXPECT_DOUBLE_EQ(F, 8.0);
    // The sweep's refusal of memory is the result, not a success.
    const mem_source none{refuse_heap, no_free, refuse_pages, no_free_pages};
    const mem_source *old = mem_set_source(&none);
    int rc;
    {
        err_capture cap;
        rc = anova_ss_table(2.0, &ss, &F, &df);
    }
    mem_set_source(old);
    EXPECT_EQ(rc, 909);
    EXPECT_EQ(df, 0);
    (void)refuse;
}

TEST_F(AnovaModel, HypothesisSweepWithoutMemoryFails)
{
    // a b a#b: the hypothesis of a is projected off the rows of a#b, whose
    // cross products are inverted by the sweep.
    model_ptr m = two_by_two();
    const int k = 9;
    std::vector<double> H((size_t)k * k, 0.0);
    for (int i = 0; i < k; ++i) H[(size_t)i * k + i] = i == 0 || i == 2 || i == 4 ? 0 : 1;
    H[1 * k + 0] = -1;
    matrix("H", H, k, k);
    terms_ptr s(anova_terms_new2(m.get()), anova_terms_free);
    anova_term_load(m.get(), 0, s.get());
    std::vector<int32_t> cols((size_t)m->matsize);
    std::vector<double> work((size_t)m->matsize * m->matsize);
    int32_t q = -1;
    const mem_source none{refuse_heap, no_free, refuse_pages, no_free_pages};
    const mem_source *old = mem_set_source(&none);
    int rc;
    {
        err_capture cap;
        rc = anova_term_test_matrices(m.get(), s.get(), &q, cols.data(), work.data());
    }
    mem_set_source(old);
    EXPECT_EQ(rc, 909);
    matrix_handle hL;
    EXPECT_EQ(mat_lookup("L", &hL), nullptr);
    ASSERT_EQ(anova_term_test_matrices(m.get(), s.get(), &q, cols.data(), work.data()), 0);
    EXPECT_EQ(q, 1);
}

}  // namespace

// The stored form names the model's variables from the dataset.
class AnovaStore : public EstDataset {};

TEST_F(AnovaStore, StoreAndLoadAndDamagedStoredArea)
{
    run("set obs 2");
    run("generate a = 1");
    run("generate b = 1");
    ksettings.matsize = 400;
    model_ptr m(anova_model_new(nullptr), anova_model_free);
    for (int32_t v : {1, 2}) {
        uint8_t z = 0;
        ASSERT_EQ(anova_add_term(m.get(), 1, &v, &z, &z, false), 0);
    }
    for (int k = 0; k < 2; ++k)
        for (float l : {1.f, 2.f}) ASSERT_GT(anova_add_cell(m.get(), anova_term_at(m.get(), k), &l), 0);
    std::strcpy(m->depname, "y");
    m->depvar = 3;
    m->ybar = 2.5;
    m->sstype = 2;
    EXPECT_EQ(anova_model_load(nullptr), nullptr);
    ASSERT_EQ(anova_model_store(m.get()), 0);
    int32_t attr = 0;
    void *p = nobj_find("yanova", MAT_CLASS_EST, &attr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(attr, 5);
    EXPECT_EQ(nobj_record(p)->short1, 18);
    model_ptr back(anova_model_load(nullptr), anova_model_free);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ncols, 4);
    EXPECT_EQ(back->nterms, 2);
    EXPECT_EQ(back->ybar, 2.5);
    EXPECT_EQ(back->sstype, 2);
    EXPECT_STREQ(back->depname, "y");
    EXPECT_EQ(back->terms_cap, anova_used_bytes(m.get()));
    EXPECT_EQ(std::memcmp(back->terms.data(), m->terms.data(), (size_t)back->terms_cap), 0);
    // A stored area whose walk does not reach its end word is refused.
    auto *bytes = static_cast<uint8_t *>(p);
    uint8_t *area = bytes + ANOVA_STORED_HEAD + 5 * m->nvars;
    const int32_t len = anova_rd32(area);
    for (int32_t bad : {-1, 3, 100000, len + 1}) {
        anova_wr32(area, bad);
        EXPECT_EQ(anova_model_load(p), nullptr) << bad;
    }
    anova_wr32(area, len);
    EXPECT_NE(model_ptr(anova_model_load(p), anova_model_free), nullptr);
    const ms_stripe *vns = ms_find_stripe("vns", MAT_EST_STRIPE_KIND);
    ASSERT_NE(vns, nullptr);
    EXPECT_EQ(anova_var_name(vns, 1), "b");
}
