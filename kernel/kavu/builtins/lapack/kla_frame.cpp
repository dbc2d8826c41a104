// The frame of the LA_* built-ins: see the header.
#include "kernel/kavu/builtins/lapack/kla_frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_error.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/matrix/ops/lapack_glue.h"

namespace {

// Values hold their sizes in 64 bits, but the routine takes them as int32_t. Once a matrix has
// passed this bound, kla_default can narrow its rows or cols without loss.
constexpr int64_t KLA_INT_MAX = 2147483647;

// The plain or parameter report of a failed check with code rc.
bool kla_fail(int p, int32_t rc, kla_report how)
{
    return how == KLA_PLAIN ? kla_plain(rc) : kla_param(p);
}

int32_t kla_to_int(double x)
{
    // The bounds lie one outside the 32-bit range because truncation follows: 2147483647.9 passes
    // and becomes 2147483647. The negated test also catches NaN, which fails both comparisons and
    // whose cast to int32_t would be undefined.
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(std::trunc(x));
}

}  // namespace

bool kla_param(int p)
{
    char text[64];
    std::snprintf(text, sizeof text, "parameter %d is invalid.\n", p);
    kv_error_msg(3930, text);
    return false;
}

bool kla_plain(int32_t code)
{
    kv_vm.error_word = code;
    return false;
}

bool kla_distinct(int32_t n, std::initializer_list<int> positions)
{
    // Pointers are compared, not contents, so two equal but separate matrices pass. A 0 at *a ends
    // the inner loop at once, and a 0 at *b skips just that pair.
    for (const int *a = positions.begin(); a != positions.end(); ++a)
        for (const int *b = a + 1; *a && b != positions.end(); ++b)
            if (*b && kv_arg(n, *a) == kv_arg(n, *b)) return kla_plain(3002);
    return true;
}

bool kla_letter(int32_t n, int p, const char *set, char *letter)
{
    const KavuValue *v = kv_arg(n, p);
    if (kbi_need_value(v) || kbi_need_scalar(v) || kbi_need_string(v)) return kla_param(p);
    const char *text = "";
    size_t len = 0;
    if (v->view) {
        text = kv_sview_get_at(v, 0, 0);
        len = std::strlen(text);
    } else {
        // A string cell is a pointer whose length is kept with it, so a zero byte inside the text
        // counts towards len here, unlike in the view branch.
        const void *s = static_cast<void *const *>(v->data)[0];
        text = kv_str_bytes(s);
        len = static_cast<size_t>(kv_str_len(s));
    }
    // strchr also finds the terminator of set, so a one-byte string holding a zero byte would
    // match without the last test. The match is case-sensitive: "n" fails against "NPSB".
    if (len != 1 || !std::strchr(set, text[0]) || text[0] == '\0') return kla_param(p);
    *letter = text[0];
    return true;
}

bool kla_int(int32_t n, int p, int32_t *out, kla_report how)
{
    const KavuValue *v = kv_arg(n, p);
    if (int rc = kbi_need_value(v)) return kla_fail(p, rc, how);
    // A dataset view holds variable and observation numbers, not the
    // number: it is never read as one.
    if (v->view) return kla_plain(3103);
    if (int rc = kbi_need_scalar(v)) return kla_fail(p, rc, how);
    if (int rc = kbi_need_real(v)) return kla_fail(p, rc, how);
    *out = kla_to_int(static_cast<const double *>(v->data)[0]);
    return true;
}

bool kla_double(int32_t n, int p, double *out)
{
    const KavuValue *v = kv_arg(n, p);
    if (kbi_need_value(v)) return kla_param(p);
    if (v->view) return kla_plain(3103);
    if (kbi_need_scalar(v) || kbi_need_real(v)) return kla_param(p);
    *out = static_cast<const double *>(v->data)[0];
    return true;
}

bool kla_defint(int32_t n, int p, int32_t *out, kla_report how)
{
    if (!kla_int(n, p, out, how)) return false;
    // The double is read again because *out can no longer tell a missing value from one outside 32
    // bits: both are INT32_MIN by now.
    if (kbi_missing(static_cast<const double *>(kv_arg(n, p)->data)[0])) *out = -1;
    return true;
}

bool kla_sized(int32_t n, int p, int16_t type)
{
    const KavuValue *v = kv_arg(n, p);
    if (int rc = kbi_need_value(v)) return kla_plain(rc);
    if (v->view) return kla_plain(3103);
    if (v->rows > KLA_INT_MAX || v->cols > KLA_INT_MAX) return kla_plain(3208);
    if (v->rows == 0 || v->cols == 0) return kla_plain(3001);
    if (v->eltype != type) return kla_plain(type == KV_COMPLEX ? 3252 : 3253);
    return true;
}

bool kla_shape(int32_t n, int p, int64_t rows, int64_t ld, int p_rows, int p_ld)
{
    const KavuValue *v = kv_arg(n, p);
    if (v->rows > KLA_INT_MAX || v->cols > KLA_INT_MAX) return kla_plain(3208);
    // The leading dimension is tested first, so it wins when both are off: a 3 x 5 matrix checked
    // against rows 4 and ld 6 reports p_ld. A negative ld matches no cols and is refused here too.
    if (v->cols != ld) return kla_param(p_ld);
    if (v->rows != rows) return kla_param(p_rows);
    return true;
}

