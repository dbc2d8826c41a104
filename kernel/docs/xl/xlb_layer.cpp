// The workbook slot table and the operations the spreadsheet built-ins
// share.
#include "kernel/docs/xl/xlb_layer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/missing_values.h"

// A slot is in use exactly when its book pointer is set. The table owns those books: xlb_open_book
// creates them and xlb_release deletes them.
XlBook xlb_books[XLB_SLOTS];

// The common check for the functions below: a number out of range and a free slot both give null.
XlBook *xlb_slot(int32_t slot)
{
    if (slot < 0 || slot >= XLB_SLOTS || !xlb_books[slot].book) return nullptr;
    return &xlb_books[slot];
}

xl_book *xlb_book(int32_t slot)
{
    XlBook *s = xlb_slot(slot);
    return s ? s->book : nullptr;
}

// Resets the slot without deleting its book, so a book still held there must be deleted first, as
// xlb_release does.
void xlb_slot_clear(int32_t slot)
{
    if (slot < 0 || slot >= XLB_SLOTS) return;
    xlb_books[slot] = XlBook{};
}

// Takes the lowest free slot and returns its number, or -1 when every slot is in use or no book
// could be allocated.
int32_t xlb_open_book(bool xml)
{
    for (int32_t i = 0; i < XLB_SLOTS; ++i) {
        if (xlb_books[i].book) continue;
        xlb_slot_clear(i);
        xl_book *b = new (std::nothrow) xl_book;
        if (!b) continue;
        xl_book_init(b, xml);
        xlb_books[i].book = b;
        xlb_books[i].kind = xml ? 1 : 0;
        return i;
    }
    return -1;
}

// As in the other bool operations on slots here, true means failure. Releasing a slot that is
// already free is allowed: deleting a null pointer does nothing, and the result is false.
bool xlb_release(int32_t slot)
{
    if (slot < 0 || slot >= XLB_SLOTS) return true;
    delete xlb_books[slot].book;
    xlb_slot_clear(slot);
    return false;
}

bool xlb_load(int32_t slot, const char *name)
{
    XlBook *s = xlb_slot(slot);
    if (!s) return true;
    // The file is read into a separate book that replaces the slot's book only on success, so
    // after a failure the old contents remain and only last_error changes.
    xl_book fresh;
    std::string err;
    int rc;
    // The system refusing memory inside the readers or the libraries they
    // call fails the load like any other reason; the slot keeps its book.
    try {
        rc = s->kind == 1 ? xl_xlsx_load(&fresh, name, &err) : xl_xls_load(&fresh, name, &err);
    } catch (const std::bad_alloc &) {
        rc = 1;
        err = XL_NO_MEMORY;
    }
    if (rc != 0) {
        s->book->last_error = err;
        return true;
    }
    *s->book = std::move(fresh);
    // Only the first 1023 bytes of the name are kept with the slot.
    s->file.assign(name, std::min<size_t>(std::strlen(name), 1023));
    return false;
}

// On failure the reason goes to the book's last_error, and *biff5, if given, tells whether "BIFF5"
// occurs in its first 100 bytes. On success *biff5 is left untouched, so the caller must set it
// beforehand.
bool xlb_save(int32_t slot, const char *name, int *biff5)
{
    XlBook *s = xlb_slot(slot);
    if (!s) return true;
    std::string err;
    const int rc = s->kind == 1 ? xl_xlsx_save(s->book, name, &err) : xl_xls_save(s->book, name, &err);
    if (rc == 0) return false;
    s->book->last_error = err;
    if (biff5) *biff5 = err.substr(0, 100).find("BIFF5") != std::string::npos ? 1 : 0;
    return true;
}

namespace {

// A name the workbook files can hold: at most 31 UTF-16 units, none of
// : \ / ? * [ ], and no apostrophe first or last (a reader refuses the
// whole file otherwise).
bool sheet_name_storable(const char *name)
{
    const size_t len = std::strlen(name);
    if (len == 0 || name[0] == '\'' || name[len - 1] == '\'') return false;
    size_t units = 0;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (std::strchr(":\\/?*[]", c) && c != 0) return false;
        // Only lead bytes are counted, which makes this a count of UTF-16 units rather than bytes:
        // 31 two-byte characters pass, while 16 four-byte ones make 32 units and are refused.
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;   // four-byte characters take two units
    }
    return units <= 31;
}

}  // namespace

