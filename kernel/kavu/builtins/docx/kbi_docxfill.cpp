// Word-document tables filled in one call: _docx_add_matrix() from a named
// matrix (with its row and column names), _docx_add_kavu() from a Kavu
// value. The kernel lays the table out and writes each cell's text with
// the writer's modCell; the answer is the new table's id or a failure
// code, never a Kavu error once the arguments are sound.
#include <string>
#include <vector>

#include "kernel/interp/parse/fmt_parse.h"
#include "kernel/kavu/builtins/docx/kbi_docx.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/mat_macfn.h"
#include "kernel/matrix/mat_store.h"
#include "kernel/output/numfmt.h"

namespace {

constexpr const char *kDefaultFormat = "%12.0g";
constexpr size_t kCellTextMax = 2047;

std::string trimmed(const char *s)
{
    std::string t = s;
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

std::string number_text(const std::string &fmt, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(buf, fmt.c_str(), x);
    return trimmed(buf);
}

// "1 + 2i", "1 - 2i", "2i", "3", "0".
std::string complex_text(double re, double im)
{
    if (kbi_missing(re) || re == 0) return im == 0 ? "0" : number_text(kDefaultFormat, im) + "i";
    const std::string tr = number_text(kDefaultFormat, re);
    if (im == 0) return tr;
    if (im > 0 || kbi_missing(im)) return tr + " + " + number_text(kDefaultFormat, im) + "i";
    return tr + " - " + number_text(kDefaultFormat, -im) + "i";
}

// The format text when it is a numeric or date display format, else the
// default.
std::string number_format(const std::string &fmt)
{
    return fmt.size() < 2048 && !fmt_parse(fmt.c_str(), 1, nullptr) ? fmt : kDefaultFormat;
}

int new_table(int32_t id, int32_t rows, int32_t cols, int32_t g)
{
    return docx_call("newTable", "(IIIIII)I",
                     {docx_int(id), docx_int(rows), docx_int(cols), docx_int(-1), docx_int(g), docx_int(1)});
}

int mod_cell(int32_t id, int32_t table, int64_t row, int64_t col, std::string text)
{
    return docx_call("modCell", "(IIIIILjava/lang/String;I)I",
                     {docx_int(id), docx_int(table), docx_int(static_cast<int32_t>(row)),
                      docx_int(static_cast<int32_t>(col)), docx_int(0), docx_text(std::move(text)), docx_int(1)});
}

// A soft failure (or the success exit): no error, the code answered.
void soft_return(int32_t n, double code)
{
    kv_vm.error_word = 0;
    kbi_return_real(n, code);
}

// The integer arguments of the fillers, read as the protocol reads them.
struct fill_args {
    int32_t n;
    int rc = 0;
    explicit fill_args(int32_t count) : n(count) {}
    int32_t integer(int32_t k)
    {
        if (rc) return 0;
        const KavuValue *v = kv_arg(n, k);
        if ((rc = kbi_need_value(v)) || (rc = kbi_need_scalar(v)) || (rc = kbi_need_real(v))) return 0;
        return kbi_pdf_trunc(kbi_real_at(v, 0, 0));
    }
    // g of the optional f: 1 when f is omitted or equals 0.
    int32_t table_flag(int32_t k)
    {
        if (k > n) return 1;
        const KavuValue *v = kv_arg(n, k);
        integer(k);
        return rc ? 0 : kbi_real_at(v, 0, 0) == 0.0 ? 1 : 0;
    }
    // A string scalar; views of string variables read their text, unless
    // array_only, where a view gives 3103.
    std::string text(int32_t k, bool array_only)
    {
        if (rc) return {};
        const KavuValue *v = kv_arg(n, k);
        if ((rc = kbi_need_value(v)) || (rc = kbi_need_string(v)) || (rc = kbi_need_scalar(v))) return {};
        if (v->view) {
            if (array_only) rc = 3103;
            return rc ? std::string() : std::string(kv_sview_get_at(v, 0, 0));
        }
        const void *e = static_cast<void *const *>(v->data)[0];
        if (!e) return {};
        const char *b = kv_str_bytes(e);
        return std::string(b, strnlen(b, static_cast<size_t>(kv_str_len(e))));
    }
};

// _docx_add_matrix(id, name, format, colnames, rownames [, f]).
void add_matrix(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_docx_add_matrix()";
    if (kv_vm.error_word) return;
    fill_args a(n);
    const int32_t id = a.integer(1);
    const std::string name = a.text(2, false);
    const std::string fmt_text = a.text(3, true);
    const int32_t h = a.integer(4) != 0 ? 1 : 0;
    const int32_t c = a.integer(5) != 0 ? 1 : 0;
    const int32_t g = a.table_flag(6);
    if (a.rc) return kbi_fail(a.rc);
    int64_t R = 0, C = 0;
    if (mat_lookup_spec(name.c_str(), &R, 1) || mat_lookup_spec(name.c_str(), &C, 2)) return soft_return(n, -111);
    if (R + h > INT32_MAX || C + c > INT32_MAX) return soft_return(n, -3900);
    const std::string fmt = number_format(fmt_text);
    std::vector<double> values;
    try {
        values.resize(static_cast<size_t>(R * C));
    } catch (const std::bad_alloc &) {
        return soft_return(n, -3900);
    }
    const int t = new_table(id, static_cast<int32_t>(R + h), static_cast<int32_t>(C + c), g);
    if (t < 0) return soft_return(n, t);
    // Names: a cell is written only from a name the store produced.
    for (int side = 1; side >= 0; --side) {
        if (!(side ? h : c)) continue;
        std::vector<const char *> names;
        std::vector<char> buffer;
        if (mat_macfn_names_ext(name.c_str(), &names, &buffer, side) != 0) continue;
        const int64_t count = side ? C : R;
        for (int64_t k = 0; k < count && k < static_cast<int64_t>(names.size()); ++k) {
            std::string text = trimmed(names[static_cast<size_t>(k)]);
            docx_cut_utf8(text, kCellTextMax);
            const int rc = side ? mod_cell(id, t, 1, k + 1 + c, text) : mod_cell(id, t, k + 1 + h, 1, text);
            if (rc != 0) return soft_return(n, -16511);
        }
    }
    if (R * C > 0 && mat_fetch_spec(name.c_str(), values.data())) return soft_return(n, -3001);
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j)
            if (mod_cell(id, t, i + 1 + h, j + 1 + c, number_text(fmt, values[static_cast<size_t>(i * C + j)])) != 0)
                return soft_return(n, -16511);
    soft_return(n, t);
}

// _docx_add_kavu(id, X, format [, f]).
void add_kavu(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_docx_add_kavu()";
    if (kv_vm.error_word) return;
    fill_args a(n);
    const int32_t id = a.integer(1);
    if (a.rc) return kbi_fail(a.rc);
    KavuValue *x = kv_arg(n, 2);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_array(x)) return kbi_fail(rc);
    constexpr int64_t lim = 2147483646;
    if (x->rows > lim || x->cols > lim || x->rows * x->cols > lim) return kbi_fail(3300);
    const std::string fmt_text = a.text(3, true);
    const int32_t g = a.table_flag(4);
    if (a.rc) return kbi_fail(a.rc);
    // Pointers, structures and classes have no cell text.
    if (x->eltype != KV_REAL && x->eltype != KV_COMPLEX && x->eltype != KV_STRING) return kbi_fail(3250);
    const int64_t R = x->rows, C = x->cols;
    const std::string fmt = x->eltype == KV_REAL ? number_format(fmt_text) : kDefaultFormat;
    const int t = new_table(id, static_cast<int32_t>(R), static_cast<int32_t>(C), g);
    if (t < 0) return soft_return(n, t);
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j) {
            std::string text;
            if (x->eltype == KV_REAL) {
                text = number_text(fmt, kv_real(x)[i * C + j]);
            } else if (x->eltype == KV_COMPLEX) {
                const double *p = kv_real(x);
                text = complex_text(p[i * C + j], p[R * C + i * C + j]);
            } else {
                const void *e = static_cast<void *const *>(x->data)[i * C + j];
                text.assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
                docx_cut_utf8(text, kCellTextMax);
            }
            const int rc = mod_cell(id, t, i + 1, j + 1, std::move(text));
            if (rc != 0) return soft_return(n, rc);
        }
    soft_return(n, t);
}

}  // namespace

extern const KavuBuiltinImpl kbi_family_docxfill[] = {
    {"_docx_add_matrix", add_matrix, 5, 6},
    {"_docx_add_kavu", add_kavu, 3, 4},
    {nullptr, nullptr},
};
