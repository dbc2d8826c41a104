// Argument reading and results of the _pdf_*() built-ins.
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "kernel/kavu/vm/kv_builtins.h"

// Turns built-in arguments into C++ values and hands results back. Once rc is set, every reader
// returns a zero, empty or null placeholder without reading further, so a handler can read its
// arguments in a row, test rc once and report the earliest fault.
int32_t kbi_pdf_trunc(double x)
{
    // The bounds lie one beyond the int32 range because fractions are cut afterwards: 2147483647.9
    // passes and gives 2147483647. Testing first keeps the cast defined.
    if (kbi_missing(x) || std::isnan(x) || !(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(std::trunc(x));
}

double kbi_pdf_args::real(int32_t k)
{
    if (rc) return 0;
    const KavuValue *v = kv_arg(n, k);
    if ((rc = kbi_need_value(v))) return 0;
    if ((rc = kbi_need_scalar(v))) return 0;
    if ((rc = kbi_need_real(v))) return 0;
    return kbi_real_at(v, 0, 0);
}

int32_t kbi_pdf_args::integer(int32_t k)
{
    const double x = real(k);
    return rc ? 0 : kbi_pdf_trunc(x);
}

std::string kbi_pdf_args::text(int32_t k)
{
    if (rc) return {};
    const KavuValue *v = kv_arg(n, k);
    if ((rc = kbi_need_value(v))) return {};
    if ((rc = kbi_need_string(v))) return {};
    if ((rc = kbi_need_scalar(v))) return {};
    if (v->view) return kv_sview_get_at(v, 0, 0);
    // A null element reads as the empty string. Copying by length keeps any zero bytes inside the
    // text.
    const void *e = static_cast<void *const *>(v->data)[0];
    return e ? std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e))) : std::string();
}

KavuValue *kbi_pdf_args::matrix(int32_t k)
{
    if (rc) return nullptr;
    KavuValue *v = kv_arg(n, k);
    if ((rc = kbi_need_value(v))) return nullptr;
    constexpr int64_t lim = 2147483646;
    // Each side is tested before the product; 65536 x 32768 passes the first two tests and fails
    // the third.
    if (v->rows > lim || v->cols > lim || v->rows * v->cols > lim) {
        rc = 3300;
        return nullptr;
    }
    return v;
}

bool kbi_pdf_enter(const char *name)
{
    kv_vm.running_builtin = name;
    return kv_vm.error_word == 0;
}

void kbi_pdf_return(int32_t n, double x) { kbi_return_real(n, x); }

void kbi_pdf_return_row(int32_t n, double a, double b, double c)
{
    KavuValue *r = kv_new_matrix(KV_REAL, 1, 3);
    if (!r) return;
    double *p = kv_real(r);
    p[0] = a;
    p[1] = b;
    p[2] = c;
    kv_builtin_return(n, r);
}

int kbi_pdf_word(const std::string &w, std::initializer_list<const char *> words)
{
    std::string l = w;
    // std::tolower is undefined for negative values, hence the unsigned char.
    for (char &c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int i = 0;
    for (const char *x : words) {
        std::string y = x;
        for (char &c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l == y) return i;
        ++i;
    }
    return -1;
}
