// The cell built-ins: writers of texts, numbers, formulas and columns of
// numbers, texts and Korva dates; readers of cells and numeric columns;
// the column type query; and the mapping between number formats and
// Korva display formats.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/bcal_names.h"
#include "kernel/expr/dates/date_calendar.h"
#include "kernel/kavu/builtins/xl/kbi_xl.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Kavu scripts reach workbook cells through these handlers. Typically one checks the argument
// count, converts the arguments in turn, tests row and column, and hands the cell to the xlb_ or
// xl_ layer, which finds the book by its handle h. Trouble is reported through kbi_fail with an
// error code, or through a status argument where the built-in has one. The write_..._col functions
// do the work of the column writers, and column_plain and column_with_status wrap them into two
// built-in forms. Cells are written one by one and nothing here takes them back, so a refusal
// partway leaves the earlier ones written.
constexpr int64_t XL_VEC_MAX = 2147483647;

// Both wrappers give 0 or an error code, so a caller can write if (int rc = ...) and pass the code
// on; *out is to be read only after a 0.
int arg_int(int32_t n, int32_t k, int32_t *out) { return kbi_xl_int(kv_arg(n, k), out); }
int arg_text(int32_t n, int32_t k, std::string *out) { return kbi_xl_text(kv_arg(n, k), out); }

// A values vector: real (3253), at most 2^31 - 1 rows and columns (3300),
// one column (3203).
int real_column(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    // Rows are counted in 64 bits while cell positions are int32_t, hence the bound. Code 3300
    // must stay distinct, because column_with_status singles it out.
    if (v->rows > XL_VEC_MAX || v->cols > XL_VEC_MAX) return 3300;
    // A 0 by 0 matrix passes as an empty vector, just as 0 by 1 does, and the callers then turn
    // rows == 0 into 3001. A 0 by 5 matrix is stopped here with 3203.
    if (v->cols != 1 && !(v->rows == 0 && v->cols == 0)) return 3203;
    return 0;
}

// The counterpart of real_column for texts. The type is tested first here, the other way round
// from real_column, so an argument that fails both tests gets the code of the type test. Views
// pass; string_elem knows how to read them.
int string_column(const KavuValue *v)
{
    if (int rc = kbi_need_string(v)) return rc;
    if (int rc = kbi_need_value(v)) return rc;
    if (v->rows > XL_VEC_MAX || v->cols > XL_VEC_MAX) return 3300;
    if (v->cols != 1 && !(v->rows == 0 && v->cols == 0)) return 3203;
    return 0;
}

// Copies out element i of a one-column string value. A view has to go through kv_sview_get_at;
// otherwise data is an array with one string pointer per element.
std::string string_elem(const KavuValue *v, int64_t i)
{
    if (v->view) return kv_sview_get_at(v, i, 0);
    const void *e = static_cast<void *const *>(v->data)[i];
    // Built from a pointer and a length, not as a C string, so a zero byte inside the text does
    // not cut it short.
    return std::string(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
}

// A number cell holding x as given: a missing value is stored as its
// number (the column writers choose what a missing element becomes before
// they get here). A Kavu real is never infinite or NaN; should one arrive,
// the cell is left blank rather than written as a number no reader takes.
bool write_number(int32_t h, int32_t sheet, int32_t row, int32_t col, double x, int32_t numfmt)
{
    if (!std::isfinite(x)) return xlb_write_blank_cell(h, sheet, row, col, numfmt);
    return xlb_write_num_cell(h, sheet, row, col, x, numfmt);
}

void kbi_xlshwritestr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritestr()";
    int32_t h, sh, r, c;
    std::string t;
    if (int rc = kbi_xl_count(n, 5, 5)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &sh)) return kbi_fail(rc);
    if (int rc = arg_int(n, 3, &r)) return kbi_fail(rc);
    if (int rc = arg_int(n, 4, &c)) return kbi_fail(rc);
    if (int rc = arg_text(n, 5, &t)) return kbi_fail(rc);
    // Tested after the five conversions, so a fifth argument of the wrong type is reported before
    // a negative row.
    if (r < 0 || c < 0) return kbi_fail(3001);
    // The cell writers return true when they refuse, the reverse of a success flag.
    if (xlb_write_str_cell(h, sh, r, c, t.data(), t.size())) return kbi_fail(9901);
    kbi_return_empty(n);
}

