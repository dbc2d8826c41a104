// The spreadsheet layer's cell reading and naming: names of format
// properties, cells as text and as numbers, variable names from a row, and
// the import preview of a sheet range.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/docs/xl/xl_xlsx.h"
#include "kernel/docs/xl/xlb_layer.h"
#include "kernel/expr/dates/date_display.h"
#include "kernel/expr/vm/expr_storage.h"
#include "kernel/expr/funcs/math_elem.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/data/store/varname.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/missing_values.h"

namespace {

// Guards the lookups of the property-name functions below: an index outside 0 to n - 1 gives an
// empty string instead of reading past the table, so n must equal the table's length.
std::string table_word(const char *const *t, int32_t n, int32_t k) { return k >= 0 && k < n ? t[k] : ""; }

// A daily display format: "%", an optional "-", then "td" or the old "d".
bool daily_format(const std::string &f)
{
    size_t i = 1;
    if (f.empty() || f[0] != '%') return false;
    if (i < f.size() && f[i] == '-') ++i;
    // The index i is at most f.size() here, which compare accepts, so "%" or "%-" alone gives
    // false rather than an exception. "%tdnn/dd/CCYY" and "%-d" pass, "%tc" does not.
    return f.compare(i, 2, "td") == 0 || (i < f.size() && f[i] == 'd');
}

// Wider than daily_format: "%tc" passes here as well. xlb_cell_value asks this first to see
// whether a serial must be converted at all, then daily_format to choose days or milliseconds.
bool date_format_text(const std::string &f)
{
    size_t i = 1;
    if (f.empty() || f[0] != '%') return false;
    if (i < f.size() && (f[i] == '-' || f[i] == '~')) ++i;
    return i < f.size() && (f[i] == 't' || f[i] == 'd');
}

// The name a cell's text gives, or "" when the text cannot serve.
std::string cell_name(std::string t)
{
    // At 32 bytes or more, cut after the 32nd character.
    if (t.size() >= 32) {
        // Each round steps over one lead byte and the continuation bytes (10xxxxxx) after it, so
        // the cut falls between characters. Thirty-two two-byte characters keep all their 64
        // bytes. A text under 32 bytes cannot hold more than 32 characters and skips this.
        size_t chars = 0, i = 0;
        while (i < t.size() && chars < 32) {
            ++i;
            while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80) ++i;
            ++chars;
        }
        t.resize(i);
    }
    // The check gets a writable, terminated copy, and the name is read back from that buffer
    // afterwards, so the second check and the caller see the text as the buffer then holds it.
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    if (!name_check_strict(buf.data(), true)) return std::string();
    const std::string name = buf.data();
    if (name_rule_var(name.c_str()) != NAME_OK) return std::string();
    return name;
}

// Columns are zero-based in this file while xlb_col_letters counts from one: 0 gives "A", 26 gives
// "AA".
std::string letters_of(int32_t col) { return xlb_col_letters(static_cast<int64_t>(col) + 1); }

}  // namespace

// The codes fall into two runs, 0 to 22 and 37 to 49, each with its own table. Code 49 reads
// w37[12], "text"; a code between the runs, or outside both, gives an empty string.
std::string xlb_numfmt_name(int32_t c)
{
    static const char *const w[] = {"general", "number", "number_d2", "number_sep", "number_sep_d2",
                                    "currency_negbra", "currency_negbrared", "currency_d2_negbra",
                                    "currency_d2_negbrared", "percent", "percent_d2", "scientific_d2",
                                    "fraction_onedig", "fraction_twodig", "date", "custom_d_mon_yy", "custom_d_mon",
                                    "custom_mon_yy", "custom_hmm_am", "custom_hmmss_am", "custom_hmm",
                                    "custom_hmmss", "custom_mdyyyy_hmm"};
    static const char *const w37[] = {"number_sep_negbra", "number_sep_negbrared", "number_d2_sep_negbra",
                                      "number_d2_sep_negbrared", "account", "accountcur", "account_d2",
                                      "account_d2_cur", "custom_mmss", "custom_h0mmss", "custom_mmss0",
                                      "custom_00p03_plus0", "text"};
    if (c >= 0 && c <= 22) return w[c];
    if (c >= 37 && c <= 49) return w37[c - 37];
    return std::string();
}

std::string xlb_align_name(int32_t a)
{
    static const char *const t[] = {"general", "left", "center", "right", "fill", "justify", "merge", "distributed"};
    return table_word(t, 8, a);
}

