// Matrix expressions and the matrix kernels: result placement, the names
// results get, the missing-value rules, the edge cases of the inversions,
// the sweep, the LU inverse and the scalar functions, the densities against
// mpmath (tests/unit/matrix/matrix_reference.py), products that do not
// depend on the thread count, and the estimation matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/matrix/eresults/emat.h"
#include "kernel/data/store/est_state.h"
#include "kernel/expr/rng/rng_kiss32.h"
#include "kernel/expr/rng/rng_mt64.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/funcs/uniform_draws.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/kavu/builtins/linalg/kbi_linalg.h"
#include "kernel/matrix/matfn/mat_exprfn.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_elements.h"
#include "kernel/matrix/stripe/ms_text.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/matrix/mat_test_util.h"

namespace {

// Runs matrix command lines and calls the kernels beneath them directly, comparing values exactly
// where the arithmetic allows it. Most tests send lines through run() and read the named results
// back with get(), el(), rows() and cols(); others hand plain arrays to the sweep, LU and product
// code. They share process-wide state (the named-object tables, interp, est, ksettings, matst,
// sweep_cfg), of which the fixture resets a part around each test; a test that changes sweep_cfg,
// the generator kind or the memory source puts it back itself. MISS is 2^1023, the value of ".".
constexpr double MISS = 0x1p1023;

// Starts each test with the listed object kinds emptied and the settings at fixed values, over a
// fresh dataset. The same clearing runs again at the end, so matrices named A or R do not reach
// the next test.
class MatExpr : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mac_capacity_ensure(), 0);
        clear();
        store_ = test_dataset_start(1);
        ASSERT_NE(store_, nullptr);
    }
    void TearDown() override
    {
        clear();
        // A failed assertion ends SetUp early but TearDown still runs, so the store can be null
        // here.
        if (store_) dsa_destroy(store_);
        store_ = nullptr;
    }
    dsa_store *store_ = nullptr;
    static void clear()
    {
        // Kinds 10 and 11 hold the row and column names that rows() and cols() read. They are
        // separate objects from the matrices, so they have to be freed as well.
        for (int k : {5, 9, 10, 11, 50, 51, 15, 22, 23, 24, 49, 52, 53, 56}) nobj_free_kind(k);
        interp.version = 1510;
        interp.user_version = 1510;
        est.est_state = 0;
        // Tests depend on this 400: I(401) and matuniform(2, 401) must fail with 908, and the
        // sweep tests that pass no stride lay out their arrays with matsize elements per row.
        ksettings.matsize = 400;
        par_set_processors(1);
        // mat_store takes no class argument, so a test that stores a matrix directly sets this
        // field first to choose where it goes.
        matst.matrix_class = MAT_CLASS_EST;
    }
    static int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
    static matrix_handle get(const char *name) { return test_mat_get(name); }
    // Indices here count from 0, while command lines, sweep() and expr_el count from 1.
    static double el(const char *name, int i, int j) { return test_mat_el(name, i, j); }
    static std::string names(const char *name, int kind) { return test_mat_names(name, kind); }
    static std::string rows(const char *n) { return names(n, 10); }
    static std::string cols(const char *n) { return names(n, 11); }
    // Global matrices whose names begin with the digit of temporaries.
    static int temporaries()
    {
        int c = 0;
        for (nobj_rec *r = nobj_tables.kind_heads[MAT_CLASS_GLOBAL]; r; r = r->kind_next)
            if (r->name[0] == '1') ++c;
        return c;
    }
};

TEST_F(MatExpr, ResultsTakeTheirPlacesAndNoTemporaryRemains)
{
    ASSERT_EQ(run("matrix input A = (1, 2 \\ 3, 4)"), 0);
    ASSERT_EQ(run("matrix input B = (5, 6 \\ 7, 8)"), 0);
    ASSERT_EQ(run("matrix input C = (1, 1 \\ 1, 1)"), 0);
    ASSERT_EQ(run("matrix D = A*B + C"), 0);
    EXPECT_EQ(el("D", 0, 0), 20);
    EXPECT_EQ(el("D", 1, 1), 51);
    EXPECT_EQ(temporaries(), 0);
    // (A + B)' works in one temporary; the operands are left untouched.
    ASSERT_EQ(run("matrix E = (A + B)'"), 0);
    EXPECT_EQ(el("E", 0, 1), 10);
    EXPECT_EQ(el("A", 0, 1), 2);
    // A failure after three temporaries leaves none of them.
    std::string out;
    // The three products are 2 x 2 and add up without trouble; only the last term, 3 x 3, fails to
    // conform, when temporaries already exist. F must not come into being either.
    EXPECT_EQ(run("matrix F = (A*B) + (B*A) + (A*A) + J(3, 3, 0)", &out), 503);
    EXPECT_EQ(out, "conformability error\n");
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(get("F").payload, nullptr);
    // 2*A and A*2 are the same scaling; trace(A*B) drops its temporary.
    ASSERT_EQ(run("matrix G = 2*A - A*2"), 0);
    EXPECT_EQ(el("G", 1, 0), 0);
    ASSERT_EQ(run("matrix t = trace(A*B)"), 0);
    // The diagonal of A*B is 19 and 50, which sums to 69.
    EXPECT_EQ(el("t", 0, 0), 69);
    EXPECT_EQ(temporaries(), 0);
    // Outside matrix expressions a product is refused.
    std::string out509;
    EXPECT_EQ(run("scalar t = trace(A*B)", &out509), 509);
}

