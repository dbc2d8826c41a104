// The version-10 anova model record on hand-built records: area sizes,
// terms, error links, cells and their columns, the area and column limits,
// the stored form "anova" with its stripe "vn"; the term utilities (load,
// finder, relation, coefficient lists in rank order, zero rows, the work
// drop) and the names of terms and columns (a*b, a[2]*b[1]).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/estimation/anova/anova10_hyp.h"
#include "kernel/estimation/anova/anova10_labels.h"
#include "kernel/estimation/anova/anova10_table.h"
#include "kernel/estimation/anova/anova10_test.h"
#include "kernel/estimation/anova/anova10_model.h"
#include "kernel/estimation/anova/anova_hyp.h"
#include "kernel/estimation/anova/anova_labels.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "tests/unit/estimation/est_dataset_fixture.h"
#include "tests/unit/interp/err_capture.h"

namespace {

using model_ptr = std::unique_ptr<anova10_model, void (*)(anova10_model *)>;
using terms_ptr = std::unique_ptr<anova_terms, void (*)(anova_terms *)>;

class Anova10Model : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (int k : {(int)MAT_CLASS_EST, (int)MAT_EST_STRIPE_KIND}) nobj_free_kind(k);
        est = est_globals{};
        matst.matrix_class = MAT_CLASS_EST;
        ksettings.matsize = 400;
        interp.break_flag = 0;
    }
    static model_ptr fresh() { return model_ptr(anova10_model_new(nullptr), anova10_model_free); }
    // Adds a term of the given dataset variables joined by op and returns
    // its offset.
    static int32_t term(anova10_model *m, std::vector<int32_t> vars, bool slash = false, uint8_t op = 1)
    {
        std::vector<uint8_t> ops(vars.size(), op);
        EXPECT_EQ(anova10_add_term(m, (int)vars.size(), vars.data(), ops.data(), slash), 0);
        return anova10_term_at(m, m->nterms - 1);
    }
    // Adds a cell to the k-th term with the given levels, which the level
    // coding would give as codes.
    static void cell(anova10_model *m, int k, std::vector<float> v, std::vector<int32_t> codes = {})
    {
        const int32_t t = anova10_term_at(m, k);
        ASSERT_GT(anova10_add_cell(m, t, v.data()), 0);
        for (size_t j = 0; j < codes.size(); ++j)
            anova10_set_cell_code(m, t, anova10_term_ncells(m, t) - 1, (int)j, codes[j]);
    }
    static void stripe(const char *name, const std::vector<std::string> &elements)
    {
        ms_stripe *ms = ms_create(name, MAT_EST_STRIPE_KIND, (int32_t)elements.size());
        ASSERT_NE(ms, nullptr);
        for (const std::string &e : elements) ASSERT_EQ(ms_append(ms, nullptr, 0, "", e.c_str()), 0);
    }
    // The model a b a*b of two-level factors 1 (a) and 2 (b) with a
    // constant: columns 0 _cons, 1-2 a, 3-4 b, 5-8 a*b.
    static model_ptr two_by_two(uint8_t constant = 1)
    {
        model_ptr m = fresh();
        m->constant = constant;
        term(m.get(), {1});
        term(m.get(), {2});
        term(m.get(), {1, 2});
        for (int l : {1, 2}) cell(m.get(), 0, {(float)l}, {l});
        for (int l : {1, 2}) cell(m.get(), 1, {(float)l}, {l});
        for (int a : {1, 2})
            for (int b : {1, 2}) cell(m.get(), 2, {(float)a, (float)b}, {a, b});
        return m;
    }
};

TEST_F(Anova10Model, TermAreaSizeFollowsMatsize)
{
    struct row {
        int32_t matsize, cap;
    } rows[] = {{100, 40000}, {400, 50400}, {1100, 138600}, {40000, 4194304}};
    for (const row &r : rows) {
        ksettings.matsize = r.matsize;
        model_ptr m = fresh();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->terms_cap, r.cap) << r.matsize;
        EXPECT_EQ(m->cap, r.matsize);
        EXPECT_EQ(anova10_model_term_next(m.get(), -1), -1);
        EXPECT_EQ(anova10_used_bytes(m.get()), 4);
    }
}

TEST_F(Anova10Model, ErrorTermLinks)
{
    struct row {
        std::vector<bool> slash;
        std::vector<int32_t> links;
    } rows[] = {
        {{false, true, true}, {1, 2, -2}},              // a / b / c
        {{false, true, false, true}, {1, -2, 3, -2}},   // a / b c / d
        {{false, false}, {-1, -1}},                     // a b
    };
    for (const row &r : rows) {
        model_ptr m = fresh();
        for (size_t i = 0; i < r.slash.size(); ++i) term(m.get(), {(int32_t)i + 1}, r.slash[i]);
        for (size_t i = 0; i < r.links.size(); ++i)
            EXPECT_EQ(anova10_term_errterm(m.get(), anova10_term_at(m.get(), (int32_t)i)), r.links[i]) << i;
    }
}

