// Named-matrix helpers: see the header.
#include "kernel/matrix/ops/nmat_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/data/store/est_state.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/matfn/mat_eigen.h"
#include "kernel/matrix/matfn/mat_kernels.h"
#include "kernel/matrix/matfn/mat_sweep.h"

namespace {

int64_t ms() { return ksettings.matsize; }

// A matsize x matsize work array, or null after the 909 message.
double *work_array()
{
    // The size is squared in 64 bits, so a large matsize does not overflow a 32-bit product. The
    // block belongs to the caller, who releases it with mem_free.
    const int64_t n = ms();
    double *w = static_cast<double *>(mem_alloc(static_cast<size_t>(n * n) * sizeof(double)));
    if (!w) err_report(909);
    return w;
}

// Every element of a matrix in row order (any storage).
std::vector<double> elements(const matrix_handle &h)
{
    std::vector<double> v(static_cast<size_t>(h.rows) * static_cast<size_t>(h.cols));
    for (int32_t i = 0; i < h.rows; ++i)
        for (int32_t j = 0; j < h.cols; ++j) v[static_cast<size_t>(i) * h.cols + j] = mat_el(&h, i, j);
    return v;
}

// Puts a matrix of the current class into full storage with the same
// elements (row operations and differences cannot be kept in packed or
// sparse storage). 0 or 950.
int make_full(const char *name, matrix_handle *h)
{
    mat_lookup(name, h);
    // An absent matrix returns 0 as well, with h->data null and nothing created, so a zero code
    // alone does not show that there is data to work on.
    if (!h->data || h->storage == MAT_FULL) return 0;
    // The elements and both sizes are saved first, because mat_create gives the same name new
    // storage and fills h again.
    const std::vector<double> v = elements(*h);
    const int32_t r = h->rows, c = h->cols;
    if (!mat_create(h, name, MAT_FULL, r, c)) return 950;
    std::copy(v.begin(), v.end(), h->data);
    return 0;
}

}  // namespace

// Allocates the work array, runs nmat_product_work with it and frees it whatever code comes back.
// A caller that already holds a matsize x matsize array can use the work form directly.
int nmat_product(const char *C, const char *A, const char *B, int flags)
{
    double *W = work_array();
    if (!W) return 909;
    const int rc = nmat_product_work(C, A, B, flags, W);
    mem_free(W);
    return rc;
}

