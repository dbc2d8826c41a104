// cross() and quadcross(): X'Z or X'X over the rows that hold no missing
// value, with optional weights and constant columns, split over threads by
// observations (narrow results) or by result rows (wide results); and
// givens(), Givens rotations of a matrix and a right-hand side in place.
#include "kernel/kavu/builtins/cross/kbi_cross.h"
#include "kernel/kavu/builtins/cross/kbi_cross_work.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/neumaier.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_view.h"

#if KORVA_PARALLEL
#include <omp.h>
#endif

#if defined(__x86_64__)
int kbi_cross_vector_lanes = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl"))
        return 8;
    return __builtin_cpu_supports("avx2") ? 4 : 2;
}();
#else
int kbi_cross_vector_lanes = 2;
#endif

namespace {

// Work buffers of kv_work_alloc, freed on every path.
struct work_block {
    void *p = nullptr;
    ~work_block()
    {
        if (p) mem_free(p);
    }
    template <class T>
    T *get(uint64_t n)
    {
        p = kv_work_alloc(n * sizeof(T) + 256);
        return static_cast<T *>(p);
    }
};


// Reads of an argument: arrays directly, views element by element.
struct src {
    const KavuValue *v;
    const double *d;
    int64_t rows, cols;
    explicit src(const KavuValue *x)
        : v(x), d(x->view ? nullptr : static_cast<const double *>(x->data)), rows(x->rows), cols(x->cols)
    {
    }
    double at(int64_t i, int64_t j) const { return d ? d[i * cols + j] : kv_view_get(v, i, j); }
    double flat(int64_t k) const { return d ? d[k] : kv_view_get(v, k / cols, k % cols); }
    // Row i into out[0..cols).
    void row(int64_t i, double *out) const
    {
        if (d) {
            std::memcpy(out, d + i * cols, static_cast<size_t>(cols) * sizeof(double));
            return;
        }
        kv_view_get_row(v, i, out);
    }
};

using problem = kbi_cross_problem;

}  // namespace

bool kbi_cross_none(const KavuValue *Xv, const KavuValue *Zv, const KavuValue *wv)
{
    const src X(Xv), w(wv ? wv : Zv);
    const int64_t n = Zv->rows;
    return (X.rows != n && kbi_missing(X.at(0, 0))) || (wv && w.rows * w.cols != n && kbi_missing(w.at(0, 0)));
}