// The string column writers: 0, or the plain form's error code; *status the
// code of the ex form.
int write_str_col(int32_t n, bool ex, int *status)
{
    // *status starts at 1, so each early return for a bad argument already carries the code of the
    // ex form; the later exits overwrite it with 5, 9 or 0.
    int32_t h, sh, r, c;
    *status = 1;
    for (int k = 1; k <= 4; ++k) {
        int32_t *dst[] = {&h, &sh, &r, &c};
        if (int rc = arg_int(n, k, dst[k - 1])) return rc;
    }
    const KavuValue *v = kv_arg(n, 5);
    if (int rc = string_column(v)) return rc;
    if (r < 0 || c < 0 || v->rows == 0) return 3001;
    // The comma stores the status and returns 9901. Looking the sheet up before the loop lets a
    // missing sheet (5) be told from a refused cell (9).
    if (!xlb_sheet(h, sh)) return *status = 5, 9901;
    for (int64_t i = 0; i < v->rows; ++i) {
        const std::string t = string_elem(v, i);
        // The sum is formed in 64 bits and tested before the cast. With r = 2147483647 the first
        // element passes the test, while the second would need row 2147483648 and ends the call
        // with status 9.
        if (r + i > INT32_MAX || xlb_write_str_cell(h, sh, static_cast<int32_t>(r + i), c, t.data(), t.size()))
            return *status = 9, 9901;
    }
    (void)ex;
    *status = 0;
    return 0;
}

// A column writer's two built-in forms: the plain one with argc arguments
// (any failure an error), and the one whose last argument, argc, receives
// the writer's status (only 3300 stays an error).
template <typename W>
void column_plain(int32_t n, int32_t argc, W write)
{
    if (int rc = kbi_xl_count(n, argc, argc)) return kbi_fail(rc);
    int st;
    // st is filled in and dropped, since this form reports by error code alone.
    if (int rc = write(&st)) return kbi_fail(rc);
    kbi_return_empty(n);
}

template <typename W>
void column_with_status(int32_t n, int32_t argc, W write)
{
    if (int rc = kbi_xl_count(n, argc, argc)) return kbi_fail(rc);
    // Tested before anything is written, because afterwards there would be no place to report the
    // outcome. An unusable status argument is error 9901, whatever code the test itself gave.
    if (kbi_xl_status_arg(kv_arg(n, argc))) return kbi_fail(9901);
    int st;
    // Apart from 3300 the returned code is dropped and st tells the outcome: a negative row, error
    // 3001 in the plain form, ends here as status 1.
    if (write(&st) == 3300) return kbi_fail(3300);
    kbi_xl_set(kv_arg(n, argc), st);
    kbi_return_empty(n);
}

void kbi_xlshwritestrcol(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritestrcol()";
    // The writer fetches its own arguments, so the lambda has to carry n, the argument count that
    // kv_arg needs.
    column_plain(n, 5, [n](int *st) { return write_str_col(n, false, st); });
}

void kbi_xlshwritestrcolex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritestrcolex()";
    // n is 6 here, yet write_str_col reads arguments 1 to 5 only; the sixth is left to the
    // wrapper.
    column_with_status(n, 6, [n](int *st) { return write_str_col(n, true, st); });
}

void kbi_xlshwritenum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritenum()";
    // With five arguments fmt stays -1, and that -1 is what the cell layer receives as the number
    // format.
    int32_t h, sh, r, c, fmt = -1;
    double x;
    if (int rc = kbi_xl_count(n, 5, 6)) return kbi_fail(rc);
    // The optional format is converted first, so an error in it is reported ahead of errors in
    // arguments 1 to 5.
    if (n == 6)
        if (int rc = arg_int(n, 6, &fmt)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &h)) return kbi_fail(rc);
    if (int rc = arg_int(n, 2, &sh)) return kbi_fail(rc);
    if (int rc = arg_int(n, 3, &r)) return kbi_fail(rc);
    if (int rc = arg_int(n, 4, &c)) return kbi_fail(rc);
    if (int rc = kbi_xl_real(kv_arg(n, 5), &x)) return kbi_fail(rc);
    if (r < 0 || c < 0) return kbi_fail(3001);
    if (write_number(h, sh, r, c, x, fmt)) return kbi_fail(9901);
    kbi_return_empty(n);
}