int nmat_product_work(const char *C, const char *A, const char *B, int flags, double *W)
{
    // No mode belongs to other flags: nothing is computed, nothing stored.
    if (flags < 0 || flags > 15) return 9999;
    // Flags 6, for example, give mode 1 with A transposed and B as it stands. The transposition
    // bit of the scaling operand has no effect, because modes 1 to 3 read that operand along its
    // own first row.
    const int mode = flags / 4;
    const bool ta = flags & 2, tb = flags & 1;
    matrix_handle a, b;
    mat_lookup(A, &a);
    mat_lookup(B, &b);
    const int32_t ra = ta ? a.cols : a.rows, ca = ta ? a.rows : a.cols;
    const int32_t rb = tb ? b.cols : b.rows, cb = tb ? b.rows : b.cols;
    int32_t r = ra, c = cb;
    // The shape starts as that of the product, rows of op(A) by columns of op(B). A scaling keeps
    // the shape of the matrix it scales instead, op(A) in modes 1 and 3 and op(B) in mode 2.
    if (mode == 1 || mode == 3) c = ca;
    if (mode == 2) r = rb;
    if (mode == 2) c = cb;
    // The scaling operand is read at its first row: it must be there and
    // reach as far as the dimension it scales.
    if (mode != 0) {
        const matrix_handle &s = mode == 2 ? a : b;
        const char *sname = mode == 2 ? A : B;
        if (!s.data) return mat_not_found(sname);
        // Mode 3 scales rows and columns from the same row of B, so B must reach the longer side:
        // a 3 x 5 op(A) needs at least 5 columns in B.
        const int32_t need = mode == 1 ? c : mode == 2 ? r : std::max(r, c);
        if (s.rows < 1 || s.cols < need) return err_report(503);
    }
    if (r > ms() || c > ms()) return err_report(908);
    auto opa = [&](int32_t i, int32_t k) { return ta ? mat_el(&a, k, i) : mat_el(&a, i, k); };
    auto opb = [&](int32_t k, int32_t j) { return tb ? mat_el(&b, j, k) : mat_el(&b, k, j); };
    const int64_t ld = ms();
    if (mode == 0) {
        // Dense copies of op(A) and op(B) (op(B) by columns), then each sum
        // over k in increasing order.
        const int32_t inner = std::min(ca, rb);
        // Differing inner sizes are no error here. With op(A) 2 x 5 and op(B) 3 x 4, inner is 3,
        // the last two columns of op(A) are ignored and the result is 2 x 4.
        std::vector<double> x(static_cast<size_t>(r) * inner), y(static_cast<size_t>(c) * inner);
        for (int32_t i = 0; i < r; ++i)
            for (int32_t k = 0; k < inner; ++k) x[static_cast<size_t>(i) * inner + k] = opa(i, k);
        for (int32_t j = 0; j < c; ++j)
            for (int32_t k = 0; k < inner; ++k) y[static_cast<size_t>(j) * inner + k] = opb(k, j);
        for (int32_t i = 0; i < r; ++i)
            for (int32_t j = 0; j < c; ++j) {
                const double *xi = &x[static_cast<size_t>(i) * inner], *yj = &y[static_cast<size_t>(j) * inner];
                double s = 0;
                for (int32_t k = 0; k < inner; ++k) s = s + xi[k] * yj[k];
                // Rows of W lie ld = matsize doubles apart, not c, and mat_store below is given
                // the same stride.
                W[i * ld + j] = s;
            }
    } else {
        for (int32_t i = 0; i < r; ++i)
            for (int32_t j = 0; j < c; ++j) {
                double v;
                // In mode 3 with a first row of B of (2, 3), the element 5 at row 0, column 1
                // becomes 2 * 5 * 3 = 30.
                if (mode == 1) v = opa(i, j) * mat_el(&b, 0, j);
                else if (mode == 2) v = mat_el(&a, 0, i) * opb(i, j);
                else v = mat_el(&b, 0, i) * opa(i, j) * mat_el(&b, 0, j);
                W[i * ld + j] = v;
            }
    }
    // Nothing reads a or b after this point, which is what lets C carry the name of A or B.
    if (!mat_store(C, MAT_FULL, W, ld, 0, r - 1, 0, c - 1)) return 950;
    // The Break flag is read after the store, so a nonzero code from here comes with C already
    // replaced.
    return interp.break_flag;
}

int nmat_scalar_diag(const char *C, int32_t n, double v)
{
    matrix_handle h;
    if (!mat_create(&h, C, MAT_FULL, n, n)) return 950;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) h.data[static_cast<int64_t>(i) * n + j] = i == j ? v : 0.0;
    return 0;
}

int nmat_diag_from_vector(const char *C, const char *v)
{
    matrix_handle h;
    mat_lookup(v, &h);
    if (!h.data || (h.rows != 1 && h.cols != 1)) return err_report(503);
    const int32_t n = h.rows * h.cols;
    double *vec = static_cast<double *>(mem_alloc(static_cast<size_t>(ms()) * sizeof(double)));
    if (!vec) return err_report(909);
    // The vector is copied out before C is created, so C may have the same name as v. A refusal by
    // mat_copy_full is reported as 908.
    if (mat_copy_full(v, vec)) {
        mem_free(vec);
        return err_report(908);
    }
    matrix_handle out;
    if (!mat_create(&out, C, MAT_SYMMETRIC, n, n)) {
        mem_free(vec);
        return 950;
    }
    // Symmetric storage keeps one element for (i, j) and (j, i), so writing the lower triangle
    // with its diagonal fills the whole matrix.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j) mat_put_el(&out, i, j, i == j ? vec[i] : 0.0);
    mem_free(vec);
    return 0;
}

