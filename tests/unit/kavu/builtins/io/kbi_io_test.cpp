// hash1() against an independent one-at-a-time hash, _fft()/_invfft()
// against numpy.fft (tests/ref/kavu_io_ref.py), their edge cases and
// argument checks, views as arguments, and the wrap of the temporary-name
// counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/kavu/builtins/io/kbi_fft.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/kavu/kv_test_statement.h"

namespace {

#include "tests/unit/kavu/builtins/io/kbi_io_ref.inc"

// NaN stands for a global that is absent, not real or not 1 x 1. As NaN equals nothing, EXPECT_EQ
// on the result then fails instead of reading a wrong element.
double global_real(const char *name)
{
    KavuValue *v = kv_find_global(name);
    if (!v || v->eltype != KV_REAL || v->rows != 1 || v->cols != 1) return NAN;
    return kv_real(v)[0];
}

// A complex 1 x n global made from interleaved (re, im) pairs.
KavuValue *complex_global(const char *name, const double *pairs, int64_t n)
{
    // C() makes the global complex, so its storage has room for 2n doubles: the n real parts
    // first, then the n imaginary parts. With n = 4 the pair k = 1 goes to d[1] and d[5].
    EXPECT_EQ(kv_test_run(std::string(name) + " = C(J(1, " + std::to_string(n) + ", 0))").rc, 0);
    KavuValue *v = kv_find_global(name);
    double *d = kv_real(v);
    for (int64_t k = 0; k < n; ++k) {
        d[k] = pairs[2 * k];
        d[n + k] = pairs[2 * k + 1];
    }
    return v;
}

}  // namespace

TEST(KavuIo, Hash1MatchesTheReference)
{
    ASSERT_TRUE(kv_stack_init());
    for (const io_hash_case &c : io_hash_cases) {
        ASSERT_EQ(kv_test_run(std::string("kioH = hash1(") + c.args + ")").rc, 0) << c.args;
        EXPECT_EQ(global_real("kioH"), c.expected) << c.args;
    }
}

TEST(KavuIo, Hash1EdgesAndChecks)
{
    ASSERT_TRUE(kv_stack_init());
    // A missing second or third argument counts as omitted. The second must be at least 1 and
    // below 2147483648: 2147483647.9 is accepted, 2147483648 gives 3300. The third takes 1 or 2,
    // which hash differently, and 3 gives 3300. The shape of a vector does not enter the hash, the
    // order of its elements does.
    const struct {
        const char *statement;
        int rc;
        const char *shown;
    } cases[] = {
        {"hash1(J(0, 0, .)) == 1 & hash1(\"\") == 1 & hash1(J(0, 3, \"\"), 7) == 1", 0, "1"},
        {"hash1(\"abc\", 1) == 1 & hash1(1, 1) == 1", 0, "1"},
        {"hash1(1, .) == hash1(1) & hash1(1, ., .) == hash1(1)", 0, "1"},
        {"hash1(1, ., 1) != hash1(1, ., 2) & hash1(\"abc\", ., 1) == hash1(\"abc\", ., 2)", 0, "1"},
        {"hash1((1, 2)) == hash1((1 \\ 2)) & hash1((1, 2)) != hash1((2, 1))", 0, "1"},
        {"hash1(\"abc\", 2147483647.9) <= 2147483647", 0, "1"},
        {"hash1(1, 0)", 3300, nullptr},
        {"hash1(1, -3)", 3300, nullptr},
        {"hash1(1, 2147483648)", 3300, nullptr},
        {"hash1(1, ., 3)", 3300, nullptr},
        {"hash1(1, \"a\")", 3253, nullptr},
        {"hash1(1, (1, 2))", 3204, nullptr},
        {"hash1(1, ., \"x\")", 3253, nullptr},
        {"hash1()", 3001, nullptr},
        {"hash1(1, 2, 1, 4)", 3001, nullptr},
    };
    for (const auto &c : cases) {
        const kv_outcome o = kv_test_run(c.statement);
        EXPECT_EQ(o.rc, c.rc) << c.statement;
        // The refused statements have a null shown, so only their return code is compared.
        if (c.shown) EXPECT_EQ(o.shown, std::string("  ") + c.shown + "\n") << c.statement;
    }
}