TEST_F(MatExpr, ResultsNameTheirRowsAndColumns)
{
    ASSERT_EQ(run("matrix input A = (1, 2 \\ 3, 4)"), 0);
    ASSERT_EQ(run("matrix rownames A = a b"), 0);
    ASSERT_EQ(run("matrix colnames A = x y"), 0);
    ASSERT_EQ(run("matrix input B = (1 \\ 2)"), 0);
    ASSERT_EQ(run("matrix rownames B = x y"), 0);
    ASSERT_EQ(run("matrix colnames B = z"), 0);
    // A product takes its row names from the left factor and its column names from the right. A
    // sum takes both from the right operand: I(2) + A is labelled like A, while A + I(2) gets the
    // defaults r1 r2 and c1 c2. Joining keeps the names of the joined dimension in sequence, and
    // an unnamed row is numbered by its place in the result, hence r3 for the row (5, 6) under A.
    struct row {
        const char *line, *result, *rows, *cols;
    } table[] = {
        {"matrix R = A*B", "R", "a b", "z"},
        {"matrix R = I(2) + A", "R", "a b", "x y"},
        {"matrix R = A + I(2)", "R", "r1 r2", "c1 c2"},
        {"matrix R = A'", "R", "x y", "a b"},
        {"matrix R = A, B", "R", "a b", "x y z"},
        {"matrix R = A \\ A", "R", "a b a b", "x y"},
        {"matrix R = B # B", "R", "x:x x:y y:x y:y", "z:z"},
        {"matrix R = vec(A)", "R", "x:a x:b y:a y:b", "c1"},
        {"matrix R = vecdiag(A)", "R", "r1", "x y"},
        {"matrix R = sweep(A, 1)", "R", "x b", "a y"},
        {"matrix R = (1, 2 \\ 3, 4)", "R", "r1 r2", "c1 c2"},
        {"matrix R = A \\ (5, 6)", "R", "a b r3", "x y"},
        {"matrix R = nullmat(nosuch), 1", "R", "r1", "c1"},
        {"matrix R = inv(A)", "R", "x y", "a b"},
        {"matrix R = hadamard(A, I(2))", "R", "a b", "x y"},
        {"matrix R = diag(B)", "R", "x y", "x y"},
    };
    // The table's lines all write to R, so names are compared right after each one runs. Among
    // them, inv(A) exchanges row and column names completely, while sweep(A, 1) exchanges just the
    // first pair: rows a b become x b and columns x y become a y. In vec(A) the old column name
    // becomes the equation and the old row name the name, as in x:a.
    for (const row &r : table) {
        ASSERT_EQ(run(r.line), 0) << r.line;
        EXPECT_EQ(rows(r.result), r.rows) << r.line;
        EXPECT_EQ(cols(r.result), r.cols) << r.line;
    }
    // The Kronecker product's values: block (i, j) is a_ij * B.
    ASSERT_EQ(run("matrix R = A # B"), 0);
    // R is 4 x 2. Row 3 is the second row of the lower block and column 1 belongs to the second
    // column of A, so the element is 4 * 2 = 8.
    EXPECT_EQ(el("R", 3, 1), 8);
    EXPECT_EQ(rows("R"), "a:x a:y b:x b:y");
}

