// The direct discrete Fourier transform; see fft_transform.h.
#include "kernel/estimation/fft/fft_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/winhost/win_poll.h"

namespace {

// The double at byte offset off of a record.
inline double fft_load(const char *record, uint64_t off)
{
    double d;
    std::memcpy(&d, record + off, sizeof d);
    return d;
}

inline void fft_store(char *record, uint64_t off, double d) { std::memcpy(record + off, &d, sizeof d); }

// Element k of the series: observation first + k.
struct fft_series {
    dsa_store *s;
    int64_t first;
    char *at(int64_t k) const { return dsa_record(s, static_cast<uint64_t>(first + k)); }
    double number(int var, int64_t k) const
    {
        return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(first + k)));
    }
};

// The twiddle factors: C_0 = 1, S_0 = 0, and for j = 1 .. h the cosine and
// the signed sine of j w, mirrored to N - j with the sine negated. The
// mirror is written before the entry itself, so that for an even N the
// middle entry h keeps sign x sin(h w) (a tiny number, not 0).
int fft_tables(const fft_series &a, int64_t N, double sign, uint64_t oc, uint64_t os)
{
    const int64_t h = N / 2;
    const double w = 6.283185307179586 / static_cast<double>(N);
    char *r0 = a.at(0);
    fft_store(r0, oc, 1.0);
    fft_store(r0, os, 0.0);
    for (int64_t j = 1; j <= h; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp_break_flag();
        const double theta = static_cast<double>(j) * w;
        const double c = std::cos(theta);
        const double sn = std::sin(theta) * sign;
        char *mirror = a.at(N - j);
        fft_store(mirror, oc, c);
        fft_store(mirror, os, -sn);
        char *rj = a.at(j);
        fft_store(rj, oc, c);
        fft_store(rj, os, sn);
    }
    return 0;
}

// Folds the input variable into the work variable at offset of: for j = 1
// .. h with r = N - j, first F_r = x_j - x_r, then F_j = x_j + x_r (so an
// even N's middle entry ends as 2 x_h); F_0 = x_0.
int fft_fold(const fft_series &a, int64_t N, int var, uint64_t of)
{
    const int64_t h = N / 2;
    for (int64_t j = 1; j <= h; ++j) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp_break_flag();
        const int64_t r = N - j;
        const double xj = a.number(var, j);
        const double xr = a.number(var, r);
        fft_store(a.at(r), of, xj - xr);
        fft_store(a.at(j), of, xj + xr);
    }
    fft_store(a.at(0), of, a.number(var, 0));
    return 0;
}

}  // namespace

int fft_transform(int64_t first, int64_t N, double sign, int64_t m, const fft_vars &v)
{
    dsa_store *s = dsa_sys.cur;
    const fft_series a{s, first};
    const uint64_t oc = s->off[v.cos_tab - 1], os = s->off[v.sin_tab - 1];
    const uint64_t of = s->off[v.fold_re - 1], og = s->off[v.fold_im - 1];
    const uint64_t ore = s->off[v.out_re - 1], oim = s->off[v.out_im - 1];
    const bool complex = v.y != 0;
    const int64_t h = N / 2;
    const bool even = N % 2 == 0;

    if (int rc = fft_tables(a, N, sign, oc, os)) return rc;
    if (int rc = fft_fold(a, N, v.x, of)) return rc;
    if (complex) {
        if (int rc = fft_fold(a, N, v.y, og)) return rc;
    }
    // The middle element, counted twice by the folding, is taken off again
    // with the input values themselves.
    const double xh = even ? a.number(v.x, h) : 0.0;
    const double yh = even && complex ? a.number(v.y, h) : 0.0;
    const double F0 = fft_load(a.at(0), of);
    const double G0 = complex ? fft_load(a.at(0), og) : 0.0;

    const int64_t q = !complex && m > h + 1 ? h + 1 : m;
    // The inner steps are polled in runs: one poll call per run stands for
    // the run's steps, so the count between pumps is that of a poll per step.
    const int64_t run = std::max<int64_t>(1, winpoll.pollrate[1]);
    for (int64_t f = 0; f < q; ++f) {
        double re = F0;
        double im = G0;
        double c = 1.0;
        int64_t p = 0;
        for (int64_t j0 = 1; j0 <= h; j0 += run) {
            const int64_t j1 = std::min(h, j0 + run - 1);
            if (complex) {
                for (int64_t j = j0; j <= j1; ++j) {
                    p += f;
                    if (p > N - 1) p -= N;
                    const char *t = a.at(p);
                    c = fft_load(t, oc);
                    const double sn = fft_load(t, os);
                    const char *lo = a.at(j);
                    const char *hi = a.at(N - j);
                    const double dre = fft_load(lo, of) * c - fft_load(hi, og) * sn;
                    const double dim = fft_load(hi, of) * sn + fft_load(lo, og) * c;
                    re = re + dre;
                    im = im + dim;
                }
            } else {
                for (int64_t j = j0; j <= j1; ++j) {
                    p += f;
                    if (p > N - 1) p -= N;
                    const char *t = a.at(p);
                    c = fft_load(t, oc);
                    const double sn = fft_load(t, os);
                    re = re + fft_load(a.at(j), of) * c;
                    im = im + fft_load(a.at(N - j), of) * sn;
                }
            }
            win_poll_n(winpoll.pollrate[1], static_cast<int32_t>(j1 - j0 + 1));
            if (interp.break_flag) return interp_break_flag();
        }
        if (even) {
            re = re - xh * c;
            if (complex) im = im - yh * c;
        }
        char *out = a.at(f);
        fft_store(out, ore, re);
        fft_store(out, oim, im);
    }
    // A real series: the frequencies above h are the conjugates of those
    // below, copied with the sign of the imaginary part flipped.
    for (int64_t f = q; f < m; ++f) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp_break_flag();
        const char *src = a.at(N - f);
        char *dst = a.at(f);
        fft_store(dst, ore, fft_load(src, ore));
        fft_store(dst, oim, -fft_load(src, oim));
    }
    return 0;
}
