// Kernels of the Kavu-coded random-effects generalized linear model:
// assembly of the augmented design (i_xtgm_setZaugZb, i_xtgm_cpyin,
// i_xtgm_finishZaug, i_xtgm_bbsetup) and the arithmetic of its working
// regression (i_xtgm_get_mu_and_V, i_xtgm_get_G, i_xtgm_update_Zgamma,
// i_xtgm_get_gamma, i_xtgm_increment_index).
//
// Rows and columns are passed 1-based and truncated. Every row, column,
// offset, segment and pointer target a kernel addresses is checked to lie
// inside its matrix before anything is written (3200; a null pointer
// 3010); an output that is also an input is refused (3002), since it is
// resized over the values it is built from. Exponentials are guarded: a
// missing mean or family term makes its row, or G, ".".
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/kavu/builtins/mopt/mopt_common.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_create.h"

namespace {

// The missing value. It is written to mark a result as ".", and computed values are tested for it
// with mopt_miss rather than compared with M.
constexpr double M = MOPT_MISSING;

// A real array: 3102, 3103, 3253.
int arr(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return kbi_need_real(v);
}
// A real 1 x 1 array: ... 3204.
int sca(const KavuValue *v)
{
    if (int rc = arr(v)) return rc;
    return kbi_need_scalar(v);
}
// A real row vector: the codes of arr, then 3202. Only the row count is tested, so a 1 x 0 array
// passes and the callers must bound the column count themselves.
int row(const KavuValue *v)
{
    if (int rc = arr(v)) return rc;
    return v->rows == 1 ? 0 : 3202;
}
// A real column vector: the codes of arr, then 3203. A 0 x 1 array passes, so element 0 may be
// read only after a test of the row count.
int col(const KavuValue *v)
{
    if (int rc = arr(v)) return rc;
    return v->cols == 1 ? 0 : 3203;
}
// A real matrix or view: 3102, 3253.
int real_any(const KavuValue *v)
{
    // There is no array test here, so a view passes. A caller that accepts one runs kbi_prepare on
    // it and then reads elements through mopt_mat, not through the raw pointer from D.
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_real(v);
}
// A matrix of pointers: 3102, 3257.
int ptrs(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    return v->eltype == KV_POINTER ? 0 : 3257;
}
// A 1 x 1 array of strings. It has to pass before is_logistic, which reads element 0 without any
// test.
int string_scalar(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_array(v)) return rc;
    if (int rc = kbi_need_string(v)) return rc;
    return kbi_need_scalar(v);
}

// The first element truncated toward zero, so 2.9 becomes 2 and 0.9 becomes 0, which then fails a
// test for at least 1. The value must already have passed sca, since nothing here checks that an
// element exists.
double num(const KavuValue *v) { return std::trunc(kv_real(const_cast<KavuValue *>(v))[0]); }
// The elements as doubles in row order: with 0-based i and j, element (i, j) of an array lies at i
// * cols + j. The index arithmetic in the kernels relies on this.
double *D(KavuValue *v) { return kv_real(v); }
// The pointer stored at 0-based element e, which may be null. The value must have passed ptrs and
// e must be in range.
KavuValue *ptr_at(const KavuValue *v, int64_t e) { return static_cast<KavuValue *const *>(v->data)[e]; }

// An index i (1-based, truncated) within 1 .. n.
bool within(double i, int64_t n) { return i >= 1 && i <= static_cast<double>(n); }

// 3002 when an output is one of the inputs or the outputs coincide.
int distinct(std::initializer_list<KavuValue *> outs, std::initializer_list<KavuValue *> ins)
{
    // Compares the addresses of the value objects, not their contents. Two inputs may be the same
    // object; only a pair that includes an output is refused.
    std::vector<KavuValue *> o(outs), in(ins);
    for (size_t a = 0; a < o.size(); ++a) {
        for (KavuValue *x : in)
            if (o[a] == x) return 3002;
        for (size_t b = a + 1; b < o.size(); ++b)
            if (o[a] == o[b]) return 3002;
    }
    return 0;
}

// Exact, case-sensitive match. The length is compared first, so memcmp reads just the 8 bytes
// known to be there. Any other family name makes the callers use the log-link branch, with mean
// exp(eta) and variance equal to the mean.
bool is_logistic(const KavuValue *fam)
{
    const void *s = static_cast<void *const *>(fam->data)[0];
    return kv_str_len(s) == 8 && std::memcmp(kv_str_bytes(s), "logistic", 8) == 0;
}

// The inverse logit in two forms, chosen by sign so that exp never gets a positive argument and
// cannot overflow. At x = 800 the second form would give inf / inf, while the first gives 1 / (1 +
// 0) = 1; at x = -800 the second gives 0 / 1 = 0.
inline double invlogit(double x)
{
    if (mopt_miss(x)) return M;
    if (x >= 0) return 1 / (1 + std::exp(-x));
    const double e = std::exp(x);
    return e / (1 + e);
}