namespace {

// --------------------------------------------------------- accumulation --

// One kernel's view of the data: which rows, and where to add.
struct kernel {
    const problem *p;
    src X, Z, w;
    bool symmetric;
    bool x_scalar;      // X is 1 x 1 and stands for every row
    bool w_rows;        // one weight per row
    double w_scalar;    // the 1 x 1 weight, or 1 (general product only)
    int64_t rx, cz;     // result shape (symmetric: K x K)
    int64_t kx, kz;     // columns read from X and Z
    double x_fixed;     // X's single value when x_scalar
    bool check_x;       // without a mask, X's rows are checked too (not Z)
};

// Adds the terms of row i to result rows [jlo, jhi) of sum (and comp).
template <bool Quad>
inline void add_row(const kernel &k, int64_t i, int64_t jlo, int64_t jhi, double *xv, double *zv, double *sum,
                    double *comp)
{
    if (k.symmetric) {
        const double om = k.w_rows ? k.w.flat(i) : 1.0;
        // The row is read whole: the terms of row j need v_0 .. v_j.
        k.X.row(i, xv);
        if (const double *xm = k.p->xm)
            for (int64_t j = 0; j < k.kx; ++j) xv[j] -= xm[j];
        if (k.p->fx) xv[k.rx - 1] = k.p->cx;
        for (int64_t j = jlo; j < jhi; ++j) {
            const double x = xv[j];
            if (x == 0) continue;
            const double t = k.w_rows ? x * om : x;
            double *r = sum + j * k.rx;
            double *c = comp + j * k.rx;
            for (int64_t m = 0; m <= j; ++m) {
                if constexpr (Quad)
                    neumaier_add(r[m], c[m], t * xv[m]);
                else
                    r[m] += t * xv[m];
            }
        }
        return;
    }
    const double om = k.w_rows ? k.w.flat(i) : k.w_scalar;
    if (!k.x_scalar) {
        const double *xm = k.p->xm;
        if (jhi - jlo == k.rx) {
            k.X.row(i, xv);
            if (xm)
                for (int64_t j = 0; j < k.kx; ++j) xv[j] -= xm[j];
        } else {
            for (int64_t j = jlo; j < jhi && j < k.kx; ++j) xv[j] = xm ? k.X.at(i, j) - xm[j] : k.X.at(i, j);
        }
    }
    k.Z.row(i, zv);
    if (const double *zm = k.p->zm)
        for (int64_t m = 0; m < k.kz; ++m) zv[m] -= zm[m];
    if (k.p->fz) zv[k.cz - 1] = k.p->cz;
    for (int64_t j = jlo; j < jhi; ++j) {
        const double t = om * xv[j];
        if (t == 0) continue;
        double *r = sum + j * k.cz;
        double *c = comp + j * k.cz;
        for (int64_t m = 0; m < k.cz; ++m) {
            if constexpr (Quad)
                neumaier_add(r[m], c[m], t * zv[m]);
            else
                r[m] += t * zv[m];
        }
    }
}

// The vectors of one thread: X's row (constant and scalar slots set), Z's
// row.
bool make_vectors(const kernel &k, work_block &xb, work_block &zb, double **xv, double **zv)
{
    const int64_t xn = k.symmetric ? k.rx : k.rx;
    *xv = xb.get<double>(static_cast<uint64_t>(xn) + 1);
    if (!*xv) return false;
    *zv = zb.get<double>(static_cast<uint64_t>(k.cz) + 1);
    if (!*zv) return false;
    for (int64_t j = 0; j < xn; ++j) (*xv)[j] = 0;
    if (k.x_scalar) (*xv)[0] = k.x_fixed;
    if (k.p->fx) (*xv)[xn - 1] = k.p->cx;
    if (!k.symmetric && k.p->fz) (*zv)[k.cz - 1] = k.p->cz;
    return true;
}

// Result rows whose terms the kernel forms: the lower triangle of the
// symmetric product has row j's elements 0 .. j.
inline int64_t cells(const kernel &k) { return k.rx * (k.symmetric ? k.rx : k.cz); }

// ------------------------------------------------------------ blocks --
//
// The rows are taken a block at a time: the selected rows of a stretch are
// gathered (deviations taken, constant column set, weights applied) into
// contiguous rows padded to whole tiles, and each tile of result elements
// keeps its running sums in registers over the block's rows. Every element
// still adds its terms row by row in the rows' order, so the sums are those
// of add_row. A block holding a value that is not finite goes through
// add_row instead: add_row leaves out the terms of a zero factor, which a
// tile adds (a zero term changes no finite sum, but 0 times an infinity
// would).

using v2d = double __attribute__((vector_size(16)));
using v2i = long long __attribute__((vector_size(16)));
using v4d = double __attribute__((vector_size(32)));
using v4i = long long __attribute__((vector_size(32)));
using v8d = double __attribute__((vector_size(64)));
using v8i = long long __attribute__((vector_size(64)));
constexpr int TILE = 8;  // result elements of a row per tile

#define KBI_INLINE [[gnu::always_inline]] inline

template <class V>
KBI_INLINE void vload(V &r, const double *p)
{
    std::memcpy(&r, p, sizeof r);
}
template <class V>
KBI_INLINE void vstore(double *p, const V &x)
{
    std::memcpy(p, &x, sizeof x);
}

// The compensated addition of neumaier_add on a vector of sums: the error of
// s + p from the one of the two with the larger exponent field, both
// selected without a branch.
template <class V, class I>
KBI_INLINE void vquad_add(V &s, V &c, const V &p)
{
    const I field = I{} + 0x7ff0000000000000LL;
    const V t = s + p;
    const V es = reinterpret_cast<V>(reinterpret_cast<I>(s) & field);
    const V ep = reinterpret_cast<V>(reinterpret_cast<I>(p) & field);
    const auto low = es < ep;
    const V big = low ? p : s, small = low ? s : p;
    c += (big - t) + small;
    s = t;
}

// The bytes of the next block's rows still to be fetched into the caches
// while a block's tiles run (none when p reaches end).
struct ahead {
    const char *p = nullptr, *end = nullptr;
};

// One tile: result rows j .. j + NJ - 1, elements m0 .. m0 + W - 1, over
// the n rows of the block (row b's factors at T + b * ldt, its products'
// other factors at Z + b * ldz). s and c hold the running sums (and their
// compensations) of the tile on entry and on return.
template <class V, class I, int NJ, int W, bool Quad>
KBI_INLINE void tile_rows(const double *T, int64_t ldt, const double *Z, int64_t ldz, int64_t n, int64_t j,
                          int64_t m0, double (&s)[2][TILE], double (&c)[2][TILE], ahead &pf)
{
    constexpr int L = static_cast<int>(sizeof(V) / sizeof(double));
    constexpr int P = W / L;
    V as[NJ][P], ac[NJ][P];
    for (int r = 0; r < NJ; ++r)
        for (int q = 0; q < P; ++q) {
            vload(as[r][q], &s[r][L * q]);
            vload(ac[r][q], &c[r][L * q]);
        }
    const double *t = T + j, *z = Z + m0;
    for (int64_t b = 0; b < n; ++b, t += ldt, z += ldz) {
        // Three lines of the next block a row, in the tile's spare slots.
        if (pf.p < pf.end) {
            __builtin_prefetch(pf.p, 0, 3);
            __builtin_prefetch(pf.p + 64, 0, 3);
            __builtin_prefetch(pf.p + 128, 0, 3);
            pf.p += 192;
        }
        V zv[P];
        for (int q = 0; q < P; ++q) vload(zv[q], z + L * q);
        for (int r = 0; r < NJ; ++r) {
            const double tr = t[r];
            for (int q = 0; q < P; ++q) {
                if constexpr (Quad)
                    vquad_add<V, I>(as[r][q], ac[r][q], tr * zv[q]);
                else
                    as[r][q] += tr * zv[q];
            }
        }
    }
    for (int r = 0; r < NJ; ++r)
        for (int q = 0; q < P; ++q) {
            vstore(&s[r][L * q], as[r][q]);
            vstore(&c[r][L * q], ac[r][q]);
        }
}

// Result rows [jlo, jhi) over a gathered block: the symmetric product's
// lower triangle (elements 0 .. j of row j) or the general product's rows
// of cz elements. Tiles are 8 elements wide (vectors V), narrower at a
// row's end (vectors H: 4 elements, or 2 when H holds 2). QJ result rows
// share their loads in the compensated product, two in the plain one.
template <class V, class I, class H, class HI, int QJ, bool Quad>
KBI_INLINE void block_product_with(const kernel &k, const double *T, int64_t ldt, const double *Z, int64_t ldz,
                                   int64_t n, int64_t jlo, int64_t jhi, double *sum, double *comp, ahead &pf)
{
    constexpr int LH = static_cast<int>(sizeof(H) / sizeof(double));
    constexpr int NJ = Quad ? QJ : 2;
    const int64_t cz = k.cz;
    for (int64_t j = jlo; j < jhi; j += NJ) {
        const int nj = j + NJ <= jhi ? NJ : 1;
        const int64_t mend = k.symmetric ? j + nj : cz;
        for (int64_t m0 = 0; m0 < mend;) {
            const int64_t rem = mend - m0;
            const int w = rem > 4 ? 8 : rem > 2 || LH == 4 ? 4 : 2;
            double s[2][TILE] = {}, c[2][TILE] = {};
            int64_t len[2] = {0, 0};
            for (int r = 0; r < nj; ++r) {
                const int64_t last = k.symmetric ? j + r + 1 : cz;
                const int64_t l = last - m0;
                len[r] = l < w ? (l > 0 ? l : 0) : w;
                for (int64_t q = 0; q < len[r]; ++q) {
                    s[r][q] = sum[(j + r) * cz + m0 + q];
                    c[r][q] = comp[(j + r) * cz + m0 + q];
                }
            }
            if (nj == 2) {
                if (w == 8) tile_rows<V, I, NJ, 8, Quad>(T, ldt, Z, ldz, n, j, m0, s, c, pf);
                else if (w == 4) tile_rows<H, HI, NJ, 4, Quad>(T, ldt, Z, ldz, n, j, m0, s, c, pf);
                else if constexpr (LH == 2) tile_rows<H, HI, NJ, 2, Quad>(T, ldt, Z, ldz, n, j, m0, s, c, pf);
            } else {
                if (w == 8) tile_rows<V, I, 1, 8, Quad>(T, ldt, Z, ldz, n, j, m0, s, c, pf);
                else if (w == 4) tile_rows<H, HI, 1, 4, Quad>(T, ldt, Z, ldz, n, j, m0, s, c, pf);
                else if constexpr (LH == 2) tile_rows<H, HI, 1, 2, Quad>(T, ldt, Z, ldz, n, j, m0, s, c, pf);
            }
            for (int r = 0; r < nj; ++r)
                for (int64_t q = 0; q < len[r]; ++q) {
                    sum[(j + r) * cz + m0 + q] = s[r][q];
                    if constexpr (Quad) comp[(j + r) * cz + m0 + q] = c[r][q];
                }
            m0 += w;
        }
    }
}

// Pairs, 4-element vectors and 8-element ones on processors that have them:
// the same multiplications and additions, one by one, so the same sums.
// With 16 registers the compensations leave room for one result row per
// tile; with 32 two share their loads.
template <bool Quad>
void block_product_base(const kernel &k, const double *T, int64_t ldt, const double *Z, int64_t ldz, int64_t n,
                        int64_t jlo, int64_t jhi, double *sum, double *comp, ahead &pf)
{
    block_product_with<v2d, v2i, v2d, v2i, 1, Quad>(k, T, ldt, Z, ldz, n, jlo, jhi, sum, comp, pf);
}

#if defined(__x86_64__)
template <bool Quad>
__attribute__((target("avx2"))) void block_product_avx(const kernel &k, const double *T, int64_t ldt,
                                                        const double *Z, int64_t ldz, int64_t n, int64_t jlo,
                                                        int64_t jhi, double *sum, double *comp, ahead &pf)
{
    block_product_with<v4d, v4i, v4d, v4i, 1, Quad>(k, T, ldt, Z, ldz, n, jlo, jhi, sum, comp, pf);
}

template <bool Quad>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void block_product_avx512(const kernel &k, const double *T,
                                                                               int64_t ldt, const double *Z,
                                                                               int64_t ldz, int64_t n, int64_t jlo,
                                                                               int64_t jhi, double *sum,
                                                                               double *comp, ahead &pf)
{
    block_product_with<v8d, v8i, v4d, v4i, 2, Quad>(k, T, ldt, Z, ldz, n, jlo, jhi, sum, comp, pf);
}
#endif

template <bool Quad>
void block_product(const kernel &k, const double *T, int64_t ldt, const double *Z, int64_t ldz, int64_t n,
                   int64_t jlo, int64_t jhi, double *sum, double *comp, ahead &pf)
{
#if defined(__x86_64__)
    if (kbi_cross_vector_lanes == 8) return block_product_avx512<Quad>(k, T, ldt, Z, ldz, n, jlo, jhi, sum, comp, pf);
    if (kbi_cross_vector_lanes == 4) return block_product_avx<Quad>(k, T, ldt, Z, ldz, n, jlo, jhi, sum, comp, pf);
#endif
    block_product_base<Quad>(k, T, ldt, Z, ldz, n, jlo, jhi, sum, comp, pf);
}

inline int64_t round_tile(int64_t x) { return (x + TILE - 1) / TILE * TILE; }

// The buffers of one thread's blocks.
struct block_space {
    int64_t rows = 0;        // rows of a block
    int64_t ldx = 0, ldz = 0;
    double *rx = nullptr, *rz = nullptr;  // a view's rows as read
    double *xb = nullptr, *tb = nullptr, *zb = nullptr;
    int64_t *sel = nullptr;  // the block's selected rows
    work_block b[6];
};

bool make_space(const kernel &k, block_space &w)
{
    // Blocks of about 128 KB per buffer, so that a tile's passes over the
    // block stay in the second-level cache.
    // (A product with no columns still takes rows of one tile.)
    int64_t ld = round_tile(k.symmetric ? k.rx : (k.rx > k.cz ? k.rx : k.cz));
    if (ld < TILE) ld = TILE;
    int64_t rows = 16384 / ld;
    if (rows < 16) rows = 16;
    if (rows > 1024) rows = 1024;
    w.rows = rows;
    w.ldx = round_tile(k.rx);
    w.ldz = round_tile(k.cz);
    const uint64_t nx = static_cast<uint64_t>(rows * w.ldx), nz = static_cast<uint64_t>(rows * w.ldz);
    if (!(w.xb = w.b[0].get<double>(nx)) || !(w.tb = w.b[1].get<double>(nx))) return false;
    std::memset(w.xb, 0, nx * sizeof(double));
    std::memset(w.tb, 0, nx * sizeof(double));
    if (!k.symmetric) {
        if (!(w.zb = w.b[2].get<double>(nz))) return false;
        std::memset(w.zb, 0, nz * sizeof(double));
    }
    if (k.X.v->view && !k.x_scalar && !(w.rx = w.b[3].get<double>(static_cast<uint64_t>(rows * k.kx)))) return false;
    if (!k.symmetric && k.Z.v->view && !(w.rz = w.b[4].get<double>(static_cast<uint64_t>(rows * k.kz))))
        return false;
    return (w.sel = w.b[5].get<int64_t>(static_cast<uint64_t>(rows))) != nullptr;
}

inline bool finite(double x) { return std::fabs(x) <= 1.7976931348623157e308; }

// Rows [i0, i1) of an argument as bytes: in place for an array and for a
// view whose rows the dataset holds as doubles side by side, else read
// into buf; *stride is the distance between rows in bytes.
inline const char *rows_of(const src &a, int64_t i0, int64_t i1, double *buf, int64_t *stride)
{
    *stride = a.cols * static_cast<int64_t>(sizeof(double));
    if (a.d) return reinterpret_cast<const char *>(a.d + i0 * a.cols);
    if (const char *x = kv_view_rows_in_place(a.v, i0, i1 - i0, stride)) return x;
    *stride = a.cols * static_cast<int64_t>(sizeof(double));
    kv_view_get_rows(a.v, i0, i1 - i0, buf, a.cols);
    return reinterpret_cast<const char *>(buf);
}

// Copies the c doubles whose bytes start at x (on a double's boundary or
// not) to o, less the values at m when Dev. Clears lanes of ok when a value
// at x is missing; adds each copied value times 0 to nf (0 while they are
// all finite, NaN after one that is not).
template <bool Dev>
KBI_INLINE void copy_row(const char *x, const double *m, int64_t c, double *o, v2i &ok, v2d &nf)
{
    const v2d big = {MATH_MISSING, MATH_MISSING}, zero = {0, 0};
    int64_t j = 0;
    for (; j + 2 <= c; j += 2) {
        v2d u;
        std::memcpy(&u, x + j * static_cast<int64_t>(sizeof(double)), sizeof u);
        ok &= u < big;
        if constexpr (Dev) {
            v2d d;
            vload(d, m + j);
            u -= d;
        }
        vstore(o + j, u);
        nf += u * zero;
    }
    if (j < c) {
        double x1;
        std::memcpy(&x1, x + j * static_cast<int64_t>(sizeof(double)), sizeof x1);
        const v2d u = {x1, 0};
        ok &= u < big;
        const double v = Dev ? x1 - m[j] : x1;
        o[j] = v;
        nf += (v2d){v, 0} * zero;
    }
}

inline bool all_lanes(const v2i &ok) { return (ok[0] & ok[1]) != 0; }

// Adds the selected rows of [i0, i1) to result rows [jlo, jhi), a block at
// a time; false on Break (the error word set when poll). Without a mask the
// rows are selected as they are read, in the same pass: each row is
// gathered into the next free slot, which the next row takes over when a
// value of this one is missing.
template <bool Quad>
bool add_rows(const kernel &k, int64_t i0, int64_t i1, int64_t jlo, int64_t jhi, block_space &w, double *xv,
              double *zv, double *sum, double *comp, bool poll)
{
    const problem &p = *k.p;
    const double *xm = p.xm, *zm = p.zm;
    const uint8_t *mask = p.mask;
    const v2i ones = {-1, -1};
    const v2d zero = {0, 0};
    // The values every gathered row holds (X's single value, the constants).
    const bool fixed_ok = (!k.x_scalar || finite(k.x_fixed)) && (!p.fx || finite(p.cx)) &&
                          (k.symmetric || !p.fz || finite(p.cz));
    // A row's X values count for its selection when they are Z's or checked.
    const bool x_counts = k.symmetric || k.check_x;
    for (int64_t lo = i0; lo < i1; lo += w.rows) {
        if (poll) {
            if (kbi_break_pending()) return false;
        } else if (interp.break_flag) {
            return false;
        }
        const int64_t hi = lo + w.rows < i1 ? lo + w.rows : i1;
        if (mask) {
            int64_t any = 0;
            for (int64_t i = lo; i < hi; ++i) any |= mask[i];
            if (!any) continue;
        }
        int64_t lx = 0, lz = 0;
        const char *X = k.x_scalar ? nullptr : rows_of(k.X, lo, hi, w.rx, &lx);
        const char *Z = k.symmetric ? X : rows_of(k.Z, lo, hi, w.rz, &lz);
        v2d nf = zero;  // over the selected rows
        bool om_ok = true;
        int64_t n = 0;
        for (int64_t i = lo; i < hi; ++i) {
            const int64_t b = n;
            double *o = w.xb + b * w.ldx;
            v2i okx = ones, okz = ones;
            v2d nfr = zero;
            if (k.x_scalar) {
                o[0] = k.x_fixed;
            } else {
                const char *x = X + (i - lo) * lx;
                if (xm)
                    copy_row<true>(x, xm, k.kx, o, okx, nfr);
                else
                    copy_row<false>(x, nullptr, k.kx, o, okx, nfr);
            }
            if (p.fx) o[k.rx - 1] = p.cx;
            double om = k.symmetric ? 1.0 : k.w_scalar;
            if (k.w_rows) om = k.w.flat(i);
            double *zo = nullptr;
            if (!k.symmetric) {
                zo = w.zb + b * w.ldz;
                const char *z = Z + (i - lo) * lz;
                if (zm)
                    copy_row<true>(z, zm, k.kz, zo, okz, nfr);
                else
                    copy_row<false>(z, nullptr, k.kz, zo, okz, nfr);
                if (p.fz) zo[k.cz - 1] = p.cz;
            }
            bool ok;
            if (mask)
                ok = mask[i] != 0;
            else
                ok = (!x_counts || all_lanes(okx)) && all_lanes(okz) && !(k.w_rows && kbi_missing(om));
            if (!ok) continue;
            ++n;
            w.sel[b] = i;
            nf += nfr;
            om_ok = om_ok && finite(om);
            double *t = w.tb + b * w.ldx;
            if (k.symmetric) {
                if (k.w_rows)
                    for (int64_t j = 0; j < k.rx; ++j) t[j] = o[j] * om;
            } else {
                for (int64_t j = 0; j < k.rx; ++j) t[j] = om * o[j];
            }
        }
        if (n == 0) continue;
        if (!(fixed_ok && om_ok && nf[0] == 0 && nf[1] == 0)) {
            for (int64_t b = 0; b < n; ++b) add_row<Quad>(k, w.sel[b], jlo, jhi, xv, zv, sum, comp);
            continue;
        }
        // X's rows of the next block, when they are read in place, come
        // into the caches while this block's tiles run.
        ahead pf;
        if (!k.x_scalar && hi < i1) {
            const int64_t nhi = hi + w.rows < i1 ? hi + w.rows : i1;
            int64_t stride = 0;
            const char *q = nullptr;
            if (k.X.d)
                q = reinterpret_cast<const char *>(k.X.d + hi * k.X.cols), stride = k.X.cols * 8;
            else
                q = kv_view_rows_in_place(k.X.v, hi, nhi - hi, &stride);
            if (q) pf = {q, q + (nhi - hi) * stride};
        }
        if (k.symmetric)
            block_product<Quad>(k, k.w_rows ? w.tb : w.xb, w.ldx, w.xb, w.ldx, n, jlo, jhi, sum, comp, pf);
        else
            block_product<Quad>(k, w.tb, w.ldx, w.zb, w.ldz, n, jlo, jhi, sum, comp, pf);
    }
    return true;
}

// Serial run over every selected row.
template <bool Quad>
bool run_serial(const kernel &k, double *sum, double *comp, double *xv, double *zv)
{
    block_space w;
    if (!make_space(k, w)) return false;
    return add_rows<Quad>(k, 0, k.p->n, 0, k.rx, w, xv, zv, sum, comp, true);
}

// A narrow parallel run: each piece of the observations adds into its own
// partial, with the buffers of the thread that takes it.
struct narrow_job {
    const kernel *k;
    int64_t chunk, pieces, stride;  // stride: doubles between partials
    int64_t big_pieces, small;      // pieces of chunk rows first, then of small
    double *partials;               // piece t: sums at 2 t stride, terms after
    std::vector<double *> xvs, zvs;
    std::vector<block_space> *spaces;
};

template <bool Quad>
void narrow_piece(const narrow_job &j, int64_t piece, int32_t thread)
{
    const kernel &k = *j.k;
    double *sum = j.partials + 2 * piece * j.stride, *comp = sum + j.stride;
    const int64_t c = cells(k);
    for (int64_t e = 0; e < c; ++e) sum[e] = comp[e] = 0;
    const int64_t lo = piece < j.big_pieces ? piece * j.chunk : j.big_pieces * j.chunk + (piece - j.big_pieces) * j.small;
    const int64_t len = piece < j.big_pieces ? j.chunk : j.small;
    const int64_t hi = piece + 1 == j.pieces || lo + len > k.p->n ? k.p->n : lo + len;
    if (lo >= hi) return;
    const size_t t = static_cast<size_t>(thread);
    add_rows<Quad>(k, lo, hi, 0, k.rx, (*j.spaces)[t], j.xvs[t], j.zvs[t], sum, comp, false);
}

// Runs the pieces on T threads, each piece taken by the next thread that is
// free: a thread slowed by other work on its processor holds up only the
// piece it has.
template <bool Quad>
void narrow_run(const narrow_job &j, int32_t T)
{
#if KORVA_PARALLEL
#pragma omp parallel for num_threads(T) schedule(dynamic, 1)
    for (int64_t piece = 0; piece < j.pieces; ++piece) narrow_piece<Quad>(j, piece, omp_get_thread_num());
    omp_set_num_threads(par_processors());
#else
    (void)T;
    for (int64_t piece = 0; piece < j.pieces; ++piece) narrow_piece<Quad>(j, piece, 0);
#endif
}

// A wide run: piece t owns result rows [lo, hi) and goes through every
// selected row, so each element gets the serial run's terms in order.
struct wide_job {
    const kernel *k;
    double *sum, *comp;
    std::vector<double *> xvs, zvs;
    std::vector<block_space> *spaces;
};

template <bool Quad>
void wide_piece(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    wide_job &j = *static_cast<wide_job *>(data);
    const kernel &k = *j.k;
    add_rows<Quad>(k, 0, k.p->n, lo, hi, (*j.spaces)[static_cast<size_t>(piece)], j.xvs[piece], j.zvs[piece],
                   j.sum, j.comp, false);
}

// Accumulates into sum (and comp, all zero on entry); false with the error
// word set on Break or exhausted memory.
template <bool Quad>
bool accumulate(kernel &k, double *sum, double *comp)
{
    const problem &p = *k.p;
    work_block xb, zb;
    double *xv, *zv;
    if (!make_vectors(k, xb, zb, &xv, &zv)) return false;
    if (par_processors() <= 1 || p.s == 0) return run_serial<Quad>(k, sum, comp, xv, zv);
    const int64_t width = k.symmetric ? k.rx - (p.fx ? 1 : 0) : k.rx;
    const int64_t cut = par_thresholds.MIN_CROSS_CUT;
    const int64_t thr = Quad ? par_thresholds.MIN_DCROSS : par_thresholds.MIN_CROSS;
    int64_t chunk = 0;
    bool parallel = false;
    if (width > cut) {
        // Wide: result rows over threads.
        if (k.symmetric)
            par_partition_long_min(k.rx, Quad && k.w_rows ? par_thresholds.MIN_DCOL : par_thresholds.MIN_COL,
                                   &chunk, &parallel);
        else
            par_partition_long(k.rx, thr, &chunk, &parallel);
        if (!parallel) return run_serial<Quad>(k, sum, comp, xv, zv);
        const int32_t T = par.threads;
        const int64_t pieces = (k.rx + chunk - 1) / chunk;
        std::vector<work_block> blocks(static_cast<size_t>(2 * pieces));
        std::vector<block_space> spaces(static_cast<size_t>(pieces));
        wide_job j{&k, sum, comp, {}, {}, &spaces};
        for (int64_t t = 0; t < pieces; ++t) {
            double *a, *b;
            if (!make_vectors(k, blocks[2 * t], blocks[2 * t + 1], &a, &b)) return false;
            if (!make_space(k, spaces[static_cast<size_t>(t)])) return false;
            j.xvs.push_back(a);
            j.zvs.push_back(b);
        }
        par_for_chunks(k.rx, chunk, T, wide_piece<Quad>, &j);
        if (interp.break_flag) {
            kv_vm.error_word = 1;
            return false;
        }
        return true;
    }
    // Narrow: observations over threads, each piece into its own partial.
    // Four pieces a thread (each above the minimum); the pieces depend on
    // the processors setting alone and their partials are added in piece
    // order, so a result does not depend on which thread ran which piece.
    // (More pieces would end the threads closer together, but each adds
    // its partial's rounding: the compensated symmetric product adds its
    // partials plainly.)
    par_partition_long(p.n, thr, &chunk, &parallel);
    if (!parallel) return run_serial<Quad>(k, sum, comp, xv, zv);
    const int32_t T = par.threads;
    int64_t want = 4 * static_cast<int64_t>(T);
    if (thr > 0 && p.n / thr < want) want = p.n / thr > T ? p.n / thr : T;
    chunk = (p.n + want - 1) / want;
    int64_t pieces = (p.n + chunk - 1) / chunk, big_pieces = pieces, small = chunk;
    // With four pieces a thread, the last thread's worth a quarter the size
    // of the others (when above the minimum), so that the threads end
    // closer together; the number of partials stays the same.
    if (want == 4 * static_cast<int64_t>(T)) {
        const int64_t b = 4 * p.n / (13 * static_cast<int64_t>(T)) + 1, sm = b / 4;
        if (sm >= thr && sm > 0 && 3 * T * b < p.n) {
            chunk = b, small = sm, big_pieces = 3 * static_cast<int64_t>(T), pieces = 4 * static_cast<int64_t>(T);
        }
    }
    const int64_t c = cells(k);
    // Each partial in cache lines of its own.
    const int64_t stride = (c + 7) / 8 * 8;
    work_block pb;
    narrow_job j{&k, chunk, pieces, stride, big_pieces, small, nullptr, {}, {}, nullptr};
    j.partials = pb.get<double>(static_cast<uint64_t>(2 * pieces * stride + 8));
    if (!j.partials) return false;
    // Line-aligned.
    j.partials = reinterpret_cast<double *>((reinterpret_cast<uintptr_t>(j.partials) + 63) & ~uintptr_t{63});
    std::vector<work_block> blocks(static_cast<size_t>(2 * T));
    std::vector<block_space> spaces(static_cast<size_t>(T));
    j.spaces = &spaces;
    for (int32_t t = 0; t < T; ++t) {
        double *a, *b;
        if (!make_vectors(k, blocks[2 * t], blocks[2 * t + 1], &a, &b)) return false;
        if (!make_space(k, spaces[static_cast<size_t>(t)])) return false;
        j.xvs.push_back(a);
        j.zvs.push_back(b);
    }
    narrow_run<Quad>(j, T);
    if (interp.break_flag) {
        kv_vm.error_word = 1;
        return false;
    }
    // The partials in piece order: plain sums add; the compensated
    // symmetric product adds sums and terms plainly, the general one adds
    // each partial sum with compensation.
    for (int64_t t = 0; t < pieces; ++t) {
        const double *ps = j.partials + 2 * t * stride, *pc = ps + stride;
        for (int64_t e = 0; e < c; ++e) {
            if (Quad && !k.symmetric) {
                neumaier_add(sum[e], comp[e], ps[e]);
                comp[e] += pc[e];
            } else {
                sum[e] += ps[e];
                if (Quad) comp[e] += pc[e];
            }
        }
    }
    return true;
}

}  // namespace