// Arguments 7 to 9 (mode, text, number) say what a missing element becomes. They are converted
// before the loop in any case, so a bad one fails the call even when no element is missing.
int write_num_col(int32_t n, int *status)
{
    int32_t h, sh, r, c, fmt, mode;
    std::string mtext;
    double mval;
    *status = 1;
    int32_t *dst[] = {&h, &sh, &r, &c};
    for (int k = 1; k <= 4; ++k)
        if (int rc = arg_int(n, k, dst[k - 1])) return rc;
    const KavuValue *v = kv_arg(n, 5);
    if (int rc = real_column(v)) return rc;
    if (int rc = arg_int(n, 6, &fmt)) return rc;
    if (int rc = arg_int(n, 7, &mode)) return rc;
    if (int rc = arg_text(n, 8, &mtext)) return rc;
    if (int rc = kbi_xl_real(kv_arg(n, 9), &mval)) return rc;
    if (r < 0 || c < 0 || v->rows == 0) return 3001;
    for (int64_t i = 0; i < v->rows; ++i) {
        const double x = kbi_real_at(v, i, 0);
        const int64_t row = r + i;
        // A row past INT32_MAX counts as a refusal and skips the write, so the cast below never
        // meets a number that does not fit.
        bool refused = row > INT32_MAX;
        if (!refused) {
            const int32_t rr = static_cast<int32_t>(row);
            // Missing elements become a blank cell in mode 0, mtext in mode 1 and mval in other
            // modes; mval goes out with format 0, not fmt. Values 4, missing, 6 at row 2 with mode
            // 1 and the text NA put 4, NA and 6 into rows 2, 3 and 4.
            if (!kbi_missing(x)) refused = write_number(h, sh, rr, c, x, fmt);
            else if (mode == 0) refused = xlb_write_blank_cell(h, sh, rr, c, fmt);
            else if (mode == 1) refused = xlb_write_str_cell(h, sh, rr, c, mtext.data(), mtext.size());
            else refused = write_number(h, sh, rr, c, mval, 0);
        }
        // The first refusal ends the loop, so the rows after it are not touched.
        if (refused) return *status = 9, 9901;
    }
    *status = 0;
    return 0;
}

void kbi_xlshwritenumcol(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritenumcol()";
    column_plain(n, 9, [n](int *st) { return write_num_col(n, st); });
}

void kbi_xlshwritenumcolex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritenumcolex()";
    column_with_status(n, 10, [n](int *st) { return write_num_col(n, st); });
}

void kbi_xlshwriteformula(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwriteformula()";
    int32_t h, sh, fmt, r, c;
    std::string f;
    if (int rc = kbi_xl_count(n, 7, 7)) return kbi_fail(rc);
    // The format is the third argument here, ahead of row and column, and the array has to follow
    // that order.
    int32_t *dst[] = {&h, &sh, &fmt, &r, &c};
    for (int k = 1; k <= 5; ++k)
        if (int rc = arg_int(n, k, dst[k - 1])) return kbi_fail(rc);
    if (int rc = arg_text(n, 6, &f)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 7))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 7);
    XlBook *s = xlb_slot(h);
    xl_sheet *sheet = xlb_sheet(h, sh);
    // A missing sheet, a format index outside the book's list and a book without the xml flag all
    // end as status 10 with no error raised. Row and column are not tested here; xl_cell_put
    // returns null for a cell it cannot give, with the same status.
    if (!s || !sheet || fmt < 0 || fmt >= static_cast<int32_t>(s->book->formats.size()) || !s->book->xml)
        return kbi_xl_set(st, 10), kbi_return_empty(n);
    // One leading equals sign is dropped: =A1+B1 is stored as A1+B1, and ==A1 as =A1.
    if (!f.empty() && f[0] == '=') f.erase(0, 1);
    xl_cell *cell = xl_cell_put(s->book, sheet, r, c);
    if (!cell || f.empty()) return kbi_xl_set(st, 10), kbi_return_empty(n);
    // No cached value (the cell is written without one): the spreadsheet
    // program computes it on opening.
    cell->kind = XLC_BLANK;
    // The cell may hold a number or text from an earlier write, so both are cleared before the
    // formula goes in.
    cell->num = 0;
    cell->str.clear();
    cell->formula = f;
    cell->has_formula = true;
    cell->fmt = fmt;
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