// Copies rows first .. last of Z into Zaug, followed by n zero rows and padded with zero columns
// to a width of k + 1, and puts the product of the same rows with b into Zb. With first = 3, last
// = 5, n = 2, k = 3 and a two-column Z, Zaug is 5 x 4 and Zb is 3 x 1.
void kbi_xtgm_setzaugzb(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_setZaugZb()";
    KavuValue *Zaug = kv_arg(n, 1), *Zb = kv_arg(n, 2), *nv = kv_arg(n, 3), *kv = kv_arg(n, 4), *fv = kv_arg(n, 5),
              *lv = kv_arg(n, 6), *Z = kv_arg(n, 7), *b = kv_arg(n, 8);
    for (KavuValue *v : {Zaug, Zb}) {
        if (int rc = kbi_need_value(v)) return kbi_fail(rc);
        if (int rc = kbi_need_array(v)) return kbi_fail(rc);
    }
    for (KavuValue *v : {nv, kv, fv, lv})
        if (int rc = sca(v)) return kbi_fail(rc);
    if (int rc = real_any(Z)) return kbi_fail(rc);
    if (int rc = arr(b)) return kbi_fail(rc);
    if (int rc = distinct({Zaug, Zb}, {nv, kv, fv, lv, Z, b})) return kbi_fail(rc);
    const double nn = num(nv), kk = num(kv), first = num(fv), last = num(lv);
    // last = first - 1 gives a count of 0, which is accepted: Zaug then holds just the n zero rows
    // and Zb has no rows.
    const double count = last - first + 1;
    const int64_t zc = Z->cols;
    // The tests are written as !(a >= b) so that a NaN fails them too. b may be a row or a column
    // and may be longer than Z is wide; the extra elements are ignored. The limit of 1e15 keeps
    // the casts of n and k to int64_t exact.
    if (!(nn >= 0) || !(kk >= 0) || !(count >= 0) || !(first >= 1) || !(last <= static_cast<double>(Z->rows)) ||
        static_cast<double>(zc) > kk + 1 || b->rows * b->cols < zc || nn > 1e15 || kk > 1e15)
        return kbi_fail(3200);
    // Done before the reshapes, so a failure here comes while neither output has been resized.
    if (int rc = kbi_prepare(Z)) return kbi_fail(rc);
    const int64_t cnt = static_cast<int64_t>(count), rows = cnt + static_cast<int64_t>(nn),
                  cols = static_cast<int64_t>(kk) + 1;
    if (kv_value_reshape(Zaug, KV_REAL, 0, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols))) return;
    if (kv_value_reshape(Zb, KV_REAL, 0, static_cast<uint64_t>(cnt), 1)) return kbi_fail(3900);
    double *za = D(Zaug), *zb = D(Zb);
    const double *bv = D(b);
    // Columns beyond Z's and the pseudo-observation rows are zero.
    std::memset(za, 0, static_cast<size_t>(rows * cols) * 8);
    const mopt_mat z(Z);
    const int64_t f0 = static_cast<int64_t>(first) - 1;
    for (int64_t i = 0; i < cnt; ++i) {
        double s = 0;
        for (int64_t j = 0; j < zc; ++j) {
            const double x = z.at(f0 + i, j);
            za[i * cols + j] = x;
            s += x * bv[j];
        }
        zb[i] = s;
    }
    kbi_return_empty(n);
}

// Writes A into M with its top left corner at row x, column 1, and the first cols(A) rows of B
// directly to its right. With x = 3, a 2 x 2 A and a 2 x 1 B, A fills rows 3 .. 4 of columns 1 ..
// 2 and B fills rows 3 .. 4 of column 3. The rest of M keeps its values.
void kbi_xtgm_cpyin(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_cpyin()";
    KavuValue *Mv = kv_arg(n, 1), *x = kv_arg(n, 2), *A = kv_arg(n, 3), *B = kv_arg(n, 4);
    if (int rc = arr(Mv)) return kbi_fail(rc);
    if (int rc = sca(x)) return kbi_fail(rc);
    if (int rc = arr(A)) return kbi_fail(rc);
    if (int rc = arr(B)) return kbi_fail(rc);
    const double r0 = num(x);
    const int64_t ar = A->rows, ac = A->cols, bc = B->cols;
    // Both blocks must fit M from row x; B is read in its first cols(A) rows.
    if (!(r0 >= 1) || r0 - 1 + static_cast<double>(std::max(ar, ac)) > static_cast<double>(Mv->rows) ||
        ac + bc > Mv->cols || B->rows < ac)
        return kbi_fail(3200);
    const int64_t o = static_cast<int64_t>(r0) - 1, mc = Mv->cols;
    double *m = D(Mv);
    std::vector<double> a(D(A), D(A) + ar * ac), bb(D(B), D(B) + B->rows * bc);  // M may be A or B
    for (int64_t i = 0; i < ar; ++i)
        for (int64_t j = 0; j < ac; ++j) m[(o + i) * mc + j] = a[static_cast<size_t>(i * ac + j)];
    // B's block has cols(A) rows whatever rows(A) is. The two blocks share no column, so this loop
    // cannot overwrite what the first one wrote.
    for (int64_t i = 0; i < ac; ++i)
        for (int64_t j = 0; j < bc; ++j) m[(o + i) * mc + ac + j] = bb[static_cast<size_t>(i * bc + j)];
    kbi_return_empty(n);
}

