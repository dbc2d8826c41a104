// The typed column readers: a cell's type, the number formats of a
// column, and columns forced to numbers or to text.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/dates/date_parse.h"
#include "kernel/expr/dates/date_clock.h"
#include "kernel/kavu/builtins/xl/kbi_xl.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/names.h"

namespace {

// These built-ins read cells of an open workbook by handle, sheet, row and column and give back
// numbers, texts or dates; one more packs date parts into date numbers and needs no workbook. Each
// sets running_builtin, checks the argument count, converts the arguments, tests their ranges,
// looks up book and sheet, and only then fills a result matrix. Column readers walk rows in 64
// bits and treat a row past INT32_MAX as an empty cell. Failures go through kbi_fail, except in
// the two ex forms, which return an empty matrix and report through a status argument.
int ints(int32_t n, int32_t k, int32_t *out)
{
    // Arguments count from 1 and out from 0, so argument 1 lands in out[0]. The first failed
    // conversion ends the loop, which leaves the later elements unset; callers must not read them
    // after a non-zero result.
    for (int32_t i = 0; i < k; ++i)
        if (int rc = kbi_xl_int(kv_arg(n, i + 1), &out[i])) return rc;
    return 0;
}
// A flag: true when the low byte of the integer is not 0.
bool flag(int32_t v) { return v != INT32_MIN && (v & 0xff) != 0; }

// The number written in a text, blanks at either end aside, read as the
// command language reads one: a decimal literal (exponent e, E, d or D),
// the hexadecimal form of a double (+1.8000000000000X+001), "." and ".a"
// to ".z"; anything else, and a number past the largest Korva double, is
// missing.
double text_number(const std::string &s0)
{
    // Only the space character is trimmed; a tab stays in the text and reaches the parser. A text
    // of nothing but spaces has to leave here, because substr would throw on npos as its start.
    const size_t a = s0.find_first_not_of(' ');
    if (a == std::string::npos) return MATH_MISSING;
    // For "  12 " a is 2 and the last non-blank sits at 3, so the length is 3 - 2 + 1 = 2 and s is
    // "12".
    const std::string s = s0.substr(a, s0.find_last_not_of(' ') - a + 1);
    double v;
    return num_text_to_double_opt(s.c_str(), &v, true) ? MATH_MISSING : v;
}

// The number-format code of a cell, found by using its fmt as an index into the book's formats. An
// index outside the table, negative ones included, gives code 0. Both pointers are dereferenced,
// so the caller must have ruled out null.
int32_t fmt_code(const xl_book *b, const xl_cell *c)
{
    return c->fmt >= 0 && c->fmt < static_cast<int32_t>(b->formats.size()) ? b->formats[c->fmt].numfmt : 0;
}

// Gives the cell's kind as a number. When the sheet is not found the answer is 5 rather than an
// error, and a position without a cell answers 0.
void kbi_xlshcelltype(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshcelltype()";
    int32_t a[4];
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = ints(n, 4, a)) return kbi_fail(rc);
    // Row and column are tested before the sheet is looked up, so a negative position fails with
    // 3001 even when the sheet does not exist either.
    if (a[2] < 0 || a[3] < 0) return kbi_fail(3001);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!s) return kbi_return_real(n, 5);
    const xl_cell *c = xl_cell_at(s, a[2], a[3]);
    kbi_return_real(n, c ? static_cast<double>(c->kind) : 0.0);
}

// A column read by its five arguments (handle, sheet, first row, column,
// row count): a real matrix of width values a row, fill(b, c, out) giving
// a row's from its cell c (null for an empty cell or a row beyond the
// sheet's range).
template <typename Fill>
void read_column(int32_t n, uint64_t width, Fill fill)
{
    int32_t a[5];
    if (int rc = kbi_xl_count(n, 5, 5)) return kbi_fail(rc);
    if (int rc = ints(n, 5, a)) return kbi_fail(rc);
    if (a[2] < 0 || a[3] < 0 || a[4] <= 0) return kbi_fail(3001);
    const xl_book *b = xlb_book(a[0]);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!b || !s) return kbi_fail(9901);
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(a[4]), width);
    if (!r) return;
    double *d = kv_real(r);
    for (int64_t i = 0; i < a[4]; ++i) {
        // The sum is taken in 64 bits because first row and count may both be near INT32_MAX. Rows
        // beyond that limit reach fill as a null cell, so the result still has a[4] rows.
        const int64_t row = static_cast<int64_t>(a[2]) + i;
        const xl_cell *c = row <= INT32_MAX ? xl_cell_at(s, static_cast<int32_t>(row), a[3]) : nullptr;
        // Values lie row by row: with width 7 the row at i = 2 starts at d + 14. This loop sets no
        // defaults, so fill must write all width values itself, for a null cell too.
        fill(b, c, d + static_cast<uint64_t>(i) * width);
    }
    kv_builtin_return(n, r);
}

