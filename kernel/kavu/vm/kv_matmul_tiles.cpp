// Kavu's matrix products by tiles: see the header.
//
// The blocking: for each block of NB columns of C, for each block of KC
// values of k in ascending order, the block of B is copied into panels of
// a tile's width (each panel k by k), and for each block of MC rows the
// block of A into panels of a tile's height; a tile of C is then loaded
// into registers (or started at 0 for the first block of k), takes the
// products of the block's k in order and is stored again. So every
// element of C runs through k = 0 .. n - 1 in order, one rounded product
// and one rounded addition at a time, as in the row loop.
#include "kernel/kavu/vm/kv_matmul_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/interp_state.h"

// The AVX2 tiles: x86-64 with GCC, whose target attribute lets the
// always-inline tile templates take the broadcast below inside an AVX2
// function (clang wants every function on the way to carry the target; its
// builds take the plain tiles, which give the same sums).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KV_TILES_AVX2 1
#else
#define KV_TILES_AVX2 0
#endif

namespace {

// Four doubles, added and multiplied elementwise, each element rounded as
// a scalar operation is (the file is compiled without contraction).
typedef double kv4 __attribute__((vector_size(32)));

inline kv4 load4(const double *p)
{
    kv4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(double *p, kv4 v) { std::memcpy(p, &v, sizeof v); }

// A double copied into the four elements: by the compiler's own choice of
// instructions...
struct splat_plain {
    static kv4 at(const double *p)
    {
        const double x = *p;
        return kv4{x, x, x, x};
    }
};

#if KV_TILES_AVX2
// ... or, with AVX2, always as one broadcast load: left to itself the
// compiler merges neighbouring broadcasts into a wide load and shuffles,
// which take the arithmetic units the tiles need.
struct splat_avx2 {
    __attribute__((always_inline)) static kv4 at(const double *p)
    {
        kv4 v;
        __asm__("vbroadcastsd %1, %0" : "=x"(v) : "m"(*p));
        return v;
    }
};
#endif

constexpr int64_t KC = 256;   // values of k in a block (real)
constexpr int64_t KCZ = 128;  // the same for complex products
constexpr int64_t MC = 96;    // rows of C in a block: a multiple of both tile heights
constexpr int64_t NB = 1024;  // columns of C in a block: a multiple of both tile widths

constexpr int RMR = 6, RNR = 8;  // real tiles: rows, columns
constexpr int ZMR = 4, ZNR = 4;  // complex tiles

// A thread's copies of the blocks of A and B; false when the memory
// cannot be had.
struct tile_space {
    std::unique_ptr<double[]> a, b;
    bool get(int64_t na, int64_t nb)
    {
        a.reset(new (std::nothrow) double[static_cast<size_t>(na)]);
        b.reset(new (std::nothrow) double[static_cast<size_t>(nb)]);
        return a && b;
    }
};

// Between blocks of rows: the caller's thread pumps the window layer as
// `rows` per-row polls would; every thread stops once Break is pending.
bool tiles_stop(bool first, int64_t rows)
{
    if (first) win_poll_n(winpoll.pollrate[0], static_cast<int32_t>(rows));
    return interp.break_flag != 0;
}

// ---- real products

// B[k0 .. k0 + kb - 1, j0 .. j0 + jb - 1] as panels of RNR columns (zeros
// past the last column): element (k, j) of panel p at p*kb*RNR + k*RNR + j.
void real_pack_b(double *bp, const double *b, int64_t nc, int64_t k0, int64_t kb, int64_t j0, int64_t jb)
{
    for (int64_t jr = 0; jr < jb; jr += RNR) {
        double *panel = bp + (jr / RNR) * kb * RNR;
        const int64_t w = std::min<int64_t>(RNR, jb - jr);
        for (int64_t k = 0; k < kb; ++k) {
            const double *src = b + (k0 + k) * nc + j0 + jr;
            double *dst = panel + k * RNR;
            int64_t j = 0;
            for (; j < w; ++j) dst[j] = src[j];
            for (; j < RNR; ++j) dst[j] = 0;
        }
    }
}

// A[i0 .. i0 + ib - 1, k0 .. k0 + kb - 1] as panels of RMR rows (zeros
// past the last row): element (i, k) of panel p at p*kb*RMR + k*RMR + i.
void real_pack_a(double *ap, const double *a, int64_t n, int64_t i0, int64_t ib, int64_t k0, int64_t kb)
{
    for (int64_t ir = 0; ir < ib; ir += RMR) {
        double *panel = ap + (ir / RMR) * kb * RMR;
        const int64_t h = std::min<int64_t>(RMR, ib - ir);
        for (int64_t i = 0; i < RMR; ++i) {
            if (i < h) {
                const double *src = a + (i0 + ir + i) * n + k0;
                for (int64_t k = 0; k < kb; ++k) panel[k * RMR + i] = src[k];
            } else {
                for (int64_t k = 0; k < kb; ++k) panel[k * RMR + i] = 0;
            }
        }
    }
}

// One RMR x RNR tile at ct (row stride ldc): from 0 when zero, else from
// its contents, plus the kb products of the panels in order of k.
template <typename Splat>
__attribute__((always_inline)) inline void real_tile(int64_t kb, const double *ap, const double *bp, double *ct,
                                                     int64_t ldc, bool zero)
{
    kv4 c0[RMR], c1[RMR];
#pragma GCC unroll 8
    for (int i = 0; i < RMR; ++i) {
        c0[i] = zero ? kv4{} : load4(ct + i * ldc);
        c1[i] = zero ? kv4{} : load4(ct + i * ldc + 4);
    }
    for (int64_t k = 0; k < kb; ++k) {
        const kv4 b0 = load4(bp + k * RNR), b1 = load4(bp + k * RNR + 4);
#pragma GCC unroll 8
        for (int i = 0; i < RMR; ++i) {
            const kv4 x = Splat::at(ap + k * RMR + i);
            c0[i] = c0[i] + x * b0;
            c1[i] = c1[i] + x * b1;
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < RMR; ++i) {
        store4(ct + i * ldc, c0[i]);
        store4(ct + i * ldc + 4, c1[i]);
    }
}

// The tiles of one block of C: rows i0 .. i0 + ib - 1 and columns j0 ..
// j0 + jb - 1 of C (row stride nc), from the packed blocks. Partial tiles
// at the edges go through a full tile of scratch.
template <typename Splat>
__attribute__((always_inline)) inline void real_block_with(const double *ap, const double *bp, int64_t kb, double *c,
                                                           int64_t nc, int64_t i0, int64_t ib, int64_t j0, int64_t jb,
                                                           bool zero)
{
    for (int64_t jr = 0; jr < jb; jr += RNR) {
        const double *bpanel = bp + (jr / RNR) * kb * RNR;
        const int64_t w = std::min<int64_t>(RNR, jb - jr);
        for (int64_t ir = 0; ir < ib; ir += RMR) {
            const double *apanel = ap + (ir / RMR) * kb * RMR;
            const int64_t h = std::min<int64_t>(RMR, ib - ir);
            double *ct = c + (i0 + ir) * nc + j0 + jr;
            if (h == RMR && w == RNR) {
                real_tile<Splat>(kb, apanel, bpanel, ct, nc, zero);
                continue;
            }
            double t[RMR * RNR] = {};
            if (!zero)
                for (int64_t i = 0; i < h; ++i)
                    for (int64_t j = 0; j < w; ++j) t[i * RNR + j] = ct[i * nc + j];
            real_tile<Splat>(kb, apanel, bpanel, t, RNR, false);
            for (int64_t i = 0; i < h; ++i)
                for (int64_t j = 0; j < w; ++j) ct[i * nc + j] = t[i * RNR + j];
        }
    }
}

// ---- complex products

// B as panels of ZNR columns, per k the ZNR real parts then the ZNR
// imaginary parts (zeros for a real B and past the last column).
void complex_pack_b(double *bp, const double *bre, const double *bim, int64_t nc, int64_t k0, int64_t kb,
                    int64_t j0, int64_t jb)
{
    for (int64_t jr = 0; jr < jb; jr += ZNR) {
        double *panel = bp + (jr / ZNR) * kb * 2 * ZNR;
        const int64_t w = std::min<int64_t>(ZNR, jb - jr);
        for (int64_t k = 0; k < kb; ++k) {
            const int64_t at = (k0 + k) * nc + j0 + jr;
            double *dst = panel + k * 2 * ZNR;
            for (int64_t j = 0; j < ZNR; ++j) {
                dst[j] = j < w ? bre[at + j] : 0;
                dst[ZNR + j] = j < w && bim ? bim[at + j] : 0;
            }
        }
    }
}

// A as panels of ZMR rows, per k each row's real part then its imaginary
// part (zeros for a real A and past the last row).
void complex_pack_a(double *ap, const double *are, const double *aim, int64_t n, int64_t i0, int64_t ib, int64_t k0,
                    int64_t kb)
{
    for (int64_t ir = 0; ir < ib; ir += ZMR) {
        double *panel = ap + (ir / ZMR) * kb * 2 * ZMR;
        const int64_t h = std::min<int64_t>(ZMR, ib - ir);
        for (int64_t i = 0; i < ZMR; ++i) {
            const int64_t at = (i0 + ir + i) * n + k0;
            for (int64_t k = 0; k < kb; ++k) {
                panel[k * 2 * ZMR + 2 * i] = i < h ? are[at + k] : 0;
                panel[k * 2 * ZMR + 2 * i + 1] = i < h && aim ? aim[at + k] : 0;
            }
        }
    }
}

// One ZMR x ZNR complex tile (planes at cr and ci, row stride ldc): the
// real part adds x re(B) - y im(B), the imaginary part x im(B) + y re(B),
// each pair formed first, as the row loop does.
template <typename Splat>
__attribute__((always_inline)) inline void complex_tile(int64_t kb, const double *ap, const double *bp, double *cr,
                                                        double *ci, int64_t ldc, bool zero)
{
    kv4 r[ZMR], m[ZMR];
#pragma GCC unroll 8
    for (int i = 0; i < ZMR; ++i) {
        r[i] = zero ? kv4{} : load4(cr + i * ldc);
        m[i] = zero ? kv4{} : load4(ci + i * ldc);
    }
    for (int64_t k = 0; k < kb; ++k) {
        const kv4 br = load4(bp + k * 2 * ZNR), bi = load4(bp + k * 2 * ZNR + ZNR);
#pragma GCC unroll 8
        for (int i = 0; i < ZMR; ++i) {
            const kv4 x = Splat::at(ap + k * 2 * ZMR + 2 * i), y = Splat::at(ap + k * 2 * ZMR + 2 * i + 1);
            r[i] = r[i] + (x * br - y * bi);
            m[i] = m[i] + (x * bi + y * br);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < ZMR; ++i) {
        store4(cr + i * ldc, r[i]);
        store4(ci + i * ldc, m[i]);
    }
}

template <typename Splat>
__attribute__((always_inline)) inline void complex_block_with(const double *ap, const double *bp, int64_t kb,
                                                              double *cre, double *cim, int64_t nc, int64_t i0,
                                                              int64_t ib, int64_t j0, int64_t jb, bool zero)
{
    for (int64_t jr = 0; jr < jb; jr += ZNR) {
        const double *bpanel = bp + (jr / ZNR) * kb * 2 * ZNR;
        const int64_t w = std::min<int64_t>(ZNR, jb - jr);
        for (int64_t ir = 0; ir < ib; ir += ZMR) {
            const double *apanel = ap + (ir / ZMR) * kb * 2 * ZMR;
            const int64_t h = std::min<int64_t>(ZMR, ib - ir);
            const int64_t at = (i0 + ir) * nc + j0 + jr;
            if (h == ZMR && w == ZNR) {
                complex_tile<Splat>(kb, apanel, bpanel, cre + at, cim + at, nc, zero);
                continue;
            }
            double tr[ZMR * ZNR] = {}, ti[ZMR * ZNR] = {};
            if (!zero)
                for (int64_t i = 0; i < h; ++i)
                    for (int64_t j = 0; j < w; ++j) {
                        tr[i * ZNR + j] = cre[at + i * nc + j];
                        ti[i * ZNR + j] = cim[at + i * nc + j];
                    }
            complex_tile<Splat>(kb, apanel, bpanel, tr, ti, ZNR, false);
            for (int64_t i = 0; i < h; ++i)
                for (int64_t j = 0; j < w; ++j) {
                    cre[at + i * nc + j] = tr[i * ZNR + j];
                    cim[at + i * nc + j] = ti[i * ZNR + j];
                }
        }
    }
}

// The blocks, with AVX2 where the processor has it.
void real_block_plain(const double *ap, const double *bp, int64_t kb, double *c, int64_t nc, int64_t i0, int64_t ib,
                      int64_t j0, int64_t jb, bool zero)
{
    real_block_with<splat_plain>(ap, bp, kb, c, nc, i0, ib, j0, jb, zero);
}

void complex_block_plain(const double *ap, const double *bp, int64_t kb, double *cre, double *cim, int64_t nc,
                         int64_t i0, int64_t ib, int64_t j0, int64_t jb, bool zero)
{
    complex_block_with<splat_plain>(ap, bp, kb, cre, cim, nc, i0, ib, j0, jb, zero);
}

#if KV_TILES_AVX2
__attribute__((target("avx2"))) void real_block_avx2(const double *ap, const double *bp, int64_t kb, double *c,
                                                     int64_t nc, int64_t i0, int64_t ib, int64_t j0, int64_t jb,
                                                     bool zero)
{
    real_block_with<splat_avx2>(ap, bp, kb, c, nc, i0, ib, j0, jb, zero);
}

__attribute__((target("avx2"))) void complex_block_avx2(const double *ap, const double *bp, int64_t kb, double *cre,
                                                        double *cim, int64_t nc, int64_t i0, int64_t ib, int64_t j0,
                                                        int64_t jb, bool zero)
{
    complex_block_with<splat_avx2>(ap, bp, kb, cre, cim, nc, i0, ib, j0, jb, zero);
}

bool has_avx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

void real_block(const double *ap, const double *bp, int64_t kb, double *c, int64_t nc, int64_t i0, int64_t ib,
                int64_t j0, int64_t jb, bool zero)
{
#if KV_TILES_AVX2
    if (has_avx2()) return real_block_avx2(ap, bp, kb, c, nc, i0, ib, j0, jb, zero);
#endif
    real_block_plain(ap, bp, kb, c, nc, i0, ib, j0, jb, zero);
}

void complex_block(const double *ap, const double *bp, int64_t kb, double *cre, double *cim, int64_t nc, int64_t i0,
                   int64_t ib, int64_t j0, int64_t jb, bool zero)
{
#if KV_TILES_AVX2
    if (has_avx2()) return complex_block_avx2(ap, bp, kb, cre, cim, nc, i0, ib, j0, jb, zero);
#endif
    complex_block_plain(ap, bp, kb, cre, cim, nc, i0, ib, j0, jb, zero);
}

}  // namespace

bool kv_tiles_all_finite(const double *x, int64_t count)
{
    for (int64_t k = 0; k < count; ++k)
        if (!std::isfinite(x[k])) return false;
    return true;
}

int kv_tiles_real(double *c, const double *a, const double *b, int64_t n, int64_t nc, int64_t lo, int64_t hi,
                  bool first)
{
    tile_space w;
    const int64_t kc = std::min<int64_t>(KC, std::max<int64_t>(n, 1));
    const int64_t jn = std::min<int64_t>(NB, (nc + RNR - 1) / RNR * RNR);
    if (!w.get(MC * kc, kc * jn)) return -1;
    if (n == 0) {
        for (int64_t i = lo; i < hi; ++i) std::fill(c + i * nc, c + (i + 1) * nc, 0.0);
        return 0;
    }
    for (int64_t j0 = 0; j0 < nc; j0 += NB) {
        const int64_t jb = std::min(NB, nc - j0);
        for (int64_t k0 = 0; k0 < n; k0 += KC) {
            const int64_t kb = std::min(KC, n - k0);
            real_pack_b(w.b.get(), b, nc, k0, kb, j0, jb);
            for (int64_t i0 = lo; i0 < hi; i0 += MC) {
                const int64_t ib = std::min(MC, hi - i0);
                if (tiles_stop(first, ib)) return 1;
                real_pack_a(w.a.get(), a, n, i0, ib, k0, kb);
                real_block(w.a.get(), w.b.get(), kb, c, nc, i0, ib, j0, jb, k0 == 0);
            }
        }
    }
    return 0;
}

int kv_tiles_complex(double *cre, double *cim, const double *are, const double *aim, const double *bre,
                     const double *bim, int64_t n, int64_t nc, int64_t lo, int64_t hi, bool first)
{
    tile_space w;
    const int64_t kc = std::min<int64_t>(KCZ, std::max<int64_t>(n, 1));
    const int64_t jn = std::min<int64_t>(NB, (nc + ZNR - 1) / ZNR * ZNR);
    if (!w.get(2 * MC * kc, 2 * kc * jn)) return -1;
    if (n == 0) {
        for (int64_t i = lo; i < hi; ++i) {
            std::fill(cre + i * nc, cre + (i + 1) * nc, 0.0);
            std::fill(cim + i * nc, cim + (i + 1) * nc, 0.0);
        }
        return 0;
    }
    for (int64_t j0 = 0; j0 < nc; j0 += NB) {
        const int64_t jb = std::min(NB, nc - j0);
        for (int64_t k0 = 0; k0 < n; k0 += KCZ) {
            const int64_t kb = std::min(KCZ, n - k0);
            complex_pack_b(w.b.get(), bre, bim, nc, k0, kb, j0, jb);
            for (int64_t i0 = lo; i0 < hi; i0 += MC) {
                const int64_t ib = std::min(MC, hi - i0);
                if (tiles_stop(first, ib)) return 1;
                complex_pack_a(w.a.get(), are, aim, n, i0, ib, k0, kb);
                complex_block(w.a.get(), w.b.get(), kb, cre, cim, nc, i0, ib, j0, jb, k0 == 0);
            }
        }
    }
    return 0;
}
