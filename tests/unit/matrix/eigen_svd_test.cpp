// The symmetric eigen decomposition (tred2 and tql2), matrix symeigen, the
// singular value decomposition with matrix svd, matrix eigenvalues through
// LAPACK, and LAPACK's error hook: the edges of each kernel, the names and
// failures of the commands, and the targets a failing command leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/ops/lapack_glue.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "kernel/matrix/matfn/svd_kernel.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/console.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/matrix/mat_test_util.h"

namespace {

class EigenSvd : public ::testing::Test {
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
        if (store_) dsa_destroy(store_);
        store_ = nullptr;
    }
    static void clear()
    {
        for (int k : {5, 9, 10, 11, 50, 51, 15}) nobj_free_kind(k);
        interp.version = 1510;
        interp.user_version = 1510;
        ksettings.matsize = 400;
        matst.matrix_class = MAT_CLASS_EST;
    }
    static int run(const std::string &line, std::string *out = nullptr) { return test_run_line(line, out); }
    static matrix_handle get(const char *name) { return test_mat_get(name); }
    static double el(const char *name, int i, int j) { return test_mat_el(name, i, j); }
    static std::string names(const char *name, int kind) { return test_mat_names(name, kind); }
    // Each line fails with its code and message; results, when named, are
    // not created.
    struct failure {
        const char *line;
        int rc;
        const char *text;
    };
    static void expect_failures(const std::vector<failure> &cases, const std::vector<const char *> &absent = {})
    {
        for (const failure &f : cases) {
            std::string out;
            EXPECT_EQ(run(f.line, &out), f.rc) << f.line;
            EXPECT_EQ(out, f.text) << f.line;
            for (const char *a : absent) EXPECT_EQ(get(a).data, nullptr) << f.line << " " << a;
        }
    }
    dsa_store *store_ = nullptr;
};

// A Break request that the next poll takes.
struct pending_break {
    pending_break() : polltime(winpoll.polltime)
    {
        winpoll.polltime = 0;
        winpoll.calls = 1 << 30;
        interp.breaks_enabled = 1;
        console_request_break();
    }
    ~pending_break()
    {
        console_take_break();
        winpoll.polltime = polltime;
        winpoll.calls = 0;
        interp.break_flag = 0;
    }
    uint32_t polltime;
};

TEST(EigenKernel, TridiagonalisationEdges)
{
    struct reduction_case {
        int n;
        std::vector<double> a;       // row-major, n x n
        std::vector<double> d, e, v;
    };
    const std::vector<reduction_case> cases = {
        // A diagonal matrix is already tridiagonal: V is the identity.
        {3, {4, 0, 0, 0, 1, 0, 0, 0, 7}, {4, 1, 7}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {1, {-2.5}, {-2.5}, {0}, {1}},
        // (a, b; b, c) with b != 0: d = (a, c), e[1] = -b, V = diag(-1, 1).
        {2, {2, 3, 3, 5}, {2, 5}, {0, -3}, {-1, 0, 0, 1}},
        {2, {2, -3, -3, 5}, {2, 5}, {0, 3}, {-1, 0, 0, 1}},
        {2, {2, 0, 0, 5}, {2, 5}, {0, 0}, {1, 0, 0, 1}},
    };
    for (const reduction_case &c : cases) {
        std::vector<double> a = c.a, d(c.n), e(c.n, 99);
        ASSERT_EQ(eigen_kernel_stride(c.n, a.data(), c.n, d.data(), e.data(), a.data(), c.n), 0);
        EXPECT_EQ(d, c.d) << c.n;
        EXPECT_EQ(e, c.e) << c.n;
        EXPECT_EQ(a, c.v) << c.n;
    }
}

TEST(EigenKernel, ReductionReproducesTheMatrixFromItsLowerTriangle)
{
    const int n = 6;
    std::vector<double> a(n * n), v(n * n), d(n), e(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) a[i * n + j] = std::sin(1.0 + i * 7 + j * 3) * (i == j ? 4 : 1);
    // The upper triangle holds anything: it is never read.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) a[i * n + j] = std::nan("");
    ASSERT_EQ(eigen_kernel_stride(n, a.data(), n, d.data(), e.data(), v.data(), n), 0);
    // A = V T V' with T tridiagonal (d, e).
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) {
                double tv = d[k] * v[j * n + k];
                if (k > 0) tv += e[k] * v[j * n + k - 1];
                if (k + 1 < n) tv += e[k + 1] * v[j * n + k + 1];
                s += v[i * n + k] * tv;
            }
            EXPECT_NEAR(s, a[i * n + j], 1e-13) << i << "," << j;
        }
}

