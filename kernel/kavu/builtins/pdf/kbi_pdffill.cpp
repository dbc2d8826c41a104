// Tables filled from a whole matrix: _pdf_table_set_kavu() (a Kavu real,
// complex or string matrix) and _pdf_table_set_matrix() (a named matrix
// with its row and column names); and from dataset variables:
// _pdf_table_set_data().
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/vlab.h"
#include "kernel/docs/pdf/pdf_store.h"
#include "kernel/docs/pdf/pdf_table.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/bridge/kbi_datasel.h"
#include "kernel/kavu/builtins/pdf/kbi_pdf.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/matrix/cmds/mat_macfn.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Formats into a fixed buffer and trims the padding, so a width such as the 12 in "%12.0g" never
// reaches the cell: 3 becomes "3", not a right-aligned field.
std::string number_text(const char *fmt, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    dfmt_number_to(buf, fmt, x);
    return text_trim(buf);
}

// Builds the text of one complex number, leaving out a zero part: (2, 0) gives "2", (0, 3) gives
// "3i", (0, 0) gives "0". With both parts present the sign becomes a spaced operator, so (2, -3)
// gives "2 - 3i".
std::string complex_text(const char *fmt, double re, double im)
{
    // The magnitude is formatted on its own because the minus sign of a negative imaginary part is
    // written as the " - " between the parts; formatting im itself there would give "2 - -3i".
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
    // The negative results -2, -3 and -4 of pdfd_table_fill() have codes common to the fills;
    // -6073 and -6074 are also what the callers' own row and column checks return. Any other
    // failure takes the caller's code: -6049, -6048 or -6050.
    return r == -2 ? -6073 : r == -3 ? -6074 : r == -4 ? -6075 : other;
}

// Writes the matrix into table id with its first element at row r0, column c0, both 1 unless
// arguments 3 and 4 are given. Argument faults go through kbi_fail(); sizing and cell faults come
// back as a negative number through kbi_pdf_return().
void set_kavu(int32_t n, int32_t)
{
    if (!kbi_pdf_enter("_pdf_table_set_kavu()")) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    KavuValue *m = a.matrix(2);
    const int32_t r0 = a.has(3) ? a.integer(3) : 1, c0 = a.has(4) ? a.integer(4) : 1;
    const std::string fmt = a.has(5) ? a.text(5) : "%12.0g";
    // The argument reader gathers its failure in a.rc, so one test after all the reads is enough,
    // but it must come before m is used.
    if (a.rc) return kbi_fail(a.rc);
    // Pointers, structures, classes and string or complex views are not
    // cell texts.
    if (m->eltype != KV_REAL && m->eltype != KV_COMPLEX && m->eltype != KV_STRING) return kbi_fail(3255);
    // Complex and string elements are read below straight from the data block by index, which a
    // view does not offer in that form. Real views may pass because they are read through
    // kbi_real_at().
    if (m->view && m->eltype != KV_REAL) return kbi_fail(3103);
    if (int rc = kbi_prepare(m)) return kbi_fail(rc);
    const int64_t R = m->rows, C = m->cols;
    // The size needed is the last row and column touched: 3 rows starting at row 2 need 3 + 2 - 1
    // = 4. The sum is made in 64 bits, and the narrowed copies are used only after the range
    // checks. An empty matrix placed at row 1 needs 0 rows and is refused with -6073.
    const int64_t need_r = R + r0 - 1, need_c = C + c0 - 1;
    int32_t rows = static_cast<int32_t>(need_r), cols = static_cast<int32_t>(need_c);
    if (need_r < 1 || need_r > 65535) return kbi_pdf_return(n, -6073);
    if (need_c < 1 || need_c > 50) return kbi_pdf_return(n, -6074);
    // rows and cols go in as the wanted size and are also the output variables, so what is
    // returned at the end is the size the call reports. The cell writes use its result t, not id.
    const int32_t t = pdfd_table_fill(id, rows, cols, &rows, &cols);
    if (t < 0) return kbi_pdf_return(n, sizing_code(t, -6049));
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j) {
            std::string text;
            if (m->eltype == KV_REAL) {
                text = number_text(fmt.c_str(), kbi_real_at(m, i, j));
            } else if (m->eltype == KV_COMPLEX) {
                const double *p = kv_real(m);
                // Complex data holds all R * C real parts first, then all imaginary parts. In a 2
                // by 3 matrix, element (1, 2) has its real part at index 5 and its imaginary part
                // at 6 + 5 = 11.
                text = complex_text(fmt.c_str(), p[i * C + j], p[R * C + i * C + j]);
            } else {
                const void *e = static_cast<void *const *>(m->data)[i * C + j];
                // The text is copied by its stored length and cut at 2047 bytes; the limit counts
                // bytes, not characters.
                text.assign(kv_str_bytes(e), static_cast<size_t>(std::min<int32_t>(kv_str_len(e), 2047)));
            }
            // The first refused cell ends the fill; cells written before it are not undone here.
            if (pdfd_table_set_cell_string(t, static_cast<int32_t>(r0 + i), static_cast<int32_t>(c0 + j), text, false, 0))
                return kbi_pdf_return(n, -6049);
        }
    kbi_pdf_return_row(n, t, rows, cols);
}