TEST_F(MatExpr, MissingValuesFollowEachOperatorsRule)
{
    ASSERT_EQ(run("matrix input A = (1, .a \\ 3, 4)"), 0);
    ASSERT_EQ(run("matrix input B = (.5, .5 \\ .5, .5)"), 0);
    // Scaling by an ordinary number keeps the particular missing code, so .a stays .a. Scaling by
    // ".", a sum and hadamard() below all turn it into a plain ".".
    ASSERT_EQ(run("matrix R = (-1)*A"), 0);
    EXPECT_EQ(el("R", 0, 1), missing_double(1));
    EXPECT_EQ(el("R", 1, 0), -3);
    ASSERT_EQ(run("matrix R = A*."), 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(el("R", i, j), MISS);
    ASSERT_EQ(run("matrix R = A + B"), 0);
    EXPECT_EQ(el("R", 0, 1), MISS);
    ASSERT_EQ(run("matrix R = hadamard(A, B)"), 0);
    EXPECT_EQ(el("R", 0, 1), MISS);
    EXPECT_EQ(el("R", 1, 1), 2);
    // Sums and products that land at or above "." are stored as ".".
    ASSERT_EQ(run("matrix input H = (8e307, 1e200 \\ 1, 1)"), 0);
    ASSERT_EQ(run("matrix R = H + H"), 0);
    EXPECT_EQ(el("R", 0, 0), MISS);
    ASSERT_EQ(run("matrix R = H * H"), 0);
    EXPECT_EQ(el("R", 0, 0), MISS);
    EXPECT_EQ(el("R", 1, 1), 1e200 + 1);
    ASSERT_EQ(run("matrix R = H # H"), 0);
    EXPECT_EQ(el("R", 0, 0), MISS);
    // This element is 8e307 * 1, which stays below "." and is therefore kept as a number.
    EXPECT_EQ(el("R", 1, 1), 8e307);
}

TEST_F(MatExpr, SizeArgumentsAndBuilderRefusals)
{
    // Sizes are rounded, not truncated: 2.5 gives 3 rows, while 0.4 in the table below becomes 0
    // and is refused with 198.
    ASSERT_EQ(run("matrix R = J(2.5, 2, 0)"), 0);
    EXPECT_EQ(get("R").rows, 3);
    EXPECT_EQ(get("R").cols, 2);
    ASSERT_EQ(run("matrix I3 = I(3)"), 0);
    // Symmetric storage holds n(n+1)/2 elements, so an element and its mirror image share one
    // place; reading (0, 2) exercises that lookup.
    EXPECT_EQ(get("I3").storage, MAT_SYMMETRIC);
    EXPECT_EQ(el("I3", 0, 2), 0);
    EXPECT_EQ(el("I3", 2, 2), 1);
    // No matrix A exists in this test, so A/0 fails with 111 for the name, whereas I(2)/0 reaches
    // the division and gives 504. The two requests for 401 exceed matsize and give 908; shapes
    // that do not fit give 503.
    struct row {
        const char *line;
        int rc;
    } table[] = {
        {"matrix R = J(0.4, 1, 1)", 198}, {"matrix R = J(1, ., 1)", 198}, {"matrix R = I(401)", 908},
        {"matrix R = A/0", 111},          {"matrix R = I(2)/0", 504},     {"matrix R = I(2)/.", 504},
        {"matrix R = I(2), I(3)", 503},   {"matrix R = diag(I(2))", 503}, {"matrix R = vecdiag(J(2,3,1))", 503},
        {"matrix R = matuniform(0, 2)", 198}, {"matrix R = matuniform(2, 401)", 908},
    };
    for (const row &r : table) {
        std::string out;
        EXPECT_EQ(run(r.line, &out), r.rc) << r.line << ": " << out;
    }
}

TEST_F(MatExpr, MatuniformDrawsRowByRowFromTheGeneratorInForce)
{
    // The generator in force: mt64 by default, kiss32 under set rng kiss32.
    const int32_t kind = ksettings.rng_kind;
    for (int k : {1, 2}) {
        ksettings.rng_kind = k;
        // Both generators are seeded in each round, so whichever one is in force starts from a
        // known point.
        mt64_seed(31);
        kiss32_seed(31);
        ASSERT_EQ(run("matrix R = matuniform(2, 3)"), 0);
        EXPECT_EQ(get("R").rows, 2);
        EXPECT_EQ(get("R").cols, 3);
        EXPECT_EQ(get("R").storage, MAT_FULL);
        // Seeding again replays the same stream. The loops take it with j running fastest, so the
        // fourth draw must be element (1, 0); a fill by columns would fail here.
        mt64_seed(31);
        kiss32_seed(31);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(el("R", i, j), rng_uniform(0)) << k << " " << i << " " << j;
    }
    // The fixture does not reset the generator kind, so it is put back by hand.
    ksettings.rng_kind = kind;
}

TEST_F(MatExpr, InversionsAndDecompositionsAtTheirEdges)
{
    // S is singular. Sweeping the pivot 4 leaves 1 - 2*2/4 = 0 for the second one, so invsym()
    // drops it, zeroing its row and column, and returns 1/4 alone. inv() refuses the same matrix
    // with 504.
    ASSERT_EQ(run("matrix input S = (4, 2 \\ 2, 1)"), 0);
    ASSERT_EQ(run("matrix R = invsym(S)"), 0);
    EXPECT_EQ(el("R", 0, 0), 0.25);
    EXPECT_EQ(el("R", 1, 1), 0);
    EXPECT_EQ(el("R", 0, 1), 0);
    std::string out;
    EXPECT_EQ(run("matrix R = inv(S)", &out), 504);
    EXPECT_EQ(out, "matrix has missing values\n");
    ASSERT_EQ(run("matrix input F = (4)"), 0);
    ASSERT_EQ(run("matrix R = cholesky(F)"), 0);
    EXPECT_EQ(el("R", 0, 0), 2);
    ASSERT_EQ(run("matrix R = inv(F)"), 0);
    EXPECT_EQ(el("R", 0, 0), 0.25);
    // F - F is a 1 x 1 zero, which checks that a zero pivot is refused just as the negative one in
    // -F is.
    EXPECT_EQ(run("matrix R = cholesky(F - F)", &out), 506);
    EXPECT_EQ(out, "matrix not positive definite\n");
    EXPECT_EQ(run("matrix R = cholesky(-F)"), 506);
    ASSERT_EQ(run("matrix input A = (1, 2 \\ 3, 4)"), 0);
    for (const char *k : {"0", "3", "."}) EXPECT_EQ(run(std::string("matrix R = sweep(A, ") + k + ")"), 503) << k;
    // The pivot number 1.5 is rounded to 2, so the element 4 is swept: it becomes 1/4, and the
    // opposite corner becomes 1 - 2*3/4 = -0.5.
    ASSERT_EQ(run("matrix R = sweep(A, 1.5)"), 0);
    EXPECT_EQ(el("R", 1, 1), 0.25);
    EXPECT_EQ(el("R", 0, 0), 1 - 2.0 * 3.0 / 4.0);
    EXPECT_EQ(run("matrix R = sweep(J(2,2,0), 1)", &out), 508);
    EXPECT_EQ(out, "sweep(): matrix has zero values on diagonal\n");
    EXPECT_EQ(run("matrix R = invsym((1, .\\ ., 1))", &out), 504);
    EXPECT_EQ(out, "invsym(): matrix has missing values\n");
    EXPECT_EQ(run("matrix R = invsym(A)"), 505);
    ASSERT_EQ(run("matrix input V = (4, 2 \\ 2, 0)"), 0);
    EXPECT_EQ(run("matrix R = corr(V)", &out), 504);
    EXPECT_EQ(out, "corr(): matrix has zero or negative values on diagonal\n");
    ASSERT_EQ(run("matrix input V = (4, 2 \\ 2, 9)"), 0);
    ASSERT_EQ(run("matrix R = corr(V)"), 0);
    // The covariance 2 is divided by the standard deviations 2 and 3, the roots of the diagonal
    // elements 4 and 9.
    EXPECT_EQ(el("R", 1, 0), 2.0 / 6.0);
    EXPECT_EQ(el("R", 1, 1), 1);
    // A 1 x 1 factor that does not conform scales the other; shapes else 503.
    ASSERT_EQ(run("matrix R = (2) * J(3, 2, 1)"), 0);
    EXPECT_EQ(el("R", 2, 1), 2);
    EXPECT_EQ(run("matrix R = J(2, 3, 1) * J(2, 3, 1)"), 503);
    // The inverse of a permutation matrix is its transpose, exactly.
    ASSERT_EQ(run("matrix input P = (0, 1, 0 \\ 0, 0, 1 \\ 1, 0, 0)"), 0);
    ASSERT_EQ(run("matrix R = inv(P) - P'"), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(el("R", i, j), 0);
    // The second row is twice the first, so elimination leaves no usable pivot.
    EXPECT_EQ(run("matrix R = inv((1, 2 \\ 2, 4))"), 504);
}

// Calls the LU kernels directly. The decomposition overwrites a with its factors and records row
// exchanges in pivot, and the back substitution needs both, so the two calls belong together in
// this order. A row of zeros offers nothing to scale by and ends in 504.
TEST_F(MatExpr, LuPivotsFollowTheScaledValues)
{
    // Unscaled, 2 would win over 1 as the first pivot. Divided by the largest element of its row
    // it is 2/1000, against 1/1 for the second row.
    double a[4] = {2, 1000, 1, 1};
    int32_t pivot[2];
    double scale[2];
    ASSERT_EQ(lu_decompose(a, 2, 2, pivot, scale), 0);
    EXPECT_EQ(pivot[0], 1);   // candidates 0.002 and 1: the second row
    // Solving for the first unit vector gives the first column of the inverse, written over b.
    double b[2] = {1, 0};
    lu_backsubst(a, 2, 2, pivot, b);
    // inverse of (2, 1000 \ 1, 1) is (1, -1000 \ -1, 2) / -998
    EXPECT_NEAR(b[0], -1.0 / 998, 1e-15);
    EXPECT_NEAR(b[1], 1.0 / 998, 1e-15);
    double z[4] = {0, 0, 1, 1};
    EXPECT_EQ(lu_decompose(z, 2, 2, pivot, scale), 504);
}

// Checks which pivots are taken, in what sequence, and that nothing outside the block changes. The
// sequence is read from the printed trace, where a line starting with an asterisk and a 0-based
// index marks a pivot.
TEST_F(MatExpr, SweepOrderKeepBlocksAndTrace)
{
    const int32_t ms = ksettings.matsize;
    // Filling everything with 7 makes a stray write visible. The call below passes no stride, so
    // the rows must be matsize elements apart.
    std::vector<double> A(static_cast<size_t>(ms) * ms, 7.0);
    auto at = [&](int i, int j) -> double & { return A[static_cast<size_t>(i) * ms + j]; };
    // diag(1, 5, 3) inside rows and columns 2..4: swept 2, 3, 1 (1-based),
    // everything outside the block untouched.
    for (int i = 2; i < 5; ++i)
        for (int j = 2; j < 5; ++j) at(i, j) = 0;
    at(2, 2) = 1;
    at(3, 3) = 5;
    at(4, 4) = 3;
    sweep_cfg.trace = 1;
    err_capture cap;
    // The bounds 2 and 4 are 0-based and inclusive. With no order list and no kept pivot, the
    // largest remaining diagonal goes first: 5 at index 3, then 3 at index 4, then 1 at index 2.
    ASSERT_EQ(mat_invsym_sweep(A.data(), 2, 4, nullptr, -1), 0);
    sweep_cfg.trace = 0;
    const std::string t = cap.text();
    EXPECT_EQ(t.find("matrin input"), 0u) << t;
    EXPECT_LT(t.find("* 3"), t.find("* 4"));
    EXPECT_LT(t.find("* 4"), t.find("* 2"));
    EXPECT_NE(t.find("matrin output"), std::string::npos);
    EXPECT_EQ(at(3, 3), 0.2);
    EXPECT_EQ(at(0, 0), 7);
    // Column 5 is the first one to the right of the block.
    EXPECT_EQ(at(2, 5), 7);
    // A negative diagonal is taken as 0 and dropped; an order list and a
    // kept pivot decide the sequence.
    std::fill(A.begin(), A.end(), 0.0);
    at(0, 0) = -3;
    at(1, 1) = 2;
    ASSERT_EQ(mat_invsym_sweep(A.data(), 0, 1, nullptr, -1), 0);
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 1), 0.5);
    std::fill(A.begin(), A.end(), 0.0);
    at(0, 0) = 9;
    at(1, 1) = 1;
    at(2, 2) = 1e-30;
    // The -1 ends the list. Pivot 1 is listed and so goes first; the last argument names 0 as the
    // kept pivot, which is held back to the end although its diagonal 9 is the largest. That gives
    // the sequence 1, 2, 0.
    const int32_t order[] = {1, -1};
    sweep_cfg.trace = 1;
    err_capture cap2;
    ASSERT_EQ(mat_invsym_sweep(A.data(), 0, 2, order, 0), 0);
    sweep_cfg.trace = 0;
    const std::string t2 = cap2.text();
    EXPECT_LT(t2.find("* 1"), t2.find("* 2"));
    EXPECT_LT(t2.find("* 2"), t2.find("* 0"));
    EXPECT_EQ(at(0, 0), 1.0 / 9);
    EXPECT_EQ(at(2, 2), 0);   // below its tolerance: dropped
}