// Fills the rows of Zaug below the first o with Zi and a derived element in column e, then splits
// all of Zaug by column: the first cols(Zi) go to Z1, the rest to Z2. Zaug itself is changed and
// stays changed. Z2 has no columns when Zi is as wide as Zaug.
void kbi_xtgm_finishzaug(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_finishZaug()";
    KavuValue *Z1 = kv_arg(n, 1), *Z2 = kv_arg(n, 2), *Zaug = kv_arg(n, 3), *Zi = kv_arg(n, 4), *c = kv_arg(n, 5),
              *o = kv_arg(n, 6), *e = kv_arg(n, 7);
    for (KavuValue *v : {Z1, Z2, Zaug, Zi})
        if (int rc = arr(v)) return kbi_fail(rc);
    if (int rc = row(c)) return kbi_fail(rc);
    if (int rc = sca(o)) return kbi_fail(rc);
    if (int rc = sca(e)) return kbi_fail(rc);
    if (int rc = distinct({Z1, Z2}, {Zaug, Zi, c, o, e})) return kbi_fail(rc);
    const int64_t d = Zaug->cols, h = Zi->cols, zr = Zaug->rows;
    const double off = num(o), ec = num(e);
    // o is a count of rows to skip, not a row number, so 0 is valid and puts the first row of Zi
    // in row 1. Column e is tested only when Zi has rows, because otherwise it is not used.
    if (h > d || c->cols < h || !(off >= 0) || off + static_cast<double>(Zi->rows) > static_cast<double>(zr) ||
        (Zi->rows > 0 && !within(ec, d)))
        return kbi_fail(3200);
    if (kv_value_reshape(Z1, KV_REAL, 0, static_cast<uint64_t>(zr), static_cast<uint64_t>(h))) return;
    if (kv_value_reshape(Z2, KV_REAL, 0, static_cast<uint64_t>(zr), static_cast<uint64_t>(d - h))) return;
    double *za = D(Zaug);
    const double *zi = D(Zi), *cv = D(c);
    const int64_t o0 = static_cast<int64_t>(off);
    for (int64_t i = 0; i < Zi->rows; ++i) {
        double s = 0;
        for (int64_t j = 0; j < h; ++j) {
            za[(o0 + i) * d + j] = zi[i * h + j];
            s += zi[i * h + j] * cv[j];
        }
        // Column e gets minus the product of the Zi row with c: a row (1, 2) and c = (0.5, 3) give
        // -6.5. It is stored after the copy, so if e lies within the first h columns it replaces
        // the value copied there.
        za[(o0 + i) * d + static_cast<int64_t>(ec) - 1] = -s;
    }
    double *z1 = D(Z1), *z2 = D(Z2);
    for (int64_t i = 0; i < zr; ++i) {
        for (int64_t j = 0; j < h; ++j) z1[i * h + j] = za[i * d + j];
        for (int64_t j = h; j < d; ++j) z2[i * (d - h) + j - h] = za[i * d + j];
    }
    kbi_return_empty(n);
}

// Joins k row segments into out, taking the pointers in P from the k-th back to the first, while
// len and row r of L are read forwards. With k = 2, len = (3, 1) and row r of L = (4, 2),
// out[1..3] comes from row 4 of the second target and out[4] from row 2 of the first. Elements of
// out after the last segment keep their values.
void kbi_xtgm_bbsetup(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_bbsetup()";
    KavuValue *out = kv_arg(n, 1), *len = kv_arg(n, 2), *P = kv_arg(n, 3), *L = kv_arg(n, 4), *cnt = kv_arg(n, 5),
              *r = kv_arg(n, 6);
    if (int rc = row(out)) return kbi_fail(rc);
    if (int rc = row(len)) return kbi_fail(rc);
    if (int rc = ptrs(P)) return kbi_fail(rc);
    if (P->cols != 1) return kbi_fail(3203);
    if (int rc = real_any(L)) return kbi_fail(rc);
    if (int rc = sca(cnt)) return kbi_fail(rc);
    if (int rc = sca(r)) return kbi_fail(rc);
    const double K = num(cnt), rr = num(r);
    // r is tested only when there is a segment to look up. With a count of 0 the kernel returns
    // and leaves out as it was.
    if (!(K >= 0) || K > static_cast<double>(P->rows) || K > static_cast<double>(len->cols) ||
        K > static_cast<double>(L->cols) || (K > 0 && !within(rr, L->rows)))
        return kbi_fail(3200);
    if (int rc = kbi_prepare(L)) return kbi_fail(rc);
    const int64_t k = static_cast<int64_t>(K);
    const mopt_mat lm(L);
    const double *lv = D(len);
    // Every segment is checked before the first is copied.
    int64_t pos = 0;
    // pos runs here just as in the copying loop below, so the sum of the lengths is held against
    // cols(out) before any element moves. A change to how one loop finds its segment must be made
    // in both.
    for (int64_t i = 0; i < k; ++i) {
        const KavuValue *V = ptr_at(P, k - 1 - i);
        if (!V) return kbi_fail(3010);
        if (int rc = arr(V)) return kbi_fail(rc);
        const double t = std::trunc(lm.at(static_cast<int64_t>(rr) - 1, i)), ln = std::trunc(lv[i]);
        if (!within(t, V->rows) || !(ln >= 0) || ln > static_cast<double>(V->cols) ||
            static_cast<double>(pos) + ln > static_cast<double>(out->cols))
            return kbi_fail(3200);
        pos += static_cast<int64_t>(ln);
    }
    double *o = D(out);
    pos = 0;
    for (int64_t i = 0; i < k; ++i) {
        KavuValue *V = ptr_at(P, k - 1 - i);
        const int64_t t = static_cast<int64_t>(lm.at(static_cast<int64_t>(rr) - 1, i)) - 1;
        const int64_t ln = static_cast<int64_t>(lv[i]);
        // A row is contiguous, so one block copy moves the segment. t is already 0-based here,
        // which makes t * cols the start of that row.
        std::memmove(o + pos, D(V) + t * V->cols, static_cast<size_t>(ln) * 8);
        pos += ln;
    }
    kbi_return_empty(n);
}

