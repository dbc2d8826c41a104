// The optimiser's compiled kernels: linear predictors and their column
// edits, _negate(), score and Hessian sums, the model evaluators' edge
// cases, derivatives against central differences of lnf, results for
// processors 1 and 8, and the instrumental-variables loops. The numbers of
// the evaluators and sums against statsmodels and numpy are in the script
// test kavu/mopt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/kavu/vm/kv_value.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

struct Case {
    const char *statement;
    int rc;
    const char *shown;  // the expected output without its indent, or null
};

void run_cases(const Case *cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const Case &c = cases[i];
        const kv_outcome o = kv_test_run(c.statement);
        EXPECT_EQ(o.rc, c.rc) << c.statement << "\n" << o.shown;
        if (c.shown) EXPECT_EQ(o.shown, std::string("  ") + c.shown + "\n") << c.statement;
    }
}
template <size_t N>
void run_cases(const Case (&cases)[N])
{
    run_cases(cases, N);
}

std::vector<double> global_values(const char *name)
{
    KavuValue *v = kv_find_global(name);
    if (!v || v->eltype != KV_REAL || v->view) return {};
    const double *d = kv_real(v);
    return std::vector<double>(d, d + v->rows * v->cols);
}

struct processors_scope {
    int32_t saved = par_processors();
    ~processors_scope() { par_set_processors(saved); }
};

// A named view of kind 1 over variables vars from observation 1.
KavuValue *named_view(const char *name, int64_t rows, std::initializer_list<uint64_t> vars)
{
    KavuValue *v = kv_new_view(KV_REAL, 1, static_cast<uint64_t>(rows), vars.size());
    uint64_t *e = static_cast<uint64_t *>(v->data);
    size_t k = 0;
    for (uint64_t var : vars) e[k++] = var;
    e[k] = 1;
    kv_set_name(v, name);
    v->level = -1;
    v->refcount = 1;
    return v;
}

// A named view of operated variables (kind 3) without a list: every kernel
// that cannot read or store through it refuses it before reading.
void named_operated_view(const char *name, int64_t rows)
{
    KavuValue *v = kv_new_view(KV_REAL, 3, static_cast<uint64_t>(rows), 1);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    e[0] = 0;
    e[1] = 1;
    e[2] = 1;
    kv_set_name(v, name);
    v->level = -1;
    v->refcount = 1;
}

}  // namespace

TEST(KavuMopt, LinearPredictors)
{
    ASSERT_TRUE(kv_stack_init());
    const Case cases[] = {
        {R"(moX = (1, 3 \ 2, 4))", 0, nullptr},
        {R"(moXm = (1, . \ 2, 4))", 0, nullptr},
        {"moxb = J(2, 3, 7)", 0, nullptr},
        // An equation without a design needs a constant.
        {"_mopt_xbmat((&moX, NULL), (0, 0), (1, 1), (NULL, NULL), (0, 0), (0, 0), moxb)", 3200, nullptr},
        // Deltas (0, ., 2): the argument itself becomes (0, 0, 2).
        {"mod = (0, ., 2)", 0, nullptr},
        {"_mopt_xbmat((&moX, NULL, &moX), (0, 1, 1), (1, 1, 5, 1, 1, 0), (NULL, NULL, NULL), (0, 0, 0), mod, moxb)",
         0, nullptr},
        {R"(mod == (0, 0, 2) & moxb == (4, 5, 6 \ 6, 5, 8))", 0, "1"},
        // A missing design value: exactly ".", whatever constant, offset
        // and delta; in _mopt_xb as well.
        {R"(moo = (1 \ 1))", 0, nullptr},
        {"moxb1 = J(2, 1, 0)", 0, nullptr},
        {"_mopt_xbmat((&moXm), 1, (1, 1, 1), (&moo), 0, 5, moxb1)", 0, nullptr},
        {R"(moxb1 == (. \ 13))", 0, "1"},
        {"_mopt_xb(&moXm, 1, (1, 1, 1), 1, 3, &moo, 0, -1e300)", 0, nullptr},
        {R"(_mopt_xb(&moXm, 1, (1, 1, 1), 1, 3, &moo, 0, -1e300) == (. \ -1e300))", 0, "1"},
        // Exposures: 0 and a negative value give "."; "." gives "." too
        // (not its logarithm); 2 adds ln(2).
        {R"(moe = (0 \ -1 \ . \ 2))", 0, nullptr},
        {"moxb4 = J(4, 1, 0)", 0, nullptr},
        {"_mopt_xbmat((NULL), 1, 3, (&moe), 1, 0, moxb4)", 0, nullptr},
        {R"(moxb4 == (. \ . \ . \ 3 + ln(2)))", 0, "1"},
        {R"(_mopt_xb(NULL, 1, 3, 1, 1, &moe, 1, 0) == (. \ . \ . \ 3 + ln(2)))", 0, "1"},
        // Without a design or offset: a 1 x 1 result b[first] + delta.
        {"_mopt_xb(NULL, 1, (9, 4, 8), 2, 2, NULL, 0, .5)", 0, "4.5"},
        {"_mopt_xb(&moX, 1, (1, 2, 3), 1, 3, NULL, 0, .)", 0, nullptr},
        {R"(_mopt_xb(&moX, 1, (1, 2, 3), 1, 3, NULL, 0, .) == (10 \ 13))", 0, "1"},
        {"_mopt_xb(NULL, 1, (9, 4, 8), 3, 2, NULL, 0, 0)", 3200, nullptr},
        {"_mopt_xb(NULL, 1, (9, 4, 8), 3, 4, NULL, 0, 0)", 3200, nullptr},
        {"_mopt_xb(&moX, 0, (1, 2, 3), 1, 3, NULL, 0, 0)", 3200, nullptr},
        // Output of E + 1 columns; b of the wrong length; shapes.
        {"moxb3 = J(2, 3, 0)", 0, nullptr},
        {"_mopt_xbmat((&moX, &moX), (0, 0), (1, 1, 1, 1), (NULL, NULL), (0, 0), (0, 0), moxb3)", 3200, nullptr},
        {"_mopt_xbmat((&moX, &moX), (0, 0), (1, 1, 1), (NULL, NULL), (0, 0), (0, 0), J(2, 2, 0))", 3200, nullptr},
        {"_mopt_xbmat((&moX, &moX), (0, 0, 0), (1, 1, 1, 1), (NULL, NULL), (0, 0), (0, 0), J(2, 2, 0))", 3200,
         nullptr},
        {"_mopt_xbmat(1, 0, 1, NULL, 0, 0, moxb1)", 3257, nullptr},
        {"_mopt_xbmat((&moX, &moX \\ &moX, &moX), 0, 1, NULL, 0, 0, moxb1)", 3201, nullptr},
        {"_mopt_xb(&moX, \"a\", (1, 2, 3), 1, 3, NULL, 0, 0)", 3253, nullptr},
        {"_mopt_xb((&moX, &moX), 1, (1, 2, 3), 1, 3, NULL, 0, 0)", 3204, nullptr},
        {R"(_mopt_xb(&moX, 1, (1, 2 \ 3, 4), 1, 3, NULL, 0, 0))", 3202, nullptr},
    };
    run_cases(cases);
}

TEST(KavuMopt, ViewsOfTheDataset)
{
    ASSERT_TRUE(kv_stack_init());
    dsa_store *store = test_dataset_start(4);
    ASSERT_NE(store, nullptr);
    for (const char *v : {"a", "b", "c"}) ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, v, "%9.0g"), 0);
    for (uint64_t o = 1; o <= 4; ++o) {
        dsa_put_double(store, 1, o, static_cast<double>(o));
        dsa_put_double(store, 2, o, 10.0 * static_cast<double>(o));
        dsa_put_double(store, 3, o, 0);
    }
    named_view("moVab", 4, {1, 2});
    named_view("moVc", 4, {3});
    named_operated_view("moL", 4);
    const Case cases[] = {
        // Predictors of a view design written into a view: the dataset
        // changes.
        {"_mopt_xbmat((&moVab), 1, (1, 0.5, -1), (NULL), 0, 0, moVc)", 0, nullptr},
        {R"(moVc == (5 \ 11 \ 17 \ 23))", 0, "1"},
        // A view design matches its array.
        {R"(_mopt_xb(&moVab, 0, (2, 1), 1, 2, NULL, 0, 0) == (12 \ 24 \ 36 \ 48))", 0, "1"},
        // Column edits through views.
        {"_mopt_xbdelta(moVab, 2, 1)", 0, nullptr},
        {R"(moVab[., 2] == (11 \ 21 \ 31 \ 41))", 0, "1"},
        {"moh = 0", 0, nullptr},
        {"_mopt_holdxbi(moVab, 1, moh)", 0, nullptr},
        {R"(moh == (1 \ 2 \ 3 \ 4))", 0, "1"},
        {R"(_mopt_unholdxbi(moVab, 2, moh))", 0, nullptr},
        {R"(moVab == (1, 1 \ 2, 2 \ 3, 3 \ 4, 4))", 0, "1"},
        {"_negate(moVab)", 0, nullptr},
        {R"(moVab == (-1, -1 \ -2, -2 \ -3, -3 \ -4, -4))", 0, "1"},
        // Views of operated variables cannot be stored into.
        {"_negate(moL)", 3206, nullptr},
        {"_mopt_xbdelta(moL, 1, 1)", 3206, nullptr},
        {"_mopt_unholdxbi(moL, 1, J(4, 1, 0))", 3206, nullptr},
        {"_mopt_xbmat((&moVab), 1, (1, 0.5, -1), (NULL), 0, 0, moL)", 3206, nullptr},
        {"_mopt_xb(&moVab, 1, (1, 0.5, -1), 1, 3, &moL, 0, 0)", 3206, nullptr},
        {R"(_mopt_vecsum(NULL, 1, NULL, moL, 1, (lnf = 0)))", 3206, nullptr},
        {R"(_mopt_matsum_xx(NULL, 1, NULL, moL, (lnf = 0)))", 3206, nullptr},
        // The evaluators store e2 scores through a view of the right shape.
        {R"(_mopt_logit_e2(1, (1 \ 0 \ 1 \ 0), NULL, NULL, NULL, 0, (molnf = 0), (moi = 0), moVc, (moH = 0)))", 0,
         nullptr},
        {R"(moVc == (.5 \ -.5 \ .5 \ -.5))", 0, "1"},
        {R"(_mopt_logit_e2(1, (1 \ 0 \ 1 \ 0), NULL, NULL, NULL, 0, molnf, moi, moVab, moH))", 3200, nullptr},
        {R"(_mopt_logit_d2(1, (1 \ 0 \ 1 \ 0), NULL, NULL, &moVc, 0, molnf, moi, moH, moH))", 3103, nullptr},
        // The augmented design from a view equals that from its array.
        {"moZa = .", 0, nullptr},
        {"moZb = .", 0, nullptr},
        {"moZa2 = .", 0, nullptr},
        {"moZb2 = .", 0, nullptr},
        {"i_xtgm_setZaugZb(moZa, moZb, 1, 2, 2, 3, moVab, (1, 2))", 0, nullptr},
        {"i_xtgm_setZaugZb(moZa2, moZb2, 1, 2, 2, 3, moVab[., .], (1, 2))", 0, nullptr},
        {R"(moZa == moZa2 & moZb == moZb2 & moZa == (-2, -2, 0 \ -3, -3, 0 \ 0, 0, 0))", 0, "1"},
    };
    run_cases(cases);
    dsa_destroy(store);
}

