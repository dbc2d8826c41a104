// The variance of a fit in its centred coordinates and the map of a raw
// design row into them (est_centred.h): the fit's steps, the posting
// beside "VCE" and the reading back for the predictions.
#include "kernel/estimation/results/est_centred.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "kernel/matrix/store/mat_store.h"

namespace {

// The hidden estimation matrices: Vc; P's non-zero entries (4 x nnz: row,
// column, high and low part, by rows); and the centred coefficients with,
// in a second row, whether they are given and the two halves of the
// fingerprint of "VCE" and "_b".
constexpr const char *VC_NAME = "<Vcentred>";
constexpr const char *P_NAME = "<Pcentred>";
constexpr const char *C_NAME = "<Ccentred>";

// Turns a failed allocation into false, so that callers can answer with a code instead of letting
// an exception out. A vector used before ends with exactly n elements equal to fill.
template <class T>
bool grab(std::vector<T> *v, size_t n, T fill)
{
    try {
        v->assign(n, fill);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace

int est_centring_begin(est_centring *c, const double *Vc, int32_t k, int64_t stride)
{
    c->k = k;
    const size_t kk = static_cast<size_t>(k) * static_cast<size_t>(k);
    if (!grab(&c->Vc, kk, 0.0) || !grab(&c->hi, kk, 0.0) || !grab(&c->lo, kk, 0.0)) return 909;
    for (int32_t i = 0; i < k; ++i) {
        for (int32_t j = 0; j < k; ++j) c->Vc[static_cast<size_t>(i) * k + j] = Vc[i * stride + j];
        // Ones on the diagonal of hi, with lo left at zero, make P exactly the identity. The later
        // steps multiply onto it, so they need this call first.
        c->hi[static_cast<size_t>(i) * k + i] = 1.0;
    }
    return 0;
}

// With k = 2, to = 1, from = 0 and by = -5 the identity becomes the rows (1, -5) and (0, 1), so
// the raw row (7, 1) maps to u = (2, 1). An index out of range leaves P as it is.
void est_centring_term(est_centring *c, int32_t to, int32_t from, double by_hi, double by_lo)
{
    // P F' with F = I + by e_to e_from': column `to` gains by times column
    // `from` (P's columns are the raw coordinates).
    const int32_t k = c->k;
    if (to < 0 || from < 0 || to >= k || from >= k) return;
    for (int32_t r = 0; r < k; ++r) {
        const size_t rf = static_cast<size_t>(r) * k + from, rt = static_cast<size_t>(r) * k + to;
        const double h = c->hi[rf], l = c->lo[rf];
        if (h == 0.0 && l == 0.0) continue;
        // The leading product goes to hi. What by_lo and the low part of the source column add is
        // gathered in lo, where a large hi cannot round it away.
        c->hi[rt] += h * by_hi;
        c->lo[rt] += h * by_lo + l * (by_hi + by_lo);
    }
}

// With k = 3, col = 0, value = 2 and coef = (2, 4), t is (0.5, -2, 0) and a row (0, 0, 1) of P
// becomes (0.5, -2, 0). coef[col] is not read, and a null coef gives zeros for the other columns.
void est_centring_fold(est_centring *c, int32_t col, double value, const double *coef)
{
    // F = M = I + t e_c' - e_c e_c' (reg_hascons_fold): P M' spreads column
    // c over the columns by t and clears it.
    const int32_t k = c->k, cc = k - 1;
    if (col < 0 || col >= cc || value == 0.0) return;
    std::vector<double> t(static_cast<size_t>(k), 0.0);
    for (int32_t i = 0; i < cc; ++i) t[static_cast<size_t>(i)] = coef && i != col ? -coef[i] / value : 0.0;
    t[static_cast<size_t>(col)] = 1.0 / value;
    // The step is linear, so taking it on hi and lo separately takes it on their sum.
    for (std::vector<double> *P : {&c->hi, &c->lo}) {
        for (int32_t r = 0; r < k; ++r) {
            double *row = P->data() + static_cast<size_t>(r) * k;
            const double pc = row[cc];
            if (pc == 0.0) continue;
            for (int32_t j = 0; j < cc; ++j) row[j] += pc * t[static_cast<size_t>(j)];
            row[cc] = 0.0;
        }
    }
}

// Needs the k set by est_centring_begin. The length of the vector is what tells est_centring_post
// that coefficients were given.
int est_centring_coef(est_centring *c, const double *coef)
{
    if (!grab(&c->coef, static_cast<size_t>(c->k), 0.0)) return 909;
    for (int32_t j = 0; j < c->k; ++j) c->coef[static_cast<size_t>(j)] = coef[j];
    return 0;
}

void est_centring_fingerprint(const double *V, int32_t k, int64_t stride, const double *b, double out[2])
{
    // FNV-1a over the bytes of the elements, as two 32-bit halves (each a
    // double exactly).
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](const void *p, size_t n) {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ULL;
        }
    };
    // The order goes in first, then the elements without any padding between rows, so V with a
    // wider stride gives the same result as a packed copy if the elements agree to the last bit.
    mix(&k, sizeof k);
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j) {
            double x = V[i * stride + j];
            // The two zeros compare equal but differ in the sign bit, which a hash of bytes would
            // see.
            if (x == 0.0) x = 0.0;   // -0 as 0
            mix(&x, sizeof x);
        }
    for (int32_t j = 0; j < k; ++j) {
        double x = b[j];
        if (x == 0.0) x = 0.0;
        mix(&x, sizeof x);
    }
    out[0] = static_cast<double>(h >> 32);
    out[1] = static_cast<double>(h & 0xffffffffULL);
}