KavuValue *kbi_cross_product(const problem &p)
{
    kernel k{&p, src(p.X), src(p.Z), src(p.w ? p.w : p.Z), false, false, false, 1.0, 0, 0, 0, 0, 0, false};
    k.symmetric = p.symmetric;
    k.w_rows = p.w && k.w.rows * k.w.cols == p.n;
    const bool w_one = p.w && !k.w_rows;
    k.x_scalar = !k.symmetric && k.X.rows != p.n;
    k.check_x = k.X.rows == p.n && p.X != p.Z;
    if (k.x_scalar) k.x_fixed = k.X.at(0, 0);
    k.kx = k.x_scalar ? 1 : k.X.cols;
    k.kz = k.Z.cols;
    k.rx = k.kx + p.fx;
    k.cz = k.symmetric ? k.rx : k.kz + p.fz;
    if (!k.symmetric && w_one) k.w_scalar = k.w.at(0, 0);
    KavuValue *R = kv_new_matrix(KV_REAL, static_cast<uint64_t>(k.rx), static_cast<uint64_t>(k.cz));
    if (!R) return nullptr;
    double *sum = kv_real(R);
    const int64_t c = k.rx * k.cz;
    for (int64_t e = 0; e < c; ++e) sum[e] = 0;
    if (p.s == 0) return R;
    work_block cb;
    double *comp = cb.get<double>(static_cast<uint64_t>(c));
    if (!comp) {
        kv_free_value(R);
        return nullptr;
    }
    for (int64_t e = 0; e < c; ++e) comp[e] = 0;
    const bool ok = p.quad ? accumulate<true>(k, sum, comp) : accumulate<false>(k, sum, comp);
    if (!ok) {
        kv_free_value(R);
        return nullptr;
    }
    if (p.quad) {
        for (int64_t e = 0; e < c; ++e) sum[e] += comp[e];
    }
    if (k.symmetric) {
        const int64_t K = k.rx;
        if (w_one) {
            const double wv = k.w.at(0, 0);
            if (wv != 1.0)
                for (int64_t j = 0; j < K; ++j)
                    for (int64_t m = 0; m <= j; ++m) sum[j * K + m] *= wv;
        }
        for (int64_t j = 0; j < K; ++j)
            for (int64_t m = 0; m < j; ++m) sum[m * K + j] = sum[j * K + m];
    }
    return R;
}