// Views read a block of rows at a time: over several blocks, with a row
// count that fills no block and a missing value past the first block, a
// view design gives what its matrix gives, bit for bit.
TEST(KavuMopt, ViewDesignsOverManyRows)
{
    ASSERT_TRUE(kv_stack_init());
    processors_scope keep;
    par_set_processors(1);
    constexpr int64_t N = 701;
    for (const char *s : {"mbX = (sin(1::701), cos((1::701) :* 0.3), (1::701) :/ 701)", "mbX[600, 2] = .",
                          "mbS = sin((1::701) :* 0.9)", "mbS[5] = 0", "mby = sin((1::701) :* 1.7) :> 0",
                          "mbXac = mbX[., (1, 3)]", "mbxa = J(701, 2, 0)", "mbxb = J(701, 2, 0)"})
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
    const std::vector<double> X = global_values("mbX");
    ASSERT_EQ(X.size(), static_cast<size_t>(N * 3));
    dsa_store *store = test_dataset_start(N);
    ASSERT_NE(store, nullptr);
    for (const char *v : {"a", "b", "c"}) ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, v, "%9.0g"), 0);
    for (int64_t o = 0; o < N; ++o)
        for (int j = 0; j < 3; ++j)
            dsa_put_double(store, j + 1, static_cast<uint64_t>(o + 1), X[static_cast<size_t>(o * 3 + j)]);
    named_view("mbV", N, {1, 2, 3});
    named_view("mbVac", N, {1, 3});
    const Case cases[] = {
        // Sums with the skip flag leave row 600 out; without it lnf is ".".
        {"_mopt_vecsum(&mbV, 1, NULL, mbS, 1, (lnf = 0), 1) == _mopt_vecsum(&mbX, 1, NULL, mbS, 1, (lnf = 0), 1)", 0,
         "1"},
        {"_mopt_matsum_xx(&mbV, 1, NULL, mbS, (lnf = 0), 1) == _mopt_matsum_xx(&mbX, 1, NULL, mbS, (lnf = 0), 1)", 0,
         "1"},
        {"_mopt_matsum_xy(&mbV, 1, &mbVac, 0, &mbS, mbS, (lnf = 0), 1) == "
         "_mopt_matsum_xy(&mbX, 1, &mbXac, 0, &mbS, mbS, (lnf = 0), 1)",
         0, "1"},
        {"_mopt_vecsum(&mbV, 1, NULL, mbS, 1, (lnf = 0))", 0, nullptr},
        {"lnf", 0, "."},
        {"_mopt_matsum_xx(&mbV, 0, NULL, mbS, (lnf = 0))", 0, nullptr},
        {"lnf", 0, "."},
        {"_mopt_vecsum(&mbVac, 1, NULL, mbS, 1, (lnf = 0)) == _mopt_vecsum(&mbXac, 1, NULL, mbS, 1, (lnf = 0))", 0,
         "1"},
        // Predictors: row 600 is "." through either design.
        {"_mopt_xbmat((&mbV, &mbVac), (1, 0), (1, 2, 3, 4, 5, 6), (NULL, &mbS), (0, 0), (0, 1), mbxa)", 0, nullptr},
        {"_mopt_xbmat((&mbX, &mbXac), (1, 0), (1, 2, 3, 4, 5, 6), (NULL, &mbS), (0, 0), (0, 1), mbxb)", 0, nullptr},
        {"mbxa == mbxb & mbxa[600, 1] == . & mbxa[599, 1] < . & mbxa[701, 2] == 5 * mbX[701, 1] + 6 * mbX[701, 3] + "
         "mbS[701] + 1",
         0, "1"},
        // The logit evaluator through a view design.
        {"_mopt_logit_d2(2, mby, &mbVac, NULL, NULL, (0.4, -0.6, 0.2), (lnf = 0), (info = 0), (g = 0), (H = 0))", 0,
         nullptr},
        {"l1 = lnf", 0, nullptr},
        {"g1 = g", 0, nullptr},
        {"H1 = H", 0, nullptr},
        {"_mopt_logit_d2(2, mby, &mbXac, NULL, NULL, (0.4, -0.6, 0.2), lnf, info, g, H)", 0, nullptr},
        {"lnf == l1 & g == g1 & H == H1 & l1 < . & issymmetric(H)", 0, "1"},
    };
    run_cases(cases);
    dsa_destroy(store);
}

