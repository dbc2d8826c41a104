// Word-document tables filled in one call: _docx_add_matrix() from a named
// matrix (with its row and column names), _docx_add_kavu() from a Kavu
// value, _docx_add_data() from dataset variables. The kernel lays the
// table out and writes each cell's text with the writer's modCell; the
// answer is the new table's id or a failure code, never a Kavu error once
// the arguments are sound. _docx_table_fillmatrix() hands its texts and
// name lists to the writer's tableAddMatrix in one call.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/bridge/kbi_datasel.h"
#include "kernel/kavu/vm/kv_create.h"
#include "kernel/kavu/vm/kv_view.h"

#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/kavu/builtins/docx/kbi_docx.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/cmds/mat_macfn.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/numfmt.h"

namespace {

constexpr const char *kDefaultFormat = "%12.0g";
// The limit counts bytes, not characters, so it is applied through docx_cut_utf8, which never
// leaves half a character at the end.
constexpr size_t kCellTextMax = 2047;

// The formatted number is trimmed because a display format pads to its width; the cell gets just
// the digits and signs.
std::string number_text(const std::string &fmt, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(buf, fmt.c_str(), x);
    return text_trim(buf);
}

// "1 + 2i", "1 - 2i", "2i", "3", "0".
std::string complex_text(double re, double im)
{
    if (kbi_missing(re) || re == 0) return im == 0 ? "0" : number_text(kDefaultFormat, im) + "i";
    const std::string tr = number_text(kDefaultFormat, re);
    if (im == 0) return tr;
    // A missing imaginary part takes this branch too, so it is formatted as it stands and never
    // negated.
    if (im > 0 || kbi_missing(im)) return tr + " + " + number_text(kDefaultFormat, im) + "i";
    // The minus sign has become the joining text, so the part is printed negated: (1, -2) gives "1
    // - 2i", not "1 + -2i".
    return tr + " - " + number_text(kDefaultFormat, -im) + "i";
}

// The format text when it is a numeric or date display format, else the
// default.
std::string number_format(const std::string &fmt)
{
    // The length test comes first, so an overlong text never reaches fmt_parse. A zero answer from
    // fmt_parse means the format is accepted; any other answer selects the default.
    return fmt.size() < 2048 && !fmt_parse(fmt.c_str(), 1, nullptr) ? fmt : kDefaultFormat;
}

// The answer is the table's id, or negative on failure. rows and cols already include any heading
// row and column, and callers make sure both fit in an int32_t before casting.
int new_table(int32_t id, int32_t rows, int32_t cols, int32_t g)
{
    return docx_call("newTable", "(IIIIII)I",
                     {docx_int(id), docx_int(rows), docx_int(cols), docx_int(-1), docx_int(g), docx_int(1)});
}

// Rows and columns count from 1, headings included. The narrowing casts rely on new_table having
// been given int32_t sizes, with callers staying inside them.
int mod_cell(int32_t id, int32_t table, int64_t row, int64_t col, std::string text)
{
    return docx_call("modCell", "(IIIIILjava/lang/String;I)I",
                     {docx_int(id), docx_int(table), docx_int(static_cast<int32_t>(row)),
                      docx_int(static_cast<int32_t>(col)), docx_int(0), docx_text(std::move(text)), docx_int(1)});
}

// A soft failure (or the success exit): no error, the code answered.
void soft_return(int32_t n, double code)
{
    // Clearing the error word makes the returned code the only sign of failure, so the calling
    // Kavu program goes on running and has to look at the code.
    kv_vm.error_word = 0;
    kbi_return_real(n, code);
}

// The integer arguments of the fillers, read as the protocol reads them.
struct fill_args {
    int32_t n;
    // The first failure sticks: once rc is set, later reads give 0 or an empty text and leave it
    // alone. A caller can therefore read several arguments in a row and test rc once, and the
    // error reported is that of the first bad argument read.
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
        // Called for its checks alone; the converted value is dropped. The test below uses the raw
        // number, so 0.5 counts as nonzero and gives 0. If rc is set, the argument is not read at
        // all.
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
        // A view has no element pointers to follow, so its text is fetched through the view
        // accessor and must not reach the data access below.
        if (v->view) {
            if (array_only) rc = 3103;
            return rc ? std::string() : std::string(kv_sview_get_at(v, 0, 0));
        }
        const void *e = static_cast<void *const *>(v->data)[0];
        // A null element pointer stands for an empty string.
        if (!e) return {};
        const char *b = kv_str_bytes(e);
        // The text ends at the first NUL byte or at the stored length, whichever comes first.
        return std::string(b, strnlen(b, static_cast<size_t>(kv_str_len(e))));
    }
};