// ---- date columns ----

std::string render_date(const char *fmt, double x)
{
    char buf[DFMT_BUFFER];
    date_format f;
    // A format that does not parse falls back to %9.0g, so a text comes back instead of an error.
    if (dfmt_parse(&f, fmt) == 0) dfmt_datetime(buf, &f, x);
    else dfmt_value(buf, "%9.0g", x);
    std::string s = buf;
    // Padding is cut at both ends. The test for a text of blanks alone must come first: with npos
    // as its start, substr would throw.
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// The day or time value of a Korva value under its display format;
// missing when it has none.
double date_value(const std::string &fmt, double v)
{
    if (fmt.empty()) return v;
    date_format f;
    if (dfmt_parse(&f, fmt.c_str()) != 0) return MATH_MISSING;
    double d;
    // Types C, c, d and g go back as they are, while the others are first turned into a daily
    // date. A value of 2020 under a y format becomes date_mdy(1, 1, 2020), the first of January
    // 2020.
    switch (f.type) {
    case 'C': case 'c': case 'd': case 'g': return v;
    case 'b':
        // A b format can parse and still have no calendar loaded; without one there is nothing to
        // convert with.
        if (!f.calendar) return MATH_MISSING;
        d = bcal_convert(static_cast<const bcal *>(f.calendar), v);
        break;
    case 'h': d = bif_dofh(v); break;
    case 'm': d = bif_dofm(v); break;
    case 'q': d = bif_dofq(v); break;
    case 'w': d = bif_dofw(v); break;
    case 'y': d = date_mdy(1, 1, v); break;
    default: return MATH_MISSING;
    }
    int32_t mo, dd, yy;
    // The split serves as a test and its three parts are dropped: a converted value that is no
    // calendar date becomes missing, which write_date_col turns into a blank cell.
    if (kbi_missing(d) || date_split_mdy(d, &mo, &dd, &yy)) return MATH_MISSING;
    return d;
}

// With textmode set, dates go out as texts rendered under dfmt; without it they become serial
// numbers shown under numfmt. Missing elements follow the mode numbers of write_num_col.
int write_date_col(int32_t n, int *status)
{
    int32_t h, sh, r, c, numfmt, textmode, mode;
    std::string dfmt, mtext;
    double mval;
    *status = 1;
    int32_t *dst[] = {&h, &sh, &r, &c};
    for (int k = 1; k <= 4; ++k)
        if (int rc = arg_int(n, k, dst[k - 1])) return rc;
    const KavuValue *v = kv_arg(n, 5);
    if (int rc = real_column(v)) return rc;
    if (int rc = arg_int(n, 6, &numfmt)) return rc;
    if (int rc = arg_int(n, 7, &textmode)) return rc;
    if (int rc = arg_text(n, 8, &dfmt)) return rc;
    if (int rc = arg_int(n, 9, &mode)) return rc;
    if (int rc = arg_text(n, 10, &mtext)) return rc;
    if (int rc = kbi_xl_real(kv_arg(n, 11), &mval)) return rc;
    if (r < 0 || c < 0 || v->rows == 0) return 3001;
    // Spreadsheet files count days from 1900 or from 1904, and the same day differs by 1462
    // between the two, so the serials must follow this book's own setting.
    const bool y1904 = xlb_is_date1904(h);
    // The replacement's serial and text are the same for each missing row, so they are worked out
    // once, ahead of the loop.
    const double mserial = xlb_date_to_serial(mval, numfmt, y1904);
    const std::string mrender = render_date(dfmt.c_str(), mval);
    for (int64_t i = 0; i < v->rows; ++i) {
        const double x = kbi_real_at(v, i, 0);
        const int64_t row = r + i;
        bool refused = row > INT32_MAX;
        if (!refused) {
            const int32_t rr = static_cast<int32_t>(row);
            if (kbi_missing(x)) {
                // In modes other than 0 and 1 the replacement goes out as mrender in text mode and
                // as mserial otherwise. A missing mval bypasses mserial and is written as its own
                // number.
                if (mode == 0) refused = xlb_write_blank_cell(h, sh, rr, c, numfmt);
                else if (mode == 1) refused = xlb_write_str_cell(h, sh, rr, c, mtext.data(), mtext.size());
                else if (textmode) refused = xlb_write_str_cell(h, sh, rr, c, mrender.data(), mrender.size());
                else refused = write_number(h, sh, rr, c, kbi_missing(mval) ? mval : mserial, numfmt);
            } else if (textmode) {
                const std::string t = render_date(dfmt.c_str(), x);
                refused = xlb_write_str_cell(h, sh, rr, c, t.data(), t.size());
            } else {
                // A value without a date of its format becomes a blank cell.
                const double d = date_value(dfmt, x);
                // Two steps: date_value brings x to a day or time under dfmt, then
                // xlb_date_to_serial gives the number the sheet stores. Under a y format 2020 is
                // first the day 1 January 2020 and only then a serial; skipping the first step
                // would treat 2020 as a day count.
                refused = kbi_missing(d) ? xlb_write_blank_cell(h, sh, rr, c, numfmt)
                                         : write_number(h, sh, rr, c, xlb_date_to_serial(d, numfmt, y1904), numfmt);
            }
        }
        if (refused) return *status = 9, 9901;
    }
    *status = 0;
    return 0;
}

void kbi_xlshwritedatecol(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritedatecol()";
    column_plain(n, 11, [n](int *st) { return write_date_col(n, st); });
}

void kbi_xlshwritedatecolex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritedatecolex()";
    column_with_status(n, 12, [n](int *st) { return write_date_col(n, st); });
}