int est_centring_post(const est_centring *c)
{
    const int32_t k = c->k;
    if (k < 2) return 0;
    // This assignment to the shared matrix state comes before the lookups, and the former class is
    // not put back here.
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle hv, hb;
    if (!mat_lookup("VCE", &hv) || hv.rows != k || hv.cols != k) return 0;
    if (!mat_lookup("_b", &hb) || static_cast<int64_t>(hb.rows) * hb.cols != k) return 0;
    // P's non-zero entries by rows.
    int64_t nnz = 0;
    // The test must match the one in the filling loop below, since nnz sizes P and spaces its four
    // rows. An entry whose high part is zero still counts when its low part is not.
    for (size_t e = 0; e < c->hi.size(); ++e) nnz += c->hi[e] != 0.0 || c->lo[e] != 0.0;
    if (nnz < 1 || nnz > INT32_MAX) return 0;
    std::vector<double> V, P, C, b;
    if (!grab(&V, static_cast<size_t>(k) * k, 0.0) || !grab(&P, static_cast<size_t>(4 * nnz), 0.0) ||
        !grab(&C, static_cast<size_t>(2) * (k < 3 ? 3 : k), 0.0) || !grab(&b, static_cast<size_t>(k), 0.0))
        return 0;
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j) V[static_cast<size_t>(i) * k + j] = mat_el(&hv, i, j);
    // "_b" may have several rows: with 2 x 3 elements, j = 4 reads row 1, column 1.
    // est_centring_load must flatten it the same way or the fingerprints would differ.
    for (int32_t j = 0; j < k; ++j) b[static_cast<size_t>(j)] = mat_el(&hb, j / hb.cols, j % hb.cols);
    double fp[2];
    est_centring_fingerprint(V.data(), k, k, b.data(), fp);
    int64_t e = 0;
    // The rows (1, -5) and (0, 1) give nnz = 3 and are stored as 0 0 1, then 0 1 1, then 1 -5 1,
    // then 0 0 0. The reading back relies on r never falling.
    for (int32_t r = 0; r < k; ++r)
        for (int32_t j = 0; j < k; ++j) {
            const size_t rj = static_cast<size_t>(r) * k + j;
            if (c->hi[rj] == 0.0 && c->lo[rj] == 0.0) continue;
            P[static_cast<size_t>(e)] = r;
            P[static_cast<size_t>(nnz + e)] = j;
            P[static_cast<size_t>(2 * nnz + e)] = c->hi[rj];
            P[static_cast<size_t>(3 * nnz + e)] = c->lo[rj];
            ++e;
        }
    // C (2 x max(k, 3)): the centred coefficients, then whether they are
    // given and the fingerprint's two halves.
    const int32_t cw = k < 3 ? 3 : k;
    const bool has_coef = c->coef.size() == static_cast<size_t>(k);
    if (has_coef) std::memcpy(C.data(), c->coef.data(), sizeof(double) * static_cast<size_t>(k));
    // For k = 2 the width is 3, so the flag and the two halves sit at 3, 4 and 5, and the third
    // place of the first row stays zero.
    C[static_cast<size_t>(cw)] = has_coef ? 1.0 : 0.0;
    C[static_cast<size_t>(cw) + 1] = fp[0];
    C[static_cast<size_t>(cw) + 2] = fp[1];
    // The matrix with the fingerprint goes last, so the new fingerprint is not stored when Vc or P
    // could not be.
    if (!mat_store(VC_NAME, MAT_FULL, c->Vc.data(), k, 0, k - 1, 0, k - 1) ||
        !mat_store(P_NAME, MAT_FULL, P.data(), nnz, 0, 3, 0, static_cast<int32_t>(nnz - 1)) ||
        !mat_store(C_NAME, MAT_FULL, C.data(), cw, 0, 1, 0, cw - 1))
        return 950;
    return 0;
}