TEST_F(MatExpr, SweepOnATeamOfThreadsMatchesOneThread)
{
    // X'X of 200 x 120 draws whose columns 30, 31 and 77 repeat earlier
    // columns (so pivots are dropped), with a negative diagonal element: the
    // inverse, the dropped rows and the trace do not depend on the thread
    // count, for every pivot rule.
    const int32_t n = 120, obs = 200, stride = 131;
    std::vector<double> x(static_cast<size_t>(obs) * n);
    // A fixed starting value makes the draws the same on every run; they are mapped to the range
    // -1 to 1.
    uint64_t r = 0x2545F4914F6CDD1Dull;
    for (double &v : x) {
        r ^= r << 13;
        r ^= r >> 7;
        r ^= r << 17;
        v = static_cast<double>(r % 100001) / 50000.0 - 1.0;
    }
    for (int32_t o = 0; o < obs; ++o) {
        double *row = x.data() + static_cast<size_t>(o) * n;
        // Each of these three lines makes one column a linear combination of others, so at least
        // one pivot in each group has nothing left when its turn comes.
        row[30] = row[3];
        row[31] = row[4] + row[5];
        row[77] = 2 * row[70];
    }
    std::vector<double> xx(static_cast<size_t>(n) * stride, 0.0);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            double t = 0;
            for (int32_t o = 0; o < obs; ++o) t += x[static_cast<size_t>(o) * n + i] * x[static_cast<size_t>(o) * n + j];
            xx[static_cast<size_t>(i) * stride + j] = t;
        }
    // Columns 40 on repeating columns 0 to 39: after 40 sweeps every pivot
    // is dropped, whole panels of them with no sweep at all.
    std::vector<double> rank40(xx.size(), 0.0);
    // Element (i, j) is copied from (i mod 40, j mod 40); row 85, for example, repeats row 5.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            rank40[static_cast<size_t>(i) * stride + j] = xx[static_cast<size_t>(i % 40) * stride + j % 40];
    xx[static_cast<size_t>(50) * stride + 50] = -1;
    const int32_t order[] = {100, 7, 31, -1};
    // A pivot swept again at once: its choice and trace read the diagonal
    // its first sweep left.
    const int32_t again[] = {100, 100, 7, 7, 7, -1};
    // One run of the sweep: the matrix it starts from, the order list or null, the kept pivot or
    // -1 for none, and the two settings copied into sweep_cfg.
    struct sweep_case {
        const std::vector<double> *a;
        const int32_t *order;
        int32_t keep;
        uint8_t choose;
        uint8_t trace;
    };
    const sweep_case cases[] = {{&xx, nullptr, -1, 1, 0},     {&xx, order, 12, 1, 1},      {&xx, nullptr, 5, 1, 0},
                                {&xx, nullptr, -1, 0, 1},     {&xx, again, -1, 1, 1},      {&rank40, nullptr, -1, 1, 0},
                                {&rank40, nullptr, -1, 0, 0}, {&rank40, order, -1, 1, 1}};
    for (const sweep_case &c : cases) {
        // The sweep works in place, so each thread count needs its own copy of the input.
        std::vector<double> one = *c.a, eight = *c.a, three = *c.a;
        sweep_cfg.choose = c.choose;
        sweep_cfg.trace = c.trace;
        err_capture cap1;
        par_set_processors(1);
        ASSERT_EQ(mat_invsym_sweep_stride(one.data(), stride, 0, n - 1, c.order, c.keep), 0);
        const std::string t1 = cap1.text();
        err_capture cap8;
        par_set_processors(8);
        ASSERT_EQ(mat_invsym_sweep_stride(eight.data(), stride, 0, n - 1, c.order, c.keep), 0);
        const std::string t8 = cap8.text();
        // A team whose size does not divide the row pieces evenly.
        err_capture cap3;
        par_set_processors(3);
        ASSERT_EQ(mat_invsym_sweep_stride(three.data(), stride, 0, n - 1, c.order, c.keep), 0);
        const std::string t3 = cap3.text();
        par_set_processors(1);
        // The settings go back to their usual values before the comparisons, since sweep_cfg is
        // not part of what the fixture resets.
        sweep_cfg.choose = 1;
        sweep_cfg.trace = 0;
        // The comparison is of bytes, so even a difference in the last bit or in the sign of a
        // zero fails. It covers the unused row ends as well.
        EXPECT_EQ(std::memcmp(one.data(), eight.data(), sizeof(double) * one.size()), 0)
            << "keep " << c.keep << " choose " << int(c.choose);
        EXPECT_EQ(std::memcmp(one.data(), three.data(), sizeof(double) * one.size()), 0)
            << "keep " << c.keep << " choose " << int(c.choose) << " (3 threads)";
        EXPECT_EQ(t1, t8);
        EXPECT_EQ(t1, t3);
        if (c.trace) {
            EXPECT_NE(t1.find("matrin output"), std::string::npos);
        }
        // Some pivot was dropped: its row holds zeros (with a pivot swept
        // twice, the n steps do not reach every column).
        if (c.order == again) continue;
        int32_t zero_rows = 0;
        for (int32_t i = 0; i < n; ++i) {
            bool all_zero = true;
            for (int32_t j = 0; j < n; ++j) all_zero = all_zero && one[static_cast<size_t>(i) * stride + j] == 0;
            zero_rows += all_zero;
        }
        // Which column of a dependent group is dropped varies with the pivot sequence, so only the
        // number of zero rows is tested. The three groups account for three.
        EXPECT_GE(zero_rows, 3);
        // The first element beyond the block is untouched.
        EXPECT_EQ(one[n], 0);
    }
}