// Fills table id with the values of a named matrix, optionally with column names in row 1 and row
// names in column 1. The size is settled first, then the names are written, then the values.
void set_matrix(int32_t n, int32_t)
{
    if (!kbi_pdf_enter("_pdf_table_set_matrix()")) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    const std::string name = a.text(2);
    // The flags are forced to 0 or 1 because they are added to sizes and positions. With both set,
    // a 3 by 2 matrix needs a 4 by 3 table and its first value lands in cell (2, 2).
    const int32_t h = a.integer(3) != 0 ? 1 : 0;
    const int32_t v = a.integer(4) != 0 ? 1 : 0;
    const std::string fmt = a.has(5) ? a.text(5) : "%12.0g";
    if (a.rc) return kbi_fail(a.rc);
    int64_t R = 0, C = 0;
    // The same lookup is asked twice, with 1 for the row count and 2 for the column count; failure
    // of either gives -111.
    if (mat_lookup_spec(name.c_str(), &R, 1) || mat_lookup_spec(name.c_str(), &C, 2)) return kbi_pdf_return(n, -111);
    int32_t rows = static_cast<int32_t>(R + h), cols = static_cast<int32_t>(C + v);
    if (R + h < 1 || R + h > 65535) return kbi_pdf_return(n, -6073);
    if (C + v < 1 || C + v > 50) return kbi_pdf_return(n, -6074);
    const int32_t t = pdfd_table_fill(id, rows, cols, &rows, &cols);
    if (t < 0) return kbi_pdf_return(n, sizing_code(t, -6048));
    std::vector<const char *> names;
    std::vector<char> buffer;
    if (h) {
        // The last argument selects column names (1) or row names (0). Failing to get names is not
        // an error: the heading cells are simply not written, and a list shorter than the matrix
        // fills only as many as it has.
        if (mat_macfn_names_ext(name.c_str(), &names, &buffer, 1) == 0)
            for (int64_t j = 0; j < C && j < static_cast<int64_t>(names.size()); ++j)
                if (pdfd_table_set_cell_string(t, 1, static_cast<int32_t>(j + 1 + v), text_trim(names[j]), false, 0))
                    return kbi_pdf_return(n, -6048);
    }
    if (v) {
        names.clear();
        buffer.clear();
        if (mat_macfn_names_ext(name.c_str(), &names, &buffer, 0) == 0)
            for (int64_t i = 0; i < R && i < static_cast<int64_t>(names.size()); ++i)
                if (pdfd_table_set_cell_string(t, static_cast<int32_t>(i + 1 + h), 1, text_trim(names[i]), false, 0))
                    return kbi_pdf_return(n, -6048);
    }
    std::vector<double> values;
    try {
        // The range checks above bound this block to 65535 * 50 values, about 26 MB. When memory
        // runs out the caller gets -3900 as a number, though the table has been sized and the
        // names written by then.
        values.resize(static_cast<size_t>(R * C));
    } catch (const std::bad_alloc &) {
        return kbi_pdf_return(n, -3900);
    }
    // All values are fetched at once, row after row, hence the index i * C + j in the loop below.
    if (mat_fetch_spec(name.c_str(), values.data())) return kbi_pdf_return(n, -3001);
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j)
            if (pdfd_table_set_cell_string(t, static_cast<int32_t>(i + 1 + h), static_cast<int32_t>(j + 1 + v),
                                           number_text(fmt.c_str(), values[static_cast<size_t>(i * C + j)]), false, 0))
                return kbi_pdf_return(n, -6048);
    kbi_pdf_return_row(n, t, rows, cols);
}

}  // namespace