// One number a row: -1 for a string cell, otherwise the format code. Both table names that lead
// here report the same running_builtin text.
void kbi_xlshreadcolstfmt(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadcolkrfmt()";
    // The scan stops at the first cell without a format (an empty cell):
    // that element and every later one stay 0.
    bool stopped = false;
    // The lambda runs once a row and has to remember the stop between calls, hence the capture by
    // reference; this relies on read_column going through the rows in ascending order. A number
    // with code 4, a string, an empty cell and another number give 4, -1, 0, 0. A cell that exists
    // but is blank is not null and does not stop the scan.
    read_column(n, 1, [&stopped](const xl_book *b, const xl_cell *c, double *out) {
        stopped = stopped || !c;
        *out = stopped ? 0 : c->kind == XLC_STRING ? -1 : fmt_code(b, c);
    });
}

// A number or boolean cell as Korva reads it: date formats give days or
// milliseconds.
double cell_number(const xl_book *b, const xl_cell *c)
{
    // The first three characters of the translated format decide the unit. A format shorter than
    // that, or of another kind, matches neither test and the cell is read as a plain number.
    std::string k;
    xlb_format_to_korva(b, fmt_code(b, c), &k);
    if (k.compare(0, 3, "%td") == 0) return xlb_serial_to_korva(c->num, b->date1904, true);
    if (k.compare(0, 3, "%tc") == 0) return xlb_serial_to_korva(c->num, b->date1904, false);
    return xlb_cell_number(c);
}

// Arguments are handle, sheet, first row, column, row count, the flag to convert strings, the flag
// to replace empty cells, and the replacement. A string is parsed only with the first flag on, and
// only its first 32766 bytes are used.
void kbi_xlshreadnumcolforce(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadnumcolforce()";
    int32_t a[7];
    double empty;
    if (int rc = kbi_xl_count(n, 8, 8)) return kbi_fail(rc);
    if (int rc = ints(n, 7, a)) return kbi_fail(rc);
    // The replacement is a real and so cannot go through ints with the seven others. It is checked
    // even when the flag that would use it is off.
    if (int rc = kbi_xl_real(kv_arg(n, 8), &empty)) return kbi_fail(rc);
    if (a[2] < 0 || a[3] < 0 || a[4] <= 0) return kbi_fail(3001);
    const xl_book *b = xlb_book(a[0]);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    if (!b || !s) return kbi_fail(9901);
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(a[4]), 1);
    if (!r) return;
    double *d = kv_real(r);
    // Because flag looks at the low byte alone, 1 and 257 switch an option on while 0 and 256
    // leave it off.
    const bool conv = flag(a[5]), use_empty = flag(a[6]);
    for (int64_t i = 0; i < a[4]; ++i) {
        const int64_t row = static_cast<int64_t>(a[2]) + i;
        const xl_cell *c = row <= INT32_MAX ? xl_cell_at(s, static_cast<int32_t>(row), a[3]) : nullptr;
        // Missing is also the answer for a cell of a kind that none of the branches below names.
        double v = MATH_MISSING;
        if (!c || c->kind == XLC_BLANK) v = use_empty ? empty : MATH_MISSING;
        else if (c->kind == XLC_STRING) v = conv ? text_number(c->str.substr(0, 32766)) : MATH_MISSING;
        else if (c->kind == XLC_NUMBER || c->kind == XLC_BOOLEAN) v = cell_number(b, c);
        d[i] = v;
    }
    kv_builtin_return(n, r);
}