TEST_F(MatExpr, RidgeInversionRetriesAndStopsWhereNoRidgeHelps)
{
    const int32_t ms = ksettings.matsize;
    std::vector<double> A(static_cast<size_t>(ms) * ms, 0.0);
    A[0] = 1;
    A[1] = 1;
    A[ms] = 1;
    A[ms + 1] = 1;
    matst.matrix_class = MAT_CLASS_TEMP;
    ASSERT_EQ(mat_invsym_tmp(A.data(), 1), 0);
    EXPECT_EQ(sweep_cfg.ridge, 1);
    // [[2, 1], [1, 2]] inverted
    EXPECT_NEAR(A[0], 2.0 / 3, 1e-15);
    EXPECT_NEAR(A[1], -1.0 / 3, 1e-15);
    // No working matrix of this name may remain in the temporary class after the call.
    EXPECT_EQ(nobj_find_payload("matrin3", MAT_CLASS_TEMP), nullptr);
    // [[1, .], [., 1]] holds missing values: the repetition ends at once.
    A[0] = 1;
    A[1] = MISS;
    A[ms] = MISS;
    A[ms + 1] = 1;
    ASSERT_EQ(mat_invsym_tmp(A.data(), 1), 0);
    EXPECT_EQ(sweep_cfg.ridge, 1);
}

