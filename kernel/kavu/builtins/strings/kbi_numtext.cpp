// Numbers and their text through the display formats: strofreal formats
// reals, _strtoreal reads texts as reals and counts those that are not
// numbers, fmtwidth gives the width of formats.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/core/names.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Restores the decimal-comma setting when the call ends, however it ends.
struct point_scope {
    // The member initialiser runs before the constructor body, so the old setting is stored before
    // it is set to 0. Nested scopes therefore unwind to the outer value.
    uint8_t saved = numfmt.dp_comma;
    point_scope() { numfmt.dp_comma = 0; }
    ~point_scope() { numfmt.dp_comma = saved; }
};

// Formats each element of x with its conformed format, or with %9.0g when none is given, and
// returns the texts without leading blanks.
void kbi_strofreal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "strofreal()";
    if (kbi_arity(n, 1, 2)) return;
    KavuValue *x = kv_arg(n, 1), *f = n > 1 ? kv_arg(n, 2) : nullptr;
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_real(x)) return kbi_fail(rc);
    if (f) {
        if (int rc = kbi_need_value(f)) return kbi_fail(rc);
        if (int rc = kbi_need_string(f)) return kbi_fail(rc);
    }
    int64_t rows = x->rows, cols = x->cols;
    if (f) {
        rows = std::max(x->rows, f->rows);
        cols = std::max(x->cols, f->cols);
        // x and f may each be repeated: a 3 x 1 column of numbers with a 1 x 2 row of formats
        // gives 3 x 2 texts.
        if (!kv_c_conformable(rows, cols, x) || !kv_c_conformable(rows, cols, f)) return kbi_fail(3200);
    }
    // Must succeed before the loop reads x through kbi_real_flat.
    if (int rc = kbi_prepare(x)) return kbi_fail(rc);
    KavuValue *r = kbi_new_strings(rows, cols);
    if (!r) return;
    // Placed after the argument checks and alive until return, so the setting is 0 for every
    // number formatted below and is restored on the early return from the loop as well.
    point_scope point;
    std::string format;
    char out[DISPLAY_BUFFER_SIZE];
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            if (f) {
                const kbi_text t = kbi_text_at(f, kv_c_index(rows, cols, i, j, f));
                // The format goes on as a C string, so it is cut at its first NUL; strnlen keeps
                // the scan within the element's t.n bytes.
                format.assign(t.p, strnlen(t.p, static_cast<size_t>(t.n)));
            } else {
                format = "%9.0g";
            }
            // A nonzero result means the format was refused. This is no error for the call: the
            // element stays as kbi_new_strings made it and the loop goes on.
            if (fmt_parse(format.c_str(), 1, nullptr)) continue;
            const int64_t xi = kv_c_index(rows, cols, i, j, x);
            const double v = kbi_real_flat(x, xi);
            dfmt_number_to(out, format.c_str(), v);
            // Padding to the format's width puts blanks in front of short numbers; they are
            // skipped here, while blanks at the end are kept.
            const char *p = out;
            while (*p == ' ') ++p;
            if (!kbi_put_cstr(r, i * cols + j, p)) return (void)kv_free_value(r);
        }
    kv_builtin_return(n, r);
}

// Drops what a value held so that it can become a real matrix.
void release_elements(KavuValue *v)
{
    // A view's elements are left untouched. Otherwise strings are freed and each pointer is reset
    // through kv_set_ptr; a real matrix has nothing to drop.
    if (v->view) return;
    if (v->eltype == KV_STRING) kv_free_strings(v);
    if (v->eltype == KV_POINTER) {
        KavuValue **el = static_cast<KavuValue **>(v->data);
        for (int64_t i = 0, m = v->rows * v->cols; i < m; ++i) kv_set_ptr(el, i, nullptr);
    }
}

void kbi__strtoreal(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_strtoreal()";
    if (kbi_arity(n, 2, 2)) return;
    KavuValue *s = kv_arg(n, 1), *r = kv_arg(n, 2);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_value(r)) return kbi_fail(rc);
    // r may be s itself: the texts are read before r changes.
    const int64_t m = s->rows * s->cols;
    // Holds the results until all texts are read, because overwriting r directly would destroy
    // texts still to come when r is s.
    std::vector<double> values(static_cast<size_t>(m));
    double missed = 0;
    std::string text;
    for (int64_t k = 0; k < m; ++k) {
        const kbi_text t = kbi_text_at(s, k);
        // Only blanks are stripped, from both ends. The texts " 12 ", "abc" and "" give 12 and two
        // missing values, and the call returns 2.
        int64_t a = 0, e = t.n;
        while (a < e && t.p[a] == ' ') ++a;
        while (e > a && t.p[e - 1] == ' ') --e;
        double v = MATH_MISSING;
        // An empty or all-blank text counts as missed, and so does one with more than 500 bytes
        // left after stripping.
        if (e > a && e - a <= 500) {
            text.assign(t.p + a, static_cast<size_t>(e - a));
            // A nonzero result means the text is no number. v is then set again, because the
            // conversion was given its address.
            if (num_text_to_double_opt(text.c_str(), &v, true)) v = MATH_MISSING, ++missed;
        } else {
            ++missed;
        }
        values[static_cast<size_t>(k)] = v;
    }
    // Copied out before r is touched: if r is s, the reshape changes the very fields read here.
    const int64_t rows = s->rows, cols = s->cols;
    release_elements(r);
    if (kv_value_reshape(r, KV_REAL, 0, static_cast<uint64_t>(rows), static_cast<uint64_t>(cols))) return;
    // An empty matrix has no elements to copy, so the copy is skipped.
    if (m) std::memcpy(kv_real(r), values.data(), static_cast<size_t>(m) * sizeof(double));
    KavuValue *count = kv_new_real(missed);
    if (!count) return;
    kv_builtin_return(n, count);
}

void kbi_fmtwidth(int32_t n, int32_t)
{
    kv_vm.running_builtin = "fmtwidth()";
    if (kbi_arity(n, 1, 1)) return;
    KavuValue *f = kv_arg(n, 1);
    if (int rc = kbi_need_value(f)) return kbi_fail(rc);
    if (int rc = kbi_need_string(f)) return kbi_fail(rc);
    KavuValue *r = kbi_new_reals(f->rows, f->cols);
    if (!r) return;
    std::string text;
    for (int64_t k = 0, m = f->rows * f->cols; k < m; ++k) {
        const kbi_text t = kbi_text_at(f, k);
        text.assign(t.p, strnlen(t.p, static_cast<size_t>(t.n)));
        fmt_spec parsed{};
        // Each format is judged alone, so a bad one only makes its own element missing.
        const bool bad = fmt_parse(text.c_str(), 3, &parsed);
        // A parsed width below 0 is treated like a refused format and gives missing.
        kv_real(r)[k] = bad || parsed.width < 0 ? MATH_MISSING : static_cast<double>(parsed.width);
    }
    kv_builtin_return(n, r);
}

}  // namespace

const KavuBuiltinImpl kbi_family_numtext[] = {
    {"strofreal", kbi_strofreal},
    {"_strtoreal", kbi__strtoreal},
    {"fmtwidth", kbi_fmtwidth},
    {nullptr, nullptr},
};