// The predictors of plain designs, reckoned from the definition row by row:
// s = 0, then each design value times its coefficient added in column
// order, then the constant, the offset term and the delta; "." for a
// missing design value or offset term. Designs of 0 to 9 columns (whole
// four-column tiles and the columns after them), 203 rows (blocks of rows
// with rows left over), five equations over one design, exposures and
// offsets with missing and non-positive values, terms over many orders of
// magnitude (another order of addition gives other bits), processors 1
// and 8: the same bits as the definition.
TEST(KavuMopt, PredictorsEqualTheirDefinition)
{
    ASSERT_TRUE(kv_stack_init());
    processors_scope keep;
    constexpr int64_t N = 203, W = 9;
    for (const char *s :
         {"pdi = (1::203)", "pdX = exp(sin(pdi * (1..9) :* 0.37) :* 18) :* (cos(pdi * (1..9)) :> 0 :- 0.5)",
          // Missing values in a tile's column, in the columns after the
          // tiles, and in the rows after a block's whole fours.
          "pdX[7, 3] = .", "pdX[64, 1] = .a", "pdX[20, 2] = .", "pdX[45, 4] = .", "pdX[90, 8] = .c",
          "pdX[130, 9] = .", "pdX[131, 5] = .z", "pdX[202, 2] = .",
          "pdY = sin(pdi * (1..3))", "pdY[100, 3] = .", "pdO = cos(pdi :* 0.7) :* 1e6", "pdO[9] = .",
          "pdE = exp(sin(pdi :* 1.3))", "pdE[3] = 0", "pdE[4] = -1", "pdE[5] = .", "pdE[6] = .b",
          "pdb = sin((1..60) :* 2.1) :* exp(cos((1..60) :* 1.1) :* 9)", "pdd = (0, 0.5, ., -2, 0, 1e-3)"})
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
    const std::vector<double> X = global_values("pdX"), Y = global_values("pdY"), O = global_values("pdO"),
                              Ex = global_values("pdE"), B = global_values("pdb");
    ASSERT_EQ(X.size(), static_cast<size_t>(N * W));
    const auto miss = [](double x) { return !(x < MATH_MISSING); };
    for (int m = 0; m <= W; ++m) {
        SCOPED_TRACE(m);
        // Equations 1-5 over pdD (m columns; none for m = 0, each with a
        // constant), 3 with the offset pdO, 6 over pdY with the exposure pdE.
        const int c[6] = {1, m == 0, 1, m == 0, 1, 1};
        std::string design = m == 0 ? "NULL" : "&pdD", bexpr = "(";
        int64_t K = 0;
        std::vector<int64_t> first;
        for (int e = 0; e < 6; ++e) {
            const int64_t cols = (e == 5 ? 3 : m) + c[e];
            first.push_back(K);
            K += cols;
        }
        ASSERT_EQ(kv_test_run("pdD = pdX[., 1.." + std::to_string(std::max(m, 1)) + "]").rc, 0);
        ASSERT_EQ(kv_test_run("pdB = pdb[1.." + std::to_string(K) + "]").rc, 0);
        const std::string call = "_mopt_xbmat((" + design + ", " + design + ", " + design + ", " + design + ", " +
                                 design + ", &pdY), (" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", 1, " +
                                 std::to_string(c[3]) + ", 1, 1), pdB, (NULL, NULL, &pdO, NULL, NULL, &pdE), "
                                 "(0, 0, 0, 0, 0, 1), (pdd = (0, 0.5, ., -2, 0, 1e-3)), pdxb)";
        std::vector<double> expect(static_cast<size_t>(N * 6));
        const double delta[6] = {0, 0.5, 0, -2, 0, 1e-3};
        for (int64_t t = 0; t < N; ++t)
            for (int e = 0; e < 6; ++e) {
                const int64_t cols = e == 5 ? 3 : m;
                const double *b = B.data() + first[static_cast<size_t>(e)];
                double s = 0;
                bool missing = false;
                for (int64_t k = 0; k < cols; ++k) {
                    const double x = e == 5 ? Y[static_cast<size_t>(t * 3 + k)] : X[static_cast<size_t>(t * W + k)];
                    missing = missing || miss(x);
                    s += x * b[k];
                }
                s += c[e] ? b[cols] : 0;
                if (e == 2) {
                    const double o = O[static_cast<size_t>(t)];
                    missing = missing || miss(o);
                    s += o;
                } else if (e == 5) {
                    const double x = Ex[static_cast<size_t>(t)];
                    missing = missing || !(x > 0) || miss(x);
                    if (!missing) s += std::log(x);
                }
                expect[static_cast<size_t>(t * 6 + e)] = missing ? MATH_MISSING : s + delta[e];
            }
        for (int p : {1, 8}) {
            SCOPED_TRACE(p);
            par_set_processors(p);
            ASSERT_EQ(kv_test_run("pdxb = J(203, 6, 7)").rc, 0);
            ASSERT_EQ(kv_test_run(call).rc, 0);
            const std::vector<double> got = global_values("pdxb");
            ASSERT_EQ(got.size(), expect.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(std::memcmp(&got[i], &expect[i], sizeof(double)), 0)
                    << "row " << i / 6 + 1 << " equation " << i % 6 + 1 << ": " << got[i] << " vs " << expect[i];
        }
    }
    // The output as the design of both equations: each row's first column
    // is written before the second equation reads that row.
    ASSERT_EQ(kv_test_run("pdA = pdX[., (4, 6)]").rc, 0);
    const std::vector<double> A = global_values("pdA");
    ASSERT_EQ(kv_test_run("_mopt_xbmat((&pdA, &pdA), (1, 0), (2, -3, 0.5, 7, 11), (NULL, NULL), (0, 0), (0, 1), pdA)").rc,
              0);
    const std::vector<double> got = global_values("pdA");
    ASSERT_EQ(got.size(), A.size());
    for (int64_t t = 0; t < N; ++t) {
        const double a0 = A[static_cast<size_t>(t * 2)], a1 = A[static_cast<size_t>(t * 2 + 1)];
        const double x0 = miss(a0) || miss(a1) ? MATH_MISSING : ((0 + a0 * 2) + a1 * -3) + 0.5;
        const double x1 = miss(x0) || miss(a1) ? MATH_MISSING : ((0 + x0 * 7) + a1 * 11) + 1;
        EXPECT_EQ(got[static_cast<size_t>(t * 2)], x0) << t;
        EXPECT_EQ(got[static_cast<size_t>(t * 2 + 1)], x1) << t;
    }
}

TEST(KavuMopt, ColumnEditsAndNegation)
{
    ASSERT_TRUE(kv_stack_init());
    const Case cases[] = {
        {R"(moA = (1, 2 \ 3, 4 \ 5, 6))", 0, nullptr},
        {"moA0 = moA", 0, nullptr},
        // Hold, shift, unhold: restored bit for bit.
        {"moh = J(3, 4, 9)", 0, nullptr},
        {"_mopt_holdxbi(moA, 2, moh)", 0, nullptr},
        {R"(moh == (2 \ 4 \ 6))", 0, "1"},
        {"_mopt_xbdelta(moA, 2, 0.1)", 0, nullptr},
        {R"(moA[., 2] == (2.1 \ 4.1 \ 6.1))", 0, "1"},
        {"_mopt_unholdxbi(moA, 2, moh)", 0, nullptr},
        {"moA == moA0", 0, "1"},
        // i: 0 and E + 1 out of range, 2.9 truncated to column 2.
        {"_mopt_holdxbi(moA, 0, moh)", 3300, nullptr},
        {"_mopt_holdxbi(moA, 3, moh)", 3300, nullptr},
        {"_mopt_holdxbi(moA, 2.9, moh)", 0, nullptr},
        {R"(moh == (2 \ 4 \ 6))", 0, "1"},
        {"_mopt_xbdelta(moA, 3, 1)", 3300, nullptr},
        {"_mopt_unholdxbi(moA, 0, moh)", 3300, nullptr},
        // The hold vector cannot be the matrix it copies.
        {"_mopt_holdxbi(moA, 1, moA)", 3002, nullptr},
        {"moA == moA0", 0, "1"},
        // Hold vectors of N - 1 rows or two columns; a shift of "." or 0.
        {R"(_mopt_unholdxbi(moA, 1, (1 \ 2)))", 3200, nullptr},
        {"_mopt_unholdxbi(moA, 1, J(3, 2, 0))", 3200, nullptr},
        {"_mopt_xbdelta(moA, 1, .)", 0, nullptr},
        {"_mopt_xbdelta(moA, 1, 0)", 0, nullptr},
        {"moA == moA0", 0, "1"},
        {"_mopt_holdxbi(J(0, 2, 0), 1, moh)", 0, nullptr},
        {"(rows(moh), cols(moh))", 0, nullptr},
        {"_mopt_xbdelta(moA, (1, 2), 1)", 3204, nullptr},
        {"_mopt_holdxbi(\"a\", 1, moh)", 3253, nullptr},
        // _negate: missing values stay, 0 becomes -0.
        {"mon = (1, ., -2, .a, 0)", 0, nullptr},
        {"_negate(mon)", 0, nullptr},
        {"mon[1..4] == (-1, ., 2, .a)", 0, "1"},
        {"_negate(J(0, 0, 0))", 0, nullptr},
        {"_negate(\"a\")", 3253, nullptr},
    };
    run_cases(cases);
    EXPECT_TRUE(std::signbit(global_values("mon")[4]));
    EXPECT_EQ(kv_test_run("(rows(moh), cols(moh))").shown.find("0   1") != std::string::npos, true);
}

TEST(KavuMopt, ScoreAndHessianSums)
{
    ASSERT_TRUE(kv_stack_init());
    const Case cases[] = {
        {"lnf = 0", 0, nullptr},
        {R"(moX = (1, 3 \ 2, 4))", 0, nullptr},
        {R"(moXm = (1, 3 \ ., 4))", 0, nullptr},
        {R"(moW = (1 \ 0))", 0, nullptr},
        // One score row for every observation; weights (1, 0) skip the
        // second observation, missing design value and all.
        {"_mopt_vecsum(&moX, 1, NULL, 2, 1, lnf) == (6, 14, 4)", 0, "1"},
        {R"(_mopt_vecsum(&(moXm2 = (1, 3 \ ., 4)), 1, &moW, 2, 1, lnf) == (2, 6, 2))", 0, "1"},
        {"_mopt_oldvecsum(&moXm, 1, &moW, 2, 1, lnf) == (2, 6, 2) & lnf == 0", 0, "1"},
        // A missing design value with a non-zero score: lnf "."; with the
        // skip flag the observation is left out; a missing score always
        // makes lnf ".".
        {"_mopt_vecsum(&moXm, 1, NULL, 2, 1, lnf)", 0, nullptr},
        {"lnf", 0, "."},
        {"lnf = 0", 0, nullptr},
        {"_mopt_vecsum(&moXm, 1, NULL, 2, 1, lnf, 1) == (2, 6, 2) & lnf == 0", 0, "1"},
        {R"(_mopt_vecsum(&moX, 1, NULL, (1 \ .), 1, lnf, 1))", 0, nullptr},
        {"lnf", 0, "."},
        // lnf "." on entry: a zero row of length k.
        {"_mopt_vecsum(&moX, 1, NULL, 2, 1, lnf) == (0, 0, 0)", 0, "1"},
        {"lnf = 0", 0, nullptr},
        // A one-row weight vector is ignored.
        {"_mopt_vecsum(&moX, 1, &(mow1 = 5), 2, 1, lnf) == (6, 14, 4)", 0, "1"},
        // Row counts: 3 scores against 4 design rows; one score row.
        {"mo4 = J(4, 2, 1)", 0, nullptr},
        {"_mopt_vecsum(&mo4, 0, NULL, J(3, 1, 1), 1, lnf)", 3200, nullptr},
        {"_mopt_vecsum(&mo4, 0, NULL, 1, 1, lnf) == (4, 4)", 0, "1"},
        {"_mopt_vecsum(&mo4, 0, NULL, 1, 0, lnf)", 3200, nullptr},
        {"_mopt_vecsum(&mo4, 0, NULL, 1, 2, lnf)", 3200, nullptr},
        {"cols(_mopt_vecsum(NULL, 0, NULL, J(3, 1, 1), 1, lnf))", 0, "0"},
        {"_mopt_vecsum(NULL, 1, NULL, J(0, 1, 1), 1, lnf) == 0 & lnf == 0", 0, "1"},
        {"_mopt_vecsum(&moX, 1, &(J(2, 2, 1)), 2, 1, lnf)", 3203, nullptr},
        {"_mopt_oldvecsum(&moX, 1, NULL, 2, 1, lnf, 1)", 3001, nullptr},
        // Hessian blocks.
        {R"(moD = (1 \ 2))", 0, nullptr},
        {R"(moX2 = (1, 2 \ 3, 4))", 0, nullptr},
        {R"(_mopt_matsum_xx(&moX2, 1, NULL, moD, lnf) == (19, 26, 7 \ 26, 36, 10 \ 7, 10, 3))", 0, "1"},
        {R"(_mopt_oldmatsum_xx(&moX2, 1, NULL, moD, lnf) == (19, 26, 7 \ 26, 36, 10 \ 7, 10, 3))", 0, "1"},
        {R"(moX2m = (., 2 \ 3, 4))", 0, nullptr},
        {R"(_mopt_matsum_xx(&moX2m, 1, NULL, (0 \ 2), lnf, 1) == (18, 24, 6 \ 24, 32, 8 \ 6, 8, 2) & lnf == 0)", 0,
         "1"},
        {R"(_mopt_matsum_xx(&moX2m, 1, NULL, (1 \ 2), lnf, 1) == (18, 24, 6 \ 24, 32, 8 \ 6, 8, 2) & lnf == 0)", 0,
         "1"},
        {"_mopt_matsum_xx(&moX2, 1, NULL, ., lnf)", 0, nullptr},
        {"lnf", 0, "."},
        {"_mopt_matsum_xx(&moX2, 1, NULL, moD, lnf) == J(3, 3, 0)", 0, "1"},
        {"lnf = 0", 0, nullptr},
        {"_mopt_matsum_xx(&moX2, 1, NULL, J(2, 2, 1), lnf)", 3203, nullptr},
        // xy: design 2 null with constant 2: the sum of f * x1.
        {R"(_mopt_matsum_xy(&moX2, 1, NULL, 1, NULL, moD, lnf) == (7 \ 10 \ 3))", 0, "1"},
        {R"(_mopt_matsum_xy(&moX2, 0, &moX2, 1, NULL, moD, lnf) == (19, 26, 7 \ 26, 36, 10))", 0, "1"},
        {"(rows(mz = _mopt_matsum_xy(NULL, 0, NULL, 0, NULL, moD, lnf)), cols(mz))", 0, nullptr},
        {"_mopt_oldmatsum_xy(&moX2, 1, NULL, 1, NULL, moD, lnf, 1)", 3001, nullptr},
        {R"(_mopt_matsum_xy(&moX2m, 1, &moX2, 0, NULL, (0 \ 2), lnf) == (18, 24 \ 24, 32 \ 6, 8))", 0, "1"},
        // By-group sums: sorted groups merge, unsorted ones do not.
        {R"(moG = (1 \ 1 \ 2))", 0, nullptr},
        {R"(moXg = (1 \ 2 \ 4))", 0, nullptr},
        {R"(mo1 = (1 \ 1 \ 1))", 0, nullptr},
        {"_mopt_matbysum_xx(moG, &moXg, 0, NULL, mo1, mo1, lnf)", 0, "34"},
        {R"(_mopt_matbysum_xx((1 \ 2 \ 1), &moXg, 0, NULL, mo1, mo1, lnf))", 0, "21"},
        {R"(_mopt_matbysum_xy(moG, &moXg, 0, &moXg, 1, NULL, mo1, mo1, mo1, lnf) == (34, 16))", 0, "1"},
        {R"(_mopt_matbysum_xx(moG, &moXg, 0, NULL, mo1, (1 \ . \ 1), lnf) == 0 & lnf == .)", 0, "1"},
        // lnf "." on entry does not stop the by-group sums.
        {"_mopt_matbysum_xx(moG, &moXg, 0, NULL, mo1, mo1, lnf)", 0, "34"},
        {"lnf = 0", 0, nullptr},
        {R"(_mopt_matbysum_xx(moG, &(J(4, 1, 1)), 0, NULL, mo1, mo1, lnf))", 3200, nullptr},
        {R"(_mopt_matbysum_xx(moG, &moXg, 0, &(mow1 = 3), mo1, mo1, lnf))", 0, "34"},
        {R"(_mopt_matbysum_xx(J(0, 1, 0), NULL, 1, NULL, J(0, 1, 0), J(0, 1, 0), lnf) == 0 & lnf == 0)", 0, "1"},
        {R"(_mopt_matbysum_xx(moG, &moXg, 0, NULL, mo1, J(3, 2, 1), lnf))", 3203, nullptr},
    };
    run_cases(cases);
}

TEST(KavuMopt, EvaluatorCases)
{
    ASSERT_TRUE(kv_stack_init());
    const Case cases[] = {
        {"lnf = .", 0, nullptr},
        {"info = .", 0, nullptr},
        {"g = .", 0, nullptr},
        {"H = .", 0, nullptr},
        // Logit, y = 1, xb = 20: skipped as predicted, counted in info.
        {"_mopt_logit_e2(2, 1, NULL, NULL, NULL, 20, lnf, info, g, H)", 0, nullptr},
        {"lnf == 0 & info == (0, 1, 0, 0) & g == 0 & H == 0", 0, "1"},
        // y = 0, xb = 20: clamped to 18, q = 1 - p by subtraction.
        {"_mopt_logit_d2(2, 0, NULL, NULL, NULL, 20, lnf, info, g, H)", 0, nullptr},
        {"reldif(lnf, -18.00000001608328) < 1e-15 & reldif(lnf, -18.00000001522998) > 1e-11", 0, "1"},
        {"reldif(g, -0.9999999847700205) < 1e-15 & info == (0, 0, 0, 0)", 0, "1"},
        // Probit y = 1, xb = -7: clamped to -6.
        {"_mopt_probit_e2(2, 1, NULL, NULL, NULL, -7, lnf, info, g, H)", 0, nullptr},
        {"reldif(lnf, -20.7367689) < 1e-8 & reldif(g, 6.1584826) < 1e-7 & reldif(H, -0.9760124) < 1e-7", 0, "1"},
        // Probit y = 0, xb = -6.5, weight 2: info (1, 0, 2, 0).
        {"_mopt_probit_d2(1, 0, NULL, NULL, &(mow = 2), -6.5, lnf, info, g, H)", 0, nullptr},
        {"info == (1, 0, 2, 0) & lnf == 0", 0, "1"},
        // todo 1.7 as 1 (the Hessian untouched), todo 0 leaves g and H.
        {"H = 42", 0, nullptr},
        {"_mopt_logit_d2(1.7, 1, NULL, NULL, NULL, 0.5, lnf, info, g, H)", 0, nullptr},
        {"H == 42 & reldif(g, 1 / (1 + exp(0.5))) < 1e-15", 0, "1"},
        {"g = 7", 0, nullptr},
        {"_mopt_logit_d2(0, 1, NULL, NULL, NULL, 0.5, lnf, info, g, H)", 0, nullptr},
        {"g == 7 & H == 42 & reldif(lnf, ln(1 / (1 + exp(-0.5)))) < 1e-15", 0, "1"},
        // A missing covariate, offset or weight abandons the evaluation.
        {R"(moXm = (1 \ .))", 0, nullptr},
        {R"(_mopt_logit_d2(2, (1 \ 0), &moXm, NULL, NULL, (1, 0), lnf, info, g, H))", 0, nullptr},
        {"lnf", 0, "."},
        {R"(_mopt_logit_d2(2, (1 \ 0), &(mo1 = (1 \ 1)), &(moo = (0 \ .)), NULL, 1, lnf, info, g, H))", 0, nullptr},
        {"lnf", 0, "."},
        {R"(_mopt_probit_d2(2, (1 \ 0), NULL, NULL, &(mow2 = (1 \ .)), 1, lnf, info, g, H))", 0, nullptr},
        {"lnf", 0, "."},
        {R"(_mopt_logit_d2(2, (1 \ 0), NULL, NULL, NULL, (1, 2), lnf, info, g, H))", 3200, nullptr},
        {R"(_mopt_logit_d2(2, (1 \ 0), NULL, NULL, &(J(0, 0, 0)), 1, lnf, info, g, H))", 3203, nullptr},
        // An output that is also an input is refused.
        {R"(mob = 1)", 0, nullptr},
        {R"(_mopt_logit_d2(2, (1 \ 0), NULL, NULL, NULL, mob, lnf, info, g, mob))", 3002, nullptr},
        {"mob", 0, "1"},
        // Ordered: cut-points (1, 1) give lnf "." without error; y that is
        // none of the outcomes abandons; one outcome has no cut-point.
        {"oo = (1, 2, 3)", 0, nullptr},
        {"oi = (0, 0)", 0, nullptr},
        {R"(_mopt_ologit_d2(2, (1 \ 3), NULL, NULL, NULL, (1, 1), lnf, (&oo, &oi), g, H))", 0, nullptr},
        {"lnf == . & g == (0, 0)", 0, "1"},
        {R"(_mopt_ologit_d2(2, (1 \ 5), NULL, NULL, NULL, (-1, 1), lnf, (&oo, &oi), g, H))", 0, nullptr},
        {"lnf", 0, "."},
        {R"(_mopt_ologit_d2(2, (1 \ 3), NULL, NULL, NULL, (-1, 1), lnf, (&oo, &oi), g, H))", 0, nullptr},
        {"reldif(lnf, ln(1 / (1 + exp(1))) + ln(1 - 1 / (1 + exp(-1)))) < 1e-15", 0, "1"},
        {R"(_mopt_oprobit_d2(2, (1 \ 1), NULL, NULL, NULL, J(1, 0, 0), lnf, (&(o1 = 1), &oi), g, H))", 3200,
         nullptr},
        {R"(_mopt_ologit_d2(2, (1 \ 3), NULL, NULL, NULL, (-1, 1), lnf, (&oo), g, H))", 3200, nullptr},
        {R"(_mopt_ologit_d2(2, (1 \ 3), NULL, NULL, NULL, (-1, 1), lnf, (&oo, &(oi3 = (0, 0, 0))), g, H))", 3200,
         nullptr},
        // Middle outcome, m = 0, e2: the cut-point columns get -L and -M.
        {R"(_mopt_ologit_e2(1, 2, NULL, NULL, NULL, (-1, 1), lnf, (&oo, &oi), g, H))", 0, nullptr},
        {"cols(g) == 2 & reldif(lnf, ln(1 / (1 + exp(-1)) - 1 / (1 + exp(1)))) < 1e-15", 0, "1"},
        // Ordered logit, lowest outcome with xb - kappa = -800: P = 1,
        // counted; highest with kappa - xb = 710: abandoned.
        {R"(_mopt_ologit_d2(2, 1, NULL, &(mo800 = 0), NULL, (800, 900), lnf, (&oo, &oi), g, H))", 0, nullptr},
        {"lnf == 0 & oi == (1, 1)", 0, "1"},
        {R"(_mopt_ologit_d2(2, 3, NULL, &(mo710 = -710), NULL, (-1, 0), lnf, (&oo, &oi), g, H))", 0, nullptr},
        {"lnf", 0, "."},
        {R"(_mopt_oprobit_d2(2, 2, NULL, &(mo40 = 40), NULL, (-1, 0), lnf, (&oo, &oi), g, H))", 0, nullptr},
        {"lnf", 0, "."},
        // Multinomial: J = 2 equals logit; all-zero coefficients give
        // -ln(J) per observation; base outside 1 .. J; unknown y.
        {R"(moy = (1 \ 2 \ 2 \ 1))", 0, nullptr},
        {R"(moXx = (0.3 \ -1 \ 2 \ 0.1))", 0, nullptr},
        {"mi = (0, 0)", 0, nullptr},
        {"_mopt_mlogit_d2(2, moy, &moXx, NULL, (0.4, -0.2), lnf, (&(mo12 = (1, 2)), &(mob1 = 1), &mi), g, H)", 0,
         nullptr},
        {"mlf = lnf", 0, nullptr},
        {"mg = g", 0, nullptr},
        {"mH = H", 0, nullptr},
        {"_mopt_logit_d2(2, moy :- 1, &moXx, NULL, NULL, (0.4, -0.2), lnf, info, g, H)", 0, nullptr},
        {"reldif(mlf, lnf) < 1e-14 & mreldif(mg, g) < 1e-14 & mreldif(mH, H) < 1e-14", 0, "1"},
        {R"(_mopt_mlogit_d2(1, (1 \ 2 \ 3), NULL, &(mow3 = (1 \ 2 \ 3)), J(1, 2, 0), lnf, (&oo, &(mob3 = 3), &mi), g, H))",
         0, nullptr},
        {"reldif(lnf, -6 * ln(3)) < 1e-15", 0, "1"},
        {R"(_mopt_mlogit_d2(1, (1 \ 2 \ 3), NULL, NULL, J(1, 2, 0), lnf, (&oo, &(mob4 = 4), &mi), g, H))", 3300,
         nullptr},
        {R"(_mopt_mlogit_d2(1, (1 \ 2 \ 3), NULL, NULL, J(1, 2, 0), lnf, (&oo, &(mob0 = 0), &mi), g, H))", 3300,
         nullptr},
        {R"(_mopt_mlogit_d2(1, (1 \ 2 \ 9), NULL, NULL, J(1, 2, 0), lnf, (&oo, &mob3, &mi), g, H))", 0, nullptr},
        {"lnf", 0, "."},
        {R"(_mopt_mlogit_d2(1, 1, NULL, NULL, 710, lnf, (&mo12, &mob1, &mi), g, H))", 0, nullptr},
        {"lnf", 0, "."},
        {R"(_mopt_mlogit_e2(1, (2 \ 2), NULL, &(mow23 = (2 \ 3)), 20, lnf, (&mo12, &mob1, &mi), g, H))", 0, nullptr},
        {"mi == (2, 5) & cols(g) == 1 & rows(g) == 2", 0, "1"},
        {R"(_mopt_mlogit_d2(1, (1 \ 2), NULL, NULL, (1, 2), lnf, (&mo12, &mob1, &mi), g, H))", 3200, nullptr},
        // N = 0: lnf 0, zero outputs.
        {"_mopt_logit_d2(2, J(0, 1, 0), NULL, NULL, NULL, 1, lnf, info, g, H)", 0, nullptr},
        {"lnf == 0 & g == 0 & H == 0 & info == (0, 0, 0, 0)", 0, "1"},
    };
    run_cases(cases);
}

namespace {

// lnf of a call whose coefficients are the global mob, at mob0 + delta.
double lnf_at(const std::string &call, const std::vector<double> &b0, size_t j, double delta)
{
    std::string set = "mob = mob0";
    kv_test_run(set);
    kv_test_run("mob[" + std::to_string(j + 1) + "] = mob0[" + std::to_string(j + 1) + "] + (" +
                std::to_string(delta) + ")");
    EXPECT_EQ(kv_test_run(call).rc, 0) << call;
    (void)b0;
    return global_values("lnf").at(0);
}

std::vector<double> grad_at(const std::string &call, size_t j, double delta)
{
    kv_test_run("mob = mob0");
    kv_test_run("mob[" + std::to_string(j + 1) + "] = mob0[" + std::to_string(j + 1) + "] + (" +
                std::to_string(delta) + ")");
    EXPECT_EQ(kv_test_run(call).rc, 0) << call;
    return global_values("g");
}

}  // namespace

TEST(KavuMopt, DerivativesAgreeWithCentralDifferences)
{
    ASSERT_TRUE(kv_stack_init());
    for (const char *s : {"moX = (sin(1::60), cos((1::60) :* 0.7))", "moy = sin((1::60) :* 1.3) :> 0",
                          "mow = 1 :+ mod(1::60, 3)", "moo = 0.2 :* cos((1::60) :* 0.4)",
                          "moyo = 1 :+ mod((1::60) :* 7, 4)", "moym = 1 :+ mod((1::60) :* 5, 3)",
                          "oo = (1, 2, 3, 4)", "oi = (0, 0)", "mo3 = (1, 2, 3)", "mbase = 2", "mi = (0, 0)",
                          "lnf = .", "info = .", "g = .", "H = ."})
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
    const struct {
        const char *b0;
        const char *call;  // with TODO for the todo argument
    } models[] = {
        {"(0.5, -0.7, 0.2)", "_mopt_logit_d2(TODO, moy, &moX, &moo, &mow, mob, lnf, info, g, H)"},
        {"(0.5, -0.7, 0.2)", "_mopt_probit_d2(TODO, moy, &moX, &moo, &mow, mob, lnf, info, g, H)"},
        {"(0.4, -0.3, -0.9, 0.1, 0.8)", "_mopt_ologit_d2(TODO, moyo, &moX, &moo, &mow, mob, lnf, (&oo, &oi), g, H)"},
        {"(0.4, -0.3, -0.9, 0.1, 0.8)", "_mopt_oprobit_d2(TODO, moyo, &moX, &moo, &mow, mob, lnf, (&oo, &oi), g, H)"},
        {"(0.3, -0.2, 0.1, -0.5, 0.4, -0.3)", "_mopt_mlogit_d2(TODO, moym, &moX, &mow, mob, lnf, (&mo3, &mbase, &mi), g, H)"},
    };
    const double h = 1e-5;
    for (const auto &md : models) {
        SCOPED_TRACE(md.call);
        ASSERT_EQ(kv_test_run(std::string("mob0 = ") + md.b0).rc, 0);
        ASSERT_EQ(kv_test_run("mob = mob0").rc, 0);
        std::string call = md.call, c0 = call, c1 = call, c2 = call;
        c0.replace(c0.find("TODO"), 4, "0");
        c1.replace(c1.find("TODO"), 4, "1");
        c2.replace(c2.find("TODO"), 4, "2");
        ASSERT_EQ(kv_test_run(c2).rc, 0);
        const std::vector<double> g = global_values("g"), H = global_values("H"), b0 = global_values("mob0");
        const size_t k = b0.size();
        ASSERT_EQ(g.size(), k);
        ASSERT_EQ(H.size(), k * k);
        for (size_t j = 0; j < k; ++j) {
            const double num = (lnf_at(c0, b0, j, h) - lnf_at(c0, b0, j, -h)) / (2 * h);
            EXPECT_NEAR(g[j], num, 1e-7 * std::fmax(1, std::fabs(g[j]))) << "gradient " << j;
            const std::vector<double> gp = grad_at(c1, j, h), gm = grad_at(c1, j, -h);
            for (size_t r = 0; r < k; ++r) {
                const double hn = (gp[r] - gm[r]) / (2 * h);
                EXPECT_NEAR(H[r * k + j], hn, 1e-7 * std::fmax(1, std::fabs(hn))) << "Hessian " << r << "," << j;
            }
        }
        for (size_t r = 0; r < k; ++r)
            for (size_t j = 0; j < k; ++j) EXPECT_EQ(H[r * k + j], H[j * k + r]);
    }
}

TEST(KavuMopt, ProcessorCountsAgree)
{
    ASSERT_TRUE(kv_stack_init());
    processors_scope keep;
    for (const char *s : {"mtX = (sin(1::6000), cos((1::6000) :* 0.3), sin((1::6000) :* 0.11))",
                          "mty = sin((1::6000) :* 1.7) :> 0", "mtw = 1 :+ mod(1::6000, 3)",
                          "mtyo = 1 :+ mod((1::6000) :* 7, 4)", "mtym = 1 :+ mod((1::6000) :* 5, 3)",
                          "oo = (1, 2, 3, 4)", "oi = (0, 0)", "mo3 = (1, 2, 3)", "mbase = 1", "mi = (0, 0)",
                          "lnf = 0", "info = .", "g = .", "H = .", "mtS = sin((1::6000) :* 0.9)",
                          "mtG = floor((1::6000) :/ 7)"})
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
    const char *calls[] = {
        "_mopt_logit_d2(2, mty, &mtX, NULL, &mtw, (0.5, -0.7, 0.2, 0.1), lnf, info, g, H)",
        "_mopt_probit_e2(2, mty, &mtX, NULL, &mtw, (0.5, -0.7, 0.2, 0.1), lnf, info, g, H)",
        "_mopt_ologit_d2(2, mtyo, &mtX, NULL, &mtw, (0.4, -0.3, 0.2, -0.9, 0.1, 0.8), lnf, (&oo, &oi), g, H)",
        "_mopt_oprobit_e2(2, mtyo, &mtX, NULL, NULL, (0.4, -0.3, 0.2, -0.9, 0.1, 0.8), lnf, (&oo, &oi), g, H)",
        "_mopt_mlogit_d2(2, mtym, &mtX, &mtw, (0.3, -0.2, 0.1, 0.2, -0.5, 0.4, -0.3, 0.1), lnf, (&mo3, &mbase, &mi), g, H)",
        "g = _mopt_vecsum(&mtX, 1, &mtw, mtS, 1, (lnf = 0))",
        "H = _mopt_matsum_xx(&mtX, 1, &mtw, mtS, (lnf = 0))",
        "H = _mopt_matsum_xy(&mtX, 1, &mtX, 0, &mtw, mtS, (lnf = 0))",
        "H = _mopt_matbysum_xy(mtG, &mtX, 1, &mtX, 0, &mtw, mtS, mtS, mtS, (lnf = 0))",
        "H = _mopt_matbysum_xx(mtG, &mtX, 1, NULL, mtS, mtS, (lnf = 0))",
    };
    for (const char *c : calls) {
        SCOPED_TRACE(c);
        par_set_processors(1);
        ASSERT_EQ(kv_test_run(c).rc, 0);
        ASSERT_EQ(kv_test_run("l1 = lnf").rc, 0);
        ASSERT_EQ(kv_test_run("g1 = g").rc, 0);
        ASSERT_EQ(kv_test_run("H1 = H").rc, 0);
        par_set_processors(8);
        ASSERT_EQ(kv_test_run(c).rc, 0);
        ASSERT_EQ(kv_test_run("l8 = lnf").rc, 0);
        ASSERT_EQ(kv_test_run("g8 = g").rc, 0);
        ASSERT_EQ(kv_test_run("H8 = H").rc, 0);
        EXPECT_EQ(kv_test_run("reldif(l1, l8) < 1e-13 & mreldif(g1, g8) < 1e-13 & mreldif(H1, H8) < 1e-13 & l1 < .").shown,
                  "  1\n");
        ASSERT_EQ(kv_test_run(c).rc, 0);
        EXPECT_EQ(kv_test_run("lnf == l8 & g == g8 & H == H8").shown, "  1\n");
    }
    // Predictors and column edits: the same bits with any thread count.
    for (const char *s : {"mtxb1 = J(6000, 2, 0)", "mtxb8 = J(6000, 2, 0)"}) ASSERT_EQ(kv_test_run(s).rc, 0);
    par_set_processors(1);
    ASSERT_EQ(kv_test_run("_mopt_xbmat((&mtX, &mtX), (1, 0), (1, 2, 3, 4, 5, 6, 7), (NULL, &mtS), (0, 0), (0, 1), mtxb1)").rc,
              0);
    par_set_processors(8);
    ASSERT_EQ(kv_test_run("_mopt_xbmat((&mtX, &mtX), (1, 0), (1, 2, 3, 4, 5, 6, 7), (NULL, &mtS), (0, 0), (0, 1), mtxb8)").rc,
              0);
    EXPECT_EQ(kv_test_run("mtxb1 == mtxb8").shown, "  1\n");
    EXPECT_EQ(kv_test_run("mtxb1[., 2] == _mopt_xb(&mtX, 0, (1, 2, 3, 4, 5, 6, 7), 5, 7, &mtS, 0, 1)").shown, "  1\n");
    // More coefficients than vxvarpar: the Hessian is built by rows of
    // coefficients, each element the sum in observation order; at 300 it is
    // the observation split's (20,000 observations in two pieces, the same
    // bits as with 1 processor, which sums the same pieces; the rows of
    // coefficients differ from those piece sums by rounding over 20,000
    // terms of mixed sign).
    ASSERT_EQ(kv_test_run("mky = sin((1::20000) :* 1.7) :> 0").rc, 0);
    for (int k : {300, 301}) {
        SCOPED_TRACE(k);
        const std::string m = std::to_string(k - 1);
        ASSERT_EQ(kv_test_run("mkX = sin((1::20000) * (1.." + m + ") :* 0.0001)").rc, 0);
        ASSERT_EQ(kv_test_run("mkb = J(1, " + std::to_string(k) + ", 0.01)").rc, 0);
        const std::string call = "_mopt_logit_d2(2, mky, &mkX, NULL, NULL, mkb, lnf, info, g, H)";
        par_set_processors(1);
        ASSERT_EQ(kv_test_run(call).rc, 0);
        ASSERT_EQ(kv_test_run("H1 = H").rc, 0);
        ASSERT_EQ(kv_test_run("g1 = g").rc, 0);
        par_set_processors(8);
        ASSERT_EQ(kv_test_run(call).rc, 0);
        EXPECT_EQ(kv_test_run("mreldif(H1, H) < 1e-11 & mreldif(g1, g) < 1e-13 & issymmetric(H)").shown, "  1\n");
        EXPECT_EQ(kv_test_run("H1 == H").shown, k == 301 ? "  0\n" : "  1\n");
    }
}

// The coefficient split holds eight observations before it adds their
// terms: observation counts that leave from one to seven held at the end
// (with or without the two rows far out), and a view design over the same
// values.
// Each element is summed in observation order whatever rows a thread owns,
// so 2, 3 and 8 processors give the same bits; one processor (the
// observation split) agrees within rounding.
TEST(KavuMopt, CoefficientSplitOverEveryRemainder)
{
    ASSERT_TRUE(kv_stack_init());
    processors_scope keep;
    constexpr int k = 303;  // 302 columns and a constant
    for (int64_t N : {2003, 2005, 2006, 2007}) {
        SCOPED_TRACE(N);
        const std::string n = std::to_string(N);
        for (const std::string &s : std::vector<std::string>{
                 "msX = sin((1::" + n + ") * (1..302) :* 0.0007)", "msX[7, .] = J(1, 302, 10)",
              "msX[" + std::to_string(N - 2) + ", .] = J(1, 302, -10)", "msy = sin((1::" + n + ") :* 1.3) :> 0",
              "msb = J(1, 303, 0.01)", "info = .", "g = .", "H = ."})
            ASSERT_EQ(kv_test_run(s).rc, 0) << s;
        const std::vector<double> X = global_values("msX");
        dsa_store *store = test_dataset_start(N);
        ASSERT_NE(store, nullptr);
        KavuValue *v = kv_new_view(KV_REAL, 1, static_cast<uint64_t>(N), k - 1);
        uint64_t *e = static_cast<uint64_t *>(v->data);
        for (int j = 0; j < k - 1; ++j) {
            ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, ("v" + std::to_string(j)).c_str(), "%9.0g"), 0);
            for (int64_t o = 0; o < N; ++o)
                dsa_put_double(store, j + 1, static_cast<uint64_t>(o + 1), X[static_cast<size_t>(o * (k - 1) + j)]);
            e[j] = static_cast<uint64_t>(j + 1);
        }
        e[k - 1] = 1;
        const std::string view = "msV" + n;  // a name of its own for each dataset
        kv_set_name(v, view.c_str());
        v->level = -1;
        v->refcount = 1;
        for (const std::string &design : {std::string("&msX"), "&" + view}) {
            SCOPED_TRACE(design);
            const std::string call = "_mopt_logit_d2(2, msy, " + design + ", NULL, NULL, msb, (lnf = 0), info, g, H)";
            par_set_processors(1);
            ASSERT_EQ(kv_test_run(call).rc, 0);
            ASSERT_EQ(kv_test_run("H1 = H").rc, 0);
            for (int procs : {8, 2, 3}) {
                par_set_processors(procs);
                ASSERT_EQ(kv_test_run(call).rc, 0);
                if (procs == 8) {
                    ASSERT_EQ(kv_test_run("H8 = H").rc, 0);
                    EXPECT_EQ(kv_test_run("mreldif(H1, H8) < 1e-11 & issymmetric(H8) & H8[1, 1] < 0").shown, "  1\n");
                } else {
                    EXPECT_EQ(kv_test_run("H == H8").shown, "  1\n") << procs;
                }
            }
        }
        dsa_destroy(store);
    }
}