// Turns W in place into the weighted working regression: columns 1 .. c - 1 are multiplied by the
// standard deviation and column c becomes (y - mu) / sd. The design must be put into W afresh
// before each call, since a second call would scale it again. For a logistic row with eta = 0 and
// y = 1, mu and sd are 0.5, so the design is halved and the last column is 1.
void kbi_xtgm_get_mu_and_v(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_get_mu_and_V()";
    KavuValue *W = kv_arg(n, 1), *fv = kv_arg(n, 2), *lv = kv_arg(n, 3), *y = kv_arg(n, 4), *X = kv_arg(n, 5),
              *zg = kv_arg(n, 6), *fam = kv_arg(n, 7), *nv = kv_arg(n, 8);
    if (int rc = arr(W)) return kbi_fail(rc);
    if (int rc = sca(fv)) return kbi_fail(rc);
    if (int rc = sca(lv)) return kbi_fail(rc);
    if (int rc = real_any(y)) return kbi_fail(rc);
    if (int rc = arr(X)) return kbi_fail(rc);
    if (int rc = col(zg)) return kbi_fail(rc);
    if (int rc = string_scalar(fam)) return kbi_fail(rc);
    if (int rc = col(nv)) return kbi_fail(rc);
    const double first = num(fv), last = num(lv), count = last - first + 1;
    const bool logistic = is_logistic(fam);
    const double *nd = D(nv);
    // The first element of n alone decides between the two logistic forms. If it is missing, each
    // row is a single trial and n needs just one row; otherwise n must reach row last.
    const bool trials = logistic && nv->rows > 0 && !mopt_miss(nd[0]);
    const int64_t c = W->cols;
    if (!(first >= 1) || !(count >= 0) || last > static_cast<double>(y->rows) || last > static_cast<double>(X->rows) ||
        (count > 0 && (X->cols < 1 || y->cols < 1)) || static_cast<double>(zg->rows) < count ||
        static_cast<double>(W->rows) < count ||
        (count > 0 && c < 1) || (logistic && nv->rows < 1) || (trials && static_cast<double>(nv->rows) < last))
        return kbi_fail(3200);
    if (int rc = kbi_prepare(y)) return kbi_fail(rc);
    const int64_t cnt = static_cast<int64_t>(count), f0 = static_cast<int64_t>(first) - 1;
    double *w = D(W);
    const double *x = D(X), *z = D(zg);
    const mopt_mat ym(y);
    for (int64_t t = 0; t < cnt; ++t) {
        // Two row numberings are in use: W and zg start at their first row for the block, while y,
        // X and n are read at the row of the full data. With first = 11, t = 0 pairs row 1 of W
        // with row 11 of y.
        const int64_t i = f0 + t;
        // Only the first column of X enters the linear predictor.
        const double eta = z[t] + x[i * X->cols];
        double mu, sd;
        if (!logistic) {
            mu = mopt_exp(eta);
            sd = mu < 0 ? M : std::sqrt(mu);
        } else if (!trials) {
            mu = invlogit(eta);
            const double v = (1 - mu) * mu;
            sd = v < 0 ? M : std::sqrt(v);
        } else {
            const double p = invlogit(eta);
            // The binomial mean and variance: with 10 trials and eta = 0, p = 0.5, mu = 5 and v =
            // 5 * (1 - 0.5) = 2.5.
            mu = nd[i] * p;
            const double v = mu * (1 - mu / nd[i]);
            sd = v < 0 ? M : std::sqrt(v);
        }
        double *wr = w + t * c;
        // A missing mean or standard deviation makes the row ".".
        if (mopt_miss(mu) || mopt_miss(sd)) {
            for (int64_t j = 0; j < c; ++j) wr[j] = M;
            continue;
        }
        for (int64_t j = 0; j + 1 < c; ++j) wr[j] = mopt_clean(wr[j] * sd);
        // A logistic mean can round to exactly 1, as at eta = 40. sd is then 0 and the quotient is
        // not finite before it goes through mopt_clean.
        wr[c - 1] = mopt_clean((ym.at(i, 0) - mu) / sd);
    }
    kbi_return_empty(n);
}