std::string xlb_border_name(int32_t s)
{
    static const char *const t[] = {"none",          "thin",         "medium",          "dashed",
                                    "dotted",        "thick",        "double",          "hair",
                                    "medium_dashed", "dash_dot",     "medium_dash_dot", "dash_dot_dot",
                                    "medium_dash_dot_dot", "slant_dash_dot"};
    return table_word(t, 14, s);
}

std::string xlb_fill_name(int32_t p)
{
    static const char *const t[] = {"none",           "solid",          "gray50",
                                    "gray75",         "gray25",         "horstripe",
                                    "verstripe",      "revdiagstripe",  "diagstripe",
                                    "diagcrosshatch", "thickdiagcrosshatch", "thinhorstripe",
                                    "thinverstripe",  "thinrevdiagstripe", "thindiagstripe",
                                    "thinhorcrosshatch", "thindiagcrosshatch", "gray12p5",
                                    "gray6p25"};
    return table_word(t, 19, p);
}

std::string xlb_color_text(int32_t color, const xl_book *)
{
    int32_t r, g, b;
    xl_color_unpack(color, &r, &g, &b);
    // Room for the longest case: three 32-bit integers of at most 11 characters, two blanks and
    // the terminator take 36 bytes.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%i %i %i", r, g, b);
    return buf;
}

// The limit counts bytes, and the result may be shorter than it. With max 4 and "abc" followed by
// a two-byte character, byte 4 is a continuation byte, so the cut moves back to 3 and leaves
// "abc".
void xlb_utf8_cut(std::string *t, size_t max)
{
    // Past this test the text is longer than max, so reading the byte at index max below stays
    // inside the string.
    if (t->size() <= max) return;
    size_t end = max;
    // Back over the continuation bytes of a character the cut would split.
    while (end > 0 && (static_cast<unsigned char>((*t)[end]) & 0xC0) == 0x80) --end;
    t->resize(end);
}

// A cell's fmt is an index into the book's formats, not a number format code. An index outside
// that list counts as code 0, which xlb_format_to_korva maps to a plain number.
int32_t xlb_cell_numfmt(const xl_book *b, const xl_cell *c)
{
    return c->fmt >= 0 && c->fmt < static_cast<int32_t>(b->formats.size()) ? b->formats[c->fmt].numfmt : 0;
}

// Strings come back untrimmed and uncut, booleans as "1" or "0", and a null cell or any other kind
// but a number as an empty string. The numfmt argument matters only to numbers whose cell format
// is not a date or time; those follow the cell's own format.
std::string xlb_cell_text(const xl_book *b, const xl_cell *c, const std::string &numfmt)
{
    if (!c) return std::string();
    switch (c->kind) {
    case XLC_STRING: return c->str;
    case XLC_BOOLEAN: return c->num != 0 ? "1" : "0";
    case XLC_NUMBER: break;
    default: return std::string();
    }
    std::string k;
    // A kind above 0 means a date, a time or both, and k then holds the display format to write
    // the value with.
    const int kind = xlb_format_to_korva(b, xlb_cell_numfmt(b, c), &k);
    std::vector<char> buf(std::max<size_t>(DFMT_BUFFER, 8192));
    if (kind > 0) {
        // Only "%td" formats count days; every other date or time format here counts milliseconds,
        // so the unit must be settled before the value is formatted.
        double v = xlb_serial_to_korva(c->num, b->date1904, k.compare(0, 3, "%td") == 0);
        // A serial is a fraction of a day: its milliseconds are whole, as
        // the numeric read takes them (23:59:59 stored as 36525.99998842592
        // is 0.01 ms short of its second).
        if (k.compare(0, 3, "%tc") == 0) v = bif_round(v, 1);
        date_format f;
        // A display format the parser refuses still gives text: the converted value is written as
        // a plain number.
        if (dfmt_parse(&f, k.c_str()) == 0)
            dfmt_datetime(buf.data(), &f, v);
        else
            dfmt_value(buf.data(), "%9.0g", v);
        return text_trim(buf.data());
    }
    // Callers passing "" get "%18.0g"; the padding that width brings is removed by the trim.
    dfmt_number_to(buf.data(), numfmt.size() >= 3 ? numfmt.c_str() : "%18.0g", xlb_cell_number(c));
    return text_trim(buf.data());
}