// Reads the column into texts; false when there is no workbook or sheet.
bool read_text_col(int32_t h, int32_t sh, int32_t row, int32_t col, int32_t count, int32_t maxlen,
                   const std::string &numfmt, std::vector<std::string> *out)
{
    // All tests come before out is sized, so a false result leaves it untouched. A maxlen of 32767
    // or more is refused the same way as a failed lookup, and callers report both alike.
    const xl_book *b = xlb_book(h);
    const xl_sheet *s = xlb_sheet(h, sh);
    if (!b || !s || maxlen >= 32767) return false;
    // count must be positive, as a negative one would become a huge size; both callers test it
    // first.
    out->assign(static_cast<size_t>(count), std::string());
    for (int64_t i = 0; i < count; ++i) {
        const int64_t r = static_cast<int64_t>(row) + i;
        const xl_cell *c = r <= INT32_MAX ? xl_cell_at(s, static_cast<int32_t>(r), col) : nullptr;
        // Empty cells are passed on as a null c instead of being skipped, so xlb_cell_text has to
        // go on accepting one.
        std::string t = xlb_cell_text(b, c, numfmt);
        // The cut never splits a character.
        xlb_utf8_cut(&t, static_cast<size_t>(maxlen));
        (*out)[static_cast<size_t>(i)] = std::move(t);
    }
    return true;
}

void kbi_xlshreadstringcolforce(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadstringcolforce()";
    int32_t a[6];
    std::string numfmt;
    if (int rc = kbi_xl_count(n, 7, 7)) return kbi_fail(rc);
    if (int rc = ints(n, 6, a)) return kbi_fail(rc);
    if (int rc = kbi_xl_text(kv_arg(n, 7), &numfmt)) return kbi_fail(rc);
    if (a[2] < 0 || a[3] < 0) return kbi_fail(3001);
    // A row count or text length below 1 has its own code, 3200, apart from the 3001 of a negative
    // position.
    if (a[4] <= 0 || a[5] <= 0) return kbi_fail(3200);
    std::vector<std::string> t;
    if (!read_text_col(a[0], a[1], a[2], a[3], a[4], a[5], numfmt, &t)) return kbi_fail(9901);
    KavuValue *r = kbi_xl_strings(t.data(), static_cast<int64_t>(t.size()));
    if (!r) return;
    kv_builtin_return(n, r);
}

// Takes no number format, so it passes an empty one. The status in argument 7 becomes 0 on
// success, 1 for unusable arguments and 8 when the column could not be read.
void kbi_xlshreadstringcolforceex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadstringcolforceex()";
    // The 0 x 1 result is made first so that every failing path below has something to return. It
    // is either returned or freed, not both.
    KavuValue *fail = kv_new_matrix(KV_STRING, 0, 1);
    if (!fail) return;
    // Without a usable status argument there is nowhere to put a code, so only the empty matrix
    // comes back. The count is tested first, and argument 7 is asked for only when there are
    // seven.
    if (n != 7 || kbi_xl_status_arg(kv_arg(n, 7))) return void(kv_builtin_return(n, fail));
    KavuValue *st = kv_arg(n, 7);
    int32_t a[6];
    // The order matters: a is looked at only after ints has filled it completely.
    if (ints(n, 6, a) || a[2] < 0 || a[3] < 0 || a[4] <= 0 || a[5] < 1)
        return kbi_xl_set(st, 1), void(kv_builtin_return(n, fail));
    std::vector<std::string> t;
    KavuValue *r = read_text_col(a[0], a[1], a[2], a[3], a[4], a[5], "", &t)
                       ? kbi_xl_strings(t.data(), static_cast<int64_t>(t.size()))
                       : nullptr;
    if (!r) {
        // The error word is cleared so that the failure is told by status 8 alone.
        kv_vm.error_word = 0;
        return kbi_xl_set(st, 8), void(kv_builtin_return(n, fail));
    }
    kv_free_value(fail);
    kbi_xl_set(st, 0);
    kv_builtin_return(n, r);
}


// ---- dates ----

void kbi_xlshisdate(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshisdate()";
    int32_t a[4];
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = ints(n, 4, a)) return kbi_fail(rc);
    if (a[2] < 0 || a[3] < 0) return kbi_fail(3001);
    const xl_book *b = xlb_book(a[0]);
    const xl_sheet *s = xlb_sheet(a[0], a[1]);
    const xl_cell *c = s ? xl_cell_at(s, a[2], a[3]) : nullptr;
    // A blank cell counts as a date when its format is one; strings and booleans do not, whatever
    // their format. Without a sheet or cell c is null, the tests stop there and the answer is 0,
    // not an error.
    const bool date = c && (c->kind == XLC_NUMBER || c->kind == XLC_BLANK) && xl_numfmt_is_date(b, fmt_code(b, c));
    kbi_return_real(n, date ? 1 : 0);
}

