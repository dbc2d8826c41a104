// Tables filled from a whole matrix: _pdf_table_set_kavu() (a Kavu real,
// complex or string matrix) and _pdf_table_set_matrix() (a named matrix
// with its row and column names).
#include <cstring>
#include <string>
#include <vector>

#include "kernel/docs/pdf/pdf_store.h"
#include "kernel/docs/pdf/pdf_table.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/mat_macfn.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/output/numfmt.h"

namespace {

std::string trimmed(const char *s)
{
    std::string t = s;
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

std::string number_text(const char *fmt, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(buf, fmt, x);
    return trimmed(buf);
}

std::string complex_text(const char *fmt, double re, double im)
{
    const std::string ti = number_text(fmt, im < 0 ? -im : im);
    if (kbi_missing(re) || re == 0) return im == 0 ? "0" : number_text(fmt, im) + "i";
    const std::string tr = number_text(fmt, re);
    if (im == 0) return tr;
    if (im > 0 || kbi_missing(im)) return tr + " + " + number_text(fmt, im) + "i";
    return tr + " - " + ti + "i";
}

// The sizing codes shared by both fills.
double sizing_code(int32_t r, double other)
{
    return r == -2 ? -6073 : r == -3 ? -6074 : r == -4 ? -6075 : other;
}

void set_kavu(int32_t n, int32_t)
{
    if (!kbi_pdf_enter("_pdf_table_set_kavu()")) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    KavuValue *m = a.matrix(2);
    const int32_t r0 = a.has(3) ? a.integer(3) : 1, c0 = a.has(4) ? a.integer(4) : 1;
    const std::string fmt = a.has(5) ? a.text(5) : "%12.0g";
    if (a.rc) return kbi_fail(a.rc);
    // Pointers, structures, classes and string or complex views are not
    // cell texts.
    if (m->eltype != KV_REAL && m->eltype != KV_COMPLEX && m->eltype != KV_STRING) return kbi_fail(3255);
    if (m->view && m->eltype != KV_REAL) return kbi_fail(3103);
    if (int rc = kbi_prepare(m)) return kbi_fail(rc);
    const int64_t R = m->rows, C = m->cols;
    const int64_t need_r = R + r0 - 1, need_c = C + c0 - 1;
    int32_t rows = static_cast<int32_t>(need_r), cols = static_cast<int32_t>(need_c);
    if (r0 < 1 || need_r < 1 || need_r > 65535) return kbi_pdf_return(n, -6073);
    if (c0 < 1 || need_c < 1 || need_c > 50) return kbi_pdf_return(n, -6074);
    const int32_t t = pdfd_table_fill(id, rows, cols, &rows, &cols);
    if (t < 0) return kbi_pdf_return(n, sizing_code(t, -6049));
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j) {
            std::string text;
            if (m->eltype == KV_REAL) {
                text = number_text(fmt.c_str(), kbi_real_at(m, i, j));
            } else if (m->eltype == KV_COMPLEX) {
                const double *p = kv_real(m);
                text = complex_text(fmt.c_str(), p[i * C + j], p[R * C + i * C + j]);
            } else {
                const void *e = static_cast<void *const *>(m->data)[i * C + j];
                text.assign(kv_str_bytes(e), static_cast<size_t>(std::min<int32_t>(kv_str_len(e), 2047)));
            }
            if (pdfd_table_set_cell_string(t, static_cast<int32_t>(r0 + i), static_cast<int32_t>(c0 + j), text, false, 0))
                return kbi_pdf_return(n, -6049);
        }
    kbi_pdf_return_row(n, t, rows, cols);
}

void set_matrix(int32_t n, int32_t)
{
    if (!kbi_pdf_enter("_pdf_table_set_matrix()")) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    const std::string name = a.text(2);
    const int32_t h = a.integer(3) != 0 ? 1 : 0;
    const int32_t v = a.integer(4) != 0 ? 1 : 0;
    const std::string fmt = a.has(5) ? a.text(5) : "%12.0g";
    if (a.rc) return kbi_fail(a.rc);
    int64_t R = 0, C = 0;
    if (mat_lookup_spec(name.c_str(), &R, 1) || mat_lookup_spec(name.c_str(), &C, 2)) return kbi_pdf_return(n, -111);
    int32_t rows = static_cast<int32_t>(R + h), cols = static_cast<int32_t>(C + v);
    if (R + h < 1 || R + h > 65535) return kbi_pdf_return(n, -6073);
    if (C + v < 1 || C + v > 50) return kbi_pdf_return(n, -6074);
    const int32_t t = pdfd_table_fill(id, rows, cols, &rows, &cols);
    if (t < 0) return kbi_pdf_return(n, sizing_code(t, -6048));
    std::vector<const char *> names;
    std::vector<char> buffer;
    if (h) {
        if (mat_macfn_names_ext(name.c_str(), &names, &buffer, 1) == 0)
            for (int64_t j = 0; j < C && j < static_cast<int64_t>(names.size()); ++j)
                if (pdfd_table_set_cell_string(t, 1, static_cast<int32_t>(j + 1 + v), trimmed(names[j]), false, 0))
                    return kbi_pdf_return(n, -6048);
    }
    if (v) {
        names.clear();
        buffer.clear();
        if (mat_macfn_names_ext(name.c_str(), &names, &buffer, 0) == 0)
            for (int64_t i = 0; i < R && i < static_cast<int64_t>(names.size()); ++i)
                if (pdfd_table_set_cell_string(t, static_cast<int32_t>(i + 1 + h), 1, trimmed(names[i]), false, 0))
                    return kbi_pdf_return(n, -6048);
    }
    std::vector<double> values;
    try {
        values.resize(static_cast<size_t>(R * C));
    } catch (const std::bad_alloc &) {
        return kbi_pdf_return(n, -3900);
    }
    if (mat_fetch_spec(name.c_str(), values.data())) return kbi_pdf_return(n, -3001);
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j)
            if (pdfd_table_set_cell_string(t, static_cast<int32_t>(i + 1 + h), static_cast<int32_t>(j + 1 + v),
                                           number_text(fmt.c_str(), values[static_cast<size_t>(i * C + j)]), false, 0))
                return kbi_pdf_return(n, -6048);
    kbi_pdf_return_row(n, t, rows, cols);
}

}  // namespace

extern const KavuBuiltinImpl kbi_family_pdffill[] = {
    {"_pdf_table_set_kavu", set_kavu, 2, 5},
    {"_pdf_table_set_matrix", set_matrix, 4, 5},
    {nullptr, nullptr},
};