// Use out only after true: a false found late, in the entries of P or for want of memory, can
// leave it partly filled.
bool est_centring_load(const double *V, int32_t k, int64_t stride, est_centring_view *out, bool *failed)
{
    *failed = false;
    if (k < 2) return false;
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle hc, hp, hq, hb;
    if (!mat_lookup(VC_NAME, &hc) || !mat_lookup(P_NAME, &hp) || !mat_lookup(C_NAME, &hq) || !mat_lookup("_b", &hb))
        return false;
    if (hc.rows != k || hc.cols != k || hp.rows != 4 || hp.cols < 1 || hq.rows != 2 || hq.cols != (k < 3 ? 3 : k) ||
        static_cast<int64_t>(hb.rows) * hb.cols != k)
        return false;
    std::vector<double> b;
    if (!grab(&b, static_cast<size_t>(k), 0.0)) {
        *failed = true;
        return false;
    }
    for (int32_t j = 0; j < k; ++j) b[static_cast<size_t>(j)] = mat_el(&hb, j / hb.cols, j % hb.cols);
    double fp[2];
    est_centring_fingerprint(V, k, stride, b.data(), fp);
    if (mat_el(&hq, 1, 1) != fp[0] || mat_el(&hq, 1, 2) != fp[1]) return false;
    const int32_t nnz = hp.cols;
    out->k = k;
    if (!grab(&out->Vc, static_cast<size_t>(k) * k, 0.0) || !grab(&out->row_start, static_cast<size_t>(k) + 1, 0) ||
        !grab(&out->col, static_cast<size_t>(nnz), 0) || !grab(&out->val_hi, static_cast<size_t>(nnz), 0.0) ||
        !grab(&out->val_lo, static_cast<size_t>(nnz), 0.0)) {
        *failed = true;
        return false;
    }
    for (int32_t i = 0; i < k; ++i)
        for (int32_t j = 0; j < k; ++j) out->Vc[static_cast<size_t>(i) * k + j] = mat_el(&hc, i, j);
    // The entries are by rows; a row or column out of range, or rows out
    // of order, leave the centring unused.
    int32_t r_prev = 0;
    for (int32_t e = 0; e < nnz; ++e) {
        const double r = mat_el(&hp, 0, e), j = mat_el(&hp, 1, e);
        // Written as a negated conjunction so that a NaN is refused too, and placed before the
        // casts, which need values in range.
        if (!(r >= r_prev && r < k && j >= 0 && j < k)) return false;
        // Entries in rows 0, 0, 1 with k = 2 give row_start = 0, 2, 3. A row without entries gets
        // the same offset as the row after it.
        const int32_t ri = static_cast<int32_t>(r);
        while (r_prev < ri) out->row_start[static_cast<size_t>(++r_prev)] = e;
        out->col[static_cast<size_t>(e)] = static_cast<int32_t>(j);
        out->val_hi[static_cast<size_t>(e)] = mat_el(&hp, 2, e);
        out->val_lo[static_cast<size_t>(e)] = mat_el(&hp, 3, e);
    }
    while (r_prev < k) out->row_start[static_cast<size_t>(++r_prev)] = nnz;
    out->coef.clear();
    if (mat_el(&hq, 1, 0) == 1.0) {
        if (!grab(&out->coef, static_cast<size_t>(k), 0.0)) {
            *failed = true;
            return false;
        }
        for (int32_t j = 0; j < k; ++j) out->coef[static_cast<size_t>(j)] = mat_el(&hq, 0, j);
    }
    return true;
}