int nmat_invsym(const char *C, const char *A)
{
    double *W = work_array();
    if (!W) return 909;
    const int rc = nmat_invsym_work(C, A, W);
    mem_free(W);
    return rc;
}

int nmat_invsym_work(const char *C, const char *A, double *W)
{
    matrix_handle h;
    mat_lookup(A, &h);
    const int32_t n = h.rows;
    if (mat_copy_out(A, W, ms())) return err_report(908);
    // An empty or absent matrix has no pivot, and its last index would be -1, so the sweep is
    // skipped. A nonzero code from the sweep returns before the store, which leaves C as it was.
    if (n > 0)
        if (int rc = mat_invsym_sweep(W, 0, n - 1, nullptr, -1)) return rc;
    if (!mat_store(C, MAT_FULL, W, ms(), 0, n - 1, 0, n - 1)) return 950;
    return 0;
}

int nmat_symeigen(const char *A, const char *L)
{
    double *W = work_array();
    if (!W) return 909;
    double *values = static_cast<double *>(mem_alloc(static_cast<size_t>(ms()) * sizeof(double)));
    if (!values) {
        mem_free(W);
        return err_report(909);
    }
    matrix_handle h;
    mat_lookup(A, &h);
    const int32_t n = h.rows;
    int rc = 0;
    // The first step that fails sets the code and skips the rest, and both buffers are freed below
    // in every case. The 9802 is returned without a message, so reporting it is left to the
    // caller. When the store of L fails, A has already been replaced by its eigenvectors.
    if (mat_copy_out(A, W, ms())) rc = err_report(908);
    else if (mat_symeigen(n, W, values)) rc = 9802;
    else if (!mat_store(A, MAT_FULL, W, ms(), 0, n - 1, 0, n - 1)) rc = 950;
    else if (!mat_store(L, MAT_FULL, values, n, 0, 0, 0, n - 1)) rc = 950;
    mem_free(values);
    mem_free(W);
    return rc;
}

int nmat_apply_fn(const char *C, const char *A, double (*f)(double))
{
    matrix_handle a;
    mat_lookup(A, &a);
    if (std::strcmp(C, A) == 0) {
        if (!a.data) return 0;
        if (a.storage == MAT_SPARSE) {
            // f(0) need not be 0: the result is kept in full storage.
            if (int rc = make_full(A, &a)) return rc;
        }
        // The loop covers stored elements, not r x c positions. In packed symmetric storage f
        // therefore runs once for a mirrored pair, and the two stay equal.
        const int64_t count = mat_data_count(a.storage, a.rows, a.cols, a.entries);
        for (int64_t k = 0; k < count; ++k) a.data[k] = f(a.data[k]);
        return 0;
    }
    const int32_t r = a.rows, c = a.cols;
    matrix_handle out;
    if (!mat_create(&out, C, MAT_FULL, r, c)) return 950;
    // A is looked up again once C exists, so the reads below do not rely on a handle taken before
    // the store changed.
    mat_lookup(A, &a);
    for (int32_t i = 0; i < r; ++i)
        for (int32_t j = 0; j < c; ++j) out.data[static_cast<int64_t>(i) * c + j] = f(mat_el(&a, i, j));
    return 0;
}

int nmat_sub_ab()
{
    matrix_handle a, b;
    mat_lookup("A", &a);
    mat_lookup("B", &b);
    if (a.rows != b.rows || a.cols != b.cols) return err_report(503);
    // Two absent matrices have equal 0 x 0 shapes and arrive here, where there is nothing to
    // subtract.
    if (!a.data) return 0;
    if (a.storage == MAT_SPARSE) {
        if (int rc = make_full("A", &a)) return rc;
        mat_lookup("B", &b);
    }
    for (int32_t i = 0; i < a.rows; ++i) {
        // With a packed symmetric A a write at (i, j) also changes (j, i). Visiting both would
        // subtract twice: 5 - 2 would end as 1 instead of 3.
        const int32_t jend = a.storage == MAT_SYMMETRIC ? i + 1 : a.cols;
        for (int32_t j = 0; j < jend; ++j) mat_put_el(&a, i, j, mat_el(&a, i, j) - mat_el(&b, i, j));
    }
    return 0;
}