namespace {

// A constant flag: 3102, 3253, 3204 in that order.
int flag_arg(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    return kbi_need_scalar(v);
}

void cross_front(int32_t n, bool quad)
{
    KavuValue *X = kv_arg(n, 1), *xc = nullptr, *w = nullptr, *Z = nullptr, *zc = nullptr;
    switch (n) {
    case 2: Z = kv_arg(n, 2); break;
    case 3: w = kv_arg(n, 2), Z = kv_arg(n, 3); break;
    case 4: xc = kv_arg(n, 2), Z = kv_arg(n, 3), zc = kv_arg(n, 4); break;
    case 5: xc = kv_arg(n, 2), w = kv_arg(n, 3), Z = kv_arg(n, 4), zc = kv_arg(n, 5); break;
    default: return kbi_fail(3001);
    }
    if (int rc = kbi_need_value(X)) return kbi_fail(rc);
    if (int rc = kbi_need_real(X)) return kbi_fail(rc);
    if (xc)
        if (int rc = flag_arg(xc)) return kbi_fail(rc);
    if (w) {
        if (int rc = kbi_need_value(w)) return kbi_fail(rc);
        if (int rc = kbi_need_real(w)) return kbi_fail(rc);
        if (w->rows != 1 && w->cols != 1) return kbi_fail(3201);
    }
    if (int rc = kbi_need_value(Z)) return kbi_fail(rc);
    if (int rc = kbi_need_real(Z)) return kbi_fail(rc);
    if (zc)
        if (int rc = flag_arg(zc)) return kbi_fail(rc);
    const int64_t rows = Z->rows;
    if (X->rows != rows && !(X->rows == 1 && X->cols == 1)) return kbi_fail(3200);
    if (w && w->rows * w->cols != rows && !(w->rows == 1 && w->cols == 1)) return kbi_fail(3200);
    if (int rc = kbi_prepare(X)) return kbi_fail(rc);
    if (int rc = kbi_prepare(Z)) return kbi_fail(rc);
    problem p;
    p.n = rows;
    p.X = X;
    p.Z = Z;
    p.w = w;
    p.fx = xc && kbi_scalar_value(xc) != 0;
    p.fz = zc && kbi_scalar_value(zc) != 0;
    p.quad = quad;
    // The rows are selected as the product reads them.
    p.s = kbi_cross_none(X, Z, w) ? 0 : rows;
    p.symmetric = X == Z && p.fx == p.fz;
    KavuValue *R = kbi_cross_product(p);
    if (R) kv_builtin_return(n, R);
}

void kbi_cross(int32_t n, int32_t)
{
    kv_vm.running_builtin = "cross()";
    cross_front(n, false);
}
void kbi_quadcross(int32_t n, int32_t)
{
    kv_vm.running_builtin = "quadcross()";
    cross_front(n, true);
}

// A count argument of givens(): 3102, 3253, 3204; truncated toward zero.
int givens_count(const KavuValue *v, double *x)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    *x = std::trunc(kbi_scalar_value(v));
    return 0;
}