TEST_F(MatExpr, ScalarFunctionsOfMatrices)
{
    ASSERT_EQ(run("matrix input A = (1)"), 0);
    ASSERT_EQ(run("matrix input B = (3)"), 0);
    // The leading m in these arguments marks a matrix name. The difference is divided by the
    // second argument's size plus one, so the order matters: |1 - 3| / (3 + 1) = 0.5, and the
    // other way round 2 / (1 + 1) = 1.
    EXPECT_EQ(expr_mreldif("mA", "mB"), 2.0 / 4.0);
    EXPECT_EQ(expr_mreldif("mB", "mA"), 1.0);
    ASSERT_EQ(run("matrix input M = (1, . \\ 3, 4)"), 0);
    EXPECT_EQ(expr_mreldif("mM", "mM"), 0);
    // Equal missing values count as no difference under the current version, but make the whole
    // result "." under version 7.
    interp.version = 700;
    EXPECT_EQ(expr_mreldif("mM", "mM"), MISS);
    interp.version = 1510;
    ASSERT_EQ(run("matrix input P = (0, 1 \\ 1, 0)"), 0);
    // The first diagonal element is 0, so the determinant needs a row exchange, which brings in
    // the minus sign.
    EXPECT_EQ(expr_det("mP"), -1);
    ASSERT_EQ(run("matrix input Z = (1, 0 \\ 2, 0)"), 0);
    EXPECT_EQ(expr_det("mZ"), 0);
    EXPECT_EQ(expr_det("mM"), MISS);
    // Subscripts are truncated, unlike sizes and pivot numbers: 1.9 means row 1, whose second
    // element is missing. Rounding would have found 4 in row 2.
    EXPECT_EQ(expr_el("mM", 1.9, 2), MISS);
    EXPECT_EQ(expr_el("mM", 2, 1.9), 3);
    EXPECT_EQ(expr_el("mM", 0, 1), MISS);
    EXPECT_EQ(expr_el("mM", MISS, 1), MISS);
    // The missing element is off the diagonal, so the trace is still 1 + 4.
    EXPECT_EQ(expr_trace("mM"), 5);
    EXPECT_EQ(expr_matmissing("mM"), 1);
    EXPECT_EQ(expr_diag0cnt("mP"), 2);
    EXPECT_EQ(expr_rowsof(0, "mnosuch"), MISS);
    EXPECT_EQ(expr_rownfreeparms(0, "mnosuch"), 0);
    // Exact symmetry for issymmetric(), the tolerant test for densities.
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // The sum rounds to the next double above 0.5, so the two off-diagonal elements differ in the
    // last bit. issymmetric() must say no, while the density still accepts the matrix.
    const double s[4] = {1, 0.5, 0.5 + 1e-17 * 0 + 1e-16, 1};
    ASSERT_NE(mat_store("S", MAT_FULL, s, 2, 0, 1, 0, 1), nullptr);
    ASSERT_EQ(ms_set_default_both("S", MAT_CLASS_GLOBAL), 0);
    EXPECT_EQ(expr_issymmetric("mS"), 0);
    ASSERT_EQ(run("matrix input mu = (0, 0)"), 0);
    EXPECT_NE(expr_lnmvnormalden("mmu", "mS", "mmu"), MISS);
    ASSERT_EQ(run("matrix rownames P = a b"), 0);
    EXPECT_EQ(expr_rownumb(0, "mP", "b"), 2);
    EXPECT_EQ(expr_rownumb(0, "mP", "c"), MISS);
}

TEST_F(MatExpr, DensitiesAgreeWithTheReference)
{
    ASSERT_EQ(run("matrix input V2 = (2, .5 \\ .5, 1)"), 0);
    ASSERT_EQ(run("matrix input X2 = (1.5, .3 \\ .3, 2)"), 0);
    ASSERT_EQ(run("matrix input V3 = (3, 1, .5 \\ 1, 2, .2 \\ .5, .2, 1)"), 0);
    ASSERT_EQ(run("matrix input X3 = (2, .4, .1 \\ .4, 1.5, .3 \\ .1, .3, 1.2)"), 0);
    ASSERT_EQ(run("matrix input m2 = (1, 2)"), 0);
    // x2 is a column while the mean m2 is a row; the density has to accept either shape.
    ASSERT_EQ(run("matrix input x2 = (1.5 \\ 1.2)"), 0);
    ASSERT_EQ(run("matrix input m3 = (0, 1, 2)"), 0);
    ASSERT_EQ(run("matrix input x3 = (.5, .5, 2.5)"), 0);
    ASSERT_EQ(run("matrix I2 = I(2)"), 0);
    // Most expected values come from the reference script. The case with identity matrices is
    // worked by hand: with 2 degrees of freedom both log determinants vanish, half the trace gives
    // -1, and the constant gives -2 ln 2 - ln pi.
    struct row {
        double got, want;
    } table[] = {
        {bif_lnwishartden(5, "mV2", "mX2"), -6.1393843905667870792},
        {bif_lnwishartden(7, "mV3", "mX3"), -16.168596764953827856},
        {bif_lniwishartden(5, "mV2", "mX2"), -8.0898273614704005419},
        {bif_lniwishartden(7, "mV3", "mX3"), -14.099720405419265222},
        {bif_lnwishartden(2, "mI2", "mI2"), -2 * std::log(2.0) - std::log(M_PI) - 1},
        {expr_lnmvnormalden("mm2", "mV2", "mx2"), -2.6691135318056283022},
        {expr_lnmvnormalden("mm3", "mV3", "mx3"), -3.7935930462753182973},
    };
    for (const row &r : table) EXPECT_NEAR(r.got, r.want, 1e-12 * std::fabs(r.want));
    // Refusals: df <= n - 1, a non-symmetric V, orders that differ.
    EXPECT_EQ(bif_lnwishartden(1, "mI2", "mI2"), MISS);
    ASSERT_EQ(run("matrix input N = (1, 2 \\ 0, 1)"), 0);
    {
        err_capture cap;
        EXPECT_EQ(bif_lnwishartden(5, "mN", "mI2"), MISS);
        EXPECT_EQ(bif_lnwishartden(5, "mI2", "mV3"), MISS);
        EXPECT_EQ(cap.text(), "");
    }
    {
        err_capture cap;
        // No matrix called V was stored in this test. Unlike the refusals above, which print
        // nothing, an unknown name also prints a message.
        EXPECT_EQ(bif_lnwishartden(5, "mV", "mI2"), MISS);
        EXPECT_EQ(cap.text(), "matrix V not found\n");
    }
    // Order 60 with a diagonal of 1e6 stays finite.
    ASSERT_EQ(run("matrix W = 1e6*I(60)"), 0);
    const double w = bif_lnwishartden(70, "mW", "mW");
    // "." is itself a finite double, so isfinite alone would let a missing result pass.
    EXPECT_TRUE(std::isfinite(w) && w < MISS);
}