int nmat_copy_class(const char *C, int Cclass, const char *A, int Aclass, bool diagonly)
{
    // Lookups and creation go by the current class, so it is switched to Aclass for the read, to
    // Cclass for the creation and back to Aclass whether or not the creation worked.
    matst.matrix_class = Aclass;
    matrix_handle a;
    mat_lookup(A, &a);
    const int32_t r = a.rows, c = a.cols;
    // Read first: the result may be the source itself.
    std::vector<double> v = elements(a);
    if (diagonly)
        for (int32_t i = 0; i < r; ++i)
            for (int32_t j = 0; j < c; ++j)
                if (i != j) v[static_cast<size_t>(i) * c + j] = 0;
    matst.matrix_class = Cclass;
    matrix_handle out;
    const bool made = mat_create(&out, C, MAT_FULL, r, c) != nullptr;
    if (made) std::copy(v.begin(), v.end(), out.data);
    matst.matrix_class = Aclass;
    return made ? 0 : 950;
}

int nmat_store_block(const char *C, int32_t r, int32_t c, const char *A, int32_t first, double *W)
{
    matrix_handle a;
    mat_lookup(A, &a);
    // The sum is taken in 64 bits so that a large first cannot wrap. For a 5 x 7 matrix, first = 4
    // with c = 3 just fits (4 + 3 = 7), while first = 5 gives 8 and 503.
    if (r < 0 || c < 0 || first < 0 || r > a.rows || static_cast<int64_t>(first) + c > a.cols)
        return err_report(503);
    // The whole of A is copied out, so A itself must fit in matsize, however small the block is.
    if (mat_copy_out(A, W, ms())) return err_report(908);
    if (!mat_store(C, MAT_FULL, W, ms(), 0, r - 1, first, first + c - 1)) return 950;
    return 0;
}

double nmat_trace(const char *A, int matrix_class)
{
    matst.matrix_class = matrix_class;
    matrix_handle h;
    if (!mat_lookup(A, &h)) return 0;
    // A matrix that is not square is summed along its shorter side: a 2 x 3 one gives (0, 0) + (1,
    // 1).
    const int32_t n = std::min(h.rows, h.cols);
    double s = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = mat_el(&h, i, i);
        if (mat_is_missing(d)) return MAT_MISSING;
        s = s + d;
    }
    return s;
}

int nmat_orthonorm_rows(const char *A, const char *B)
{
    matrix_handle a, b;
    mat_lookup(A, &a);
    mat_lookup(B, &b);
    if (a.rows != b.rows) return 9999;
    // Row operations need full storage: a packed symmetric matrix would
    // change two elements at every write.
    if (int rc = make_full(A, &a)) return rc;
    if (int rc = make_full(B, &b)) return rc;
    // Making B full may have changed the store after a was filled, so A's handle is taken again
    // before the row pointers are built from it.
    mat_lookup(A, &a);
    const int32_t r = a.rows, ca = a.cols, cb = b.cols;
    auto arow = [&](int32_t i) { return a.data + static_cast<int64_t>(i) * ca; };
    auto brow = [&](int32_t i) { return b.data + static_cast<int64_t>(i) * cb; };
    for (int32_t i = 0; i < r; ++i) {
        double *ai = arow(i), *bi = brow(i);
        double s = 0;
        for (int32_t j = 0; j < ca; ++j) s = s + ai[j] * ai[j];
        // The test is for an exact zero. A zero row 0 returns 2, which keeps it apart from
        // success. Rows handled before the zero one stay changed in both matrices.
        if (s == 0) return i + 2;
        const double t = std::sqrt(s);
        for (int32_t j = 0; j < ca; ++j) ai[j] = ai[j] / t;
        for (int32_t j = 0; j < cb; ++j) bi[j] = bi[j] / t;
        // Row i has unit length by now, so g needs no division. With rows (3, 4) and (3, 0), row 0
        // becomes (0.6, 0.8), g is 1.8 and row 1 becomes (1.92, -1.44), which its own pass scales
        // by 2.4 to (0.8, -0.6).
        for (int32_t k = i + 1; k < r; ++k) {
            double *ak = arow(k), *bk = brow(k);
            double g = 0;
            for (int32_t l = 0; l < ca; ++l) g = g + ak[l] * ai[l];
            for (int32_t l = 0; l < ca; ++l) ak[l] = ak[l] - g * ai[l];
            // B gets the factor g computed from A. If B starts as the identity, it ends as the
            // matrix that turns the old A into the new one.
            for (int32_t l = 0; l < cb; ++l) bk[l] = bk[l] - g * bi[l];
        }
    }
    return interp.break_flag;
}