void kbi_givens(int32_t n, int32_t)
{
    kv_vm.running_builtin = "givens()";
    if (n < 2 || n > 4) return kbi_fail(3001);
    double k = 1, l = 2;
    if (n >= 3)
        if (int rc = givens_count(kv_arg(n, 3), &k)) return kbi_fail(rc);
    l = k + 1;
    if (n == 4)
        if (int rc = givens_count(kv_arg(n, 4), &l)) return kbi_fail(rc);
    KavuValue *A = kv_arg(n, 1), *y = kv_arg(n, 2);
    if (int rc = kbi_need_value(A)) return kbi_fail(rc);
    if (int rc = kbi_need_value(y)) return kbi_fail(rc);
    if (int rc = kbi_need_real(A)) return kbi_fail(rc);
    if (int rc = kbi_need_real(y)) return kbi_fail(rc);
    if (y->rows != A->rows || y->cols != 1) return kbi_fail(3200);
    // The rotations are written into the data blocks: views are refused.
    if (int rc = kbi_need_array(A)) return kbi_fail(rc);
    if (int rc = kbi_need_array(y)) return kbi_fail(rc);
    // Each rotated row must lie below its pivot row, inside A.
    if (!(k >= 1) || !(l > k) || kbi_missing(k) || kbi_missing(l)) return kbi_fail(3300);
    const int64_t r = A->rows, q = A->cols;
    const int64_t a0 = static_cast<int64_t>(k) - 1;
    const double dd = l - k;
    const int64_t d = dd > static_cast<double>(r) ? r : static_cast<int64_t>(dd);
    double *a = kv_real(A), *yv = kv_real(y);
    for (int64_t c = a0; c < q && c < r; ++c) {
        for (int64_t i = c + d; i < r; ++i) {
            const double e = a[c * q + c], f = a[i * q + c];
            if (f == 0) continue;
            double g, s;
            if (std::fabs(f) > std::fabs(e)) {
                const double t = e / f;
                s = 1 / std::sqrt(t * t + 1);
                g = s * t;
            } else {
                const double t = f / e;
                g = 1 / std::sqrt(t * t + 1);
                s = g * t;
            }
            for (int64_t j = c; j < q; ++j) {
                const double u = a[c * q + j], v = a[i * q + j];
                a[c * q + j] = u * g + v * s;
                a[i * q + j] = j == c ? 0.0 : v * g - u * s;
            }
            const double u = yv[c], v = yv[i];
            yv[c] = u * g + v * s;
            yv[i] = v * g - u * s;
        }
    }
    kbi_return_empty(n);
}

}  // namespace

void kv_cross_into_row(const uint8_t *mask, int64_t count, const KavuValue *X, const void *, const void *,
                       const KavuValue *Z, const void *, KavuValue *out)
{
    if (out->eltype != KV_REAL) return kbi_fail(3253);
    if (out->rows == 1) {
        if (out->cols != Z->cols + 1) return kbi_fail(3200);
    } else {
        return kbi_fail(out->cols == 1 ? 3200 : 3201);
    }
    problem p;
    p.mask = mask;
    p.s = count;
    p.n = Z->rows;
    p.X = X;
    p.Z = Z;
    p.fz = true;
    p.quad = true;
    KavuValue *R = kbi_cross_product(p);
    if (!R) return;
    if (kv_vm.error_word == 0) {
        if (R->rows == 1 && R->cols == Z->cols + 1)
            std::memcpy(out->data, R->data, static_cast<size_t>(R->cols) * sizeof(double));
        else
            kv_vm.error_word = 3200;
    }
    kv_free_value(R);
}

extern const KavuBuiltinImpl kbi_family_cross[] = {
    {"cross", kbi_cross, 2, 5},
    {"quadcross", kbi_quadcross, 2, 5},
    {"givens", kbi_givens, 2, 4},
    {nullptr, nullptr},
};