// Returns the share of the log likelihood that belongs to column index of E, less half the squared
// length of M * gamma. The shares for index 1 .. b add up to y * eta minus the family term, with
// eta the offset plus the first b columns. With b = 2, index 1 gives y * (o + e1) and index 2
// gives y * e2 minus the family term of o + e1 + e2.
void kbi_xtgm_get_g(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_get_G()";
    KavuValue *y = kv_arg(n, 1), *o = kv_arg(n, 2), *E = kv_arg(n, 3), *gam = kv_arg(n, 4), *fv = kv_arg(n, 5),
              *lv = kv_arg(n, 6), *bv = kv_arg(n, 7), *iv = kv_arg(n, 8), *Mv = kv_arg(n, 9), *fam = kv_arg(n, 10),
              *nv = kv_arg(n, 11);
    if (int rc = real_any(y)) return kbi_fail(rc);
    if (y->cols != 1) return kbi_fail(3203);
    if (int rc = col(o)) return kbi_fail(rc);
    if (int rc = arr(E)) return kbi_fail(rc);
    if (int rc = col(gam)) return kbi_fail(rc);
    for (KavuValue *v : {fv, lv, bv, iv})
        if (int rc = sca(v)) return kbi_fail(rc);
    // M is read as a square matrix of cols(M) rows.
    if (int rc = arr(Mv)) return kbi_fail(rc);
    if (int rc = string_scalar(fam)) return kbi_fail(rc);
    if (int rc = col(nv)) return kbi_fail(rc);
    const double first = num(fv), last = num(lv), b = num(bv), index = num(iv);
    const bool logistic = is_logistic(fam);
    const double *nd = D(nv);
    const bool trials = logistic && nv->rows > 0 && !mopt_miss(nd[0]);
    // With last < first no data row is read: S stays 0 and the result is the penalty alone. first
    // must still be at least 1.
    const bool rows_any = last >= first;
    if (!(first >= 1) || (rows_any && (last > static_cast<double>(y->rows) || last > static_cast<double>(o->rows) ||
                                       last > static_cast<double>(E->rows) || !within(index, E->cols) ||
                                       (index == b && !within(b, E->cols)) ||
                                       (trials && last > static_cast<double>(nv->rows)))) ||
        (logistic && nv->rows < 1) || Mv->rows < Mv->cols || gam->rows < Mv->cols)
        return kbi_fail(3200);
    if (int rc = kbi_prepare(y)) return kbi_fail(rc);
    const mopt_mat ym(y);
    const double *od = D(o), *e = D(E), *g = D(gam), *m = D(Mv);
    const int64_t ec = E->cols, ix = static_cast<int64_t>(index) - 1;
    double S = 0;
    bool missing = false;
    for (int64_t i = static_cast<int64_t>(first) - 1; rows_any && i < static_cast<int64_t>(last); ++i) {
        double t = e[i * ec + ix];
        // The offset is added for index 1 only, so that it counts once over the calls for all
        // columns.
        if (index == 1) t += od[i];
        S += ym.at(i, 0) * t;
        // The family term needs the complete eta and is not additive over columns, so it is taken
        // once, with the last column. When b = 1, the same call adds the offset and this term.
        if (index == b) {
            double eta = od[i];
            for (int64_t j = 0; j < static_cast<int64_t>(b); ++j) eta += e[i * ec + j];
            const double ex = mopt_exp(eta);
            double term;
            if (mopt_miss(ex)) {
                missing = true;
                // One missing term makes the whole result missing, so the remaining rows need not
                // be read.
                break;
            }
            if (!logistic) {
                term = ex;
            } else {
                term = 1 + ex > 0 ? std::log(1 + ex) : M;
                if (mopt_miss(term)) {
                    missing = true;
                    break;
                }
                // With trial counts, log(1 + exp(eta)) counts once per trial: 10 trials at eta = 0
                // give 10 * log(2), about 6.93.
                if (trials) term *= nd[i];
            }
            S -= term;
        }
    }
    double Q = 0;
    const int64_t mc = Mv->cols;
    for (int64_t r = 0; r < mc; ++r) {
        double s = 0;
        // Each row of M times gamma, squared and summed, so M'M acts as the precision matrix of a
        // normal density without its constant. For a 1 x 1 M of 2 and gamma = 3, Q = 36 and 18 is
        // subtracted. Elements of gamma beyond cols(M) are not used.
        for (int64_t j = 0; j < mc; ++j) s += m[r * mc + j] * g[j];
        Q += s * s;
    }
    kbi_return_real(n, missing ? M : mopt_clean(S - 0.5 * Q));
}