TEST(EigenKernel, SymmetricDecompositionOrdersAndSigns)
{
    ksettings.matsize = 3;
    struct eig_case {
        int n;
        std::vector<double> a;
        std::vector<double> values, vectors;   // vectors as columns, row-major
    };
    const double r = 1 / std::sqrt(2.0);
    const std::vector<eig_case> cases = {
        {3, {1, 0, 0, 0, 3, 0, 0, 0, 2}, {3, 2, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
        // The vector of 3 is (1, 1)/sqrt(2), never its negative (that of 1
        // sums to 0, so its sign is compared in magnitude).
        {2, {2, 1, 1, 2}, {3, 1}, {r, -r, r, r}},
    };
    for (const eig_case &c : cases) {
        std::vector<double> a(9, 0), values(3, 0);
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) a[i * 3 + j] = c.a[i * c.n + j];
        // Only the lower triangle is read.
        for (int i = 0; i < c.n; ++i)
            for (int j = i + 1; j < c.n; ++j) a[i * 3 + j] = 1e300;
        ASSERT_EQ(mat_symeigen(c.n, a.data(), values.data()), 0);
        for (int k = 0; k < c.n; ++k) EXPECT_NEAR(values[k], c.values[k], 1e-15) << k;
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) {
                const double want = c.vectors[i * c.n + j], got = a[i * 3 + j];
                if (c.n == 2 && j == 1) EXPECT_NEAR(std::fabs(got), std::fabs(want), 1e-15) << i << j;
                else EXPECT_NEAR(got, want, 1e-15) << i << j;
            }
        // Column sums are never negative.
        for (int j = 0; j < c.n; ++j) {
            double s = 0;
            for (int i = 0; i < c.n; ++i) s += a[i * 3 + j];
            EXPECT_GE(s, -1e-15);
        }
    }
}

TEST(EigenKernel, QlSolverOnOneValueAndPythag)
{
    double d = 4, e = 7, z = -3;
    EXPECT_EQ(tridiag_ql_eigen_stride(1, &d, &e, &z, 1), 0);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(z, -3);   // no sign rule for one value
    // The tridiagonal (2, 1; 1, 2) from the identity: 3 and 1.
    double dd[2] = {2, 2}, ee[2] = {0, 1}, zz[4] = {1, 0, 0, 1};
    ASSERT_EQ(tridiag_ql_eigen_stride(2, dd, ee, zz, 2), 0);
    EXPECT_NEAR(dd[0], 3, 1e-15);
    EXPECT_NEAR(dd[1], 1, 1e-15);
    EXPECT_GT(zz[0] + zz[2], 0);
    for (auto [a, b, want] : std::vector<std::tuple<double, double, double>>{
             {3, 4, 5}, {0, 0, 0}, {-5, 12, 13}, {1e300, 1e300, std::sqrt(2.0) * 1e300}, {1e-300, 0, 1e-300}})
        EXPECT_NEAR(eigen_pythag(a, b), want, want * 4e-16) << a << " " << b;
}

TEST(EigenKernel, BreakStopsTheReduction)
{
    const int n = 4;
    std::vector<double> a(n * n, 1), d(n), e(n);
    pending_break brk;
    EXPECT_EQ(eigen_kernel_stride(n, a.data(), n, d.data(), e.data(), a.data(), n), 1);
}

TEST(SvdKernel, Edges)
{
    // diag(3, -2): w = (3, 2) in that order, the sign moved into V.
    {
        double a[4] = {3, 0, 0, -2}, v[4], w[2], rv[2], s[2];
        ASSERT_EQ(svd_golub_reinsch(2, 2, a, 2, w, v, 2, rv, s), 0);
        EXPECT_EQ(w[0], 3);
        EXPECT_EQ(w[1], 2);
        EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{1, 0, 0, 1}));
        EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1, 0, 0, -1}));
    }
    // An m x 1 column: its norm, U = a / norm with a non-negative sum, V = +-1.
    for (double sign : {1.0, -1.0}) {
        double a[3] = {3 * sign, 4 * sign, 0}, v[1], w[1], rv[1], s[3];
        ASSERT_EQ(svd_golub_reinsch(3, 1, a, 3, w, v, 1, rv, s), 0);
        EXPECT_NEAR(w[0], 5, 1e-15);
        EXPECT_NEAR(a[0], 0.6, 1e-15);
        EXPECT_NEAR(a[1], 0.8, 1e-15);
        EXPECT_EQ(a[2], 0);
        EXPECT_EQ(v[0], sign);
    }
    // Two equal columns: one singular value is negligible.
    {
        double a[6] = {1, 2, 3, 1, 2, 3}, v[4], w[2], rv[2], s[3];
        ASSERT_EQ(svd_golub_reinsch(3, 2, a, 3, w, v, 2, rv, s), 0);
        const double big = std::max(w[0], w[1]), small = std::min(w[0], w[1]);
        EXPECT_NEAR(big, std::sqrt(28.0), 1e-14);
        EXPECT_LT(small, 1e-15 * big);
    }
}