// Returns true on failure, with the reason in last_error when the slot holds a book. On success
// the new sheet goes last and becomes the slot's current sheet.
bool xlb_add_sheet(int32_t slot, const char *name)
{
    XlBook *s = xlb_slot(slot);
    if (!s) return true;
    xl_book *b = s->book;
    if (!sheet_name_storable(name)) {
        b->last_error = "a sheet name has at most 31 characters, none of : \\ / ? * [ ], and no apostrophe at either end";
        return true;
    }
    // Sheet names are unique (letter case aside) in the file formats.
    for (const auto &sh : b->sheets)
        if (sh.name.size() == std::strlen(name) && strcasecmp(sh.name.c_str(), name) == 0) {
            b->last_error = "a sheet of that name exists";
            return true;
        }
    b->sheets.emplace_back();
    b->sheets.back().name = name;
    s->cur_sheet = static_cast<int32_t>(b->sheets.size()) - 1;
    return false;
}

xl_sheet *xlb_sheet(int32_t slot, int64_t index)
{
    xl_book *b = xlb_book(slot);
    if (!b) return nullptr;
    // A negative index becomes a very large unsigned number (-1 gives 4294967295), so the single
    // comparison below refuses it too.
    const uint32_t k = static_cast<uint32_t>(index);
    if (k >= b->sheets.size()) return nullptr;
    return &b->sheets[k];
}