// Replaces rows first .. last of column index of out with the product of Z and gamma. With a zero
// flag, gamma multiplies consecutive columns of Z from column c on. With a nonzero flag, sz gives
// the size of each column: below 2, the value of Z multiplies one coefficient; from 2 up, the
// value is a level number that picks one. With c = 2, sz = (1, 3) and Z values 0.5 and 2, the
// result is 0.5 * gamma[1] + gamma[3].
void kbi_xtgm_update_zgamma(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_update_Zgamma()";
    KavuValue *out = kv_arg(n, 1), *iv = kv_arg(n, 2), *Z = kv_arg(n, 3), *fv = kv_arg(n, 4), *lv = kv_arg(n, 5),
              *cv = kv_arg(n, 6), *a7 = kv_arg(n, 7), *sz = kv_arg(n, 8), *flag = kv_arg(n, 9), *gam = kv_arg(n, 10);
    if (int rc = arr(out)) return kbi_fail(rc);
    if (int rc = sca(iv)) return kbi_fail(rc);
    if (int rc = real_any(Z)) return kbi_fail(rc);
    for (KavuValue *v : {fv, lv, cv, a7})
        if (int rc = sca(v)) return kbi_fail(rc);
    if (int rc = row(sz)) return kbi_fail(rc);
    if (int rc = sca(flag)) return kbi_fail(rc);
    if (int rc = col(gam)) return kbi_fail(rc);
    if (int rc = distinct({out}, {Z, gam, sz})) return kbi_fail(rc);
    const double index = num(iv), first = num(fv), last = num(lv), c0 = num(cv);
    const bool by_level = kv_real(flag)[0] != 0;
    const int64_t ng = gam->rows;
    const bool any = last >= first;
    if (any && (!within(index, out->cols) || !(first >= 1) || last > static_cast<double>(out->rows) ||
                last > static_cast<double>(Z->rows)))
        return kbi_fail(3200);
    if (int rc = kbi_prepare(Z)) return kbi_fail(rc);
    const mopt_mat z(Z);
    const double *sv = D(sz), *g = D(gam);
    const int64_t f0 = static_cast<int64_t>(first) - 1, l0 = any ? static_cast<int64_t>(last) : f0;
    // Columns, levels and gamma offsets, all checked before out changes.
    if (any && by_level) {
        double off = 0;
        for (int64_t p = 0; p < sz->cols; ++p) {
            const double h = std::trunc(sv[p]), zc = c0 + static_cast<double>(p);
            if (!within(zc, Z->cols) || !(h >= 0)) return kbi_fail(3200);
            for (int64_t i = f0; i < l0; ++i) {
                // A column of size below 2 uses the first coefficient at its offset, so it counts
                // as level 1 and one bound test against the rows of gamma serves both kinds. For
                // larger sizes the level in each row is tested, because it becomes an index into
                // gamma.
                const double lvl = h < 2 ? 1 : std::trunc(z.at(i, static_cast<int64_t>(zc) - 1));
                if (h >= 2 && !within(lvl, static_cast<int64_t>(h))) return kbi_fail(3200);
                if (!within(off + lvl, ng)) return kbi_fail(3200);
            }
            off += h;
        }
    } else if (any && (!(c0 >= 1) || c0 - 1 + static_cast<double>(ng) > static_cast<double>(Z->cols))) {
        return kbi_fail(3200);
    }
    double *o = D(out);
    const int64_t oc = out->cols, ix = static_cast<int64_t>(index) - 1, zc0 = static_cast<int64_t>(c0) - 1;
    if (any && by_level) {
        // The loop below runs over columns first and adds to out, so the old values must be
        // cleared beforehand.
        for (int64_t i = f0; i < l0; ++i) o[i * oc + ix] = 0;
        int64_t off = 0;
        for (int64_t p = 0; p < sz->cols; ++p) {
            const int64_t h = static_cast<int64_t>(std::trunc(sv[p]));
            for (int64_t i = f0; i < l0; ++i) {
                if (h < 2)
                    o[i * oc + ix] += z.at(i, zc0 + p) * g[off];
                else
                    o[i * oc + ix] += g[off + static_cast<int64_t>(std::trunc(z.at(i, zc0 + p))) - 1];
            }
            // Moves past this column's coefficients; the checking pass advances its offset by the
            // same truncated size, and the two must stay in step.
            off += h;
        }
    } else if (any) {
        for (int64_t i = f0; i < l0; ++i) {
            double s = 0;
            for (int64_t j = 0; j < ng; ++j) s += z.at(i, zc0 + j) * g[j];
            o[i * oc + ix] = s;
        }
    }
    kbi_return_empty(n);
}

// A pointer's target as a real array, or the code (3010 null).
int target(const KavuValue *p, int64_t e, KavuValue **out)
{
    *out = ptr_at(p, e);
    if (!*out) return 3010;
    return arr(*out);
}