bool kla_vector(int32_t n, int p, int16_t type, int64_t len)
{
    if (!kla_sized(n, p, type)) return false;
    const KavuValue *v = kv_arg(n, p);
    if (v->rows != 1 || v->cols != len) return kla_param(p);
    return true;
}

bool kla_make(int32_t n, int p, int16_t type, int64_t rows, int64_t cols)
{
    KavuValue *v = kv_arg(n, p);
    if (int rc = kbi_need_value(v)) return kla_plain(rc);
    if (v->view) return kla_plain(3103);
    // Nothing is cleared on this path, so a matching argument keeps its old contents until the
    // routine writes them.
    if (v->rows == rows && v->cols == cols && v->eltype == type) return true;
    if (rows < 0 || cols < 0) return kla_param(p);
    // String and pointer cells refer to other storage, so they are released while eltype still
    // says what they are; the reshape below changes the type.
    if (v->eltype == KV_STRING) kv_free_strings(v);
    if (v->eltype == KV_POINTER)
        for (int64_t i = 0, c = v->rows * v->cols; i < c; ++i)
            kv_set_ptr(static_cast<KavuValue **>(v->data), i, nullptr);
    if (kv_value_reshape(v, type, 0, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols))) return kla_param(p);
    return true;
}

bool kla_work(int32_t n, int p_work, int p_lwork, int16_t type, int32_t *lwork)
{
    if (!kla_int(n, p_lwork, lwork)) return false;
    // A missing LWORK arrives from kla_int as INT32_MIN and so also becomes a workspace query.
    if (*lwork <= 0) *lwork = -1;
    return kla_make(n, p_work, type, 1, *lwork == -1 ? 1 : *lwork);
}

bool kla_in_place(int32_t n, int p)
{
    const KavuValue *v = kv_arg(n, p);
    if (kbi_need_value(v)) return kla_param(p);
    if (v->view) return kla_plain(3103);
    if (kbi_need_scalar(v) || kbi_need_real(v)) return kla_param(p);
    return true;
}

bool kla_ints(std::vector<int32_t> *a, int64_t count)
{
    try {
        // The minimum of one element lets a caller pass data() and read element 0 even when count
        // is -1, as kla_tgsen does for an IWORK query.
        a->assign(static_cast<size_t>(count > 0 ? count : 1), 0);
    } catch (...) {
        return kla_plain(3010);
    }
    return true;
}

// The length of p is not checked here: callers run kla_vector on it first, or the loop could read
// past its block.
bool kla_select_take(int32_t n, int p, int64_t len, std::vector<int32_t> *a)
{
    if (!kla_ints(a, len)) return false;
    const double *x = kla_data(n, p);
    for (int64_t i = 0; i < len; ++i) (*a)[static_cast<size_t>(i)] = x[i] != 0 ? 1 : 0;
    return true;
}

void kla_select_back(int32_t n, int p, int64_t len, const std::vector<int32_t> &a)
{
    double *x = kla_data(n, p);
    // If the routine leaves the flags alone, a selection of (2, 0, missing) comes back as (1, 0,
    // 1).
    for (int64_t i = 0; i < len; ++i) x[i] = a[static_cast<size_t>(i)] ? 1.0 : 0.0;
}

void kla_ints_back(int32_t n, int p, int64_t count, const std::vector<int32_t> &a)
{
    double *x = kla_data(n, p);
    for (int64_t i = 0; i < count; ++i) x[i] = static_cast<double>(a[static_cast<size_t>(i)]);
}

double *kla_data(int32_t n, int p) { return kv_real(kv_arg(n, p)); }

kla_call::kla_call()
{
    // Leaving here touches neither the hook nor the thread count; saved_threads_ stays -1, which
    // tells the destructor to restore no count.
    if (kbi_break_pending()) {
        go_ = false;
        return;
    }
    lapack.bad_argument = 0;
    lapack.in_call = 1;
    auto get = reinterpret_cast<int (*)()>(lapack.get_threads);
    auto set = reinterpret_cast<void (*)(int)>(lapack.set_threads);
    // The count is lowered only when it can also be read, since otherwise the destructor would
    // have nothing to restore.
    if (get && set) {
        saved_threads_ = get();
        set(1);
    }
}

kla_call::~kla_call()
{
    lapack.in_call = 0;
    auto set = reinterpret_cast<void (*)(int)>(lapack.set_threads);
    if (set && saved_threads_ >= 0) set(saved_threads_);
}

// Writes without a check, so p must already have been made 1 x 1 real by kla_make.
void kla_store(int32_t n, int p, int32_t x) { kv_real(kv_arg(n, p))[0] = static_cast<double>(x); }

void kla_finish(int32_t n, int32_t info)
{
    // The built-in's positions match the routine's, so INFO = -4 becomes "parameter 4 is invalid."
    // A positive INFO is no error here: the built-in ends normally and the caller reads it from
    // the INFO argument.
    if (info < 0) {
        kla_param(-info);
        return;
    }
    // When the routine was skipped, the handler's info is still 0, so control gets here and the
    // Break is reported.
    if (kv_vm.error_word == 1 || kbi_break_pending()) {
        kv_vm.error_word = 1;
        return;
    }
    kbi_return_empty(n);
}