// The match is exact, letter case included, unlike the duplicate test in xlb_add_sheet. The result
// is -1 when the slot is free or no sheet matches.
int32_t xlb_sheet_index(int32_t slot, const char *name)
{
    xl_book *b = xlb_book(slot);
    if (!b) return -1;
    for (size_t i = 0; i < b->sheets.size(); ++i)
        if (b->sheets[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// Returns an index into the book's formats, the value a cell stores in fmt, and not the code n
// itself. An entry that already has the code is reused, so repeated writes do not make the list
// grow.
int32_t xlb_format_for_numfmt(int32_t slot, int32_t n)
{
    xl_book *b = xlb_book(slot);
    if (!b) return -1;
    for (size_t i = 0; i < b->formats.size(); ++i)
        if (b->formats[i].numfmt == n) return static_cast<int32_t>(i);
    // Only codes 0 to 24 can be added here; any other code works only if the book already has a
    // format with it.
    if (n > 24 || n < 0) return -1;
    b->formats.emplace_back();
    b->formats.back().numfmt = n;
    return static_cast<int32_t>(b->formats.size()) - 1;
}

namespace {

// Shared first step of the cell writers: finds the sheet, settles the format index and gets the
// cell to fill. Null means nothing may be written. A negative numfmt asks for no format and yields
// index 0, leaving the slot's current format as it was.
xl_cell *xlb_target(int32_t slot, int64_t sheet, int32_t row, int32_t col, int32_t numfmt, int32_t *fmt)
{
    XlBook *s = xlb_slot(slot);
    xl_sheet *sh = xlb_sheet(slot, sheet);
    if (!s || !sh) return nullptr;
    *fmt = 0;
    if (numfmt >= 0) {
        *fmt = xlb_format_for_numfmt(slot, numfmt);
        if (*fmt < 0) return nullptr;
        s->cur_format = *fmt;
    }
    xl_cell *c = xl_cell_put(s->book, sh, row, col);
    if (!c) s->book->last_error = "the cell lies outside the sheet";
    return c;
}

}  // namespace

bool xlb_write_num_cell(int32_t slot, int64_t sheet, int32_t row, int32_t col, double x, int32_t numfmt)
{
    int32_t fmt;
    xl_cell *c = xlb_target(slot, sheet, row, col, numfmt, &fmt);
    if (!c) return true;
    // Every field is set, so a cell that held text or a formula before keeps no trace of it beside
    // the new number.
    c->kind = XLC_NUMBER;
    c->num = x;
    c->fmt = fmt;
    c->has_formula = false;
    c->str.clear(), c->formula.clear();
    return false;
}

bool xlb_write_blank_cell(int32_t slot, int64_t sheet, int32_t row, int32_t col, int32_t numfmt)
{
    int32_t fmt;
    xl_cell *c = xlb_target(slot, sheet, row, col, numfmt, &fmt);
    if (!c) return true;
    // The cell keeps a format even though it holds no value, which is how a format is put on an
    // empty cell.
    c->kind = XLC_BLANK;
    c->num = 0;
    c->fmt = fmt;
    c->has_formula = false;
    c->str.clear(), c->formula.clear();
    return false;
}

bool xlb_write_str_cell(int32_t slot, int64_t sheet, int32_t row, int32_t col, const char *text, size_t len)
{
    int32_t fmt;
    xl_cell *c = xlb_target(slot, sheet, row, col, -1, &fmt);
    if (!c) return true;
    c->kind = XLC_STRING;
    // The length is passed on its own, so the text needs no terminator and may contain zero bytes.
    c->str.assign(text, len);
    c->fmt = 0;
    c->has_formula = false;
    c->formula.clear();
    return false;
}

bool xlb_read_num_col(int32_t slot, int64_t sheet, int32_t row, int32_t col, int64_t n, double *out)
{
    // The whole output is set to missing before any check, so out must have room for n values and
    // is filled even when the sheet does not exist and the result is true.
    for (int64_t i = 0; i < n; ++i) out[i] = MATH_MISSING;
    const xl_sheet *sh = xlb_sheet(slot, sheet);
    if (n < 1 || !sh) return true;
    // Walk the rows of the range once rather than looking each up.
    const int64_t end = static_cast<int64_t>(row) + n;
    for (auto it = sh->rows.lower_bound(row); it != sh->rows.end() && it->first < end; ++it) {
        const xl_cell *c = xl_cell_at(sh, it->first, col);
        // Text, blank and error cells hold no number: they stay missing.
        if (c && (c->kind == XLC_NUMBER || c->kind == XLC_BOOLEAN)) out[it->first - row] = xlb_cell_number(c);
    }
    return false;
}

bool xlb_is_date1904(int32_t slot)
{
    const xl_book *b = xlb_book(slot);
    return b && b->date1904;
}

// With code 14 x is a count of days, with any other code a count of milliseconds, both from 1
// January 1960. That day is serial 21916 in the 1900 system and 20454 in the 1904 system, so x = 0
// gives one of these.
double xlb_date_to_serial(double x, int32_t numfmt, bool date1904)
{
    if (numfmt == 14) {
        if (date1904) return x + 20454;
        // The 1900 system counts a 29 February 1900 that never existed, as serial 60. Day -21855
        // is 1 March 1900 and gives 61; the day before takes the smaller offset and gives 59, so
        // 60 is never produced.
        return x < -21855 ? x + 21915 : x + 21916;
    }
    if (date1904) return x / 86400000.0 + 20454;
    // The same boundary in milliseconds: -21855 days times 86400000. Earlier times move back one
    // day to pass over serial 60.
    if (x < -1888272000000.0) x -= 86400000.0;
    return x / 86400000.0 + 21916;
}

// The way back from xlb_date_to_serial, in days or in milliseconds. Days may carry a fraction:
// serial 21916.5 gives 0.5 in days and 43200000 in milliseconds.
double xlb_serial_to_korva(double s, bool date1904, bool days)
{
    // Seconds first, then milliseconds: the two roundings are the ones a
    // serial's milliseconds have always had.
    double ms;
    if (date1904) ms = (s - 20454) * 86400.0 * 1000.0;
    else {
        ms = (s - 21916) * 86400.0 * 1000.0;
        // The bound is -21856 days. Serial 59 comes out as -21857 days and is moved up to -21856,
        // which is 28 February 1900; serial 60 lies on the bound, is not moved and gives that same
        // day.
        if (ms < -1888358400000.0) ms += 86400000.0;
    }
    return double_from_decimal(days ? ms / 86400000.0 : ms);
}

double xlb_cell_number(const xl_cell *c)
{
    // A missing value written into the book by Korva is itself; any other
    // number past the largest Korva double, of either sign, is ".".
    const double v = c->num;
    return v < -0x1.fffffffffffffp1022 ? 0x1p1023 : double_from_bits(v);
}

// ---- number formats and Korva display formats ----

namespace {

// Scans a custom number format for date and time letters and returns 0 for a number, 1 for a date,
// 2 for a time and 3 for both, with a matching display format in *out. The scan stops as soon as
// both have been seen.
int xlb_custom_kind(const std::string &t0, std::string *out)
{
    const std::string t = t0.substr(0, 1022);
    bool date = false, time = false, short_month = false;
    for (size_t i = 0; i < t.size() && !(date && time); ++i) {
        const char c = t[i];
        // Quoted text is literal, so the "d" in "days" must not count as a date. An unclosed quote
        // ends the scan with what was found so far.
        if (c == '"') {
            const size_t j = t.find('"', i + 1);
            if (j == std::string::npos) break;
            i = j;
            continue;
        }
        // These characters make the next one a literal, a fill or a width, so it is skipped along
        // with them.
        if (c == '*' || c == '\\' || c == '_') {
            ++i;
            continue;
        }
        // A bracket holding one repeated letter h, m or s, such as [h] or [mm], is an elapsed time
        // and decides the kind at once. Others, such as [Red], are skipped whole so that their
        // letters are not read as date parts.
        if (c == '[') {
            const size_t j = t.find(']', i);
            const std::string in = t.substr(i + 1, j == std::string::npos ? std::string::npos : j - i - 1);
            if (!in.empty()) {
                const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(in[0])));
                bool same = l == 'h' || l == 'm' || l == 's';
                for (char k : in) same = same && std::tolower(static_cast<unsigned char>(k)) == l;
                if (same && j != std::string::npos) {
                    *out = "%tc";
                    return 2;
                }
            }
            if (j == std::string::npos) break;
            i = j;
            continue;
        }
        if (c == 'M' || c == 'm') {
            size_t j = i;
            while (j < t.size() && (t[j] == 'M' || t[j] == 'm')) ++j;
            // Three or more letters m name a month. One or two may be a month or minutes, so they
            // are only noted and settled after the scan by the other letters.
            if (j - i >= 3) date = true;
            else short_month = true;
            // Stops on the last m of the run, because the loop itself steps on by one.
            i = j - 1;
            continue;
        }
        if (c == 'D' || c == 'd' || c == 'Y' || c == 'y') date = true;
        else if (c == 'H' || c == 'h' || c == 'S' || c == 's') time = true;
    }
    // The order settles the short m: "mm:ss" is a time because of the s, "mm/yy" a date because of
    // the y, and "mm" with neither counts as a date.
    if (date && time) return *out = "%tc", 3;
    if (date) return *out = "%td", 1;
    if (time) return *out = "%tcHH:MM:SS", 2;
    if (short_month) return *out = "%td", 1;
    *out = "%10.0g";
    return 0;
}

}  // namespace

// The returned kind (0 number, 1 date, 2 time, 3 both) tells xlb_cell_text and xlb_col_type how to
// treat the value, and *out is always set. Each return uses the comma operator: the format is
// assigned first, then the kind after the comma is returned.
int xlb_format_to_korva(const xl_book *b, int32_t code, std::string *out)
{
    switch (code) {
    case 0: case 1: case 5: case 6: case 12: case 13: case 41: case 42: case 43: case 44: case 49:
        return *out = "%10.0g", 0;
    case 2: case 7: case 8: return *out = "%14.2f", 0;
    case 3: case 37: case 38: return *out = "%10.0gc", 0;
    case 4: case 39: case 40: return *out = "%14.2fc", 0;
    case 9: return *out = "%4.2f", 0;
    case 10: return *out = "%6.4f", 0;
    case 11: return *out = "%10.2e", 0;
    case 48: return *out = "%10.1e", 0;
    case 14: return *out = "%tdnn/dd/CCYY", 1;
    case 15: return *out = "%tddd-Mon-YY", 1;
    case 16: return *out = "%tddd-Mon", 1;
    case 17: return *out = "%tdMon-YY", 1;
    case 18: return *out = "%tchh:MM_AM", 2;
    case 19: return *out = "%tchh:MM:SS_AM", 2;
    case 20: return *out = "%tchh:MM", 2;
    case 21: case 46: return *out = "%tcHH:MM:SS", 2;
    case 45: case 47: return *out = "%tcMM:SS", 2;
    case 22: return *out = "%tcnn/dd/ccYY_hh:MM", 3;
    default: break;
    }
    // These codes have no fixed meaning here, so their text is looked up in the book and scanned.
    // Without a book or a text the value counts as a plain number.
    if (b && ((code >= 23 && code <= 36) || code >= 50))
        if (const std::string *t = xl_numfmt_text(b, code)) return xlb_custom_kind(*t, out);
    *out = "%10.0g";
    return 0;
}

// Maps many display formats to few codes, so it does not undo xlb_format_to_korva: "%4.2f", which
// comes from code 9, goes to 2. A null format, or one that matches nothing, gives 1.
int32_t xlb_korva_to_format(const char *fmt)
{
    std::string t = fmt ? fmt : "";
    // A left-justified date format ("%-td", "%-tc") maps as its plain form.
    if (t.size() >= 2 && t[0] == '%' && t[1] == '-') t.erase(1, 1);
    auto begins = [&](const char *p) { return t.compare(0, std::strlen(p), p) == 0; };
    auto has = [&](const char *p) { return t.find(p) != std::string::npos; };
    // A "%tc" format that starts with hours, minutes, seconds or the a letter is a time and gives
    // 19. Any other, such as "%tc" alone or "%tcnn/dd/ccYY_hh:MM", gives the date and time code
    // 22.
    if (has("%tc"))
        return begins("%tcH") || begins("%tch") || begins("%tcMM") || begins("%tcmm") || begins("%tcs") ||
                       begins("%tca")
                   ? 19
                   : 22;
    if (has("%tC"))
        return begins("%tCH") || begins("%tCh") || begins("%tCMM") || begins("%tCmm") || begins("%tCs") ||
                       begins("%tCa")
                   ? 19
                   : 22;
    if (has("%td") || has("%tw") || has("%tm") || has("%tq") || has("%th") || has("%ty") || has("%tb")) return 14;
    if (has("gc")) return 3;
    // Must be tested before ".2f", which every ".2fc" format also contains; otherwise the
    // separator form would give 2.
    if (has(".2fc")) return 4;
    if (has(".2f")) return 2;
    if (has(".2e")) return 11;
    return 1;
}

// Chooses a storage type for a column and its display format. Text gives its width, 1 to 2045, or
// 32767 when longer; numbers, dates and columns without values give 65526; booleans alone give
// 65530. A column outside the used area gives 65535 and an empty format.
int32_t xlb_col_type(const xl_book *b, const xl_sheet *s, int32_t col, int32_t r0, int32_t r1, bool all_text,
                     bool no_text, std::string *fmt)
{
    fmt->clear();
    int32_t ur0, ur1, uc0, uc1;
    xl_used_area(s, &ur0, &ur1, &uc0, &uc1);
    if (col < uc0 || col >= uc1) return 65535;
    // A negative bound means that end of the used area; otherwise r0 and r1 are both inclusive.
    if (r0 < 0) r0 = ur0;
    if (r1 < 0) r1 = ur1;
    size_t width = 0;
    bool strings = false, numbers = false, booleans = false;
    bool pure_date = false, time = false, date_time = false, dated = false, differ = false;
    std::string kept;   // the last number cell's display format
    // Rows without cells add nothing; with all_text they still make the
    // column a text column.
    if (all_text && r0 <= r1) strings = true;
    for (auto it = s->rows.lower_bound(r0); it != s->rows.end() && it->first <= r1; ++it) {
        const xl_cell *c = xl_cell_at(s, it->first, col);
        if (!c) continue;
        // The width is taken from the displayed text of every cell, numbers included, because one
        // string further down makes the whole column text and the numbers must then fit too.
        width = std::max(width, std::min<size_t>(xlb_cell_text(b, c, "").size(), 32767));
        if (all_text || strings) {
            strings = true;
            // Once the column is text, only the widths of later cells matter. With no_text the
            // scan must go on, since a numeric type still has to be chosen.
            if (!no_text) continue;
        }
        if (c->kind == XLC_NUMBER) {
            numbers = true;
            std::string k;
            const int kind = xlb_format_to_korva(b, xlb_cell_numfmt(b, c), &k);
            if (kind == 1) pure_date = true;
            if (kind == 2) time = true;
            if (kind == 3) date_time = true;
            if (kind > 0) dated = true;
            k = k.substr(0, 56);
            // Each format is compared with the one before it, so a single change anywhere in the
            // column sets differ for good.
            if (!kept.empty() && kept != k) differ = true;
            kept = k;
        } else if (c->kind == XLC_STRING) {
            // An empty string cell does not make a numeric column text.
            if (!c->str.empty()) strings = true;
        } else if (c->kind == XLC_BOOLEAN) {
            booleans = true;
        }
    }
    if (strings && !no_text && !((numbers || booleans) && width < 1)) {
        // A text column has at least width 1, for instance when all_text is set and the rows hold
        // no cells.
        if (width < 1) width = 1;
        if (width > 2045) return *fmt = "%9s", 32767;
        char buf[24];
        // The doubled percent sign writes one "%", so width 12 gives "%12s".
        std::snprintf(buf, sizeof buf, "%%%ds", static_cast<int>(width));
        *fmt = buf;
        return static_cast<int32_t>(width);
    }
    // One date or time cell is enough to give the whole column a date format. If all number cells
    // share a format it is kept. Otherwise dates mixed with times take "%tc", and dates mixed with
    // plain numbers take "%td".
    if (dated) {
        if (!differ) *fmt = kept;
        else if (date_time || (pure_date && time)) *fmt = "%tc";
        else if (pure_date) *fmt = "%td";
        else *fmt = "%tcHH:MM:SS";
        return 65526;
    }
    if (numbers) {
        *fmt = differ ? "%10.0g" : kept;
        return 65526;
    }
    // Reached only when no number cell was found, so booleans mixed with numbers are stored as
    // numbers.
    if (booleans) return *fmt = "%1.0f", 65530;
    if (fmt->empty()) *fmt = "%10.0g";
    return 65526;
}

std::string xlb_col_letters(int64_t n)
{
    if (n <= 0) return "A";
    std::string r;
    while (n > 0) {
        // Letters have no zero digit, so one is taken off before each division. For 28: 27 % 26 is
        // 1, "B"; 27 / 26 leaves 1, which gives "A" in front, so the result is "AB".
        const int64_t k = (n - 1) % 26;
        r.insert(r.begin(), static_cast<char>('A' + k));
        n = (n - 1) / 26;
    }
    return r;
}

// Returns 0 when the label has letters followed by digits: "AB12" gives column 1 * 26 + 2 = 28 and
// row 12. Other characters are skipped, so "$B$2" reads as "B2". After a result of 1 the outputs
// may hold partial values and must not be used.
int xlb_parse_cell(const char *label, int64_t *col, int64_t *row)
{
    *col = *row = 0;
    if (!label || !*label) return 1;
    bool letter = false, digit = false, bad = false;
    for (const char *p = label; *p; ++p) {
        const char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            if (digit) bad = true;
            letter = true;
            *col = *col * 26 + ((c | 0x20) - 'a' + 1);
            // Holding the value just past the limit keeps a long run of letters from overflowing
            // the 64-bit product, and bad stays set. The row is handled the same way.
            if (*col > 2147483647) bad = true, *col = 2147483648LL;
        } else if (c >= '0' && c <= '9') {
            if (!letter) bad = true;
            digit = true;
            *row = *row * 10 + (c - '0');
            if (*row > 2147483647) bad = true, *row = 2147483648LL;
        }
    }
    return letter && digit && !bad ? 0 : 1;
}