// The observation sums go in pieces whose size depends on the data alone,
// combined in piece order: 1, 2, 3 and 8 processors give the same bits,
// over arrays and dataset views of 100,000 rows (seven pieces) whose terms
// span many orders of magnitude, so that any other order of addition
// changes the sums (checked on the rows reversed).
TEST(KavuMopt, ProcessorSettingsGiveTheSameBits)
{
    ASSERT_TRUE(kv_stack_init());
    processors_scope keep;
    constexpr int64_t N = 100000;
    for (const char *s : {"mpi = (1::100000)", "mpX = (exp(sin(mpi) :* 20), cos(mpi :* 0.3) :* exp(cos(mpi :* 0.7) :* 15), "
                          "sin(mpi :* 0.11))",
                          "mpS = sin(mpi :* 0.9) :* exp(sin(mpi :* 0.013) :* 10)", "mpw = 1 :+ mod(mpi, 3)",
                          "mpy = sin(mpi :* 1.7) :> 0", "mpZ = mpX[., 3], cos(mpi :* 0.21), sin(mpi :* 0.05)",
                          "mpr = (100000::1)", "mpXr = mpX[mpr, .]", "mpSr = mpS[mpr]", "mpxb = J(100000, 2, 0)",
                          "lnf = 0", "info = .", "g = .", "H = ."})
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
    const std::vector<double> X = global_values("mpX");
    ASSERT_EQ(X.size(), static_cast<size_t>(N * 3));
    dsa_store *store = test_dataset_start(N);
    ASSERT_NE(store, nullptr);
    for (const char *v : {"a", "b", "c"}) ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, v, "%9.0g"), 0);
    for (int64_t o = 0; o < N; ++o)
        for (int j = 0; j < 3; ++j)
            dsa_put_double(store, j + 1, static_cast<uint64_t>(o + 1), X[static_cast<size_t>(o * 3 + j)]);
    named_view("mpV", N, {1, 2, 3});
    // Each call's results are among r, lnf, info, g, H and mpxb.
    const char *calls[] = {
        "r = _mopt_vecsum(&mpX, 1, &mpw, mpS, 1, (lnf = 0))",
        "r = _mopt_vecsum(&mpV, 1, NULL, mpS, 1, (lnf = 0))",
        "r = _mopt_matsum_xx(&mpX, 1, &mpw, mpS, (lnf = 0))",
        "r = _mopt_matsum_xx(&mpV, 1, NULL, mpS, (lnf = 0))",
        "_mopt_logit_d2(2, mpy, &mpZ, NULL, &mpw, (0.5, -0.7, 0.2, 0.1), lnf, info, g, H)",
        "_mopt_logit_d2(2, mpy, &mpZ, NULL, NULL, (0.5, -0.7, 0.2, 0.1), lnf, info, g, H)",
        "_mopt_xbmat((&mpV, &mpZ), (1, 0), (1e-6, 2, 3, 4, 5, 6, 7), (NULL, &mpS), (0, 0), (0, 1), mpxb)",
    };
    for (const char *c : calls) {
        SCOPED_TRACE(c);
        par_set_processors(1);
        for (const char *s : {"r = .", "lnf = 0", "info = .", "g = .", "H = .", "mpxb = J(100000, 2, 0)", c, "r1 = r",
                              "l1 = lnf", "i1 = info", "g1 = g", "H1 = H", "x1 = mpxb"})
            ASSERT_EQ(kv_test_run(s).rc, 0) << s;
        EXPECT_EQ(kv_test_run("l1 < . & !missing(mpxb)").shown, "  1\n");
        for (int p : {2, 3, 8}) {
            SCOPED_TRACE(p);
            par_set_processors(p);
            for (const char *s : {"r = .", "lnf = 0", "info = .", "g = .", "H = .", "mpxb = J(100000, 2, 0)", c})
                ASSERT_EQ(kv_test_run(s).rc, 0) << s;
            EXPECT_EQ(kv_test_run("r == r1 & lnf == l1 & info == i1 & g == g1 & H == H1 & mpxb == x1").shown, "  1\n");
        }
    }
    // The order of addition matters for these data: the rows reversed give
    // other bits (within the rounding of terms this wide).
    par_set_processors(8);
    for (const char *f : {"_mopt_vecsum(&mpX%s, 1, NULL, mpS%s, 1, (lnf = 0))", "_mopt_matsum_xx(&mpX%s, 1, NULL, mpS%s, (lnf = 0))"}) {
        SCOPED_TRACE(f);
        char a[200], b[200];
        std::snprintf(a, sizeof a, f, "", "");
        std::snprintf(b, sizeof b, f, "r", "r");
        ASSERT_EQ(kv_test_run(std::string("a = ") + a).rc, 0);
        ASSERT_EQ(kv_test_run(std::string("b = ") + b).rc, 0);
        EXPECT_EQ(kv_test_run("a != b & mreldif(a, b) < 1e-8").shown, "  1\n");
    }
    dsa_destroy(store);
}