// Computes gamma for level k as m + U1 * (z_k - sum of W_j * z_j over the levels j < k). U1 is the
// first q columns of the level's block of U, and W_j is the product of later columns of that block
// with the upper triangle of U_j. With k = 2, all sizes 1, m = 3, block (2, 0.5), U_1 = 4, z_1 =
// 0.25 and z_2 = 1: W = 2, the bracket is 0.5 and the result is 4.
void kbi_xtgm_get_gamma(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_get_gamma()";
    KavuValue *m = kv_arg(n, 1), *firsts = kv_arg(n, 2), *lasts = kv_arg(n, 3), *kv = kv_arg(n, 4),
              *zp = kv_arg(n, 5), *sz = kv_arg(n, 6), *Up = kv_arg(n, 7);
    if (int rc = col(m)) return kbi_fail(rc);
    if (int rc = row(firsts)) return kbi_fail(rc);
    if (int rc = row(lasts)) return kbi_fail(rc);
    if (int rc = sca(kv)) return kbi_fail(rc);
    if (int rc = ptrs(zp)) return kbi_fail(rc);
    if (zp->cols != 1) return kbi_fail(3203);
    if (int rc = row(sz)) return kbi_fail(rc);
    if (int rc = ptrs(Up)) return kbi_fail(rc);
    if (Up->cols != 1) return kbi_fail(3203);
    const double kd = num(kv);
    const int64_t levels = std::min({firsts->cols, lasts->cols, sz->cols, zp->rows, Up->rows});
    if (!within(kd, levels)) return kbi_fail(3200);
    const int64_t k = static_cast<int64_t>(kd) - 1;
    const double *fs = D(firsts), *ls = D(lasts), *ss = D(sz);
    double qmax = 0;
    // The largest size over all of sz, not just level k, sets the row stride of W and the length
    // of s and v. Every block used below has at most this many rows and columns, which keeps their
    // indices in range.
    for (int64_t j = 0; j < sz->cols; ++j) qmax = std::max(qmax, std::trunc(ss[j]));
    if (qmax > 1e7) return kbi_fail(3200);
    const int64_t Q = static_cast<int64_t>(qmax);
    KavuValue *U = nullptr, *z = nullptr;
    if (int rc = target(Up, k, &U)) return kbi_fail(rc);
    if (int rc = target(zp, k, &z)) return kbi_fail(rc);
    const double r1 = std::trunc(fs[k]), r2 = std::trunc(ls[k]), q = std::trunc(ss[k]);
    const double nr = r2 - r1 + 1;
    // The level's block: rows r1 .. r2 of U, at most q_max of them, and q
    // columns; the result's first q rows.
    if (!(q >= 0) || !(nr >= 0) || nr > qmax || (nr > 0 && (!(r1 >= 1) || r2 > static_cast<double>(U->rows))) ||
        (nr > 0 && q > static_cast<double>(U->cols)) || q > static_cast<double>(m->rows))
        return kbi_fail(3200);
    // Checks all lower levels before the result is created, so no later check has to free it. For
    // k = 1 the loop does not run and the result is m + U1 * z_1.
    for (int64_t j = k - 1; j >= 0; --j) {
        KavuValue *Uj = nullptr, *zj = nullptr;
        if (int rc = target(Up, j, &Uj)) return kbi_fail(rc);
        if (int rc = target(zp, j, &zj)) return kbi_fail(rc);
        const double qj = std::trunc(ss[j]), cj = std::trunc(fs[j]);
        if (!(qj >= 0) || (nr > 0 && qj > 0 && q + qj > static_cast<double>(U->cols)) ||
            (qj > 0 && (!(cj >= 1) || cj + qj - 1 > static_cast<double>(Uj->rows) ||
                        qj > static_cast<double>(Uj->cols) ||
                        qj > static_cast<double>(zj->rows * zj->cols))))
            return kbi_fail(3200);
    }
    KavuValue *R = kv_new_matrix(KV_REAL, static_cast<uint64_t>(m->rows), 1);
    if (!R) return kbi_fail(3900);
    // The added 1 leaves each vector with an element even when all sizes are 0.
    std::vector<double> W(static_cast<size_t>(Q * Q + 1), 0.0), s(static_cast<size_t>(Q + 1), 0.0),
        v(static_cast<size_t>(Q + 1), 0.0);
    const int64_t nrow = static_cast<int64_t>(nr), qi = static_cast<int64_t>(q), R1 = static_cast<int64_t>(r1) - 1;
    const double *u = D(U), *zv = D(z);
    const int64_t uc = U->cols;
    // If z has fewer than q elements, the rest of s stays 0, as though z were padded with zeros.
    const int64_t nz = std::min<int64_t>(Q, z->rows * z->cols);
    for (int64_t t = 0; t < nz; ++t) s[static_cast<size_t>(t)] = zv[t];
    for (int64_t j = k - 1; j >= 0; --j) {
        KavuValue *Uj = ptr_at(Up, j), *zj = ptr_at(zp, j);
        const int64_t qj = static_cast<int64_t>(std::trunc(ss[j])), cj = static_cast<int64_t>(std::trunc(fs[j])) - 1;
        const double *uj = D(Uj), *zjv = D(zj);
        const int64_t ujc = Uj->cols;
        std::fill(W.begin(), W.end(), 0.0);
        for (int64_t t = 0; t < nrow; ++t)
            for (int64_t i = 0; i < qj; ++i) {
                double a = 0;
                // l stops at i, so elements of U_j below the diagonal of its block are never read
                // and may hold anything.
                for (int64_t l = 0; l <= i; ++l) a += u[(R1 + t) * uc + qi + l] * uj[(cj + l) * ujc + i];
                W[static_cast<size_t>(t * Q + i)] = a;
            }
        for (int64_t t = 0; t < qi; ++t) {
            double a = 0;
            for (int64_t i = 0; i < qj; ++i) a += W[static_cast<size_t>(t * Q + i)] * zjv[i];
            s[static_cast<size_t>(t)] -= a;
        }
    }
    for (int64_t t = 0; t < nrow; ++t) {
        double a = 0;
        for (int64_t l = 0; l < qi; ++l) a += u[(R1 + t) * uc + l] * s[static_cast<size_t>(l)];
        v[static_cast<size_t>(t)] = a;
    }
    double *r = D(R);
    const double *mv = D(m);
    // The first q elements of m are shifted and any later ones are copied unchanged. Where the
    // block has fewer than q rows, v is still 0 from its initialization.
    for (int64_t t = 0; t < m->rows; ++t) r[t] = t < qi ? mv[t] + v[static_cast<size_t>(t)] : mv[t];
    // A zero return means that R was not handed over, so it is still owned here and has to be
    // freed.
    if (!kv_builtin_return(n, R)) kv_free_value(R);
}

