// Kavu's real and complex matrix products against a plain serial row loop
// (each row of C from 0, the rows of B times the non-zero multipliers of A
// added in order of k, then the missing rows and columns and the
// non-finite elements), bit for bit, at 1, 3 and 8 processors: shapes that
// leave partial tiles and span several blocks of k and of columns, exact
// and negative zeros, zero rows, missing values, overflow, and operands
// holding an infinity or a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/vm/kv_arith.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_vm.h"

namespace {

constexpr double M = MATH_MISSING;

bool miss(double x) { return x >= M; }

// A matrix as planes of doubles (real parts, then imaginary parts when
// complex), row-major.
struct mat {
    int64_t r = 0, c = 0;
    bool complex = false;
    std::vector<double> v;
    double *re() { return v.data(); }
    double *im() { return complex ? v.data() + r * c : nullptr; }
    const double *re() const { return v.data(); }
    const double *im() const { return complex ? v.data() + r * c : nullptr; }
};

// The product by the plain row loop.
mat plain_product(const mat &A, const mat &B)
{
    mat C;
    C.r = A.r;
    C.c = B.c;
    C.complex = A.complex || B.complex;
    C.v.assign(static_cast<size_t>(C.r * C.c * (C.complex ? 2 : 1)), 0.0);
    const int64_t n = A.c, nc = B.c;
    for (int64_t i = 0; i < A.r; ++i) {
        bool row_missing = false;
        for (int64_t k = 0; k < n; ++k) row_missing = row_missing || miss(A.re()[i * n + k]);
        double *cr = C.re() + i * nc, *ci = C.complex ? C.im() + i * nc : nullptr;
        if (row_missing) {
            for (int64_t q = 0; q < nc; ++q) {
                cr[q] = M;
                if (ci) ci[q] = M;
            }
            continue;
        }
        for (int64_t k = 0; k < n; ++k) {
            const double x = A.re()[i * n + k], y = A.complex ? A.im()[i * n + k] : 0;
            if (x == 0 && y == 0) continue;
            const double *br = B.re() + k * nc, *bi = B.complex ? B.im() + k * nc : nullptr;
            for (int64_t q = 0; q < nc; ++q) {
                if (!C.complex) {
                    cr[q] += x * br[q];
                } else if (bi) {
                    cr[q] += x * br[q] - y * bi[q];
                    ci[q] += x * bi[q] + y * br[q];
                } else {
                    cr[q] += x * br[q];
                    ci[q] += y * br[q];
                }
            }
        }
    }
    for (int64_t q = 0; q < nc; ++q) {
        bool col_missing = false;
        for (int64_t k = 0; k < n; ++k) col_missing = col_missing || miss(B.re()[k * nc + q]);
        if (!col_missing) continue;
        for (int64_t i = 0; i < C.r; ++i) {
            C.re()[i * nc + q] = M;
            if (C.complex) C.im()[i * nc + q] = M;
        }
    }
    for (int64_t e = 0; e < C.r * nc; ++e) {
        if (!C.complex) {
            if (!std::isfinite(C.re()[e])) C.re()[e] = M;
        } else if (!std::isfinite(C.re()[e]) || !std::isfinite(C.im()[e])) {
            C.re()[e] = C.im()[e] = M;
        }
    }
    return C;
}

// The product by the kernel's routines.
mat kernel_product(const mat &A, const mat &B)
{
    auto value = [](const mat &m) {
        KavuValue *v = kv_new_matrix(m.complex ? KV_COMPLEX : KV_REAL, static_cast<uint64_t>(m.r),
                                     static_cast<uint64_t>(m.c));
        if (!m.v.empty()) std::memcpy(kv_real(v), m.v.data(), m.v.size() * sizeof(double));
        return v;
    };
    KavuValue *a = value(A), *b = value(B);
    mat C;
    C.r = A.r;
    C.c = B.c;
    C.complex = A.complex || B.complex;
    KavuValue *c = kv_new_matrix(C.complex ? KV_COMPLEX : KV_REAL, static_cast<uint64_t>(C.r),
                                 static_cast<uint64_t>(C.c));
    kv_vm.error_word = 0;
    if (C.complex)
        kv_matmul_complex(c, a, b);
    else
        kv_matmul_real(c, a, b);
    EXPECT_EQ(kv_vm.error_word, 0);
    C.v.assign(kv_real(c), kv_real(c) + C.r * C.c * (C.complex ? 2 : 1));
    kv_free_value(a);
    kv_free_value(b);
    kv_free_value(c);
    return C;
}

struct xorshift {
    uint64_t x = 0x9E3779B97F4A7C15ull;
    double operator()()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<double>(x >> 11) * 0x1p-53 - 0.5;
    }
};