// The column as Korva dates: days when the column's format is a daily
// one, else milliseconds; false when there is no workbook or sheet.
bool read_date_col(int32_t h, int32_t sh, int32_t row, int32_t col, int32_t count, double *out)
{
    // Setting every element first means out is defined even when false is returned, and rows
    // without a number stay missing.
    for (int32_t i = 0; i < count; ++i) out[i] = MATH_MISSING;
    const xl_book *b = xlb_book(h);
    const xl_sheet *s = xlb_sheet(h, sh);
    if (!b || !s || count < 1) return false;
    std::string fmt;
    // The last row is inclusive: row 5 with count 3 gives 5 + 3 - 1 = 7.
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(row) + count - 1, INT32_MAX);
    xlb_col_type(b, s, col, row, static_cast<int32_t>(last), false, true, &fmt);
    const size_t at = fmt.size() > 1 && fmt[1] == '-' ? 2 : 1;
    const bool days = fmt.compare(at - 1, 1, "%") == 0 && fmt.compare(at, 2, "td") == 0;
    // One unit, days or milliseconds, holds for the whole column, unlike cell_number, which looks
    // at the format of each cell.
    for (int64_t i = 0; i < count; ++i) {
        const int64_t r = static_cast<int64_t>(row) + i;
        const xl_cell *c = r <= INT32_MAX ? xl_cell_at(s, static_cast<int32_t>(r), col) : nullptr;
        if (c && c->kind == XLC_NUMBER) out[i] = xlb_serial_to_korva(c->num, b->date1904, days);
    }
    return true;
}

void kbi_xlshreadcolasdate(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadcolasdate()";
    int32_t a[5];
    if (int rc = kbi_xl_count(n, 5, 5)) return kbi_fail(rc);
    if (int rc = ints(n, 5, a)) return kbi_fail(rc);
    if (a[2] < 0 || a[3] < 0 || a[4] <= 0) return kbi_fail(3001);
    // The sheet is checked before the matrix is made; the result of read_date_col is not looked at
    // afterwards.
    if (!xlb_sheet(a[0], a[1])) return kbi_fail(9901);
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(a[4]), 1);
    if (!r) return;
    read_date_col(a[0], a[1], a[2], a[3], a[4], kv_real(r));
    kv_builtin_return(n, r);
}

// The status form of the reader above, with status in argument 6 and the same codes as the string
// form: 0, 1 and 8.
void kbi_xlshreadcolasdateex(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreadcolasdateex()";
    KavuValue *fail = kv_new_matrix(KV_REAL, 0, 1);
    if (!fail) return;
    if (n != 6 || kbi_xl_status_arg(kv_arg(n, 6))) return void(kv_builtin_return(n, fail));
    KavuValue *st = kv_arg(n, 6);
    int32_t a[5];
    if (ints(n, 5, a) || a[2] < 0 || a[3] < 0 || a[4] <= 0) return kbi_xl_set(st, 1), void(kv_builtin_return(n, fail));
    // A sheet that is not found and a matrix that cannot be made both end as a null r, and share
    // status 8.
    KavuValue *r = xlb_sheet(a[0], a[1]) ? kv_new_matrix(KV_REAL, static_cast<uint64_t>(a[4]), 1) : nullptr;
    if (!r) {
        kv_vm.error_word = 0;
        return kbi_xl_set(st, 8), void(kv_builtin_return(n, fail));
    }
    kv_free_value(fail);
    read_date_col(a[0], a[1], a[2], a[3], a[4], kv_real(r));
    kbi_xl_set(st, 0);
    kv_builtin_return(n, r);
}

void kbi_xlshreaddtcol(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_xlshreaddtcol()";
    read_column(n, 7, [](const xl_book *b, const xl_cell *c, double *row) {
        // All seven parts start as missing, so a row holds either a complete set or none. Only
        // number cells are unpacked.
        for (int k = 0; k < 7; ++k) row[k] = MATH_MISSING;
        int32_t p[7];
        if (c && c->kind == XLC_NUMBER && xl_date_unpack(b, c->num, p))
            for (int k = 0; k < 7; ++k) row[k] = p[k];
    });
}