// Steps idx like an odometer whose last position turns fastest, each position running from 1 to x,
// and keeps the targets c and d in step from columns 1 and 2 of T. Returns 0 after a step and 1
// when every position has wrapped. With two positions and x = 3, (1, 3) becomes (2, 1) and returns
// 0, while (3, 3) becomes (1, 1) and returns 1. Only the positions that change are rewritten, so c
// and d must match idx beforehand.
void kbi_xtgm_increment_index(int32_t n, int32_t)
{
    kv_vm.running_builtin = "i_xtgm_increment_index()";
    KavuValue *idx = kv_arg(n, 1), *nv = kv_arg(n, 2), *xv = kv_arg(n, 3), *cp = kv_arg(n, 4), *dp = kv_arg(n, 5),
              *T = kv_arg(n, 6);
    if (int rc = row(idx)) return kbi_fail(rc);
    if (int rc = sca(nv)) return kbi_fail(rc);
    if (int rc = sca(xv)) return kbi_fail(rc);
    for (KavuValue *p : {cp, dp}) {
        if (int rc = ptrs(p)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(p)) return kbi_fail(rc);
    }
    if (int rc = arr(T)) return kbi_fail(rc);
    KavuValue *c = nullptr, *d = nullptr;
    if (int rc = target(cp, 0, &c)) return kbi_fail(rc);
    if (int rc = target(dp, 0, &d)) return kbi_fail(rc);
    const double nn = num(nv), x = kv_real(xv)[0];
    if (!(nn >= 0) || nn > static_cast<double>(idx->cols) || nn > static_cast<double>(c->rows * c->cols) ||
        nn > static_cast<double>(d->rows * d->cols) || (nn > 0 && (T->cols < 2 || T->rows < 1)))
        return kbi_fail(3200);
    double *id = D(idx);
    const int64_t np = static_cast<int64_t>(nn);
    // The table rows the step will read, checked first.
    for (int64_t p = np - 1; p >= 0; --p) {
        if (id[p] < x) {
            if (!within(std::trunc(id[p] + 1), T->rows)) return kbi_fail(3200);
            break;
        }
    }
    double *cv = D(c), *dv = D(d);
    const double *t = D(T);
    const int64_t tc = T->cols;
    double result = 1;
    for (int64_t p = np - 1; p >= 0; --p) {
        if (id[p] < x) {
            id[p] += 1;
            const int64_t r = static_cast<int64_t>(std::trunc(id[p])) - 1;
            cv[p] = t[r * tc];
            dv[p] = t[r * tc + 1];
            result = 0;
            break;
        }
        // This position is at its limit, so it starts again at 1 and the loop carries on to the
        // next one to the left.
        id[p] = 1;
        cv[p] = t[0];
        dv[p] = t[1];
    }
    kbi_return_real(n, result);
}

}  // namespace

// Ties each builtin name to its kernel. The two equal numbers match the highest argument its
// kernel fetches with kv_arg, so they must change along with the argument list. The row with a
// null name marks the end of the table and has to stay last.
const KavuBuiltinImpl kbi_family_mopt_xtgm[] = {
    {"i_xtgm_setZaugZb", kbi_xtgm_setzaugzb, 8, 8},
    {"i_xtgm_cpyin", kbi_xtgm_cpyin, 4, 4},
    {"i_xtgm_finishZaug", kbi_xtgm_finishzaug, 7, 7},
    {"i_xtgm_bbsetup", kbi_xtgm_bbsetup, 6, 6},
    {"i_xtgm_get_mu_and_V", kbi_xtgm_get_mu_and_v, 8, 8},
    {"i_xtgm_get_G", kbi_xtgm_get_g, 11, 11},
    {"i_xtgm_update_Zgamma", kbi_xtgm_update_zgamma, 10, 10},
    {"i_xtgm_get_gamma", kbi_xtgm_get_gamma, 7, 7},
    {"i_xtgm_increment_index", kbi_xtgm_increment_index, 6, 6},
    {nullptr, nullptr},
};