int est_centring_post_about_means(int32_t p, int32_t k, int32_t cons, const double *G, int64_t gstride,
                                  const double *S)
{
    if (p < 1 || k < 2 || cons < 0 || cons >= k) return 0;
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle hm;
    if (!mat_lookup("mns", &hm) || hm.rows != 1 || hm.cols != k) return 0;
    constexpr double MISSING = 0x1p1023;  // "."
    auto real = [](double x) { return x < MISSING && x > -MISSING; };
    const double N = mat_el(&hm, 0, cons);
    // A positive N is needed for both divisions by it, 1/N and the means.
    if (!(real(N) && N > 0)) return 0;
    const int64_t kp = static_cast<int64_t>(k) * p;
    if (kp > INT32_MAX) return 0;
    std::vector<double> Vc;
    if (!grab(&Vc, static_cast<size_t>(kp * kp), 0.0)) return 909;
    for (int32_t a = 0; a < p; ++a)
        for (int32_t c = 0; c < p; ++c) {
            const double s = S ? S[static_cast<int64_t>(a) * p + c] : 1.0;
            if (!real(s)) return 0;
            for (int32_t i = 0; i < k; ++i)
                for (int32_t j = 0; j < k; ++j) {
                    // Centred covariates sum to zero against the constant, hence 1/N and zero
                    // covariances here. The constant's row and column of G are not read, so
                    // missing values there do no harm.
                    const double g = i == cons && j == cons ? 1.0 / N
                                     : i == cons || j == cons ? 0.0
                                                              : G[static_cast<int64_t>(i) * gstride + j];
                    if (!real(g)) return 0;
                    // Equations are blocks of k: with p = 2 and k = 3, column 2 of equation 1 has
                    // index 5.
                    Vc[static_cast<size_t>((a * k + i) * kp + c * k + j)] = s * g;
                }
        }
    est_centring cen;
    if (est_centring_begin(&cen, Vc.data(), static_cast<int32_t>(kp), kp)) return 909;
    for (int32_t i = 0; i < k; ++i) {
        if (i == cons) continue;
        const double mean = mat_el(&hm, 0, i) / N;
        if (!real(mean)) return 0;
        // A sum of 30 with N = 10 puts -3 in the constant's column of the covariate's row, so u is
        // x - 3. The target is always a constant and the source never one, as est_centring_term
        // requires.
        for (int32_t e = 0; e < p; ++e) est_centring_term(&cen, e * k + cons, e * k + i, -mean, 0.0);
    }
    // No coefficients were given to cen, so a later load returns an empty coef.
    return est_centring_post(&cen);
}