// Turns each row of an n x 7 matrix into one date number. The arguments are the type text, the
// parts, a flag to use a base date, and that base as year, month, day.
void kbi_korvadatepack(int32_t n, int32_t)
{
    kv_vm.running_builtin = "korvadatepack()";
    std::string type;
    if (int rc = kbi_xl_count(n, 4, 4)) return kbi_fail(rc);
    if (int rc = kbi_xl_text(kv_arg(n, 1), &type)) return kbi_fail(rc);
    const KavuValue *parts = kv_arg(n, 2), *use = kv_arg(n, 3), *base = kv_arg(n, 4);
    if (int rc = kbi_need_value(parts)) return kbi_fail(rc);
    if (int rc = kbi_need_real(parts)) return kbi_fail(rc);
    if (parts->rows > 2147483647 || parts->cols > 2147483647) return kbi_fail(3300);
    if (int rc = kbi_need_value(use)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(use)) return kbi_fail(rc);
    if (int rc = kbi_need_real(use)) return kbi_fail(rc);
    if (int rc = kbi_need_value(base)) return kbi_fail(rc);
    if (int rc = kbi_need_real(base)) return kbi_fail(rc);
    if (parts->cols != 7 || parts->rows < 1) return kbi_fail(3200);
    // Only the first character of the type counts, and upper-case 'D' is refused while both cases
    // of 'C' are accepted.
    if (type.empty() || (type[0] != 'C' && type[0] != 'c' && type[0] != 'd')) return kbi_fail(3001);
    if (base->cols != 3) return kbi_fail(3200);
    // The default base is 31 December 1899. It gives way only when the flag is on, base has a row
    // and that row forms a date.
    int32_t by = 1899, bm = 12, bd = 31;
    if (flag(kbi_xl_trunc(kbi_real_at(use, 0, 0))) && base->rows >= 1) {
        const int32_t y = kbi_xl_trunc(kbi_real_at(base, 0, 0)), m = kbi_xl_trunc(kbi_real_at(base, 0, 1)),
                      d = kbi_xl_trunc(kbi_real_at(base, 0, 2));
        // The base is tested by writing it as text and parsing it back, so 1904, 1, 1 becomes "1 1
        // 1904". If parsing gives missing, the default stays and no error is raised. Three
        // integers and two blanks take at most 35 characters.
        char text[64];
        std::snprintf(text, sizeof text, "%i %i %i", d, m, y);
        if (!kbi_missing(date_parse_mask(text, "dmy", MATH_MISSING))) by = y, bm = m, bd = d;
    }
    KavuValue *r = kv_new_matrix(KV_REAL, static_cast<uint64_t>(parts->rows), 1);
    if (!r) return;
    for (int64_t i = 0; i < parts->rows; ++i) {
        int32_t p[7];
        bool ok = true;
        for (int k = 0; k < 7; ++k) {
            p[k] = kbi_xl_trunc(kbi_real_at(parts, i, k));
            ok = ok && p[k] != INT32_MIN;
        }
        // A row with no date, only a time, is placed on the base: 0, 0, 0, 14, 30, 0, 0 becomes
        // 1899, 12, 31, 14, 30, 0, 0. If just one of the three is non-zero nothing is replaced,
        // and a month or day of 0 then fails the test below.
        if (p[0] == 0 && p[1] == 0 && p[2] == 0) p[0] = by, p[1] = bm, p[2] = bd;
        double v = MATH_MISSING;
        // Seconds above 59 pass only for type 'C'. Upper limits of month, day and the last part
        // are not tested here but left to time_assemble. A row that fails stays missing and the
        // other rows go on.
        if (ok && p[3] >= 0 && p[3] <= 23 && p[4] >= 0 && p[4] <= 59 && p[5] >= 0 && p[6] >= 0 &&
            (p[5] <= 59 || type[0] == 'C') && p[1] >= 1 && p[2] >= 1)
            v = time_assemble(type[0], p[0], p[1], p[2], p[3], p[4], p[5], p[6]);
        kv_real(r)[i] = v;
    }
    kv_builtin_return(n, r);
}

}  // namespace

// Maps the names to their functions. The array carries no count, so the null pair marks its end
// and new entries must go before it.
const KavuBuiltinImpl kbi_family_xlread[] = {
    {"_xlshcelltype", kbi_xlshcelltype},
    {"_xlshreadcolkrfmt", kbi_xlshreadcolstfmt},
    {"_xlshreadcolstfmt", kbi_xlshreadcolstfmt},
    {"_xlshreadnumcolforce", kbi_xlshreadnumcolforce},
    {"_xlshreadstringcolforce", kbi_xlshreadstringcolforce},
    {"_xlshreadstringcolforceex", kbi_xlshreadstringcolforceex},
    {"_xlshisdate", kbi_xlshisdate},
    {"_xlshreadcolasdate", kbi_xlshreadcolasdate},
    {"_xlshreadcolasdateex", kbi_xlshreadcolasdateex},
    {"_xlshreaddtcol", kbi_xlshreaddtcol},
    {"korvadatepack", kbi_korvadatepack},
    {nullptr, nullptr},
};