// Memory that is refused gives "." and records 3900, with nothing left
// allocated.
const mem_source *g_default = nullptr;
// Number of heap requests still to be granted. With 2, the first two succeed and later ones get
// null; going below zero keeps refusing.
int g_allow = 0;
void *refusing_heap(size_t n)
{
    if (g_allow-- > 0) return g_default->heap_alloc(n);
    return nullptr;
}
void *refusing_pages(size_t) { return nullptr; }

TEST_F(MatExpr, RefusedMemoryGivesMissingAndRecordsTheError)
{
    ASSERT_EQ(run("matrix input V2 = (2, .5 \\ .5, 1)"), 0);
    ASSERT_EQ(run("matrix input m2 = (1, 2)"), 0);
    g_default = mem_default_source();
    // Granted blocks come from the default source, so its own functions must free them. Page
    // requests are refused from the start.
    mem_source refusing{refusing_heap, g_default->heap_free, refusing_pages, g_default->pages_free};
    // Moves the point of failure further into the computation with each round, so that clean-up
    // after partly successful allocation is exercised as well.
    for (int allow : {0, 1, 2}) {
        // Cleared in each round, so that a 3900 found afterwards was recorded in this one.
        kv_vm.error_word = 0;
        g_allow = allow;
        mem_set_source(&refusing);
        const double d = expr_lnmvnormalden("mm2", "mV2", "mm2");
        const double w = bif_lnwishartden(5, "mV2", "mV2");
        // The default source returns before the checks, so the refusals affect only the two
        // density calls.
        mem_set_source(nullptr);
        EXPECT_EQ(d, MISS) << allow;
        EXPECT_EQ(w, MISS) << allow;
        EXPECT_EQ(kv_vm.error_word, 3900) << allow;
    }
    kv_vm.error_word = 0;
}

TEST_F(MatExpr, ProductsDoNotDependOnTheThreadCount)
{
    // 150 x 600 times 600 x 90 with missing values in some rows of A and
    // some columns of B: the inner dimension exceeds matsize.
    ksettings.matsize = 200;
    const int ra = 150, n = 600, cb = 90;
    std::vector<double> a(static_cast<size_t>(ra) * n), b(static_cast<size_t>(n) * cb);
    uint64_t x = 88172645463325252ull;
    auto next = [&]() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<double>(x % 2000001) / 1000.0 - 1000.0;
    };
    for (double &v : a) v = next();
    for (double &v : b) v = next();
    // One missing value in row 7 of A and one in column 11 of B make exactly that row and that
    // column of the product missing. The second is an extended code, yet the product holds a plain
    // "." there.
    a[static_cast<size_t>(7) * n + 300] = MISS;
    b[static_cast<size_t>(599) * cb + 11] = missing_double(3);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    ASSERT_NE(mat_store("A", MAT_FULL, a.data(), n, 0, ra - 1, 0, n - 1), nullptr);
    ASSERT_NE(mat_store("B", MAT_FULL, b.data(), cb, 0, n - 1, 0, cb - 1), nullptr);
    ASSERT_EQ(ms_set_default_both("A", MAT_CLASS_GLOBAL), 0);
    ASSERT_EQ(ms_set_default_both("B", MAT_CLASS_GLOBAL), 0);
    ASSERT_EQ(run("matrix C1 = A*B"), 0);
    par_set_processors(8);
    ASSERT_EQ(run("matrix C8 = A*B"), 0);
    par_set_processors(1);
    matrix_handle c1 = get("C1"), c8 = get("C8");
    ASSERT_EQ(c1.rows, ra);
    ASSERT_EQ(c8.cols, cb);
    EXPECT_EQ(std::memcmp(c1.data, c8.data, sizeof(double) * ra * cb), 0);
    EXPECT_EQ(mat_el(&c1, 7, 0), MISS);
    EXPECT_EQ(mat_el(&c1, 8, 11), MISS);
    // Element (0, 0) is the plain sum in increasing k.
    double s = 0;
    // Floating-point sums depend on their order, so exact equality here fixes the order of
    // accumulation as well as the value.
    for (int k = 0; k < n; ++k) s = s + a[static_cast<size_t>(k)] * b[static_cast<size_t>(k) * cb];
    EXPECT_EQ(mat_el(&c1, 0, 0), s);
    // The sweep inversion likewise.
    ASSERT_EQ(run("matrix M = A[10..89, 1..80]"), 0);
    ASSERT_EQ(run("matrix S = M'*M + I(80)"), 0);
    ASSERT_EQ(run("matrix T1 = invsym(S)"), 0);
    par_set_processors(8);
    ASSERT_EQ(run("matrix T8 = invsym(S)"), 0);
    par_set_processors(1);
    matrix_handle t1 = get("T1"), t8 = get("T8");
    // The inverse is stored symmetric, so it holds 80*81/2 = 3240 elements and not 6400.
    EXPECT_EQ(std::memcmp(t1.data, t8.data, sizeof(double) * 80 * 81 / 2), 0);
}