TEST(KavuIo, Hash1OfViewsEqualsHash1OfArrays)
{
    ASSERT_TRUE(kv_stack_init());
    dsa_store *store = test_dataset_start(3);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(dsa_add_var(store, ST_DOUBLE, "x", "%9.0g"), 0);
    ASSERT_EQ(dsa_add_var(store, 10, "s", "%10s"), 0);
    const char *s[] = {"ab", "", "cde"};
    for (uint64_t o = 1; o <= 3; ++o) {
        // Variables and observations count from 1, the C array from 0. The cells of x become 0.5,
        // 1 and 1.5, the literals that the views are compared with below.
        dsa_put_double(store, 1, o, 0.5 * static_cast<double>(o));
        dsa_put_str(store, 2, o, s[o - 1]);
    }
    // Builds a view of three observations by hand: the first word of its data is the variable, the
    // second the first observation. The name, level and reference count let the statements below
    // use it like any global.
    auto named_view = [](const char *name, int16_t type, uint64_t var) {
        KavuValue *v = kv_new_view(type, 1, 3, 1);
        uint64_t *e = static_cast<uint64_t *>(v->data);
        e[0] = var;
        e[1] = 1;
        kv_set_name(v, name);
        v->level = -1;
        v->refcount = 1;
    };
    named_view("kio_rv", KV_REAL, 1);
    named_view("kio_sv", KV_STRING, 2);
    EXPECT_EQ(kv_test_run("hash1(kio_rv) == hash1((0.5 \\ 1 \\ 1.5)) & hash1(kio_rv, 50, 1) == hash1((0.5, 1, 1.5), 50, 1)").shown,
              "  1\n");
    EXPECT_EQ(kv_test_run("hash1(kio_sv) == hash1((\"ab\" \\ \"\" \\ \"cde\"))").shown, "  1\n");
    dsa_destroy(store);
}

TEST(KavuIo, FftMatchesNumpy)
{
    ASSERT_TRUE(kv_stack_init());
    double scale = 0;
    // The largest modulus among the expected values. The tolerance is taken from it and not from
    // each element, since rounding errors in a transform follow the size of the whole vector and
    // an element near zero would fail a relative test.
    for (int k = 0; k < io_fft_n; ++k) scale = std::fmax(scale, std::hypot(io_fft_pos[2 * k], io_fft_pos[2 * k + 1]));
    const struct {
        const char *call;
        const double *expected;
        // The inverse divides by the length, so its tolerance is divided by io_fft_n as well.
        double tol;
    } cases[] = {{"_fft(kioX)", io_fft_pos, 1e-12 * scale}, {"_invfft(kioX)", io_fft_neg, 1e-12 * scale / io_fft_n}};
    for (const auto &c : cases) {
        // Both calls overwrite kioX with their result, so the input is built again for each case.
        complex_global("kioX", io_fft_in, io_fft_n);
        ASSERT_EQ(kv_test_run(c.call).rc, 0) << c.call;
        const double *d = kv_real(kv_find_global("kioX"));
        for (int k = 0; k < io_fft_n; ++k) {
            EXPECT_NEAR(d[k], c.expected[2 * k], c.tol) << c.call << " element " << k;
            EXPECT_NEAR(d[io_fft_n + k], c.expected[2 * k + 1], c.tol) << c.call << " element " << k;
        }
    }
}

TEST(KavuIo, FftEdgesAndChecks)
{
    ASSERT_TRUE(kv_stack_init());
    // The accepted lengths are 0, 1 and 4; 3, 6 and a 2 x 2 matrix give 3200, and a real vector
    // gives 3252. The unit at the second place becomes 1, 1i, -1, -1i, which fixes the sign: the
    // forward transform has a positive exponent. One missing element makes the four results
    // missing. The 1e-20i case expects an imaginary part of exactly 0, not merely a small one.
    const struct {
        const char *setup;
        const char *call;
        int rc;
        const char *check;  // shown as "  1" when it holds
    } cases[] = {
        {"kioX = C((1, 0, 0, 0))", "_fft(kioX)", 0, "kioX == C((1, 1, 1, 1))"},
        {"kioX = C((0 \\ 1 \\ 0 \\ 0))", "_fft(kioX)", 0, "mreldif(kioX, (1 \\ 1i \\ -1 \\ -1i)) < 1e-15"},
        {"kioX = C(2)", "_fft(kioX)", 0, "kioX == C(2)"},
        {"kioX = 1 + 1e-20i", "_invfft(kioX)", 0, "Im(kioX) == 0 & Re(kioX) == 1"},
        {"kioX = J(0, 0, C(0))", "_fft(kioX)", 0, "rows(kioX) == 0 & iscomplex(kioX)"},
        {"kioX = C((1, ., 3, 4))", "_fft(kioX)", 0, "missing(kioX) == 4"},
        {"kioX = C((1, 2, 3))", "_fft(kioX)", 3200, nullptr},
        {"kioX = C((1, 2, 3, 4, 5, 6))", "_invfft(kioX)", 3200, nullptr},
        {"kioX = C((1, 2 \\ 3, 4))", "_fft(kioX)", 3200, nullptr},
        {"kioX = (1, 2)", "_fft(kioX)", 3252, nullptr},
        {"kioX = C((1, 2))", "_fft(kioX, kioX)", 3001, nullptr},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(kv_test_run(c.setup).rc, 0) << c.setup;
        EXPECT_EQ(kv_test_run(c.call).rc, c.rc) << c.setup;
        if (c.check) EXPECT_EQ(kv_test_run(c.check).shown, "  1\n") << c.setup;
    }
}