void nmat_lookup_special(mat_ref *ref, const char *name, int matrix_class)
{
    *ref = mat_ref{};
    ref->class_asked = ref->class_used = matrix_class;
    std::snprintf(ref->name, sizeof ref->name, "%s", name);
    if (matrix_class == -2) {
        // return(name), s(name) and c(name) name no stored matrix.
        matst.matrix_class = MAT_CLASS_GLOBAL;
        return;
    }
    matst.matrix_class = matrix_class;
    mat_lookup(name, &ref->handle);
    ref->rows = ref->handle.rows;
    ref->cols = ref->handle.cols;
    if (matrix_class != MAT_CLASS_E || est.est_state == 0 || ref->handle.data) return;
    // Takes the shape from ref->handle, so it must run after a successful lookup of the stored
    // matrix. Fields that differ from that shape, and the scale, are set after it.
    auto serve = [&](const char *stored, int32_t kind) {
        ref->kind = kind;
        ref->rows = ref->handle.rows;
        ref->cols = ref->handle.cols;
        ref->class_used = MAT_CLASS_EST;
        std::snprintf(ref->name, sizeof ref->name, "%s", stored);
    };
    if (std::strcmp(name, "V") == 0) {
        matst.matrix_class = MAT_CLASS_EST;
        if (!mat_lookup("VCE", &ref->handle)) return;
        const int ec = _check_eclass();
        if (ec == 1 || ec == 2 || ec == 10) {
            // The linear regressions scale their variance by the saved
            // regression state's multiplier, its sixth 8-byte word.
            void *saved = nobj_find_payload("regress", MAT_CLASS_EST);
            if (!saved) return;
            double scale;
            // Byte 40 is where the sixth 8-byte word starts (5 * 8), and memcpy reads it without
            // any demand on alignment.
            std::memcpy(&scale, static_cast<char *>(saved) + 40, sizeof scale);
            serve("VCE", 3);
            // The multiplier is handed over beside the matrix, not applied: the handle still shows
            // the unscaled "VCE", and whoever reads kind 3 must multiply.
            ref->scale = scale;
            return;
        }
        serve("VCE", 2);
        return;
    }
    if (std::strcmp(name, "b") == 0) {
        matst.matrix_class = MAT_CLASS_EST;
        if (!mat_lookup("_b", &ref->handle)) return;
        if (_check_eclass() == 4) {
            serve("_b", 5);
            // A 3 x 4 "_b" is presented as 1 x 12 while the handle keeps 3 x 4, so a reader of
            // kind 5 has to map the column back to a row and column of the stored matrix.
            ref->rows = 1;
            ref->cols = ref->handle.rows * ref->handle.cols;
            return;
        }
        serve("_b", 4);
        return;
    }
    if (std::strcmp(name, "Cns") == 0 && interp.version >= 1100) {
        matst.matrix_class = MAT_CLASS_EST;
        if (mat_lookup("Cns", &ref->handle)) serve("Cns", 6);
    }
}