TEST_F(Anova10Model, TermsRegisterVariablesUnclassified)
{
    model_ptr m = fresh();
    const int32_t a = term(m.get(), {5});
    const int32_t ab = term(m.get(), {5, 7}, false, 2);
    EXPECT_EQ(m->nvars, 2);
    EXPECT_EQ(m->vars[0], 5);
    EXPECT_EQ(m->vars[1], 7);
    EXPECT_EQ(m->kinds[0], 2);
    EXPECT_EQ(m->kinds[1], 2);
    // 18 + 5 nv bytes; the operator byte of the last variable is 0.
    EXPECT_EQ(anova10_term_len(m.get(), a), 23);
    EXPECT_EQ(ab, 23);
    EXPECT_EQ(anova10_term_len(m.get(), ab), 28);
    EXPECT_EQ(anova10_term_pos(m.get(), ab, 1), 1);
    EXPECT_EQ(anova10_term_op(m.get(), ab, 0), 2);
    EXPECT_EQ(anova10_term_op(m.get(), ab, 1), 0);
    EXPECT_EQ(anova10_term_rank(m.get(), ab), 1);
    EXPECT_EQ(anova10_used_bytes(m.get()), 23 + 28 + 4);
    err_capture c;
    const int32_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const uint8_t ops[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(anova10_add_term(m.get(), 9, nine, ops, false), 145);
}

TEST_F(Anova10Model, CellsTakeColumnsFromTwoAndSinglePrecisionLevels)
{
    model_ptr m = fresh();
    term(m.get(), {1});
    term(m.get(), {1, 2});
    cell(m.get(), 0, {1.f});
    cell(m.get(), 1, {1.f, 2.f});
    // A cell added to the first term moves the second term's cells.
    cell(m.get(), 0, {(float)1.00000001});
    cell(m.get(), 0, {(float)1.0000001});
    EXPECT_EQ(m->ncols, 4);
    const int32_t a = anova10_term_at(m.get(), 0), ab = anova10_term_at(m.get(), 1);
    EXPECT_EQ(anova10_term_ncells(m.get(), a), 3);
    EXPECT_EQ(anova10_cell_col(m.get(), a, 0), 2);
    EXPECT_EQ(anova10_cell_col(m.get(), ab, 0), 3);
    EXPECT_EQ(anova10_cell_col(m.get(), a, 2), 5);
    // 1 and 1.00000001 are one value in single precision, 1.0000001 is not.
    EXPECT_EQ(anova10_cell_value(m.get(), a, 1, 0), anova10_cell_value(m.get(), a, 0, 0));
    EXPECT_NE(anova10_cell_value(m.get(), a, 2, 0), anova10_cell_value(m.get(), a, 0, 0));
    EXPECT_EQ(anova10_cell_value(m.get(), ab, 0, 1), 2.f);
    // Codes wait for the level coding.
    EXPECT_EQ(anova10_cell_code(m.get(), ab, 0, 1), 0);
    EXPECT_EQ(anova10_used_bytes(m.get()), anova10_term_len(m.get(), a) + anova10_term_len(m.get(), ab) + 4);
}

TEST_F(Anova10Model, CellRefusedWhenTheEndWordWouldLeaveTheArea)
{
    // One term of one variable: a 23-byte record and the end word. A cell
    // of 12 bytes fits exactly in 39 bytes; the area is cut to its size so
    // that a write past it is caught under the address sanitizer.
    for (int32_t cap : {38, 39}) {
        model_ptr m = fresh();
        m->terms.assign((size_t)cap, 0);
        m->terms.shrink_to_fit();
        m->terms_cap = cap;
        term(m.get(), {1});
        const std::vector<uint8_t> before = m->terms;
        float v = 1;
        err_capture c;
        const int32_t col = anova10_add_cell(m.get(), 0, &v);
        if (cap == 38) {
            EXPECT_EQ(col, -146);
            EXPECT_EQ(m->terms, before);
        } else {
            EXPECT_EQ(col, 2);
            EXPECT_EQ(anova10_used_bytes(m.get()), 39);
        }
    }
}

TEST_F(Anova10Model, AreaAndColumnLimits)
{
    // A full area refuses a term before writing anything.
    {
        model_ptr m = fresh();
        m->terms.assign(40, 0);
        m->terms_cap = 40;
        term(m.get(), {1});
        const std::vector<uint8_t> before = m->terms;
        int32_t v = 2;
        uint8_t z = 0;
        err_capture c;
        EXPECT_EQ(anova10_add_term(m.get(), 1, &v, &z, false), 146);
        EXPECT_EQ(m->terms, before);
    }
    // Design columns stay below matsize: with matsize 5 the columns 2 to 4.
    ksettings.matsize = 5;
    model_ptr m = fresh();
    term(m.get(), {1});
    float v = 1;
    for (int32_t want : {2, 3, 4}) EXPECT_EQ(anova10_add_cell(m.get(), 0, &v), want);
    err_capture c;
    EXPECT_EQ(anova10_add_cell(m.get(), 0, &v), -146);
}

TEST_F(Anova10Model, TermLoadAndExpand)
{
    model_ptr m = fresh();
    term(m.get(), {3, 1, 2});
    terms_ptr s(anova_terms_new(m.get()), anova_terms_free);
    ASSERT_TRUE(s);
    EXPECT_EQ(anova10_term_load(m.get(), 0, s.get()), 0);
    EXPECT_EQ(s->ngroups, 1);
    EXPECT_EQ(s->ends[0], 3);
    EXPECT_EQ(std::vector<int32_t>(s->vars.begin(), s->vars.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
    // Two groups with a shared entry: each sorted in place, the union once.
    s->ngroups = 2;
    const int32_t v[] = {2, 0, 2, 1};
    for (int i = 0; i < 4; ++i) s->vars[(size_t)i] = v[i];
    s->ends[0] = 2;
    s->ends[1] = 4;
    anova_term_expand(s.get());
    EXPECT_EQ(std::vector<int32_t>(s->sorted.begin(), s->sorted.begin() + 4), (std::vector<int32_t>{0, 2, 1, 2}));
    EXPECT_EQ(s->nunion, 3);
    EXPECT_EQ(std::vector<int32_t>(s->uni.begin(), s->uni.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
    s->ngroups = 0;
    anova_term_expand(s.get());
    EXPECT_EQ(s->nunion, 0);
    int32_t sorted[] = {5, -1, 3, 3};
    anova_sort_ints(sorted, 4);
    EXPECT_EQ(std::vector<int32_t>(sorted, sorted + 4), (std::vector<int32_t>{-1, 3, 3, 5}));
}

TEST_F(Anova10Model, RelationAndFinder)
{
    // Variables a (1), b (2), c (3), x (4, continuous): terms a, b, b*a,
    // a*b*c, a*b*x, b|a.
    model_ptr m = fresh();
    term(m.get(), {1});
    term(m.get(), {2});
    term(m.get(), {2, 1});
    term(m.get(), {1, 2, 3});
    term(m.get(), {1, 2, 4});
    term(m.get(), {2, 1}, false, 2);
    for (int i = 0; i < 4; ++i) m->kinds[(size_t)i] = i == 3 ? 1 : 0;
    terms_ptr s(anova_terms_new(m.get()), anova_terms_free);
    auto relations = [&]() {
        std::string out;
        for (int32_t t = anova10_model_term_next(m.get(), -1); t >= 0; t = anova10_model_term_next(m.get(), t))
            out += std::to_string(anova10_term_relation(m.get(), t, s.get()));
        return out;
    };
    anova10_term_load(m.get(), anova10_term_at(m.get(), 2), s.get());
    // a*b: equal to b*a and b|a; contained in a*b*c but not in a*b*x.
    EXPECT_EQ(relations(), "001201");
    // The groups a and b: a*b, a*b*c and b|a each contain a group, so
    // they leave the joint hypothesis; a*b*x adds a continuous variable.
    s->ngroups = 2;
    s->vars[0] = 0;
    s->vars[1] = 1;
    s->ends[0] = 1;
    s->ends[1] = 2;
    anova_term_expand(s.get());
    EXPECT_EQ(relations(), "112202");
    // The groups a and c (c has no term of its own): a*b contains a but
    // not c, and still contains one of the groups.
    s->vars[1] = 2;
    anova_term_expand(s.get());
    EXPECT_EQ(relations(), "102202");
    const int32_t ab[] = {0, 1};
    EXPECT_EQ(anova10_find_term(m.get(), ab, 2), anova10_term_at(m.get(), 2));
    const int32_t ac[] = {0, 2};
    EXPECT_EQ(anova10_find_term(m.get(), ac, 2), -1);
    const int32_t abc[] = {0, 1, 2};
    EXPECT_EQ(anova10_find_term(m.get(), abc, 3), anova10_term_at(m.get(), 3));
    // Without b*a the finder meets the nested b|a.
    model_ptr n = fresh();
    term(n.get(), {1});
    term(n.get(), {2, 1}, false, 2);
    EXPECT_EQ(anova10_find_term(n.get(), ab, 2), anova10_term_at(n.get(), 1));
}

TEST_F(Anova10Model, TermColumnsInRankOrder)
{
    // Walk order a*b, b, a; ranks by number of variables: a 0, b 1, a*b 2;
    // columns (cells made in rank order) a 2-3, b 4-5, a*b 6-9.
    for (uint8_t constant : {1, 0}) {
        model_ptr m = fresh();
        m->constant = constant;
        term(m.get(), {1, 2});
        term(m.get(), {2});
        term(m.get(), {1});
        for (int k = 0; k < 3; ++k) anova_wr32(&m->terms[(size_t)anova10_term_at(m.get(), k) + 8], 2 - k);
        for (float l : {1.f, 2.f}) cell(m.get(), 2, {l});
        for (float l : {1.f, 2.f}) cell(m.get(), 1, {l});
        for (int i = 0; i < 4; ++i) cell(m.get(), 0, {1.f, 1.f});
        // Cells move the later records: their offsets are taken now.
        const int32_t ta = anova10_term_at(m.get(), 2);
        ASSERT_EQ(anova10_cell_col(m.get(), ta, 0), 2);
        terms_ptr s(anova_terms_new(m.get()), anova_terms_free);
        std::vector<int32_t> l1((size_t)m->matsize), l2((size_t)m->matsize);
        int32_t n1 = -1, n2 = -1;
        const int32_t base = constant ? 1 : 0;
        auto lists = [&]() {
            EXPECT_EQ(anova10_term_columns(m.get(), s.get(), &n1, l1.data(), &n2, l2.data()), 0);
            return std::make_pair(std::vector<int32_t>(l1.begin(), l1.begin() + n1),
                                  std::vector<int32_t>(l2.begin(), l2.begin() + n2));
        };
        anova10_term_load(m.get(), ta, s.get());
        auto [eq, cont] = lists();
        EXPECT_EQ(eq, (std::vector<int32_t>{base, base + 1}));
        EXPECT_EQ(cont, (std::vector<int32_t>{base + 4, base + 5, base + 6, base + 7}));
        // The groups b and a: the equal terms come in rank order, a first;
        // a*b contains each of them.
        s->ngroups = 2;
        s->vars[0] = 1;
        s->vars[1] = 0;
        s->ends[0] = 1;
        s->ends[1] = 2;
        anova_term_expand(s.get());
        auto [eq2, cont2] = lists();
        EXPECT_EQ(eq2, (std::vector<int32_t>{base, base + 1, base + 2, base + 3}));
        EXPECT_EQ(cont2, cont);
    }
}

TEST_F(Anova10Model, ZeroRowsAndWorkDrop)
{
    const int64_t stride = 4;
    std::vector<double> W(16, 0.0);
    W[1 * stride + 2] = 1;
    W[3 * stride + 0] = std::nan("");
    W[2 * stride + 3] = 5;   // beyond the width of 3
    int32_t list[] = {0, 1, 2, 3};
    int32_t n = 4;
    anova10_drop_zero_rows(W.data(), stride, list, &n, 3);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 3);
    int32_t zero[] = {0, 2};
    n = 2;
    anova10_drop_zero_rows(W.data(), stride, zero, &n, 3);
    EXPECT_EQ(n, 0);
    const double one = 1;
    for (int pending : {0, 1}) {
        for (const char *name : {"Ac", "Cc", "C", "H"})
            ASSERT_NE(mat_store(name, MAT_FULL, &one, 1, 0, 0, 0, 0), nullptr);
        interp.break_flag = pending;
        EXPECT_EQ(anova10_hyp_work_drop(), pending ? 1 : 950);
        interp.break_flag = 0;
        for (const char *name : {"Ac", "Cc", "C"}) EXPECT_EQ(nobj_find_payload(name, MAT_CLASS_EST), nullptr);
        EXPECT_NE(nobj_find_payload("H", MAT_CLASS_EST), nullptr);
    }
}

TEST_F(Anova10Model, StripesAndColumnLabels)
{
    model_ptr m = two_by_two();
    stripe("vn", {"a", "b"});
    const ms_stripe *vn = ms_find_stripe("vn", MAT_EST_STRIPE_KIND);
    struct row {
        int32_t col;
        const char *name;
    } rows[] = {{0, "_cons"}, {1, "a[1]"}, {4, "b[2]"}, {6, "a[1]*b[2]"}, {7, "a[2]*b[1]"}, {8, "a[2]*b[2]"}};
    for (const row &r : rows) EXPECT_EQ(anova10_design_stripe(m.get(), r.col, vn), r.name) << r.col;
    EXPECT_EQ(anova10_design_stripe(m.get(), 7, nullptr), "1[2]*2[1]");
    std::string lines[3];
    anova10_column_label(m.get(), 5, vn, lines);
    EXPECT_EQ(lines[0], "a*b");
    EXPECT_EQ(lines[1], "        1  1");
    anova10_column_label(m.get(), 6, vn, lines);
    EXPECT_EQ(lines[0], "        1  2");
    EXPECT_EQ(lines[1], "");
    anova10_column_label(m.get(), 2, vn, lines);
    EXPECT_EQ(lines[0], "           2");
    anova10_column_label(m.get(), 0, vn, lines);
    EXPECT_EQ(lines[0], "_cons");
    EXPECT_EQ(anova10_term_text(m.get(), anova10_term_at(m.get(), 2), vn), "a*b");
    // Without a constant the first cell is column 0.
    model_ptr nc = two_by_two(0);
    EXPECT_EQ(anova10_design_stripe(nc.get(), 0, vn), "a[1]");
    EXPECT_EQ(anova10_design_stripe(nc.get(), 6, vn), "a[2]*b[1]");
    // A variable without levels (code 0) has no bracket and two blanks.
    model_ptr cx = fresh();
    term(cx.get(), {1, 3});
    cell(cx.get(), 0, {2.f, 0x1p127f}, {2, 0});
    stripe("vx", {"a", "x"});
    const ms_stripe *vx = ms_find_stripe("vx", MAT_EST_STRIPE_KIND);
    EXPECT_EQ(anova10_design_stripe(cx.get(), 1, vx), "a[2]*x");
    anova10_column_label(cx.get(), 1, vx, lines);
    EXPECT_EQ(lines[0], "a*x");
    EXPECT_EQ(lines[1], "        2   ");
}

TEST_F(Anova10Model, TermNameLinesWrapAtTheWidth)
{
    // Names of 11 columns: two fit on one line of 23 columns, three take
    // two lines, five four; nesting prints "|".
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) names.push_back("abcdefghij" + std::to_string(i));
    stripe("vn", names);
    const ms_stripe *vn = ms_find_stripe("vn", MAT_EST_STRIPE_KIND);
    struct row {
        int nv;
        int lines;
    } rows[] = {{2, 1}, {3, 2}, {5, 4}};
    for (const row &r : rows) {
        model_ptr m = fresh();
        std::vector<int32_t> vars;
        for (int i = 0; i < r.nv; ++i) vars.push_back(i + 1);
        term(m.get(), vars);
        std::string lines[4];
        anova10_term_name_lines(m.get(), 0, vn, 24, lines);
        int used = 0;
        for (int i = 0; i < 4; ++i) {
            if (!lines[i].empty()) ++used;
            EXPECT_LE(anova_text_width(lines[i]), 23) << r.nv;
        }
        EXPECT_EQ(used, r.lines) << r.nv;
        if (r.nv == 2) {
            EXPECT_EQ(lines[0], "abcdefghij0*abcdefghij1");
        }
    }
    model_ptr m = fresh();
    term(m.get(), {2, 1}, false, 2);
    std::string lines[4];
    anova10_term_name_lines(m.get(), 0, vn, 24, lines);
    EXPECT_EQ(lines[0], "abcdefghij0|abcdefghij1");
}


void *refuse_heap(size_t) { return nullptr; }
void *refuse_pages(size_t) { return nullptr; }
void no_free(void *) {}
void no_free_pages(void *, size_t) {}

void store(const char *name, const std::vector<double> &v, int rows, int cols)
{
    matst.matrix_class = MAT_CLASS_EST;
    ASSERT_NE(mat_store(name, MAT_FULL, v.data(), cols, 0, rows - 1, 0, cols - 1), nullptr);
}

TEST_F(Anova10Model, OneFactorSumsOfSquaresByHand)
{
    // y = 1, 3 at a = 1 and 5, 7 at a = 2; columns _cons, a1, a2. X'X =
    // [4 2 2; 2 2 0; 2 0 2]; the sweep drops a2: G = [.5 -.5 0; -.5 1 0;
    // 0 0 0], G X'X = [1 0 1; 0 1 -1; 0 0 0], b = G X'y = (6, -4, 0). The
    // hypothesis of a is the row (0 1 -1): SS = 16 / 1 (between groups
    // 2 (2-4)^2 + 2 (6-4)^2), residual SS 4 on 2 df.
    model_ptr m = fresh();
    term(m.get(), {1});
    cell(m.get(), 0, {1.f}, {1});
    cell(m.get(), 0, {2.f}, {2});
    store("L", {1, 0, 1, 0, 1, -1, 0, 0, 0}, 3, 3);
    store("VCE", {.5, -.5, 0, -.5, 1, 0, 0, 0, 0}, 3, 3);
    store("_b", {6, -4, 0}, 1, 3);
    terms_ptr s(anova_terms_new(m.get()), anova_terms_free);
    anova10_term_load(m.get(), 0, s.get());
    std::vector<int32_t> cols((size_t)m->matsize);
    std::vector<double> work((size_t)m->matsize * m->matsize);
    int32_t q = -1;
    ASSERT_EQ(anova10_term_test_matrices(m.get(), s.get(), &q, cols.data(), work.data()), 0);
    ASSERT_EQ(q, 1);
    EXPECT_EQ(cols[0], 1);
    matrix_handle hH;
    ASSERT_NE(mat_lookup("H", &hH), nullptr);
    EXPECT_EQ(mat_el(&hH, 0, 2), -1.0);
    double ss, F;
    int32_t df;
    ASSERT_EQ(anova10_term_partial_ss(m.get(), 0, 2.0, &ss, &F, &df), 0);
    EXPECT_DOUBLE_EQ(ss, 16.0);
    EXPECT_EQ(df, 1);
    EXPECT_DOUBLE_EQ(F, 8.0);
    // Sequentially: the hypothesis after nothing is the unit row of a1;
    // after the only term there is none.
    EXPECT_EQ(anova10_seq_hyp(m.get(), -1), 1);
    ASSERT_EQ(anova10_ss_table(2.0, &ss, &F, &df), 0);
    EXPECT_DOUBLE_EQ(ss, 16.0);
    EXPECT_EQ(anova10_seq_hyp(m.get(), 0), 0);
    EXPECT_EQ(mat_lookup("H", &hH), nullptr);
    double sss;
    int64_t sdf;
    ASSERT_EQ(anova10_seq_ss(m.get(), -1, 0, 16.0, 1, 0, 0, &sss, &sdf), 0);
    EXPECT_DOUBLE_EQ(sss, 16.0);
    EXPECT_EQ(sdf, 1);
    // The sweep's refusal of memory is the result, not a success.
    anova10_seq_hyp(m.get(), -1);
    const mem_source none{refuse_heap, no_free, refuse_pages, no_free_pages};
    const mem_source *old = mem_set_source(&none);
    int rc;
    {
        err_capture cap;
        rc = anova10_ss_table(2.0, &ss, &F, &df);
    }
    mem_set_source(old);
    EXPECT_EQ(rc, 909);
    EXPECT_EQ(df, 0);
}

TEST_F(Anova10Model, TwinsAgreeWithTheCurrentGeneration)
{
    // a b a*b, 2 x 2 with unequal cells. The fit is made in version-10
    // order (_cons, a1 a2, b1 b2, a1b1 a1b2 a2b1 a2b2) and carried to the
    // current order (cells, then _cons): the terms' partial and sequential
    // sums of squares must not depend on the generation.
    struct obs {
        int a, b;
        double y;
    } data[] = {{1, 1, 1}, {1, 1, 2}, {1, 2, 4}, {2, 1, 3}, {2, 1, 5}, {2, 1, 6}, {2, 2, 8}, {2, 2, 9}};
    const int k = 9;
    std::vector<double> XX((size_t)k * k, 0.0), Xy((size_t)k, 0.0);
    for (const obs &o : data) {
        double x[k] = {};
        x[0] = 1;
        x[o.a] = 1;
        x[2 + o.b] = 1;
        x[5 + 2 * (o.a - 1) + (o.b - 1)] = 1;
        for (int i = 0; i < k; ++i) {
            Xy[(size_t)i] += x[i] * o.y;
            for (int j = 0; j < k; ++j) XX[(size_t)i * k + j] += x[i] * x[j];
        }
    }
    std::vector<double> G = XX;
    ASSERT_EQ(mat_invsym_sweep_stride(G.data(), k, 0, k - 1, nullptr, -1), 0);
    std::vector<double> GX((size_t)k * k, 0.0), b((size_t)k, 0.0);
    for (int i = 0; i < k; ++i)
        for (int l = 0; l < k; ++l) {
            b[(size_t)i] += G[(size_t)i * k + l] * Xy[(size_t)l];
            for (int j = 0; j < k; ++j) GX[(size_t)i * k + j] += G[(size_t)i * k + l] * XX[(size_t)l * k + j];
        }
    auto cur = [](int v) { return v == 0 ? 8 : v - 1; };
    std::vector<double> Gc((size_t)k * k), GXc((size_t)k * k), bc((size_t)k);
    for (int i = 0; i < k; ++i) {
        bc[(size_t)cur(i)] = b[(size_t)i];
        for (int j = 0; j < k; ++j) {
            Gc[(size_t)cur(i) * k + cur(j)] = G[(size_t)i * k + j];
            GXc[(size_t)cur(i) * k + cur(j)] = GX[(size_t)i * k + j];
        }
    }
    // The current model and its fit.
    std::unique_ptr<anova_model, void (*)(anova_model *)> c(anova_model_new(nullptr), anova_model_free);
    const uint8_t f[2] = {0, 0}, ops[2] = {1, 0};
    for (std::vector<int32_t> vars : {std::vector<int32_t>{1}, {2}, {1, 2}})
        ASSERT_EQ(anova_add_term(c.get(), (int)vars.size(), vars.data(), ops, f, false), 0);
    model_ptr v = two_by_two();
    for (int t = 0; t < 3; ++t) {
        const int nv = t == 2 ? 2 : 1;
        for (int i = 0; i < anova10_term_ncells(v.get(), anova10_term_at(v.get(), t)); ++i) {
            float vals[2];
            for (int j = 0; j < nv; ++j)
                vals[j] = anova10_cell_value(v.get(), anova10_term_at(v.get(), t), i, j);
            ASSERT_GT(anova_add_cell(c.get(), anova_term_at(c.get(), t), vals), 0);
        }
    }
    const double mse = 0.75, mss = 50;
    double ss[2][3], F[2][3], seq[2][3];
    int32_t df[2][3];
    int64_t sdf[2][3];
    for (int gen = 0; gen < 2; ++gen) {
        clear();
        if (gen == 0) {
            store("H", GXc, k, k);
            store("VCE", Gc, k, k);
            store("_b", bc, 1, k);
        } else {
            store("L", GX, k, k);
            store("VCE", G, k, k);
            store("_b", b, 1, k);
        }
        double cum_ss = 0;
        int64_t cum_df = 0;
        for (int t = 0; t < 3; ++t) {
            int rc;
            if (gen == 0) {
                const int32_t off = anova_term_at(c.get(), t);
                rc = anova_term_partial_ss(c.get(), off, mse, &ss[gen][t], &F[gen][t], &df[gen][t]);
                ASSERT_EQ(rc, 0);
                rc = anova_seq_ss(c.get(), t == 0 ? -1 : anova_term_at(c.get(), t - 1), off, mss, 3 + 0, cum_ss,
                                  cum_df, &seq[gen][t], &sdf[gen][t]);
            } else {
                const int32_t off = anova10_term_at(v.get(), t);
                rc = anova10_term_partial_ss(v.get(), off, mse, &ss[gen][t], &F[gen][t], &df[gen][t]);
                ASSERT_EQ(rc, 0);
                rc = anova10_seq_ss(v.get(), t == 0 ? -1 : anova10_term_at(v.get(), t - 1), off, mss, 3, cum_ss,
                                    cum_df, &seq[gen][t], &sdf[gen][t]);
            }
            ASSERT_EQ(rc, 0);
            cum_ss += seq[gen][t];
            cum_df += sdf[gen][t];
        }
    }
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(df[1][t], df[0][t]) << t;
        EXPECT_EQ(df[1][t], 1) << t;
        EXPECT_NEAR(ss[1][t], ss[0][t], 1e-10 * std::fabs(ss[0][t])) << t;
        EXPECT_NEAR(F[1][t], F[0][t], 1e-10 * std::fabs(F[0][t])) << t;
        EXPECT_NEAR(seq[1][t], seq[0][t], 1e-10 * (1 + std::fabs(seq[0][t]))) << t;
        EXPECT_EQ(sdf[1][t], sdf[0][t]) << t;
        EXPECT_GT(ss[1][t], 0) << t;
    }
}

}  // namespace

// The stored form names the model's variables from the dataset.
class Anova10Store : public EstFitDataset {
protected:
    // The one-factor fit of OneFactorSumsOfSquaresByHand with its fit
    // record: model SS 16 on 1 df, residual 4 on 2, total 20 on 3.
    static model_ptr hand_fit(bool record = true)
    {
        ksettings.matsize = 400;
        matst.matrix_class = MAT_CLASS_EST;
        model_ptr m(anova10_model_new(nullptr), anova10_model_free);
        int32_t v = 1;
        uint8_t z = 0;
        EXPECT_EQ(anova10_add_term(m.get(), 1, &v, &z, false), 0);
        for (int l : {1, 2}) {
            const float f = (float)l;
            EXPECT_GT(anova10_add_cell(m.get(), 0, &f), 0);
            anova10_set_cell_code(m.get(), 0, l - 1, 0, l);
        }
        const double L[] = {1, 0, 1, 0, 1, -1, 0, 0, 0}, V[] = {.5, -.5, 0, -.5, 1, 0, 0, 0, 0}, b[] = {6, -4, 0};
        EXPECT_NE(mat_store("L", MAT_FULL, L, 3, 0, 2, 0, 2), nullptr);
        EXPECT_NE(mat_store("VCE", MAT_FULL, V, 3, 0, 2, 0, 2), nullptr);
        EXPECT_NE(mat_store("_b", MAT_FULL, b, 3, 0, 0, 0, 2), nullptr);
        if (record) {
            reg_results r{};
            r.rss = 4;
            r.tss = 20;
            r.mss = 16;
            r.mse = 2;
            r.r2 = 0.8;
            r.r2_a = 0.7;
            r.F = 8;
            r.N = 4;
            r.df_r = 2;
            r.df_t = 3;
            r.rank = 2;
            r.df_m = 1;
            r.stepwise = -1;
            EXPECT_EQ(reg_results_put(&r, 3), 0);
        }
        return m;
    }
    static void stripe_vn()
    {
        ms_stripe *ms = ms_create("vn", MAT_EST_STRIPE_KIND, 1);
        ASSERT_NE(ms, nullptr);
        ASSERT_EQ(ms_append(ms, nullptr, 0, "", "a"), 0);
    }
};

TEST_F(Anova10Store, StoreAndLoadAndDamagedStoredArea)
{
    run("set obs 2");
    run("generate a = 1");
    run("generate b = 1");
    ksettings.matsize = 400;
    model_ptr m(anova10_model_new(nullptr), anova10_model_free);
    for (int32_t v : {1, 2}) {
        uint8_t z = 0;
        ASSERT_EQ(anova10_add_term(m.get(), 1, &v, &z, false), 0);
    }
    for (int k = 0; k < 2; ++k)
        for (float l : {1.f, 2.f}) ASSERT_GT(anova10_add_cell(m.get(), anova10_term_at(m.get(), k), &l), 0);
    std::strcpy(m->depname, "y");
    m->depvar = 3;
    m->ybar = 2.5;
    m->sstype = 2;
    m->centre = 1;
    m->aw_norm = 0;
    m->kinds[1] = 1;
    m->cmdline = "anova y a b";
    EXPECT_EQ(anova10_model_load(nullptr), nullptr);
    ASSERT_EQ(anova10_model_store(m.get()), 0);
    int32_t attr = 0;
    void *p = nobj_find("anova", MAT_CLASS_EST, &attr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(attr, 5);
    EXPECT_EQ(nobj_record(p)->short1, 14);
    EXPECT_EQ(nobj_find("yanova", MAT_CLASS_EST, nullptr), nullptr);
    model_ptr back(anova10_model_load(nullptr), anova10_model_free);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ncols, 4);
    EXPECT_EQ(back->nterms, 2);
    EXPECT_EQ(back->ybar, 2.5);
    EXPECT_EQ(back->sstype, 2);
    EXPECT_EQ(back->centre, 1);
    EXPECT_EQ(back->aw_norm, 0);
    EXPECT_EQ(back->kinds[1], 1);
    EXPECT_EQ(back->cap, 2);
    EXPECT_TRUE(back->cmdline.empty());
    EXPECT_STREQ(back->depname, "y");
    EXPECT_EQ(back->terms_cap, anova10_used_bytes(m.get()));
    EXPECT_EQ(std::memcmp(back->terms.data(), m->terms.data(), (size_t)back->terms_cap), 0);
    // A stored area whose walk does not reach its end word is refused.
    auto *bytes = static_cast<uint8_t *>(p);
    uint8_t *area = bytes + ANOVA10_STORED_HEAD + 5 * m->nvars;
    const int32_t len = anova_rd32(area);
    for (int32_t bad : {-1, 3, 100000, len + 1}) {
        anova_wr32(area, bad);
        EXPECT_EQ(anova10_model_load(p), nullptr) << bad;
    }
    anova_wr32(area, len);
    EXPECT_NE(model_ptr(anova10_model_load(p), anova10_model_free), nullptr);
    const ms_stripe *vn = ms_find_stripe("vn", MAT_EST_STRIPE_KIND);
    ASSERT_NE(vn, nullptr);
    EXPECT_EQ(anova_var_name(vn, 1), "b");
}

TEST_F(Anova10Store, TablePostsAndShowsTheHandFit)
{
    {
        model_ptr none = hand_fit(false);
        err_capture cap;
        EXPECT_EQ(anova10_table(none.get(), 0), 301);   // no fit record
    }
    model_ptr m = hand_fit();
    ASSERT_EQ(anova10_table(m.get(), 0), 0);
    EXPECT_DOUBLE_EQ(scalar("ss_1"), 16.0);
    EXPECT_DOUBLE_EQ(scalar("df_1"), 1.0);
    EXPECT_DOUBLE_EQ(scalar("F_1"), 8.0);
    EXPECT_NE(eret_lookup("rank"), RESULT_NUMERIC);
    ASSERT_EQ(eret_lookup("sstype"), RESULT_STRING);
    std::string out;
    {
        err_capture cap;
        EXPECT_EQ(anova10_table(m.get(), 1), 0);
        out = cap.text();
    }
    for (const char *line : {
             "                           Number of obs =       4     R-squared     =  0.8000\n",
             "                           Root MSE      = 1.41421     Adj R-squared =  0.7000\n",
             "                  Source |  Partial SS    df       MS           F     Prob > F\n",
             "                   Model |          16     1          16       8.00     0.1056\n",
             "                       1 |          16     1          16       8.00     0.1056\n",
             "                   Total |          20     3  6.66666667   \n",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    // A sequential replay computes the table (one term: the model's SS)
    // and leaves e() as posted.
    m->sstype = 2;
    {
        err_capture cap;
        EXPECT_EQ(anova10_table(m.get(), 1), 0);
        out = cap.text();
    }
    EXPECT_NE(out.find("Source |    Seq. SS     df       MS           F     Prob > F\n"), std::string::npos) << out;
    EXPECT_NE(out.find("                       1 |          16     1          16       8.00     0.1056\n"),
              std::string::npos)
        << out;
    char buf[32];
    ASSERT_EQ(eret_lookup("sstype"), RESULT_STRING);
    result_found_text(buf, sizeof buf);
    EXPECT_STREQ(buf, "partial");
}

TEST_F(Anova10Store, TermTestAndSymbolicDisplay)
{
    model_ptr m = hand_fit();
    stripe_vn();
    terms_ptr s(anova_terms_new(m.get()), anova_terms_free), e(anova_terms_new(m.get()), anova_terms_free);
    anova10_term_load(m.get(), 0, s.get());
    std::vector<int32_t> cols((size_t)m->matsize);
    auto r = [](const char *name) { return ret_lookup(name) == RESULT_NUMERIC ? result_found_value() : -12345.0; };
    struct row {
        bool with_error;
        double ss, df, rss, df_r, F;
    } rows[] = {{false, 16, 1, 4, 2, 8}, {true, 16, 1, 16, 1, 1}};
    for (const row &w : rows) {
        std::string out;
        ret_clear();   // as the command dispatcher does before each command
        {
            err_capture cap;
            ASSERT_EQ(anova10_term_test(m.get(), s.get(), w.with_error ? s.get() : e.get(), cols.data()), 0);
            out = cap.text();
        }
        EXPECT_DOUBLE_EQ(r("ss"), w.ss) << out;
        EXPECT_DOUBLE_EQ(r("df"), w.df);
        EXPECT_DOUBLE_EQ(r("rss"), w.rss);
        EXPECT_DOUBLE_EQ(r("df_r"), w.df_r);
        EXPECT_DOUBLE_EQ(r("F"), w.F);
        EXPECT_NE(out.find("Prob > F"), std::string::npos) << out;
        EXPECT_EQ(out.find("Residual") != std::string::npos, !w.with_error) << out;
    }
    // The hypothesis of a puts 1 on a1 and -1 on a2 (parameter r1); the
    // basis without a term has rows r0 (the constant) to r2.
    std::string out;
    {
        err_capture cap;
        ASSERT_EQ(anova10_term_hyp_matrix(m.get(), s.get()), 0);
        out = cap.text();
    }
    EXPECT_EQ(out, "_cons         0\na\n           1   r1\n           2  -r1\n") << out;
    s->ngroups = 0;
    {
        err_capture cap;
        ASSERT_EQ(anova10_term_hyp_matrix(m.get(), s.get()), 0);
        out = cap.text();
    }
    EXPECT_EQ(out, "_cons          r0\na\n           1   r1\n           2   r0 - r1\n") << out;
}

TEST_F(Anova10Store, SpecLabelOfManyTermsEndsInEtc)
{
    // Eight interactions of two 11-column names: four lines of at most 24
    // columns written with "*", the last "etc.".
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) names.push_back("abcdefghi" + std::to_string(10 + i));
    ms_stripe *ms = ms_create("vn", MAT_EST_STRIPE_KIND, 16);
    ASSERT_NE(ms, nullptr);
    for (const std::string &n : names) ASSERT_EQ(ms_append(ms, nullptr, 0, "", n.c_str()), 0);
    ksettings.matsize = 400;
    model_ptr m(anova10_model_new(nullptr), anova10_model_free);
    terms_ptr s(anova_terms_new(m.get()), anova_terms_free);
    s->ngroups = 8;
    for (int g = 0; g < 8; ++g) {
        s->vars[(size_t)2 * g] = 2 * g;
        s->vars[(size_t)2 * g + 1] = 2 * g + 1;
        s->ops[(size_t)2 * g] = 1;
        s->ends[(size_t)g] = 2 * g + 2;
    }
    std::string lines[4];
    const int w = anova10_spec_label_lines(s.get(), ms, lines);
    EXPECT_EQ(lines[0], "abcdefghi10*abcdefghi11");
    EXPECT_EQ(lines[3], "etc.");
    EXPECT_EQ(w, 23);
}