// The numeric counterpart of xlb_cell_text: null, string, blank and error cells become missing. A
// boolean is 1 or 0 even when fmt is a date format, since it is handled before the format is
// looked at.
double xlb_cell_value(const xl_book *b, const xl_cell *c, const std::string &fmt)
{
    if (!c) return MATH_MISSING;
    if (c->kind == XLC_BOOLEAN) return c->num != 0 ? 1.0 : 0.0;
    if (c->kind != XLC_NUMBER) return MATH_MISSING;
    if (date_format_text(fmt)) return xlb_serial_to_korva(c->num, b->date1904, daily_format(fmt));
    return xlb_cell_number(c);
}

// Gives one name for each column from c1 to c2, at index column - c1; columns outside the used
// area keep an empty string. The result is 0 when the row's names could be kept apart, and 1 when
// the row lies outside the used area or all names had to fall back to letters.
int xlb_cells_to_varnames(const xl_book *b, const xl_sheet *s, int32_t row, int32_t c1, int32_t c2,
                          std::vector<std::string> *out)
{
    out->assign(static_cast<size_t>(std::max(0, c2 - c1 + 1)), std::string());
    int32_t r0, r1, u0, u1;
    xl_used_area(s, &r0, &r1, &u0, &u1);
    if (row < r0 || row >= r1) return 1;
    const int32_t first = std::max(c1, u0), last = std::min(c2, u1);
    if (first > last) return 0;
    struct entry {
        std::string name;
        int32_t col;
    };
    std::vector<entry> e;
    for (int32_t c = first; c <= last; ++c) {
        // The column letters are the default. Only a string cell whose text passes cell_name
        // replaces them, so numbers, dates and booleans in the row never become names.
        std::string nm = letters_of(c);
        const xl_cell *cell = xl_cell_at(s, row, c);
        if (cell && cell->kind == XLC_STRING) {
            std::string t = xlb_cell_text(b, cell, "");
            xlb_utf8_cut(&t, 128);
            const std::string n = cell_name(t);
            if (!n.empty()) nm = n;
        }
        e.push_back({nm, c});
    }
    // Ties are ordered by column, so among equal names the leftmost column comes first and is the
    // one that keeps the name.
    auto by_name = [](const entry &x, const entry &y) {
        const int k = std::strcmp(x.name.c_str(), y.name.c_str());
        return k != 0 ? k < 0 : x.col < y.col;
    };
    // First pass: a name equal to the last one that stayed takes its
    // column's letters.
    std::sort(e.begin(), e.end(), by_name);
    // A replaced entry does not update kept, so a third duplicate is still caught: "x" in columns
    // A, B and C becomes x, B, C.
    std::string kept;
    for (entry &x : e) {
        if (x.name == kept)
            x.name = letters_of(x.col);
        else
            kept = x.name;
    }
    // Second pass: any equal names left make every name its letters.
    std::sort(e.begin(), e.end(), by_name);
    // The letters given in the first pass can meet another cell's text. With "C" in column A and
    // "x" in B and C, column C becomes "C" and clashes with A; all three then become A, B, C.
    // Equal names are neighbours only because of the second sort.
    bool distinct = true;
    for (size_t i = 1; i < e.size(); ++i) distinct = distinct && e[i].name != e[i - 1].name;
    for (entry &x : e) {
        if (!distinct) x.name = letters_of(x.col);
        (*out)[static_cast<size_t>(x.col - c1)] = x.name.substr(0, 128);
    }
    return distinct ? 0 : 1;
}

// Turns the result of xlb_cells_to_varnames round: 1 means the row can serve as names, 0 that it
// cannot or that an argument is null. The names themselves are dropped.
int xlb_row_as_varnames(const xl_book *b, const xl_sheet *s, int32_t row, int32_t c1, int32_t c2)
{
    if (!b || !s) return 0;
    int32_t r0, r1, u0, u1;
    xl_used_area(s, &r0, &r1, &u0, &u1);
    c1 = std::max(c1, u0);
    c2 = std::min(c2, u1 - 1);
    std::vector<std::string> names;
    return xlb_cells_to_varnames(b, s, row, c1, c2, &names) == 0 ? 1 : 0;
}

// Returns 1 on success and 0 on failure. The book's own xml flag picks the reader, so xl_book_init
// must have set it before the call.
int xlb_open_file(xl_book *b, const char *path)
{
    if (!b || !path) return 0;
    // Reading goes into a separate book, so a failed load changes nothing in *b but last_error.
    xl_book fresh;
    std::string err;
    const bool xml = b->xml;
    const int rc = xml ? xl_xlsx_load(&fresh, path, &err) : xl_xls_load(&fresh, path, &err);
    if (rc != 0) {
        b->last_error = err;
        return 0;
    }
    *b = std::move(fresh);
    return 1;
}