TEST(KavuMopt, InstrumentalVariableLoops)
{
    ASSERT_TRUE(kv_stack_init());
    const Case cases[] = {
        // c = 1: the three one-element formulas.
        {R"(mR = (2 \ 3))", 0, nullptr},
        {"mQ = J(2, 1, 0)", 0, nullptr},
        {"__ivfprobit_DlnrDV_loop(mQ, mR, 0.5)", 0, nullptr},
        {R"(mQ == (1.5 \ 4))", 0, "1"},
        {R"(__ivtobit_dl2dV22_loop(mR, 0.25, 9, mQ))", 0, nullptr},
        {R"(mQ == (2.25 \ 4.75))", 0, "1"},
        {R"(__ivfprobit_DxbDV_loop(mQ, 2, mR, 4, (1 \ 2), 0.5))", 0, nullptr},
        {R"(mQ == (0.5 - 1 \ 1 - 1.5))", 0, "1"},
        // c = 2: pairs (0,0), (0,1), (1,1); the middle one without 0.5.
        {R"(mE = (1, 2 \ 3, 4))", 0, nullptr},
        {"mQ2 = J(2, 3, 0)", 0, nullptr},
        {"__ivfprobit_DlnrDV_loop(mQ2, mE, (1, 2, 3))", 0, nullptr},
        {R"(mQ2 == (0.5 - 1, 2 - 2, 2 - 3 \ 4.5 - 1, 12 - 2, 8 - 3))", 0, "1"},
        {R"(__ivtobit_dl2dV22_loop(mE, (1 \ 2 \ 3), (0 \ 0 \ 0), mQ2))", 0, nullptr},
        {R"(mQ2 == (1.5, 4, 5 \ 5.5, 14, 11))", 0, "1"},
        {R"(__ivfprobit_DxbDV_loop(mQ2, (1, 2), mE, 2, (1 \ 2), (1, 1, 1)))", 0, nullptr},
        {R"(mQ2 == (1 - 0.5, 1 - 2, 1 - 2 \ 2 - 1.5, 2 - 5, 2 - 4))", 0, "1"},
        // A zero divisor stores "." (not infinities or NaN).
        {R"(__ivfprobit_DxbDV_loop(mQ2, (1, 2), mE, 0, (1 \ 2), (1, 1, 1)))", 0, nullptr},
        {"mQ2 == J(2, 3, .)", 0, "1"},
        {R"(__ivfprobit_DxbDV_loop(mQ2, (0, 0), J(2, 2, 0), 0, (1 \ 2), (1, 1, 1)))", 0, nullptr},
        {"mQ2 == J(2, 3, .)", 0, "1"},
        // R of fewer rows than Q; shapes; views are refused.
        {"__ivfprobit_DlnrDV_loop(mQ2, (1, 2), (1, 2, 3))", 3200, nullptr},
        {"__ivfprobit_DlnrDV_loop(mQ2, mE, (1, 2))", 3200, nullptr},
        {"__ivfprobit_DlnrDV_loop(mQ2, (1, 2, 3 \\ 4, 5, 6), (1, 2, 3))", 3200, nullptr},
        {"__ivfprobit_DxbDV_loop(mQ2, (1, 2), mE, (1, 2), (1 \\ 2), (1, 1, 1))", 3204, nullptr},
        {"__ivfprobit_DxbDV_loop(mQ2, (1, 2), mE, 1, (1 \\ 2 \\ 3), (1, 1, 1))", 3200, nullptr},
        {"__ivtobit_dl2dV22_loop(mE, (1 \\ 2 \\ 3), (0 \\ 0), mQ2)", 3200, nullptr},
        {"__ivtobit_dl2dV22_loop(mE, (1 \\ 2 \\ 3), (0 \\ 0 \\ 0), J(2, 2, 0))", 3200, nullptr},
        {"__ivtobit_dl2dV22_loop(mE, \"a\", (0 \\ 0 \\ 0), mQ2)", 3253, nullptr},
        {"__ivfprobit_DlnrDV_loop(J(0, 3, 0), mE, (1, 2, 3))", 0, nullptr},
    };
    run_cases(cases);
    dsa_store *store = test_dataset_start(2);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "a", "%9.0g"), 0);
    named_view("mV", 2, {1});
    EXPECT_EQ(kv_test_run("__ivfprobit_DlnrDV_loop(mV, mR, 0.5)").rc, 3103);
    EXPECT_EQ(kv_test_run("__ivtobit_dl2dV22_loop(mV, 0.25, 9, mQ)").rc, 3103);
    dsa_destroy(store);
}