// _docx_add_matrix(id, name, format, colnames, rownames [, f]).
void add_matrix(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_docx_add_matrix()";
    // An error already pending is left as it is, and no result is returned.
    if (kv_vm.error_word) return;
    fill_args a(n);
    const int32_t id = a.integer(1);
    const std::string name = a.text(2, false);
    const std::string fmt_text = a.text(3, true);
    // h and c are 1 or 0 so that they serve both as the extra heading row and column in the table
    // size and as offsets in cell positions.
    const int32_t h = a.integer(4) != 0 ? 1 : 0;
    const int32_t c = a.integer(5) != 0 ? 1 : 0;
    const int32_t g = a.table_flag(6);
    if (a.rc) return kbi_fail(a.rc);
    int64_t R = 0, C = 0;
    if (mat_lookup_spec(name.c_str(), &R, 1) || mat_lookup_spec(name.c_str(), &C, 2)) return soft_return(n, -111);
    // The writer takes 32-bit Java ints, so the size with headings is tested before any cast.
    if (R + h > INT32_MAX || C + c > INT32_MAX) return soft_return(n, -3900);
    const std::string fmt = number_format(fmt_text);
    std::vector<double> values;
    try {
        // The buffer is reserved before the table is created, so running out of memory here leaves
        // the document without a new, empty table.
        values.resize(static_cast<size_t>(R * C));
    } catch (const std::bad_alloc &) {
        return soft_return(n, -3900);
    }
    const int t = new_table(id, static_cast<int32_t>(R + h), static_cast<int32_t>(C + c), g);
    if (t < 0) return soft_return(n, t);
    // Names: a cell is written only from a name the store produced.
    for (int side = 1; side >= 0; --side) {
        // Side 1 writes column names along row 1, side 0 row names down column 1. With both, a 2 x
        // 3 matrix makes a 3 x 4 table: the first column name goes to (1, 2), the first row name
        // to (2, 1), and the corner stays unwritten.
        if (!(side ? h : c)) continue;
        std::vector<const char *> names;
        std::vector<char> buffer;
        // When the names cannot be had, the heading cells stay as the new table has them and the
        // fill continues.
        if (mat_macfn_names_ext(name.c_str(), &names, &buffer, side) != 0) continue;
        const int64_t count = side ? C : R;
        for (int64_t k = 0; k < count && k < static_cast<int64_t>(names.size()); ++k) {
            std::string text = text_trim(names[static_cast<size_t>(k)]);
            docx_cut_utf8(text, kCellTextMax);
            const int rc = side ? mod_cell(id, t, 1, k + 1 + c, text) : mod_cell(id, t, k + 1 + h, 1, text);
            // Any nonzero answer ends the fill with one fixed code. The table and the cells
            // written so far stay in the document.
            if (rc != 0) return soft_return(n, -16511);
        }
    }
    if (R * C > 0 && mat_fetch_spec(name.c_str(), values.data())) return soft_return(n, -3001);
    // Values lie row by row, element (i, j) at i * C + j. With both headings, element (0, 0) lands
    // in cell (2, 2).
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
    // Checked before X is looked at, so a bad id is reported ahead of a bad X.
    if (a.rc) return kbi_fail(a.rc);
    KavuValue *x = kv_arg(n, 2);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_array(x)) return kbi_fail(rc);
    constexpr int64_t lim = 2147483646;
    // Each side is bounded before the product is formed; two sides of at most 2147483646 multiply
    // to about 4.6e18, which still fits in an int64_t.
    if (x->rows > lim || x->cols > lim || x->rows * x->cols > lim) return kbi_fail(3300);
    const std::string fmt_text = a.text(3, true);
    const int32_t g = a.table_flag(4);
    if (a.rc) return kbi_fail(a.rc);
    // Pointers, structures and classes have no cell text.
    if (x->eltype != KV_REAL && x->eltype != KV_COMPLEX && x->eltype != KV_STRING) return kbi_fail(3250);
    const int64_t R = x->rows, C = x->cols;
    // The format applies to real values only. For complex and string values it must still be a
    // sound string argument, but its text has no effect.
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
                // All real parts are stored first, then all imaginary parts. In a 2 x 3 value,
                // element (1, 0) has its real part at index 3 and its imaginary part at 6 + 3 = 9.
                text = complex_text(p[i * C + j], p[R * C + i * C + j]);
            } else {
                const void *e = static_cast<void *const *>(x->data)[i * C + j];
                text.assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
                docx_cut_utf8(text, kCellTextMax);
            }
            const int rc = mod_cell(id, t, i + 1, j + 1, std::move(text));
            // Unlike the matrix fill, this hands back the writer's own code.
            if (rc != 0) return soft_return(n, rc);
        }
    soft_return(n, t);
}