TEST(KavuIo, InverseOfTheTransformGivesExactZeros)
{
    ASSERT_TRUE(kv_stack_init());
    ASSERT_EQ(kv_test_run("kioY = C((3, 1, 4, 1, 5, 9, 2, 6))").rc, 0);
    // kioY keeps the input for the comparison, as the two transforms replace kioX in place.
    ASSERT_EQ(kv_test_run("kioX = kioY").rc, 0);
    ASSERT_EQ(kv_test_run("_fft(kioX)").rc, 0);
    ASSERT_EQ(kv_test_run("_invfft(kioX)").rc, 0);
    // The input is real, so the imaginary parts must come back as exact zeros, without rounding
    // residue; the real parts need only agree to 1e-14.
    EXPECT_EQ(kv_test_run("all(Im(kioX) :== 0) & mreldif(Re(kioX), Re(kioY)) < 1e-14").shown, "  1\n");
}

TEST(KavuIo, FftStopsAtBreak)
{
    double re[8] = {1, 2, 3, 4, 5, 6, 7, 8}, im[8] = {};
    // A callback that returns true ends the transform with status 1; with a null callback there is
    // nothing to ask and it runs through to 0.
    EXPECT_EQ(kbi_fft_inplace(re, im, 8, 1.0, [] { return true; }), 1);
    EXPECT_EQ(kbi_fft_inplace(re, im, 8, 1.0, nullptr), 0);
    // The first element of the transform is the plain sum of the input, 1 + 2 + ... + 8 = 36.
    EXPECT_EQ(re[0], 36);
}

TEST(KavuIo, TemporaryNamesWrapToOne)
{
    ASSERT_TRUE(kv_stack_init());
    // The counter belongs to the shared interpreter state, so it is saved here and put back at the
    // end for the tests that follow.
    const int32_t saved = interp.tempfile_count;
    // One step below the wrap: the first name uses the last value of the counter, the second
    // already the restarted one.
    interp.tempfile_count = TEMP_FILE_WRAP - 1;
    ASSERT_EQ(kv_test_run("kioA = tmpfilename()").rc, 0);
    ASSERT_EQ(kv_test_run("kioB = tmpfilename()").rc, 0);
    // 1,544,000,000 in six base-34 digits, then the counter starts at 1.
    EXPECT_EQ(kv_test_run("substr(kioA, -10, 10)").shown, "  xxdi4o.tmp\n");
    // The last ten characters are the six digits and ".tmp", which leaves the directory in front
    // out of the comparison. Digits above 9 are the letters a to x for 10 to 33, so the final o of
    // the first name is 24.
    EXPECT_EQ(kv_test_run("substr(kioB, -10, 10)").shown, "  000001.tmp\n");
    EXPECT_EQ(interp.tempfile_count, 1);
    interp.tempfile_count = saved;
}

TEST(KavuIo, ViewsOfOperatedVariablesAreRefused)
{
    ASSERT_TRUE(kv_stack_init());
    kv_view_ops *d = kv_view_ops_new(nullptr);
    ASSERT_NE(d, nullptr);
    // A view of kind 3, unlike the kind 1 used for plain variables above: its first data word
    // holds the pointer to the operations, copied bytewise into the integer slot, where a kind 1
    // view has the variable number.
    KavuValue *v = kv_new_view(KV_REAL, 3, 1, 1);
    uint64_t *e = static_cast<uint64_t *>(v->data);
    std::memcpy(&e[0], &d, sizeof d);
    e[1] = 1;
    e[2] = 1;
    kv_set_name(v, "kio_tv");
    v->level = -1;
    v->refcount = 1;
    // The view takes the place of a different argument in turn: file handle, mode, count, offset,
    // origin and the two options of hash1. The expected code is 3206 throughout, so no file has to
    // exist or be open for these calls.
    for (const char *statement : {"_fopen(\"kio_none.txt\", \"r\", kio_tv)", "fread(kio_tv, 1)", "_fread(1, kio_tv)",
                                  "fseek(kio_tv, 0, 0)", "_fseek(1, 0, kio_tv)", "hash1(1, kio_tv)",
                                  "hash1(1, ., kio_tv)"})
        EXPECT_EQ(kv_test_run(statement).rc, 3206) << statement;
}