TEST(KavuMopt, HaplotypePairsAndEm)
{
    ASSERT_TRUE(kv_stack_init());
    const Case cases[] = {
        {"_geno2haplo_u(3, (1, 2, 2), 1, 0, 7, 8) == (7, 8, 1, 4 \\ 7, 8, 2, 3)", 0, "1"},
        {"_geno2haplo_u(3, (1, 2, 2), 1, 1, 7, 8) == (7, 8, 5, 8 \\ 7, 8, 6, 7)", 0, "1"},
        {"_geno2haplo_u(3, (0, 2, 1), 1, 0, 7, 8) == (7, 8, 1, 3)", 0, "1"},
        {"(rows(hz = _geno2haplo_u(3, (1, 2, 2), 0, 0, 7, 8)), cols(hz)) == (0, 4)", 0, "1"},
        {"_geno2haplo_u(32, J(1, 32, 1), 1, 0, 7, 8)", 3300, nullptr},
        {"_geno2haplo_u(0, J(1, 0, 1), 1, 0, 7, 8)", 3300, nullptr},
        {"_geno2haplo_u(3, (1, 2, 2, 1), 1, 0, 7, 8)", 3200, nullptr},
        {"_geno2haplo_u(3, (1, 2, 2), 1, 0, (7, 9), 8)", 3204, nullptr},
        {"_geno2haplo_u(3, (1 \\ 2 \\ 2), 1, 0, 7, 8)", 3202, nullptr},
        {"_geno2haplo_u(3, (1, 2, 2), 1, \"a\", 7, 8)", 3253, nullptr},
        // Single-pair individuals (1,1), (1,2), (2,2) of one locus.
        {"hP = (1, 1 \\ 1, 2 \\ 2, 2)", 0, nullptr},
        {"hR = (1, 1 \\ 2, 2 \\ 3, 3)", 0, nullptr},
        {"hw = J(3, 1, 1)", 0, nullptr},
        {"hF = 0", 0, nullptr},
        // Limit 1: no update; the likelihood of the starting frequencies.
        {"hp = (0.9 \\ 0.1)", 0, nullptr},
        {"hS = (0, 1, 1e-10, 0)", 0, nullptr},
        {"reldif(_em_haplotype_u(hw, hP, hp, hF, 1, hR, hS), ln(.81) + ln(.18) + ln(.01)) < 1e-15", 0, "1"},
        {"hp == (0.9 \\ 0.1) & hS[2] == 1", 0, "1"},
        // One update gives the observed proportions, the second changes
        // nothing: stopped on the tolerance after two.
        {"hS = (0, 10, 1e-10, 0)", 0, nullptr},
        {"reldif(_em_haplotype_u(hw, hP, hp, hF, 1, hR, hS), ln(.25) + ln(.5) + ln(.25)) < 1e-15", 0, "1"},
        {"hp == (0.5 \\ 0.5) & hS[2] == 2 & hS[3] == 0", 0, "1"},
        // Tolerance 0: up to the limit.
        {"hS = (0, 5, 0, 0)", 0, nullptr},
        {"_em_haplotype_u(hw, hP, hp, hF, 1, hR, hS) < 0 & hS[2] == 5", 0, "1"},
        // With F estimated the homozygous pairs may share one haplotype: the
        // maximum of ((1 + F)/4)^2 (1 - F)/2 at F = 1/3, p = (.5, .5).
        {"hp = (0.6 \\ 0.4)", 0, nullptr},
        {"hF = 0.1", 0, nullptr},
        {"hS = (1, 200, 1e-13, 0)", 0, nullptr},
        {"hll = _em_haplotype_u(hw, hP, hp, hF, 1, hR, hS)", 0, nullptr},
        {"reldif(hll, ln(((1 + 1/3) / 4)^2 * (1 - 1/3) / 2)) < 1e-12 & abs(hF - 1/3) < 1e-9 & mreldif(hp, (.5 \\ .5)) < 1e-12",
         0, "1"},
        // A range row (3, 2) names no pairs: the likelihood is ".".
        {"hF = 0", 0, nullptr},
        {"hS = (0, 5, 1e-10, 0)", 0, nullptr},
        {"_em_haplotype_u(hw, hP, (0.5 \\ 0.5), hF, 1, (1, 1 \\ 3, 2), hS)", 0, "."},
        // Refusals: ranges outside P, codes above 2^L, shapes.
        {"_em_haplotype_u(hw, hP, (0.5 \\ 0.5), hF, 1, (1, 4), hS)", 3300, nullptr},
        {"_em_haplotype_u(hw, (1, 3 \\ 1, 2 \\ 2, 2), (0.5 \\ 0.5), hF, 1, hR, hS)", 3300, nullptr},
        {"_em_haplotype_u(hw, hP, (0.5 \\ 0.5 \\ 0), hF, 1, hR, hS)", 3200, nullptr},
        {"_em_haplotype_u(hw, hP, (0.5 \\ 0.5), hF, 32, hR, hS)", 3300, nullptr},
        {"_em_haplotype_u(hw, hP, (0.5 \\ 0.5), hF, 1, (1 \\ 2 \\ 3), hS)", 3200, nullptr},
        {"_em_haplotype_u(hw, hP, (0.5 \\ 0.5), hF, 1, hR, (0, 5, 0))", 3200, nullptr},
    };
    run_cases(cases);
    // Mode 1: a dot per iteration, the count 50 after the 51st dot.
    ASSERT_EQ(kv_test_run("hS = (0, 60, 0, 1)").rc, 0);
    const kv_outcome o = kv_test_run("hll = _em_haplotype_u(hw, hP, (0.9 \\ 0.1), hF, 1, hR, hS)");
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.shown, std::string(51, '.') + "  50\n" + std::string(8, '.') + "\n");
    // Mode 2: a line per iteration and one for the final likelihood.
    ASSERT_EQ(kv_test_run("hS = (0, 3, 0, 2)").rc, 0);
    const kv_outcome o2 = kv_test_run("hll = _em_haplotype_u(hw, hP, (0.9 \\ 0.1), hF, 1, hR, hS)");
    // Iteration 0 sums ln(h) at the start: ln(.81) + ln(2 * .09) + ln(.01).
    EXPECT_EQ(o2.shown, "\nIteration 0:   Sample log-likelihood = -6.5306896\n"
                        "Iteration 1:   Sample log-likelihood = -3.4657359\n"
                        "Iteration 3:   Sample log-likelihood = -3.4657359\n");
}