// Each entry gives the name, the handler and the least and greatest argument count; the null entry
// ends the list. Arguments beyond the least count must be tested with a.has() before they are
// read, as set_kavu() does for 3 to 5.
extern const KavuBuiltinImpl kbi_family_pdffill[] = {
    {"_pdf_table_set_kavu", set_kavu, 2, 5},
    {"_pdf_table_set_matrix", set_matrix, 4, 5},
    {nullptr, nullptr},
};

// ------------------------------------------------------------ data fill

namespace {

// Variable numbers start at 1 and each name has a slot of fixed width, so variable 3 starts at 2 *
// DSA_NAME_SLOT. The formats and value label names below are laid out the same way with their own
// slot widths.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }
const char *var_format(int v) { return dsa_sys.mirror.fmt + static_cast<size_t>(v - 1) * DSA_FMT_SLOT; }
const char *var_vlab(int v) { return dsa_sys.mirror.lbl + static_cast<size_t>(v - 1) * DSA_LBL_SLOT; }

// The text of one dataset cell as the table shows it.
std::string data_text(int v, uint64_t obs, bool *skip)
{
    const dsa_store *s = dsa_sys.cur;
    const storage_type t = s->typ[v - 1];
    *skip = false;
    if (!storage_type_is_numeric(t)) {
        std::string text = kbi_cell_text(s, v, obs);
        // An empty strL leaves the cell as it was.
        if (t == ST_STRL && text.empty()) *skip = true;
        return text;
    }
    const double x = kbi_cell_number(s, v, obs);
    if (const char *lab = var_vlab(v); lab && *lab) {
        // The label text is used only when the label set exists, the value passes
        // vlab_check_value() and vlab_text() succeeds. In every other case the number is shown in
        // the variable's display format.
        if (const vlab_set *set = vlab_find(lab); set && vlab_check_value(x, false) == 0) {
            char buf[2048];
            if (vlab_text(set, x, buf, -1, sizeof buf) >= 0) return text_trim(buf);
        }
    }
    return number_text(var_format(v), x);
}

// Fills table id from dataset variables in two passes over the observation ranges: one counts the
// kept observations so that the table can be sized, the other writes them. Both must use the same
// selection, or the rows written would not match the rows made.
void set_data(int32_t n, int32_t)
{
    if (!kbi_pdf_enter("_pdf_table_set_data()")) return;
    kbi_pdf_args a(n);
    const int32_t id = a.integer(1);
    const int32_t h = a.integer(2) != 0 ? 1 : 0;
    const int32_t v = a.integer(3) != 0 ? 1 : 0;
    if (a.rc) return kbi_fail(a.rc);
    KavuValue *obs = kv_arg(n, 4), *vars = kv_arg(n, 5), *sel = n >= 6 ? kv_arg(n, 6) : nullptr;
    if (int rc = kbi_need_value(vars)) return kbi_fail(rc);
    if (vars->eltype != KV_REAL && vars->eltype != KV_STRING) return kbi_fail(3255);
    if (int rc = kbi_need_array(vars)) return kbi_fail(rc);
    if (vars->rows != 1) return kbi_fail(3202);
    if (int rc = kbi_need_value(obs)) return kbi_fail(rc);
    if (int rc = kbi_need_real(obs)) return kbi_fail(rc);
    if (int rc = kbi_need_array(obs)) return kbi_fail(rc);
    constexpr int64_t lim = 2147483646;
    // Each dimension is tested before the product, so obs->rows * obs->cols stays below 2^62 and
    // cannot overflow 64 bits.
    if (vars->cols > lim || obs->rows > lim || obs->cols > lim || obs->rows * obs->cols > lim) return kbi_fail(3300);
    // Names become variable numbers first (exact names only).
    KavuValue *numbers, *made;
    const int chosen = kbi_fill_selection(vars, obs, sel, &numbers, &made);
    // Frees the value made for the selection, if there is one, on every return path below.
    const std::unique_ptr<KavuValue, void (*)(KavuValue *)> keep(made, kv_free_value);
    if (chosen == -1) return;
    if (chosen == -3001) return kbi_pdf_return(n, -3001);
    if (chosen) return kbi_fail(chosen);
    std::vector<int32_t> list;
    if (!kbi_var_list(numbers, &list)) {
        // The pending error is cleared so that the caller receives -3300 as an ordinary result
        // instead of an error.
        kv_vm.error_word = 0;
        return kbi_pdf_return(n, -3300);
    }
    // Stays 0 when there is no sixth argument or when it is a blank name; a name that is found
    // replaces it with a positive variable number.
    int code = 0;
    if (sel && sel->eltype == KV_STRING) {
        // A name is looked up quietly: the built-in prints nothing.
        const void *e = static_cast<void *const *>(sel->data)[0];
        const std::string name = text_trim(std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e))).c_str());
        if (!name.empty()) {
            code = varname_find_checked(name.c_str(), false);
            if (code <= 0) return kbi_pdf_return(n, -3001);
        }
    } else if (sel) {
        code = kbi_var_index(sel, 0, 3);
        if (code == -2) {
            kv_vm.error_word = 0;
            return kbi_pdf_return(n, -3001);
        }
    }
    // Under the missing-value rule each variable is judged by its kind: a
    // string variable is missing where it is empty.
    std::vector<int32_t> numeric, strings;
    kbi_split_by_kind(list, &numeric, &strings);
    auto kept = [&](int64_t o) { return kbi_obs_kept_by_kind(code, numeric, strings, static_cast<uint64_t>(o)); };
    // The counting pass: the table is sized before any list of
    // observations is made, so a count far beyond a table's rows costs no
    // memory.
    int64_t total = 0;
    const int counted = kbi_obs_count_kept(obs, code, numeric, strings, 2147483620, &total);
    // A result of 1 ends the built-in with no return value set here; any other failure, or a count
    // above the limit, gives -3300.
    if (counted == 1) return;
    if (counted || total > 2147483620) return kbi_pdf_return(n, -3300);
    const int64_t m = static_cast<int64_t>(list.size());
    // With 200 kept observations, 3 variables and both headings the table needs 201 rows and 4
    // columns. No kept observation and no heading row gives 0 rows, refused with -6073.
    const int64_t need_r = total + h, need_c = m + v;
    if (need_r < 1 || need_r > 65535) return kbi_pdf_return(n, -6073);
    if (need_c < 1 || need_c > 50) return kbi_pdf_return(n, -6074);
    int32_t rows = static_cast<int32_t>(need_r), cols = static_cast<int32_t>(need_c);
    const int32_t t = pdfd_table_fill(id, rows, cols, &rows, &cols);
    if (t < 0) return kbi_pdf_return(n, sizing_code(t, -6050));
    if (h)
        for (int64_t k = 0; k < m; ++k)
            if (pdfd_table_set_cell_string(t, 1, static_cast<int32_t>(v + 1 + k), var_name(list[static_cast<size_t>(k)]), false, 0))
                return kbi_pdf_return(n, -6050);
    // The data pass, over the same ranges with the same selection.
    int32_t row = static_cast<int32_t>(h);
    uint32_t tick = 0;
    for (int64_t r = 0; r < obs->rows; ++r) {
        int64_t first = 0, last = 0;
        kbi_obs_range(obs, r, &first, &last);
        for (int64_t o = first; o <= last; ++o) {
            // Polled for every observation, dropped ones included, so a long walk that keeps few
            // rows can still be stopped. Rows already written stay as they are.
            if (kbi_walk_break(&tick)) return;
            if (!kept(o)) continue;
            ++row;
            if (v && pdfd_table_set_cell_string(t, row, 1, std::to_string(o), false, 0))
                return kbi_pdf_return(n, -6050);
            for (int64_t k = 0; k < m; ++k) {
                bool skip = false;
                const std::string text = data_text(list[static_cast<size_t>(k)], static_cast<uint64_t>(o), &skip);
                // Leaves the cell untouched, whereas writing the empty text would replace what it
                // held.
                if (skip) continue;
                if (pdfd_table_set_cell_string(t, row, static_cast<int32_t>(v + 1 + k), text, false, 0))
                    return kbi_pdf_return(n, -6050);
            }
        }
    }
    kbi_pdf_return_row(n, t, rows, cols);
}

}  // namespace

// Five arguments are required; the sixth, the selection, may be left out, and set_data() then sees
// a null sel.
extern const KavuBuiltinImpl kbi_family_pdfdata[] = {
    {"_pdf_table_set_data", set_data, 5, 6},
    {nullptr, nullptr},
};