// ---- readers ----

int cell_args(int32_t n, int32_t *h, int32_t *sh, int32_t *r, int32_t *c)
{
    // The readers share this order of handle, sheet, row and column, and the pointers must be
    // passed in it.
    int32_t *dst[] = {h, sh, r, c};
    for (int k = 1; k <= 4; ++k)
        if (int rc = arg_int(n, k, dst[k - 1])) return rc;
    return 0;
}

void kbi_xlshreadstr(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadstr()";
    int32_t h, sh, r, c;
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = cell_args(n, &h, &sh, &r, &c)) return kbi_fail(rc);
    if (r < 0 || c < 0) return kbi_fail(3001);
    const xl_sheet *s = xlb_sheet(h, sh);
    const xl_cell *cell = s ? xl_cell_at(s, r, c) : nullptr;
    // An absent sheet, an absent cell and a cell that holds no text all give an empty text without
    // an error; a number is not turned into text.
    if (!cell || cell->kind != XLC_STRING) return kbi_return_text(n, "");
    kbi_xl_return_text(n, cell->str, 32766);
}

void kbi_xlshreadnum(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadnum()";
    int32_t h, sh, r, c;
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = cell_args(n, &h, &sh, &r, &c)) return kbi_fail(rc);
    if (r < 0 || c < 0) return kbi_fail(3001);
    const xl_sheet *s = xlb_sheet(h, sh);
    const xl_cell *cell = s ? xl_cell_at(s, r, c) : nullptr;
    double x = MATH_MISSING;
    // Booleans are read as numbers. Texts, blank cells and absent cells or sheets leave x missing.
    if (cell && (cell->kind == XLC_NUMBER || cell->kind == XLC_BOOLEAN)) x = xlb_cell_number(cell);
    kbi_return_real(n, x);
}

void kbi_xlshreadnumcol(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadnumcol()";
    int32_t h, sh, r, c, count;
    if (int rc = kbi_xl_count(n, 5, 5)) return kbi_fail(rc);
    if (int rc = cell_args(n, &h, &sh, &r, &c)) return kbi_fail(rc);
    if (int rc = arg_int(n, 5, &count)) return kbi_fail(rc);
    if (r < 0 || c < 0 || count <= 0) return kbi_fail(3001);
    // A missing sheet is an error here, whereas the single-cell readers answer it with an empty
    // text or a missing value.
    if (!xlb_sheet(h, sh)) return kbi_fail(9901);
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(count), 1);
    if (!v) return;
    xlb_read_num_col(h, sh, r, c, count, kv_real(v));
    kv_builtin_return(n, v);
}