TEST(KavuMopt, HaplotypeLikelihoodDerivatives)
{
    ASSERT_TRUE(kv_stack_init());
    for (const char *s : {"hR = (1, 2 \\ 3, 3 \\ 4, 5)", "hP = (1, 1, 4 \\ 1, 2, 3 \\ 2, 2, 2 \\ 3, 1, 2 \\ 3, 3, 4)",
                          "hy = (0 \\ 1.5 \\ 1.5 \\ 0 \\ 2)", "ha0 = (0.3 \\ 0.3 \\ -0.2 \\ 0.4 \\ 0.1)",
                          "hB0 = J(5, 1, 0.5)", "hth0 = (0.2, -0.1, 0.3)", "hc = 2"})
        ASSERT_EQ(kv_test_run(s).rc, 0) << s;
    const int64_t K = 5;
    // Parameter j of (intercept, effect, theta 1..3) moved by d.
    auto set_params = [](int j, double d) {
        const std::string ds = std::to_string(d);
        kv_test_run("ha = ha0");
        kv_test_run("hB = hB0");
        kv_test_run("hth = hth0");
        if (j == 0) kv_test_run("ha = ha0 :+ " + ds);
        if (j == 1) kv_test_run("hB = hB0 :+ " + ds);
        if (j >= 2) kv_test_run("hth[" + std::to_string(j - 1) + "] = hth0[" + std::to_string(j - 1) + "] + " + ds);
    };
    for (const char *homo : {"0", "1"}) {
        SCOPED_TRACE(homo);
        const std::string call = std::string("_haplo_d2_work_u(hR, hP, hy, ha, hB, hth, hc, (ORDER, 1, 0, ") + homo +
                                 "), hll, hG, hHs)";
        auto run = [&](int order) {
            std::string c = call;
            c.replace(c.find("ORDER"), 5, std::to_string(order));
            kv_test_run("hll = J(5, 1, 9)");
            kv_test_run("hG = J(5, 5, 9)");
            kv_test_run("hHs = J(5, 15, 9)");
            EXPECT_EQ(kv_test_run(c).rc, 0) << c;
        };
        set_params(-1, 0);
        run(2);
        const std::vector<double> ll = global_values("hll"), G = global_values("hG"), Hs = global_values("hHs");
        // Rows that are no individual's last keep their values.
        EXPECT_EQ(ll[0], 9);
        EXPECT_EQ(ll[3], 9);
        EXPECT_EQ(G[0], 9);
        const double h = 1e-5;
        for (int j = 0; j < K; ++j) {
            set_params(j, h);
            run(1);
            const std::vector<double> lp = global_values("hll"), Gp = global_values("hG");
            set_params(j, -h);
            run(1);
            const std::vector<double> lm = global_values("hll"), Gm = global_values("hG");
            for (int64_t r : {1, 2, 4}) {
                EXPECT_NEAR(G[static_cast<size_t>(r * K + j)], (lp[r] - lm[r]) / (2 * h), 1e-8) << r << "," << j;
                // The block holds minus the second derivatives, by rows of
                // the upper triangle.
                for (int64_t i = 0; i <= j; ++i) {
                    const int64_t pos = i * K - i * (i - 1) / 2 + (j - i);
                    const double num = -(Gp[static_cast<size_t>(r * K + i)] - Gm[static_cast<size_t>(r * K + i)]) / (2 * h);
                    EXPECT_NEAR(Hs[static_cast<size_t>(r * 15 + pos)], num, 1e-7) << r << ":" << i << "," << j;
                }
            }
        }
    }
    // Without the intercept column K = 4; an overflowing index makes the
    // individual's rows "."; the order 0 writes ll only.
    for (const char *s : {"hll = J(5, 1, 9)", "hG = J(5, 4, 9)", "hHs = J(5, 10, 9)"}) kv_test_run(s);
    EXPECT_EQ(kv_test_run("_haplo_d2_work_u(hR, hP, hy, J(0, 1, 0), hB0, hth0, hc, (2, 1, 0, 0), hll, hG, hHs)").rc, 0);
    EXPECT_EQ(kv_test_run("hll[2] < 0 & hll[3] < 0 & hll[5] < 0 & hll[1] == 9 & hG[1, 1] == 9").shown, "  1\n");
    EXPECT_EQ(kv_test_run("_haplo_d2_work_u(hR, hP, hy, J(0, 1, 0), hB0, (800, 0, 0), hc, (2, 1, 0, 0), hll, hG, hHs)").rc, 0);
    EXPECT_EQ(kv_test_run("hll == (9 \\ . \\ . \\ 9 \\ .) & hG[2, .] == J(1, 4, .)").shown, "  1\n");
    EXPECT_EQ(kv_test_run("_haplo_d2_work_u(hR, hP, hy, J(0, 1, 0), hB0, hth0, hc, (0, 1, 0, 0), hll, 0, 0)").rc, 0);
    const Case refusals[] = {
        {"_haplo_d2_work_u((3, 2), hP, hy, J(0, 1, 0), hB0, hth0, hc, (0, 1, 0, 0), hll, 0, 0)", 3300, nullptr},
        {"_haplo_d2_work_u((1, 6), hP, hy, J(0, 1, 0), hB0, hth0, hc, (0, 1, 0, 0), hll, 0, 0)", 3300, nullptr},
        {"_haplo_d2_work_u(hR, hP, hy, ha0, hB0, hth0, hc, (1, 1, 0, 0), hll, J(5, 4, 0), 0)", 3200, nullptr},
        {"_haplo_d2_work_u(hR, hP, hy, J(0, 1, 0), hB0, hth0, hc, (2, 1, 0, 0), hll, J(5, 4, 0), J(5, 9, 0))", 3200,
         nullptr},
        {"_haplo_d2_work_u(hR, hP, hy, J(0, 1, 0), hB0, hth0, (2, 3), (0, 1, 0, 0), hll, 0, 0)", 3200, nullptr},
        {"_haplo_d2_work_u(hR, hP, hy, J(0, 1, 0), hB0, hth0, hc, (0, 1, 0), hll, 0, 0)", 3200, nullptr},
        {"_haplo_d2_work_u(hR, hP, J(5, 2, 0), J(0, 1, 0), hB0, hth0, hc, (0, 1, 0, 0), hll, 0, 0)", 3201, nullptr},
    };
    run_cases(refusals);
}