// ------------------------------------------------------------ data fill

const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
// Names, formats and label names sit in fixed-width slots, and variable numbers count from 1:
// variable 3 starts two slots in. The pointers lead into the dataset's own memory, so they are not
// to be freed.
const char *var_format(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
const char *var_vlab(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

// The text of one dataset cell; *skip for an empty strL, which leaves the
// cell as the new table has it.
std::string data_text(int v, uint64_t obs, bool *skip)
{
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[v - 1];
    *skip = false;
    if (!storage_type_is_numeric(t)) {
        std::string text = kbi_cell_text(s, v, obs);
        // A strL is returned without the byte cut that other strings get below. An empty string of
        // another type is not skipped but written as an empty cell.
        if (t == ST_STRL) {
            *skip = text.empty();
            return text;
        }
        docx_cut_utf8(text, kCellTextMax);
        return text;
    }
    const double x = kbi_cell_number(s, v, obs);
    // A value label is used only if the variable names one, the set exists, the value passes the
    // check and a text is found. If any step fails, the number is shown in the variable's own
    // format.
    if (const char *lab = var_vlab(v); lab && *lab) {
        if (const vlab_set *set = vlab_find(lab); set && vlab_check_value(x, false) == 0) {
            char buf[2048];
            if (vlab_text(set, x, buf, 2047, sizeof buf) >= 0) return text_trim(buf);
        }
    }
    return number_text(var_format(v), x);
}

// _docx_add_data(id, varnames, obsnumbers, obs, vars [, f [, select]]).
void add_data(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_docx_add_data()";
    if (kv_vm.error_word) return;
    fill_args a(n);
    const int32_t id = a.integer(1);
    const int32_t h = a.integer(2) != 0 ? 1 : 0;
    const int32_t c = a.integer(3) != 0 ? 1 : 0;
    if (a.rc) return kbi_fail(a.rc);
    KavuValue *obs = kv_arg(n, 4), *vars = kv_arg(n, 5), *sel = n >= 7 ? kv_arg(n, 7) : nullptr;
    constexpr int64_t lim = 2147483646;
    // vars is checked before obs although it comes later in the call, so with both bad the error
    // is the one for vars.
    if (int rc = kbi_need_value(vars)) return kbi_fail(rc);
    if (vars->eltype != KV_REAL && vars->eltype != KV_STRING) return kbi_fail(3255);
    if (int rc = kbi_need_array(vars)) return kbi_fail(rc);
    if (vars->rows != 1) return kbi_fail(3202);
    if (vars->cols > lim) return kbi_fail(3300);
    if (int rc = kbi_need_value(obs)) return kbi_fail(rc);
    if (int rc = kbi_need_real(obs)) return kbi_fail(rc);
    if (int rc = kbi_need_array(obs)) return kbi_fail(rc);
    if (obs->rows > lim || obs->cols > lim || obs->rows * obs->cols > lim) return kbi_fail(3300);
    // Names become variable numbers first (exact names only).
    KavuValue *numbers, *made;
    const int chosen = kbi_fill_selection(vars, obs, sel, &numbers, &made);
    // Frees what the selection allocated on every way out, and does nothing when made is null. It
    // has to outlive the use of numbers, which may depend on that value.
    const std::unique_ptr<KavuValue, void (*)(KavuValue *)> keep(made, kv_free_value);
    // The three outcomes differ: -1 leaves at once with no result set here, -3001 is answered as a
    // code, and any other nonzero value is raised as a Kavu error.
    if (chosen == -1) return;
    if (chosen == -3001) return soft_return(n, -3001);
    if (chosen) return kbi_fail(chosen);
    const int32_t g = a.table_flag(6);
    if (a.rc) return kbi_fail(a.rc);

    std::vector<int32_t> list;
    if (!kbi_var_list(numbers, &list)) return soft_return(n, -3300);
    std::vector<int32_t> numeric, strings;
    kbi_split_by_kind(list, &numeric, &strings);
    // Stays 0 when no selection argument is given; both passes hand the same code to the keep
    // test.
    int code = 0;
    if (sel) {
        code = kbi_var_index(sel, 0, 3);
        if (code == -2) return soft_return(n, -3001);
    }
    // The counting pass.
    int64_t total = 0;
    // newTable needs the row count up front, so the kept observations are counted first. The limit
    // of 2147483620 leaves room for the heading row within an int32_t.
    const int counted = kbi_obs_count_kept(obs, code, numeric, strings, 2147483620, &total);
    if (counted == 1) return;
    if (counted || total > 2147483620) return soft_return(n, -3300);
    const auto m = static_cast<int64_t>(list.size());
    if (m + c > INT32_MAX) return soft_return(n, -3300);
    const int t = new_table(id, static_cast<int32_t>(total + h), static_cast<int32_t>(m + c), g);
    if (t < 0) return soft_return(n, t);
    // Here and in the data pass only a negative answer counts as failure.
    if (h)
        for (int64_t k = 0; k < m; ++k)
            if (mod_cell(id, t, 1, k + 1 + c, var_name(list[static_cast<size_t>(k)])) < 0)
                return soft_return(n, -16511);
    // The data pass, over the same ranges with the same selection.
    int64_t q = 0;
    uint32_t tick = 0;
    for (int64_t r = 0; r < obs->rows; ++r) {
        int64_t first = 0, last = 0;
        if (!kbi_obs_range(obs, r, &first, &last)) return soft_return(n, -3300);
        for (int64_t o = first; o <= last; ++o) {
            // A break request ends the fill with no result set here; rows already written stay in
            // the table.
            if (kbi_walk_break(&tick)) return;
            // This test must agree with the counting pass, or rows would run past the table's end
            // or be left blank.
            if (!kbi_obs_kept_by_kind(code, numeric, strings, static_cast<uint64_t>(o))) continue;
            // Rows follow the count of kept observations, not their numbers. With a heading row,
            // kept observations 5 and 9 fill rows 2 and 3, and the optional first column shows "5"
            // and "9".
            const int64_t row = q + 1 + h;
            ++q;
            if (c && mod_cell(id, t, row, 1, std::to_string(o)) < 0) return soft_return(n, -16511);
            for (int64_t k = 0; k < m; ++k) {
                bool skip = false;
                std::string text = data_text(list[static_cast<size_t>(k)], static_cast<uint64_t>(o), &skip);
                if (skip) continue;
                if (mod_cell(id, t, row, k + 1 + c, std::move(text)) < 0) return soft_return(n, -16511);
            }
        }
    }
    soft_return(n, t);
}

// ------------------------------------------------------------ fillmatrix

// A string vector argument: 3102, 3201, 3254, 3300.
int need_string_vector(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    // Either orientation passes, including an empty 1 x 0 or 0 x 1; a 0 x 0 value gives 3201.
    if (v->rows != 1 && v->cols != 1) return 3201;
    if (int rc = kbi_need_string(v)) return rc;
    constexpr int64_t lim = 2147483646;
    if (v->rows > lim || v->cols > lim || v->rows * v->cols > lim) return 3300;
    return 0;
}

// The texts of a string vector in order, each ending at its first NUL and
// cut at a whole character within 2,047 bytes; a view reads the dataset.
std::vector<std::string> string_list(const KavuValue *v)
{
    std::vector<std::string> out;
    const int64_t count = v->rows * v->cols;
    out.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        std::string text;
        if (v->view) {
            // The running index moves along the columns of a row vector and down the rows of a
            // column vector.
            const int64_t i = v->rows == 1 ? 0 : k, j = v->rows == 1 ? k : 0;
            const char *p = kv_sview_get_at(v, i, j);
            text = p ? p : "";
        } else if (const void *e = static_cast<void *const *>(v->data)[k]) {
            const char *b = kv_str_bytes(e);
            text.assign(b, strnlen(b, static_cast<size_t>(kv_str_len(e))));
        }
        docx_cut_utf8(text, kCellTextMax);
        // An entry is added even when the element is null or empty, so list positions match vector
        // positions.
        out.push_back(std::move(text));
    }
    return out;
}

// _docx_table_fillmatrix(a1, a2, a3, a4, v5, a6, v7, a8, a9, a10, a11).
void table_fillmatrix(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_docx_table_fillmatrix()";
    if (kv_vm.error_word) return;
    fill_args a(n);
    const int32_t a1 = a.integer(1);
    const int32_t a2 = a.integer(2);
    const std::string a3 = a.text(3, false);
    const int32_t a4 = a.integer(4);
    if (a.rc) return kbi_fail(a.rc);
    const KavuValue *v5 = kv_arg(n, 5);
    if (int rc = need_string_vector(v5)) return kbi_fail(rc);
    const int32_t a6 = a.integer(6);
    // Tested before v7 is examined, so errors come out in argument order.
    if (a.rc) return kbi_fail(a.rc);
    const KavuValue *v7 = kv_arg(n, 7);
    if (int rc = need_string_vector(v7)) return kbi_fail(rc);
    const std::string a8 = a.text(8, false);
    const std::string a9 = a.text(9, false);
    const int32_t a10 = a.integer(10);
    const std::string a11 = a.text(11, false);
    if (a.rc) return kbi_fail(a.rc);
    // Declared outside the try block because the writer call further down takes their addresses.
    std::vector<std::string> l5, l7;
    // A list is built only when its flag is nonzero and the vector has elements; otherwise the
    // writer gets a null list. With a4 = 0, v5 is still checked but its texts are not used.
    const bool has5 = a4 != 0 && v5->rows * v5->cols > 0;
    const bool has7 = a6 != 0 && v7->rows * v7->cols > 0;
    try {
        if (has5) l5 = string_list(v5);
        if (has7) l7 = string_list(v7);
    } catch (const std::bad_alloc &) {
        return soft_return(n, -3900);
    }
    // The signature lists the eleven parameters in the order of the arguments below; a change to
    // one needs the same change in the other.
    const int rc = docx_call("tableAddMatrix",
                             "(IILjava/lang/String;I[Ljava/lang/String;I[Ljava/lang/String;Ljava/lang/String;"
                             "Ljava/lang/String;ILjava/lang/String;)I",
                             {docx_int(a1), docx_int(a2), docx_text(a3), docx_int(a4), docx_list(has5 ? &l5 : nullptr),
                              docx_int(a6), docx_list(has7 ? &l7 : nullptr), docx_text(a8), docx_text(a9),
                              docx_int(a10), docx_text(a11)});
    kbi_return_real(n, rc);
}

}  // namespace

// Each row gives the name, the handler and the least and greatest argument counts, and the null
// row ends the table. The handlers fetch required arguments without testing n, so the counts must
// match what they read. Without extern, a const array would be visible in this source file only.
extern const KavuBuiltinImpl kbi_family_docxfill[] = {
    {"_docx_add_matrix", add_matrix, 5, 6},
    {"_docx_add_kavu", add_kavu, 3, 4},
    {"_docx_add_data", add_data, 5, 7},
    {"_docx_table_fillmatrix", table_fillmatrix, 11, 11},
    {nullptr, nullptr},
};