void kbi_xlshreadnumcolex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadnumcolex()";
    // The 0 by 1 result for failures is allocated up front, so that the later failures, a failed
    // allocation among them, have something to return.
    KavuValue *fail = kv_new_matrix(KV_REAL, 0, 1);
    if (!fail) return;
    // Without a usable sixth argument there is nowhere to put a status, so the empty result comes
    // back alone. The count is tested first, so kv_arg is not asked for a sixth argument in a call
    // that has a different number.
    if (n != 6 || kbi_xl_status_arg(kv_arg(n, 6))) return void(kv_builtin_return(n, fail));
    KavuValue *st = kv_arg(n, 6);
    int32_t h, sh, r, c, count;
    if (cell_args(n, &h, &sh, &r, &c) || arg_int(n, 5, &count) || r < 0 || c < 0 || count <= 0)
        return kbi_xl_set(st, 1), void(kv_builtin_return(n, fail));
    if (!xlb_sheet(h, sh)) return kbi_xl_set(st, 8), void(kv_builtin_return(n, fail));
    KavuValue *v = kv_new_matrix(KV_REAL, static_cast<uint64_t>(count), 1);
    if (!v) {
        // This form reports the failed allocation as status 1, so the error word is cleared; left
        // set, it would still mark the call as failed.
        kv_vm.error_word = 0;
        return kbi_xl_set(st, 1), void(kv_builtin_return(n, fail));
    }
    // Only one of the two matrices is handed to kv_builtin_return, so the unused one has to be
    // freed here.
    kv_free_value(fail);
    xlb_read_num_col(h, sh, r, c, count, kv_real(v));
    kbi_xl_set(st, 0);
    kv_builtin_return(n, v);
}

void kbi_xlshcoltype(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshcoltype()";
    int32_t h, sh, c, r0, r1, all, none;
    if (int rc = kbi_xl_count(n, 8, 8)) return kbi_fail(rc);
    int32_t *dst[] = {&h, &sh, &c, &r0, &r1, &all, &none};
    for (int k = 1; k <= 7; ++k)
        if (int rc = arg_int(n, k, dst[k - 1])) return kbi_fail(rc);
    KavuValue *fv = kv_arg(n, 8);
    std::string dummy;
    // The text is read for the check alone; dummy is not used afterwards.
    if (int rc = kbi_xl_text(fv, &dummy)) return kbi_fail(rc);
    // The format is stored into the argument's own element: a view cannot
    // hold it.
    if (int rc = kbi_need_array(fv)) return kbi_fail(rc);
    if (c < 0 || r0 < 0 || r1 < 0 || r1 < r0) return kbi_fail(3001);
    std::string fmt;
    double result = -1;
    const xl_book *b = xlb_book(h);
    const xl_sheet *s = xlb_sheet(h, sh);
    if (b && s) {
        const int32_t code = xlb_col_type(b, s, c, r0, r1, all != 0, none != 0, &fmt);
        // The result is 1 for codes 1 to 2045 and for 32767, 0 for other codes, and stays -1 when
        // the book or sheet is not found.
        result = (code >= 1 && code <= 2045) || code == 32767 ? 1 : 0;
    }
    // This runs without a sheet too: fmt is then still empty and replaces the text the caller's
    // variable held.
    if (kv_str_set(static_cast<void **>(fv->data), 0, fmt.data(), static_cast<int32_t>(fmt.size())))
        return kbi_fail(3900);
    kbi_return_real(n, result);
}

// One handler serves two names in the table below, and running_builtin is the same for both, so
// messages show _xlgetkrformat() whichever name was called.
void kbi_xlgetrudazezi(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlgetkrformat()";
    int32_t code;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_int(n, 1, &code)) return kbi_fail(rc);
    std::string f;
    // No book is passed, so the answer rests on the code alone.
    xlb_format_to_korva(nullptr, code, &f);
    kbi_return_text(n, f.data(), f.size());
}