TEST_F(MatExpr, EstimationMatricesComeOutLabelled)
{
    // Results built through the store: "_b", "VCE", "Cns", "regress" and
    // the coefficient stripe "colnames".
    auto post = [](int state) {
        for (int k : {5, 49, 56}) nobj_free_kind(k);
        est.est_state = state;
        matst.matrix_class = MAT_CLASS_EST;
        const double b[3] = {1, 2, 3};
        const double v[9] = {4, 0, 0, 0, 9, 0, 0, 0, 16};
        // One constraint over three coefficients, 1*x - 1*z + 0*_cons = 0, with the right-hand
        // side in the fourth column.
        const double cns[4] = {1, -1, 0, 0};
        EXPECT_NE(mat_store("_b", MAT_FULL, b, 3, 0, 0, 0, 2), nullptr);
        EXPECT_NE(mat_store("VCE", MAT_SYMMETRIC, v, 3, 0, 2, 0, 2), nullptr);
        EXPECT_NE(mat_store("Cns", MAT_FULL, cns, 4, 0, 0, 0, 3), nullptr);
        // The sixth element, 2.5, is the factor by which e(V) and get(VCE) are scaled for a
        // regression class; 9 becomes 22.5 and 16 becomes 40.
        double reg[6] = {0, 0, 0, 0, 0, 2.5};
        EXPECT_NE(nobj_alloc_copy("regress", MAT_CLASS_EST, 0, reg, sizeof reg), nullptr);
        ms_stripe *cn = ms_create("colnames", MAT_EST_STRIPE_KIND, 3);
        EXPECT_NE(cn, nullptr);
        EXPECT_EQ(ms_append(cn, "y", 0, "", "x"), 0);
        EXPECT_EQ(ms_append(cn, "y", 0, "", "z"), 0);
        EXPECT_EQ(ms_append(cn, "y", 0, "", "_cons"), 0);
    };
    post(1);   // a regression class: e(V) is scaled
    ASSERT_EQ(run("matrix V = e(V)"), 0);
    EXPECT_EQ(el("V", 1, 1), 9 * 2.5);
    EXPECT_EQ(rows("V"), "y:x y:z y:_cons");
    ASSERT_EQ(run("matrix b = e(b)"), 0);
    EXPECT_EQ(rows("b"), "y1");
    EXPECT_EQ(cols("b"), "y:x y:z y:_cons");
    ASSERT_EQ(run("matrix g = get(VCE)"), 0);
    EXPECT_EQ(el("g", 2, 2), 16 * 2.5);
    post(18);   // ereturn post: not scaled; constraints allowed
    ASSERT_EQ(run("matrix V = e(V)"), 0);
    EXPECT_EQ(el("V", 1, 1), 9);
    ASSERT_EQ(run("matrix C = e(Cns)"), 0);
    // The first three columns take the coefficient names, and the right-hand side gets a name of
    // its own.
    EXPECT_EQ(cols("C"), "y:x y:z y:_cons _Cns:_r");
    EXPECT_EQ(rows("C"), "r1");
    // Below version 11 Cns is an ordinary estimation matrix.
    ASSERT_EQ(run("version 10: matrix C = get(Cns)"), 0);
    EXPECT_EQ(cols("C"), "c1 c2 c3 c4");
    // makeCns from numbers with none defined: "constraint Cns not found".
    std::string out;
    EXPECT_EQ(run("matrix makeCns 1 3-5", &out), 111);
    EXPECT_EQ(out, "constraint Cns not found\n");
    // post(18) had stored a Cns, so this also shows that the failed command leaves no older
    // constraint matrix behind.
    EXPECT_EQ(nobj_find_payload("Cns", MAT_CLASS_EST), nullptr);
    // dispCns r without constraints: r(k) = 0.
    ASSERT_EQ(run("matrix dispCns, r"), 0);
    ASSERT_EQ(ret_lookup("k"), 15);
    EXPECT_EQ(result_found_value(), 0);
    // Class-4 results: one row per equation, a single row from version 6.
    post(10);
    matst.matrix_class = MAT_CLASS_EST;
    const double b2[4] = {1, 2, 3, 4};
    ASSERT_NE(mat_store("_b", MAT_FULL, b2, 2, 0, 1, 0, 1), nullptr);
    // The three-name stripe from post() has to go before a four-name one is created under the same
    // name.
    ms_drop("colnames", MAT_EST_STRIPE_KIND, 0);
    ms_stripe *cn = ms_create("colnames", MAT_EST_STRIPE_KIND, 4);
    for (const char *eq : {"e1", "e2"}) {
        ASSERT_EQ(ms_append(cn, eq, 0, "", "x"), 0);
        ASSERT_EQ(ms_append(cn, eq, 0, "", "_cons"), 0);
    }
    ASSERT_EQ(run("matrix b = e(b)"), 0);
    EXPECT_EQ(get("b").rows, 1);
    EXPECT_EQ(get("b").cols, 4);
    EXPECT_EQ(el("b", 0, 3), 4);
    EXPECT_EQ(cols("b"), "e1:x e1:_cons e2:x e2:_cons");
    ASSERT_EQ(run("version 5: matrix b = e(b)"), 0);
    EXPECT_EQ(get("b").rows, 2);
    EXPECT_EQ(cols("b"), "x _cons");
    EXPECT_EQ(rows("b"), "y1 y2");
    // With no estimation kind in force the request fails with 301, although _b is still stored.
    est.est_state = 0;
    EXPECT_EQ(run("matrix b = get(_b)"), 301);
}

}  // namespace