TEST_F(EigenSvd, SymeigenCommandNamesItsResults)
{
    ASSERT_EQ(run("matrix input A = (2, 1 \\ 1, 2)"), 0);
    ASSERT_EQ(run("matrix rownames A = a b"), 0);
    ASSERT_EQ(run("matrix colnames A = a b"), 0);
    ASSERT_EQ(run("matrix symeigen A v = A"), 0);
    EXPECT_NEAR(el("v", 0, 0), 3, 1e-15);
    EXPECT_NEAR(el("v", 0, 1), 1, 1e-15);
    EXPECT_NEAR(el("A", 0, 0), 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(el("A", 1, 0), 1 / std::sqrt(2.0), 1e-15);
    EXPECT_EQ(names("A", 10), "a b");
    EXPECT_EQ(names("A", 11), "e1 e2");
    EXPECT_EQ(names("v", 10), "r1");
    EXPECT_EQ(names("v", 11), "e1 e2");
}

TEST_F(EigenSvd, SvdCommandReadsItsOperandFirstAndNamesTheResults)
{
    ASSERT_EQ(run("matrix input A = (1, 2 \\ 3, 4 \\ 5, 7)"), 0);
    ASSERT_EQ(run("matrix rownames A = p q r"), 0);
    ASSERT_EQ(run("matrix colnames A = x y"), 0);
    const std::vector<double> a = {1, 2, 3, 4, 5, 7};
    ASSERT_EQ(run("matrix svd A w V = A"), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            double s = 0;
            for (int k = 0; k < 2; ++k) s += el("A", i, k) * el("w", 0, k) * el("V", j, k);
            EXPECT_NEAR(s, a[i * 2 + j], 1e-14) << i << j;
        }
    EXPECT_EQ(names("A", 10), "p q r");
    EXPECT_EQ(names("A", 11), "x y");
    EXPECT_EQ(names("w", 10), "r1");
    EXPECT_EQ(names("w", 11), "x y");
    EXPECT_EQ(names("V", 10), "x y");
    EXPECT_EQ(names("V", 11), "x y");
    // Of two equal target names the later wins: V here.
    ASSERT_EQ(run("matrix input B = (1, 0 \\ 0, 2 \\ 0, 0)"), 0);
    ASSERT_EQ(run("matrix svd Z w Z = B"), 0);
    EXPECT_EQ(get("Z").rows, 2);
    EXPECT_EQ(get("Z").cols, 2);
}

TEST_F(EigenSvd, SvdCommandFailures)
{
    ASSERT_EQ(run("matrix input W = (1, 2, 3)"), 0);
    ASSERT_EQ(run("matrix input M = (1, . \\ 3, 4)"), 0);
    ASSERT_EQ(run("matrix input S = (1, 2 \\ 3, 4)"), 0);
    expect_failures({
                        {"matrix svd U w V = W", 503, "conformability error\n"},
                        {"matrix svd U w V = M", 504, "matrix svd: matrix has missing values\n"},
                        {"matrix svd U _b V = S", 198, "_b invalid name (reserved word)\n"},
                        {"matrix svd U w V S", 198, "invalid syntax\n"},
                        {"matrix svd U w V = S S", 198, "invalid syntax\n"},
                        {"matrix svd U w V = nosuch", 111, "matrix nosuch not found\n"},
                    },
                    {"U", "w", "V"});
    ksettings.matsize = 2;
    EXPECT_EQ(run("matrix svd U w V = S"), 908);
    EXPECT_EQ(get("U").data, nullptr);
}

// A failure after the checks leaves the user's matrices of the target
// names as they were: they are replaced only when the results are published.
const mem_source *g_default = nullptr;
int g_allow = 0;
void *counting_heap(size_t n) { return g_allow-- > 0 ? g_default->heap_alloc(n) : nullptr; }
void *refusing_pages(size_t) { return nullptr; }

TEST_F(EigenSvd, SvdFailureKeepsTheTargets)
{
    ASSERT_EQ(run("matrix input S = (1, 2 \\ 3, 4)"), 0);
    for (const char *t : {"U", "w", "V"}) ASSERT_EQ(run(std::string("matrix ") + t + " = (42)"), 0);
    g_default = mem_default_source();
    const mem_source refusing{counting_heap, g_default->heap_free, refusing_pages, g_default->pages_free};
    // The work vector is allowed; the copy of the operand is refused.
    g_allow = 1;
    mem_set_source(&refusing);
    const int rc = run("matrix svd U w V = S");
    mem_set_source(nullptr);
    EXPECT_EQ(rc, 950);
    for (const char *t : {"U", "w", "V"}) EXPECT_EQ(el(t, 0, 0), 42) << t;
}

TEST_F(EigenSvd, EigenvaluesOfARotationAndItsNames)
{
    ASSERT_EQ(run("matrix input R = (0, -1 \\ 1, 0)"), 0);
    ASSERT_EQ(run("matrix colnames R = a b"), 0);
    ASSERT_EQ(run("matrix eigenvalues re im = R"), 0);
    EXPECT_EQ(el("re", 0, 0), 0);
    EXPECT_EQ(el("re", 0, 1), 0);
    EXPECT_EQ(el("im", 0, 0), 1);
    EXPECT_EQ(el("im", 0, 1), -1);
    EXPECT_EQ(names("re", 10), "real");
    EXPECT_EQ(names("im", 10), "complex");
    EXPECT_EQ(names("re", 11), "a b");
    EXPECT_EQ(names("im", 11), "a b");
    // A result may take the operand's name: A is copied first.
    ASSERT_EQ(run("matrix eigenvalues re R = R"), 0);
    EXPECT_EQ(el("R", 0, 0), 1);
    EXPECT_EQ(el("R", 0, 1), -1);
    EXPECT_EQ(names("R", 10), "complex");
    EXPECT_EQ(names("R", 11), "a b");
    // One name for both: the imaginary parts are kept.
    ASSERT_EQ(run("matrix input Q = (0, 2 \\ -2, 0)"), 0);
    ASSERT_EQ(run("matrix eigenvalues z z = Q"), 0);
    EXPECT_NEAR(el("z", 0, 0), 2, 1e-15);
    EXPECT_EQ(names("z", 10), "complex");
    // No scratch matrix remains.
    EXPECT_EQ(get("<mat1>").data, nullptr);
    EXPECT_EQ(get("<mat2>").data, nullptr);
}

TEST_F(EigenSvd, EigenvaluesFailuresCreateNothing)
{
    ASSERT_EQ(run("matrix input N = (1, 2, 3 \\ 4, 5, 6)"), 0);
    ASSERT_EQ(run("matrix input M = (1, 2 \\ ., 4)"), 0);
    ASSERT_EQ(run("matrix input S = (1, 2 \\ 3, 4)"), 0);
    expect_failures({
                        {"matrix eigenvalues re im = N", 503, "conformability error\n"},
                        {"matrix eigenvalues re im = M", 504, "eigenvalues: matrix has missing values\n"},
                        {"matrix eigenvalues _b im = S", 198, "_b invalid name (reserved word)\n"},
                        {"matrix eigenvalues re double = S", 198, "double invalid name (reserved word)\n"},
                        {"matrix eigenvalues re im S", 198, "invalid syntax\n"},
                        {"matrix eigenvalues re im = nosuch", 111, "matrix nosuch not found\n"},
                    },
                    {"re", "im"});
}

TEST_F(EigenSvd, LapackArgumentErrorIsReportedAndReturns)
{
    // A leading dimension below N: DGEEV refuses its fifth argument through
    // the kernel's xerbla_, which prints LAPACK's complaint and returns.
    double a[4] = {1, 2, 3, 4}, wr[2], wi[2], work[10];
    err_capture cap;
    EXPECT_EQ(lapack_eigenvalues(2, a, 1, wr, wi, work, 10), 9507);
    EXPECT_EQ(cap.text(),
              "lapack: On entry to DGEEV parameter number 5 had an illegal value\n"
              "error in calling eigenvalue routine\n");
    EXPECT_EQ(lapack.bad_argument, 5);
    // And the next call is clean.
    double b[4] = {2, 0, 0, 3};
    EXPECT_EQ(lapack_eigenvalues(2, b, 2, wr, wi, work, 10), 0);
    EXPECT_EQ(lapack.bad_argument, 0);
}

TEST(LapackMessage, PrintsLineByLine)
{
    struct message_case {
        const char *text;
        const char *shown;
    };
    for (const message_case &c : std::vector<message_case>{
             {"one\n", "lapack: one\n"},
             {"one\ntwo\n", "lapack: one\ntwo\n"},
             {"tail", "lapack: tail"},
             {"a\nb", "lapack: a\nb"},
         }) {
        err_capture cap;
        lapack_message(c.text);
        EXPECT_EQ(cap.text(), c.shown) << c.text;
    }
    err_capture cap;
    lapack_message(nullptr);
    EXPECT_EQ(cap.text(), "");
}

}  // namespace