void kbi_xlgetxlformat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlgetxlformat()";
    std::string t;
    if (int rc = kbi_xl_count(n, 1, 1)) return kbi_fail(rc);
    if (int rc = arg_text(n, 1, &t)) return kbi_fail(rc);
    kbi_return_real(n, xlb_korva_to_format(t.c_str()));
}


// ---- matrices ----

void kbi_xlshwritenummat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritenummat()";
    int32_t h, sh, r, c, fmt, mode;
    std::string mtext;
    double mval;
    if (int rc = kbi_xl_count(n, 9, 9)) return kbi_fail(rc);
    int32_t *dst[] = {&h, &sh, &r, &c};
    for (int k = 1; k <= 4; ++k)
        if (int rc = arg_int(n, k, dst[k - 1])) return kbi_fail(rc);
    const KavuValue *x = kv_arg(n, 5);
    if (int rc = kbi_need_value(x)) return kbi_fail(rc);
    if (int rc = kbi_need_real(x)) return kbi_fail(rc);
    if (x->rows > XL_VEC_MAX || x->cols > XL_VEC_MAX) return kbi_fail(3300);
    if (int rc = arg_int(n, 6, &fmt)) return kbi_fail(rc);
    if (int rc = arg_int(n, 7, &mode)) return kbi_fail(rc);
    if (int rc = arg_text(n, 8, &mtext)) return kbi_fail(rc);
    if (int rc = kbi_xl_real(kv_arg(n, 9), &mval)) return kbi_fail(rc);
    if (r < 0 || c < 0 || x->rows == 0 || x->cols == 0) return kbi_fail(3001);
    for (int64_t i = 0; i < x->rows; ++i)
        for (int64_t j = 0; j < x->cols; ++j) {
            // Element (i, j) lands at row r + i and column c + j: a 2 by 3 matrix placed at row 1,
            // column 2 covers rows 1 to 2 and columns 2 to 4. Both sums are formed in 64 bits and
            // tested before the casts.
            const int64_t rr = r + i, cc = c + j;
            if (rr > INT32_MAX || cc > INT32_MAX) return kbi_fail(9901);
            const double v = kbi_real_at(x, i, j);
            const int32_t ri = static_cast<int32_t>(rr), ci = static_cast<int32_t>(cc);
            bool refused;
            // The modes are those of write_num_col, but a blank cell gets format 0 here instead of
            // fmt.
            if (!kbi_missing(v)) refused = write_number(h, sh, ri, ci, v, fmt);
            else if (mode == 0) refused = xlb_write_blank_cell(h, sh, ri, ci, 0);
            else if (mode == 1) refused = xlb_write_str_cell(h, sh, ri, ci, mtext.data(), mtext.size());
            else refused = write_number(h, sh, ri, ci, mval, 0);
            if (refused) return kbi_fail(9901);
        }
    kbi_return_empty(n);
}

void kbi_xlshwritestrmat(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshwritestrmat()";
    int32_t h, sh, r, c;
    if (int rc = kbi_xl_count(n, 5, 5)) return kbi_fail(rc);
    int32_t *dst[] = {&h, &sh, &r, &c};
    for (int k = 1; k <= 4; ++k)
        if (int rc = arg_int(n, k, dst[k - 1])) return kbi_fail(rc);
    const KavuValue *s = kv_arg(n, 5);
    if (int rc = kbi_need_string(s)) return kbi_fail(rc);
    if (int rc = kbi_need_value(s)) return kbi_fail(rc);
    if (s->rows > XL_VEC_MAX || s->cols > XL_VEC_MAX) return kbi_fail(3300);
    if (r < 0 || c < 0 || s->rows == 0 || s->cols == 0) return kbi_fail(3001);
    if (!xlb_sheet(h, sh)) return kbi_fail(9901);
    for (int64_t i = 0; i < s->rows; ++i)
        for (int64_t j = 0; j < s->cols; ++j) {
            const int64_t rr = r + i, cc = c + j;
            std::string t;
            if (s->view) t = kv_sview_get_at(s, i, j);
            else {
                // Elements lie row after row: in a matrix of three columns, element (1, 2) is at 1
                // * 3 + 2 = 5.
                const void *e = static_cast<void *const *>(s->data)[i * s->cols + j];
                t.assign(kv_str_bytes(e), static_cast<size_t>(kv_str_len(e)));
            }
            if (rr > INT32_MAX || cc > INT32_MAX ||
                xlb_write_str_cell(h, sh, static_cast<int32_t>(rr), static_cast<int32_t>(cc), t.data(), t.size()))
                return kbi_fail(9901);
        }
    kbi_return_empty(n);
}