// What a case puts into the operands besides random numbers.
enum special {
    PLAIN,       // random numbers only
    ZEROS,       // exact and negative zeros in A (a whole zero row too) and B
    MISSING,     // a missing value in a row of A and in a column of B
    OVERFLOW,    // large elements whose products overflow
    NONFINITE_B, // -infinity and a NaN in B facing zero multipliers of A
                 // (+infinity counts as missing)
    NAN_A,       // a NaN in A (complex products test both operands)
};

mat make(int64_t r, int64_t c, bool complex, xorshift &u)
{
    mat m;
    m.r = r;
    m.c = c;
    m.complex = complex;
    m.v.resize(static_cast<size_t>(r * c * (complex ? 2 : 1)));
    for (double &x : m.v) x = u();
    return m;
}

void mark(mat *A, mat *B, special s, xorshift &u)
{
    const int64_t n = A->c;
    switch (s) {
    case PLAIN: break;
    case ZEROS:
        for (size_t k = 0; k < A->v.size(); k += 7) A->v[k] = (k / 7) % 2 ? 0.0 : -0.0;
        for (int64_t k = 0; k < n; ++k) A->re()[(A->r / 2) * n + k] = 0;
        for (size_t k = 3; k < B->v.size(); k += 11) B->v[k] = -0.0;
        break;
    case MISSING:
        A->re()[(A->r - 1) * n + n / 3] = M;
        B->re()[(n / 2) * B->c + B->c - 1] = M + 1e300;  // a lettered missing value
        break;
    case OVERFLOW:
        for (size_t k = 0; k < A->v.size(); k += 13) A->v[k] = 1e300 * (1 + u());
        for (size_t k = 0; k < B->v.size(); k += 17) B->v[k] = -1e300 * (1 + u());
        break;
    case NONFINITE_B:
        for (int64_t i = 0; i < A->r; i += 2) A->re()[i * n + 1] = 0;
        if (A->complex)
            for (int64_t i = 0; i < A->r; i += 2) A->im()[i * n + 1] = 0;
        B->re()[1 * B->c + B->c / 2] = -std::numeric_limits<double>::infinity();
        B->re()[1 * B->c] = std::numeric_limits<double>::quiet_NaN();
        break;
    case NAN_A:
        A->v[A->v.size() / 2] = std::numeric_limits<double>::quiet_NaN();
        break;
    }
}

class KvMatmulTiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kv_stack_init());
        procs_ = par_processors();
    }
    void TearDown() override { par_set_processors(procs_); }
    int procs_ = 1;
};

TEST_F(KvMatmulTiles, EqualThePlainRowLoopBitForBitAtEveryProcessorsSetting)
{
    struct shape {
        int64_t r, n, c;
    };
    // Partial tiles at every edge; more than one block of k (256 real, 128
    // complex) and of columns (1024); whole tiles only; one row; one column.
    const shape shapes[] = {{37, 300, 1030}, {203, 131, 45}, {96, 256, 8}, {1, 700, 90}, {150, 90, 1}};
    const special specials[] = {PLAIN, ZEROS, MISSING, OVERFLOW, NONFINITE_B, NAN_A};
    // Real, complex times complex, complex times real, real times complex.
    const bool kinds[][2] = {{false, false}, {true, true}, {true, false}, {false, true}};
    xorshift u;
    for (const shape &sh : shapes)
        for (special sp : specials)
            for (const auto &kind : kinds) {
                mat A = make(sh.r, sh.n, kind[0], u), B = make(sh.n, sh.c, kind[1], u);
                mark(&A, &B, sp, u);
                const mat want = plain_product(A, B);
                for (int p : {1, 3, 8}) {
                    SCOPED_TRACE(std::to_string(sh.r) + " x " + std::to_string(sh.n) + " x " + std::to_string(sh.c) +
                                 ", case " + std::to_string(sp) + (kind[0] ? ", complex A" : "") +
                                 (kind[1] ? ", complex B" : "") + ", processors " + std::to_string(p));
                    par_set_processors(p);
                    const mat got = kernel_product(A, B);
                    ASSERT_EQ(got.v.size(), want.v.size());
                    int64_t differ = 0;
                    for (size_t k = 0; k < got.v.size(); ++k)
                        if (std::memcmp(&got.v[k], &want.v[k], sizeof(double)) != 0) ++differ;
                    EXPECT_EQ(differ, 0);
                }
            }
}

}  // namespace