// Empties the store, then fills it column by column: first "_n" with the sheet row numbers, then
// one variable for each used column in the range. It returns 1 when an argument is null or the
// store refuses an observation or variable, and what was added until then stays in the store.
int xlb_preview_sheet(const xl_book *b, const xl_sheet *s, int32_t r0, int32_t r1, int32_t c0, int32_t c1,
                      dsa_store *store, bool all_strings, bool names_row)
{
    constexpr int64_t PREVIEW_ROWS = 50;
    constexpr size_t STRING_WIDTH = 200;
    if (!b || !s || !store) return 1;
    dsa_truncate_obs(store, 0);
    dsa_truncate_vars(store, 0);
    int32_t ur0, ur1, uc0, uc1;
    xl_used_area(s, &ur0, &ur1, &uc0, &uc1);
    // The used area's end bounds are exclusive, while c1 and r1 are inclusive, hence the - 1.
    c0 = std::max(c0, uc0);
    c1 = std::min(c1, uc1 - 1);
    r0 = std::max(r0, ur0);
    r1 = std::min(r1, ur1 - 1);
    std::vector<std::string> names;
    // The result is not needed: names that clashed are already letters, and names left empty are
    // replaced by letters in the column loop.
    xlb_cells_to_varnames(b, s, r0, c0, c1, &names);
    const int32_t d0 = names_row ? r0 + 1 : r0;
    const int64_t rows = std::max<int64_t>(0, static_cast<int64_t>(r1) - d0 + 1);
    const int64_t n = std::min(rows, PREVIEW_ROWS);
    if (n > 0 && dsa_add_obs(store, n, 1) != 0) return 1;
    if (dsa_add_var(store, ST_LONG, "_n", "%15.0g") != 0) return 1;
    // A variable just added is the last one, so K is its index; the same holds after each column's
    // variable below.
    int v = static_cast<int>(store->K);
    // Observations and the displayed sheet rows count from one, d0 from zero: with names in row 0,
    // d0 is 1 and the first observation shows 2.
    for (int64_t k = 0; k < n; ++k) dsa_put_long(store, v, static_cast<uint64_t>(k + 1), d0 + static_cast<int32_t>(k) + 1);
    const int32_t last_row = d0 + static_cast<int32_t>(n) - 1;
    for (int32_t c = c0; c <= c1; ++c) {
        std::string name = names_row && static_cast<size_t>(c - c0) < names.size() ? names[c - c0] : std::string();
        if (name.empty()) name = letters_of(c);
        std::string fmt;
        // The type is judged from the previewed rows alone, so text further down the sheet does
        // not turn a column into text here.
        storage_type t = static_cast<storage_type>(xlb_col_type(b, s, c, d0, last_row, all_strings, false, &fmt));
        const bool text = storage_type_is_str(t) || t == ST_STRL;
        if (text) {
            char dflt[16];
            // Text columns have this one fixed width, whatever width xlb_col_type found, because
            // the cells are filled below as blocks of STRING_WIDTH bytes.
            varname_default_format(static_cast<storage_type>(STRING_WIDTH), dflt);
            if (dsa_add_var(store, static_cast<storage_type>(STRING_WIDTH), name.c_str(), dflt) != 0) return 1;
        } else {
            if (!storage_type_is_numeric(t)) t = ST_DOUBLE;
            if (dsa_add_var(store, t, name.c_str(), fmt.c_str()) != 0) return 1;
        }
        v = static_cast<int>(store->K);
        for (int64_t k = 0; k < n; ++k) {
            const xl_cell *cell = xl_cell_at(s, d0 + static_cast<int32_t>(k), c);
            const uint64_t obs = static_cast<uint64_t>(k + 1);
            if (!text) {
                dsa_put_number(store, v, obs, t, xlb_cell_value(b, cell, fmt));
                continue;
            }
            std::string x = xlb_cell_text(b, cell, "");
            xlb_utf8_cut(&x, 2045);
            if (x.size() > STRING_WIDTH) {
                // Cut to at most 196 bytes, the text with its three dots takes at most 199 and
                // fits the 200-byte cell.
                xlb_utf8_cut(&x, STRING_WIDTH - 4);
                x += "...";
            }
            char *cellp = dsa_cell_at(store, v, obs);
            // Zeroing the whole cell first leaves no old bytes behind a short text. A text of
            // exactly 200 bytes fills the cell and has no terminator.
            std::memset(cellp, 0, STRING_WIDTH);
            std::memcpy(cellp, x.data(), std::min(x.size(), STRING_WIDTH));
        }
    }
    return 0;
}