void kbi_xlshsetpicture(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshsetpicture()";
    int32_t h, sh, r, c, pic;
    double scale;
    if (int rc = kbi_xl_count(n, 7, 7)) return kbi_fail(rc);
    int32_t *dst[] = {&h, &sh, &r, &c, &pic};
    for (int k = 1; k <= 5; ++k)
        if (int rc = arg_int(n, k, dst[k - 1])) return kbi_fail(rc);
    if (int rc = kbi_xl_real(kv_arg(n, 6), &scale)) return kbi_fail(rc);
    if (int rc = kbi_xl_status_arg(kv_arg(n, 7))) return kbi_fail(rc);
    KavuValue *st = kv_arg(n, 7);
    // A negative position is an error, while one past the book's own limits is answered below with
    // status 9.
    if (r < 0 || c < 0) return kbi_fail(3001);
    xl_book *b = xlb_book(h);
    xl_sheet *s = xlb_sheet(h, sh);
    // A picture the workbook does not hold, or a size that is no size,
    // would make a file that does not open: refused like a missing sheet.
    if (!b || !s || pic < 0 || pic >= static_cast<int32_t>(b->pictures.size()) || !(scale > 0) || kbi_missing(scale) ||
        r >= xl_max_rows(b) || c >= xl_max_cols(b))
        return kbi_xl_set(st, 9), kbi_return_empty(n);
    const xl_picture &p = b->pictures[static_cast<size_t>(pic)];
    xl_placement pl;
    pl.picture = pic;
    pl.row = r, pl.col = c;
    // A picture without a positive width or height counts as 100 in that direction, and the scale
    // is held to at most 10000. A width of 320 at scale 0.5 gives 160.
    pl.width = static_cast<int32_t>(std::lround((p.width > 0 ? p.width : 100) * std::min(scale, 1e4)));
    pl.height = static_cast<int32_t>(std::lround((p.height > 0 ? p.height : 100) * std::min(scale, 1e4)));
    // The sheet records the index, position and size; the picture itself stays in b->pictures, so
    // its index there must not change.
    s->pictures.push_back(pl);
    kbi_xl_set(st, 0);
    kbi_return_empty(n);
}

}  // namespace

// Names are paired with handlers here, and a new built-in needs a row of its own. The null pair
// marks the end of the table and must stay last.
const KavuBuiltinImpl kbi_family_xlcells[] = {
    {"_xlshwritestr", kbi_xlshwritestr},
    {"_xlshwritestrcol", kbi_xlshwritestrcol},
    {"_xlshwritestrcolex", kbi_xlshwritestrcolex},
    {"_xlshwritenum", kbi_xlshwritenum},
    {"_xlshwritenumcol", kbi_xlshwritenumcol},
    {"_xlshwritenumcolex", kbi_xlshwritenumcolex},
    {"_xlshwriteformula", kbi_xlshwriteformula},
    {"_xlshwritedatecol", kbi_xlshwritedatecol},
    {"_xlshwritedatecolex", kbi_xlshwritedatecolex},
    {"_xlshwritenummat", kbi_xlshwritenummat},
    {"_xlshwritestrmat", kbi_xlshwritestrmat},
    {"_xlshsetpicture", kbi_xlshsetpicture},
    {"_xlshreadstr", kbi_xlshreadstr},
    {"_xlshreadnum", kbi_xlshreadnum},
    {"_xlshreadnumcol", kbi_xlshreadnumcol},
    {"_xlshreadnumcolex", kbi_xlshreadnumcolex},
    {"_xlshcoltype", kbi_xlshcoltype},
    {"_xlgetkrformat", kbi_xlgetrudazezi},
    {"_xlgetrudazezi", kbi_xlgetrudazezi},
    {"_xlgetxlformat", kbi_xlgetxlformat},
    {nullptr, nullptr},
};
