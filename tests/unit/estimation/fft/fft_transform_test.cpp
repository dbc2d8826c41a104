// The discrete Fourier transform kernel against numpy.fft (the values of
// tests/ref/fft_ref.py), run on variables of a dataset whose series starts
// after a few other observations: real and complex series of even and odd
// length, both directions, fewer frequencies than N; the properties that
// hold bit for bit (the mirrored upper half of a real series, the middle
// term of an even length); and, through the command, a Break during the
// sums leaving the dataset as it was; and the sums, split among threads,
// equal bit for bit a plain serial loop in the kernel's order at every
// processors setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/fft/fft_transform.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/parallel.h"
#include "platform/console.h"
#include "tests/unit/estimation/est_dataset_fixture.h"

namespace {

struct fft_ref_case {
    const char *name;
    int64_t n;
    double sign;
    int64_t m;
    const double *x;
    const double *y;
    const double *re;
    const double *im;
};

#include "tests/unit/estimation/fft/fft_ref.inc"

// Observations before and after the series, so that element 0 is not
// observation 1.
constexpr int64_t LEAD = 3, TRAIL = 2;

class FftKernel : public EstDataset {
protected:
    std::vector<double> re, im;

    // A dataset of LEAD + N + TRAIL observations holding the series, six
    // double variables for the kernel, and the kernel's m frequencies.
    int transform(const std::vector<double> &x, const std::vector<double> *y, double sign, int64_t m)
    {
        const int64_t N = static_cast<int64_t>(x.size());
        dataset_clear(1);
        if (dsa_add_obs(s, LEAD + N + TRAIL, 1)) return -1;
        const char *names[] = {"x", "y", "c", "sn", "f", "g", "re", "im"};
        for (const char *name : names)
            if (dsa_add_var(s, ST_DOUBLE, name, "%10.0g")) return -1;
        dsa_mirror_load(s);
        for (int64_t k = 0; k < N; ++k) {
            dsa_put_double(s, 1, static_cast<uint64_t>(LEAD + 1 + k), x[static_cast<size_t>(k)]);
            dsa_put_double(s, 2, static_cast<uint64_t>(LEAD + 1 + k), y ? (*y)[static_cast<size_t>(k)] : 99.0);
        }
        fft_vars v;
        v.x = 1;
        v.y = y ? 2 : 0;
        v.cos_tab = 3;
        v.sin_tab = 4;
        v.fold_re = 5;
        v.fold_im = 6;
        v.out_re = 7;
        v.out_im = 8;
        const int rc = fft_transform(LEAD + 1, N, sign, m, v);
        re.assign(static_cast<size_t>(m), 0.0);
        im.assign(static_cast<size_t>(m), 0.0);
        for (int64_t f = 0; f < m; ++f) {
            re[static_cast<size_t>(f)] = dsa_get_double(s, 7, static_cast<uint64_t>(LEAD + 1 + f));
            im[static_cast<size_t>(f)] = dsa_get_double(s, 8, static_cast<uint64_t>(LEAD + 1 + f));
        }
        return rc;
    }
};

double max_abs(const std::vector<double> &a, const std::vector<double> &b)
{
    double big = 0;
    for (size_t k = 0; k < a.size(); ++k) big = std::max(big, std::abs(std::complex<double>(a[k], b[k])));
    return big;
}

TEST_F(FftKernel, AgreesWithNumpy)
{
    for (const fft_ref_case &c : fft_ref_cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> x(c.x, c.x + c.n);
        std::vector<double> y;
        if (c.y) y.assign(c.y, c.y + c.n);
        ASSERT_EQ(transform(x, c.y ? &y : nullptr, c.sign, c.m), 0);
        const std::vector<double> want_re(c.re, c.re + c.m), want_im(c.im, c.im + c.m);
        // The long random series is held to 1e-11 of its largest magnitude,
        // the short ones to 1e-12.
        const double tol = (c.n >= 100 ? 1e-11 : 1e-12) * max_abs(want_re, want_im);
        for (int64_t f = 0; f < c.m; ++f) {
            EXPECT_NEAR(re[static_cast<size_t>(f)], want_re[static_cast<size_t>(f)], tol) << "frequency " << f;
            EXPECT_NEAR(im[static_cast<size_t>(f)], want_im[static_cast<size_t>(f)], tol) << "frequency " << f;
        }
        // The cells after the m frequencies and around the series are not
        // the kernel's to write.
        const int64_t N = c.n;
        for (int64_t i : {int64_t{1}, LEAD, LEAD + N + 1, LEAD + N + TRAIL})
            EXPECT_TRUE(double_is_missing(dsa_get_double(s, 7, static_cast<uint64_t>(i)))) << i;
        if (c.m < N) EXPECT_TRUE(double_is_missing(dsa_get_double(s, 7, static_cast<uint64_t>(LEAD + 1 + c.m))));
    }
}

TEST_F(FftKernel, TwoPointsKeepTheTinySineOfTheMiddleTerm)
{
    // Frequency 1 of (1, 2): the twiddle of index 1 = h is cos(pi) and
    // -sin(pi) as computed in double precision, so the imaginary part is
    // 4 x -sin(pi), about -4.9e-16, not 0.
    ASSERT_EQ(transform({1.0, 2.0}, nullptr, -1.0, 2), 0);
    EXPECT_EQ(re[0], 3.0);
    EXPECT_EQ(im[0], 0.0);
    EXPECT_EQ(re[1], -1.0);
    EXPECT_EQ(im[1], 4.0 * -std::sin(6.283185307179586 / 2));
    EXPECT_LT(im[1], -4.8e-16);
    EXPECT_GT(im[1], -5.0e-16);
}

TEST_F(FftKernel, UpperHalfOfARealSeriesMirrorsTheLowerBitForBit)
{
    for (int64_t N : {7, 8, 1000}) {
        SCOPED_TRACE(N);
        std::vector<double> x(fft_ref_random_real_1000_x, fft_ref_random_real_1000_x + N);
        for (double sign : {-1.0, 1.0}) {
            ASSERT_EQ(transform(x, nullptr, sign, N), 0);
            for (int64_t f = N / 2 + 1; f < N; ++f) {
                const size_t a = static_cast<size_t>(f), b = static_cast<size_t>(N - f);
                EXPECT_EQ(std::memcmp(&re[a], &re[b], sizeof(double)), 0) << f;
                const double flipped = -im[b];
                EXPECT_EQ(std::memcmp(&im[a], &flipped, sizeof(double)), 0) << f;
            }
        }
    }
}

TEST_F(FftKernel, InverseOfTheForwardTransformIsNTimesTheSeries)
{
    for (int64_t N : {2, 7, 8, 999}) {
        SCOPED_TRACE(N);
        const std::vector<double> x(fft_ref_random_complex_999_inverse_x, fft_ref_random_complex_999_inverse_x + N);
        const std::vector<double> y(fft_ref_random_complex_999_inverse_y, fft_ref_random_complex_999_inverse_y + N);
        for (bool complex : {false, true}) {
            ASSERT_EQ(transform(x, complex ? &y : nullptr, -1.0, N), 0);
            const std::vector<double> fre = re, fim = im;
            ASSERT_EQ(transform(fre, &fim, 1.0, N), 0);
            const double tol = 1e-12 * max_abs(re, im);
            for (int64_t k = 0; k < N; ++k) {
                const size_t i = static_cast<size_t>(k);
                EXPECT_NEAR(re[i], static_cast<double>(N) * x[i], tol) << k;
                EXPECT_NEAR(im[i], complex ? static_cast<double>(N) * y[i] : 0.0, tol) << k;
            }
        }
    }
}

TEST_F(FftKernel, OneFrequencyIsTheSumOfTheSeries)
{
    const std::vector<double> x = {0.5, 1.25, -2.0, 4.0, 3.5, -0.25};
    const std::vector<double> y = {1.0, 2.0, 3.0, -4.0, 0.5, 0.25};
    ASSERT_EQ(transform(x, nullptr, -1.0, 1), 0);
    EXPECT_EQ(re[0], 7.0);
    EXPECT_EQ(im[0], 0.0);
    ASSERT_EQ(transform(x, &y, 1.0, 1), 0);
    EXPECT_EQ(re[0], 7.0);
    EXPECT_EQ(im[0], 2.75);
    // Odd length: no middle term to take off.
    ASSERT_EQ(transform({1.0, 2.0, 4.0}, nullptr, -1.0, 1), 0);
    EXPECT_EQ(re[0], 7.0);
}

// The transform summed by a plain serial loop: the tables, the folding,
// each frequency's sums in ascending steps, the middle correction and the
// mirrored upper half, written out directly on arrays.
void plain_transform(const std::vector<double> &x, const std::vector<double> *y, double sign, int64_t m,
                     std::vector<double> *re, std::vector<double> *im)
{
    const int64_t N = static_cast<int64_t>(x.size()), h = N / 2;
    const double w = 6.283185307179586 / static_cast<double>(N);
    std::vector<double> C(N), S(N), F(N), G(N, 0.0);
    C[0] = 1;
    S[0] = 0;
    for (int64_t j = 1; j <= h; ++j) {
        const double c = std::cos(static_cast<double>(j) * w), sn = std::sin(static_cast<double>(j) * w) * sign;
        C[N - j] = c;
        S[N - j] = -sn;
        C[j] = c;
        S[j] = sn;
    }
    for (int64_t j = 1; j <= h; ++j) {
        F[N - j] = x[j] - x[N - j];
        F[j] = x[j] + x[N - j];
        if (y) {
            G[N - j] = (*y)[j] - (*y)[N - j];
            G[j] = (*y)[j] + (*y)[N - j];
        }
    }
    F[0] = x[0];
    G[0] = y ? (*y)[0] : 0.0;
    const bool even = N % 2 == 0;
    const int64_t q = !y && m > h + 1 ? h + 1 : m;
    re->assign(m, 0.0);
    im->assign(m, 0.0);
    for (int64_t f = 0; f < q; ++f) {
        double r = F[0], i = G[0], c = 1;
        int64_t p = 0;
        for (int64_t j = 1; j <= h; ++j) {
            p += f;
            if (p > N - 1) p -= N;
            c = C[p];
            const double sn = S[p];
            if (y) {
                const double dr = F[j] * c - G[N - j] * sn;
                const double di = F[N - j] * sn + G[j] * c;
                r = r + dr;
                i = i + di;
            } else {
                r = r + F[j] * c;
                i = i + F[N - j] * sn;
            }
        }
        if (even) {
            r = r - x[h] * c;
            if (y) i = i - (*y)[h] * c;
        }
        (*re)[f] = r;
        (*im)[f] = i;
    }
    for (int64_t f = q; f < m; ++f) {
        (*re)[f] = (*re)[N - f];
        (*im)[f] = -(*im)[N - f];
    }
}

TEST_F(FftKernel, SumsOnThreadsEqualThePlainSerialOrderBitForBit)
{
    struct shape {
        int64_t n, m;
        bool complex;
        double sign;
    };
    // Long enough to be split among threads (about a million inner steps
    // or more), even and odd lengths, powers of two and not (the twiddle
    // index wraps by a mask or by a subtraction), a real series completed
    // by symmetry, fewer frequencies than groups of threads would cover
    // evenly.
    const shape shapes[] = {{2048, 2048, false, -1.0}, {2049, 2049, false, 1.0}, {2048, 2048, true, -1.0},
                            {2049, 1999, true, 1.0},   {4096, 1027, false, -1.0}, {4097, 333, true, -1.0}};
    std::vector<double> x, y, want_re, want_im;
    uint64_t state = 0x2545F4914F6CDD1Dull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
    };
    for (const shape &c : shapes) {
        x.resize(static_cast<size_t>(c.n));
        y.resize(static_cast<size_t>(c.n));
        for (int64_t k = 0; k < c.n; ++k) {
            x[static_cast<size_t>(k)] = next();
            y[static_cast<size_t>(k)] = next() * 1e3;
        }
        plain_transform(x, c.complex ? &y : nullptr, c.sign, c.m, &want_re, &want_im);
        for (int procs : {1, 3, 8}) {
            SCOPED_TRACE("N " + std::to_string(c.n) + " m " + std::to_string(c.m) + (c.complex ? " complex" : " real") +
                         ", processors " + std::to_string(procs));
            par_set_processors(procs);
            const int rc = transform(x, c.complex ? &y : nullptr, c.sign, c.m);
            par_set_processors(1);
            ASSERT_EQ(rc, 0);
            int64_t differ = 0;
            for (int64_t f = 0; f < c.m; ++f) {
                const size_t k = static_cast<size_t>(f);
                if (std::memcmp(&re[k], &want_re[k], sizeof(double)) != 0 ||
                    std::memcmp(&im[k], &want_im[k], sizeof(double)) != 0)
                    ++differ;
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// The command, interrupted inside the sums (only the inner steps pump the
// window system here), returns 1 and leaves neither its variables nor a
// change of the dataset behind; the same command afterwards succeeds and
// counts as a change.
TEST_F(EstDataset, FftBreakDuringTheSumsLeavesTheDatasetAsBefore)
{
    run("set obs 3000");
    run("generate t = _n");
    run("generate x = sin(_n / 7)");
    run("sort t");
    ASSERT_EQ(char_set("_dta", "_TStvar", "t"), 0);
    const uint32_t K = s->K;
    data_changed_count() = 0;
    const uint32_t polltime = winpoll.polltime;
    const int32_t rate0 = winpoll.pollrate[0], rate1 = winpoll.pollrate[1];
    winpoll.polltime = 0;
    winpoll.pollrate[0] = 1000000000;
    winpoll.pollrate[1] = 1;
    winpoll.calls = 0;
    interp.breaks_enabled = 1;
    console_request_break();
    std::string shown;
    const int rc = test_run_line("fft x, generate(re im)", &shown);
    winpoll.polltime = polltime;
    winpoll.pollrate[0] = rate0;
    winpoll.pollrate[1] = rate1;
    interp.break_flag = 0;
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(s->K, K);
    EXPECT_EQ(data_changed_count(), 0);
    run("fft x, generate(re im)");
    EXPECT_EQ(s->K, K + 2);
    EXPECT_NE(data_changed_count(), 0);
}

}  // namespace