TEST(KavuMopt, RandomEffectsKernels)
{
    ASSERT_TRUE(kv_stack_init());
    const Case cases[] = {
        // The augmented design: rows 4 .. 6 of Z, then two zero rows; the
        // column beyond Z's is zero.
        {"xZ = (1::10) * (1, 10, 100)", 0, nullptr},
        {"xA = J(9, 9, 7)", 0, nullptr},
        {"xB = .", 0, nullptr},
        {"i_xtgm_setZaugZb(xA, xB, 2, 3, 4, 6, xZ, (1, 0, 1))", 0, nullptr},
        {"xA == (xZ[4::6, .], J(3, 1, 0) \\ J(2, 4, 0)) & xB == (404 \\ 505 \\ 606)", 0, "1"},
        {"i_xtgm_setZaugZb(xA, xB, 2, 3, 4, 11, xZ, (1, 0, 1))", 3200, nullptr},
        {"i_xtgm_setZaugZb(xA, xB, 2, 1, 4, 6, xZ, (1, 0, 1))", 3200, nullptr},
        {"i_xtgm_setZaugZb(xA, xB, 2, 3, 4, 6, xZ, (1, 0))", 3200, nullptr},
        {"i_xtgm_setZaugZb(xZ, xB, 2, 3, 4, 6, xZ, (1, 0, 1))", 3002, nullptr},
        {"i_xtgm_setZaugZb(xA, xA, 2, 3, 4, 6, xZ, (1, 0, 1))", 3002, nullptr},
        // cpyin: A and B side by side from row x; blocks that do not fit.
        {"xM = J(4, 4, 0)", 0, nullptr},
        {"i_xtgm_cpyin(xM, 2, (1, 2 \\ 3, 4), (5, 6 \\ 7, 8))", 0, nullptr},
        {"xM == (0, 0, 0, 0 \\ 1, 2, 5, 6 \\ 3, 4, 7, 8 \\ 0, 0, 0, 0)", 0, "1"},
        {"i_xtgm_cpyin(xM, (2 \\ 1), (1, 2 \\ 3, 4), (5, 6 \\ 7, 8))", 3204, nullptr},
        {"i_xtgm_cpyin(xM, 4, (1, 2 \\ 3, 4), (5, 6 \\ 7, 8))", 3200, nullptr},
        {"i_xtgm_cpyin(xM, 1, (1, 2 \\ 3, 4), (5, 6, 7 \\ 7, 8, 9))", 3200, nullptr},
        {"i_xtgm_cpyin(xM, 1, (1, 2 \\ 3, 4), (5, 6))", 3200, nullptr},
        // finishZaug: h = 2, o = 3, e = 5.
        {"xG = J(5, 5, 0)", 0, nullptr},
        {"xZ1 = .", 0, nullptr},
        {"xZ2 = .", 0, nullptr},
        {"i_xtgm_finishZaug(xZ1, xZ2, xG, (1, 2), (3, 4), 3, 5)", 0, nullptr},
        {"xG[4, .] == (1, 2, 0, 0, -11) & xZ1 == xG[., 1..2] & xZ2 == xG[., 3..5]", 0, "1"},
        {"i_xtgm_finishZaug(xG, xZ2, xG, (1, 2), (3, 4), 3, 5)", 3002, nullptr},
        {"i_xtgm_finishZaug(xZ1, xZ2, xG, (1, 2), (3, 4), 5, 5)", 3200, nullptr},
        {"i_xtgm_finishZaug(xZ1, xZ2, xG, (1, 2), (3, 4), 3, 6)", 3200, nullptr},
        {"i_xtgm_finishZaug(xZ1, xZ2, xG, (1, 2), 3, 3, 5)", 3200, nullptr},
        {"i_xtgm_finishZaug(xZ1, xZ2, xG, (1, 2), (3 \\ 4), 3, 5)", 3202, nullptr},
        // bbsetup: the pointers from the last to the first.
        {"xp1 = (1, 2, 3 \\ 4, 5, 6)", 0, nullptr},
        {"xp2 = (7, 8 \\ 9, 10)", 0, nullptr},
        {"xp3 = (11, 12, 13)", 0, nullptr},
        {"xo = J(1, 5, 0)", 0, nullptr},
        {"i_xtgm_bbsetup(xo, (1, 2, 2), (&xp1 \\ &xp2 \\ &xp3), (1, 2, 1), 3, 1)", 0, nullptr},
        {"xo == (11, 9, 10, 1, 2)", 0, "1"},
        {"i_xtgm_bbsetup(xo, (1, 2, 3), (&xp1 \\ &xp2 \\ &xp3), (1, 2, 1), 3, 1)", 3200, nullptr},
        {"i_xtgm_bbsetup(xo, (1, 2, 2), (&xp1 \\ &xp2 \\ &xp3), (1, 3, 1), 3, 1)", 3200, nullptr},
        {"i_xtgm_bbsetup(xo, (1, 2, 2), (&xp1 \\ &xp2), (1, 2, 1), 3, 1)", 3200, nullptr},
        {"i_xtgm_bbsetup(xo, (1, 2, 2), (&xp1 \\ NULL \\ &xp3), (1, 2, 1), 3, 1)", 3010, nullptr},
        {"i_xtgm_bbsetup(xo, (1, 2, 2), (1 \\ 2 \\ 3), (1, 2, 1), 3, 1)", 3257, nullptr},
        {"i_xtgm_bbsetup(xo, (3, 3, 3), (&xp1 \\ &xp2 \\ &xp3), (1, 2, 1), 3, 1)", 3200, nullptr},
        {"xo == (11, 9, 10, 1, 2)", 0, "1"},
        // Working rows: a log-mean family, logistic without and with trials.
        {"xW = (2, 5, 0)", 0, nullptr},
        {"i_xtgm_get_mu_and_V(xW, 1, 1, 3, 0, 0, \"poisson\", .)", 0, nullptr},
        {"xW == (2, 5, 2)", 0, "1"},
        {"xW = (2, 5, 0)", 0, nullptr},
        {"i_xtgm_get_mu_and_V(xW, 1, 1, 1, 0, 0, \"logistic\", .)", 0, nullptr},
        {"xW == (1, 2.5, 1)", 0, "1"},
        {"xW = (2, 5, 0)", 0, nullptr},
        {"i_xtgm_get_mu_and_V(xW, 1, 1, 3, 0, 0, \"logistic\", 4)", 0, nullptr},
        {"xW == (2, 5, 1)", 0, "1"},
        // A missing mean (exp beyond 709) makes the row ".".
        {"xW = (2, 5, 0)", 0, nullptr},
        {"i_xtgm_get_mu_and_V(xW, 1, 1, 3, 710, 0, \"poisson\", .)", 0, nullptr},
        {"xW == (., ., .)", 0, "1"},
        {"i_xtgm_get_mu_and_V(xW, 1, 2, 3, 0, 0, \"poisson\", .)", 3200, nullptr},
        {"i_xtgm_get_mu_and_V(xW, 1, 1, 3, 0, 0, 1, .)", 3254, nullptr},
        // An outcome without columns holds no value to read.
        {"i_xtgm_get_mu_and_V(xW, 1, 1, J(1, 0, 0), 0, 0, \"poisson\", .)", 3200, nullptr},
        // The objective: a family term only when index equals b; a missing
        // family term makes G ".".
        {"i_xtgm_get_G((1 \\ 2), (0 \\ 0), (1, 2 \\ 3, 4), (1 \\ 1), 1, 2, 2, 1, I(2), \"poisson\", .)", 0, "6"},
        {"reldif(i_xtgm_get_G((1 \\ 2), (0 \\ 0), (0.1, 0.2 \\ 0.3, 0.4), (1 \\ 1), 1, 2, 2, 2, I(2), \"poisson\", .),"
         " 0.2 + 0.8 - exp(0.3) - exp(0.7) - 1) < 1e-15",
         0, "1"},
        {"reldif(i_xtgm_get_G((1 \\ 0), (0 \\ 0), (0.1, 0.2 \\ 0.3, 0.4), (0 \\ 0), 1, 2, 2, 2, I(2), \"logistic\", (2 \\ 3)),"
         " 0.2 - 2 * ln(1 + exp(0.3)) - 3 * ln(1 + exp(0.7))) < 1e-15",
         0, "1"},
        {"i_xtgm_get_G((1 \\ 2), (0 \\ 0), (1, 709 \\ 3, 4), (1 \\ 1), 1, 2, 2, 2, I(2), \"poisson\", .)", 0, "."},
        {"i_xtgm_get_G((1 \\ 2), (0 \\ 0), (1, 2 \\ 3, 4), (1 \\ 1), 1, 3, 2, 1, I(2), \"poisson\", .)", 3200, nullptr},
        {"i_xtgm_get_G((1 \\ 2), (0 \\ 0), (1, 2 \\ 3, 4), (1 \\ 1), 1, 2, 2, 3, I(2), \"poisson\", .)", 3200, nullptr},
        {"i_xtgm_get_G((1 \\ 2), (0 \\ 0), (1, 2 \\ 3, 4), 1, 1, 2, 2, 1, I(2), \"poisson\", .)", 3200, nullptr},
        // The random part: levels of the second term pick their gamma.
        {"xO = J(2, 1, 0)", 0, nullptr},
        {"xZg = (2, 2 \\ 3, 1)", 0, nullptr},
        {"i_xtgm_update_Zgamma(xO, 1, xZg, 1, 2, 1, 0, (1, 3), 1, (10 \\ 20 \\ 30 \\ 40))", 0, nullptr},
        {"xO == (2 * 10 + 30 \\ 3 * 10 + 20)", 0, "1"},
        {"i_xtgm_update_Zgamma(xO, 1, xZg, 1, 2, 1, 0, 0, 0, (1 \\ 2))", 0, nullptr},
        {"xO == (6 \\ 5)", 0, "1"},
        {"i_xtgm_update_Zgamma(xO, 1, (2, 5 \\ 3, 1), 1, 2, 1, 0, (1, 3), 1, (10 \\ 20 \\ 30 \\ 40))", 3200, nullptr},
        {"i_xtgm_update_Zgamma(xO, 1, (2, 3 \\ 3, 1), 1, 2, 1, 0, (1, 3), 1, (10 \\ 20 \\ 30))", 3200, nullptr},
        {"i_xtgm_update_Zgamma(xO, 2, xZg, 1, 2, 1, 0, (1, 3), 1, (10 \\ 20 \\ 30 \\ 40))", 3200, nullptr},
        {"i_xtgm_update_Zgamma(xO, 1, xZg, 1, 3, 1, 0, (1, 3), 1, (10 \\ 20 \\ 30 \\ 40))", 3200, nullptr},
        {"i_xtgm_update_Zgamma(xO, 1, xZg, 1, 2, 2, 0, 0, 0, (1 \\ 2))", 3200, nullptr},
        {"xO == (6 \\ 5)", 0, "1"},
        // Random effects of level 1: m + U block times z.
        {"xU = (2, 0 \\ 1, 3)", 0, nullptr},
        {"xz = (1 \\ 2)", 0, nullptr},
        {"i_xtgm_get_gamma((10 \\ 20), 1, 2, 1, (&xz), 2, (&xU)) == (12 \\ 27)", 0, "1"},
        {"i_xtgm_get_gamma((10 \\ 20), 1, 2, 1, (NULL), 2, (&xU))", 3010, nullptr},
        {"i_xtgm_get_gamma((10 \\ 20), 1, 3, 1, (&xz), 2, (&xU))", 3200, nullptr},
        {"i_xtgm_get_gamma((10 \\ 20), 1, 2, 2, (&xz), 2, (&xU))", 3200, nullptr},
        {"i_xtgm_get_gamma((10 \\ 20), 1, 2, 1, (&xz), 2, (1))", 3257, nullptr},
        // Level 2 given level 1: U holds the cross block in its columns
        // 2 .. 3 for q = 1, q_1 = 1.
        {"xU2 = (2, 0.5)", 0, nullptr},
        {"xU1 = (3)", 0, nullptr},
        {"i_xtgm_get_gamma(10, (1, 1), (1, 1), 2, (&(xz1 = 4) \\ &(xz2 = 1)), (1, 1), (&xU1 \\ &xU2))", 0,
         "0"},
        // The index steps like an odometer over the rows of T.
        {"xi = (1, 3)", 0, nullptr},
        {"xc = (0, 0)", 0, nullptr},
        {"xd = (0, 0)", 0, nullptr},
        {"xT = (1, 10 \\ 2, 20 \\ 3, 30)", 0, nullptr},
        {"i_xtgm_increment_index(xi, 2, 3, &xc, &xd, xT)", 0, "0"},
        {"xi == (2, 1) & xc == (2, 1) & xd == (20, 10)", 0, "1"},
        {"xi = (3, 3)", 0, nullptr},
        {"i_xtgm_increment_index(xi, 2, 3, &xc, &xd, xT)", 0, "1"},
        {"xi == (1, 1) & xc == (1, 1)", 0, "1"},
        {"i_xtgm_increment_index(xi, 2, 4, &xc, &xd, xT)", 0, "0"},
        {"xi = (1, 3)", 0, nullptr},
        {"i_xtgm_increment_index(xi, 2, 4, &xc, &xd, xT)", 3200, nullptr},
        {"i_xtgm_increment_index(xi, 3, 3, &xc, &xd, xT)", 3200, nullptr},
        {"i_xtgm_increment_index(xi, 2, 3, &xc, NULL, xT)", 3010, nullptr},
        {"i_xtgm_increment_index(xi, 2, 3, &xc, &xd, (1 \\ 2 \\ 3))", 3200, nullptr},
    };
    run_cases(cases);
}
