// The text of a grid cell and the cell painter.
#include "ui/dataeditor/grid_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "ui/dataeditor/data_grid.h"
#include "ui/dataeditor/grid_colmap.h"
#include "ui/dataeditor/grid_filter.h"
#include "ui/dataeditor/windows/grid_paint.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QString>

namespace {

// Turns a variable and observation into the text shown, printed or edited for a cell, and paints
// the visible cells. Grid columns and rows are first mapped to a variable and an observation;
// numbers then go through the display format or a value label, strings through string_value, UTF-8
// repair and grid_fit. Painting gathers the texts a column at a time, then draws them row by row
// through paint_cell_look. Parsed formats sit in a static cache shared by all grids, and the
// editor's text sits in the grid's own cell_text buffer.
constexpr int EDIT_CHARS = 2500;
// A UTF-8 character takes at most 4 bytes, so 10001 bytes of valid text must hold more than 2500
// characters. Scanning further could not change the long-text answer.
constexpr int LONG_SCAN = 10001;

// Bytes of a display format's slot with its NUL.
constexpr int FMT_SLOT = FMT_TEXT_MAX + 1;

const char *var_format(int32_t v) { return host_data_var_format_ref(v); }
const char *var_vlabel(int32_t v) { return host_data_var_vallab_ref(v); }
storage_type var_type(int32_t v) { return host_data_var_storage(v); }

// Continuation bytes have the form 10xxxxxx; counting the other bytes counts characters without
// decoding them.
bool lead_byte(unsigned char c) { return (c & 0xC0) != 0x80; }

// Characters in the first `scan` bytes of text.
int64_t count_chars(const char *p, int64_t n, int64_t scan)
{
    const int64_t m = std::min(n, scan);
    int64_t k = 0;
    for (int64_t i = 0; i < m; ++i) k += lead_byte((unsigned char)p[i]);
    return k;
}

// The first `chars` characters of text.
std::string first_chars(const char *p, int64_t n, int64_t chars)
{
    int64_t i = 0, k = 0;
    while (i < n) {
        if (lead_byte((unsigned char)p[i])) {
            // Stops at the start of the character after the last wanted one, so the continuation
            // bytes of the last one are kept. For one character of C3 A9 61 the result is the two
            // bytes C3 A9.
            if (k == chars) break;
            ++k;
        }
        ++i;
    }
    return std::string(p, (size_t)i);
}

// Pads to w display columns ("%ws" or "%-ws").
std::string pad_to(const std::string &text, int w, bool left)
{
    // Measured in display columns, not bytes, so that accented and double-width text lines up.
    // Text that is already too wide comes back unchanged, and grid_fit does the cutting.
    const int d = grid_display_width(text.data(), text.size());
    if (d >= w) return text;
    const std::string blanks((size_t)(w - d), ' ');
    return left ? text + blanks : blanks + text;
}

std::string trim_blanks(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

// The field width of a cell: the format's, or the column's own width less
// its margin when that is smaller (a width of 2 stands for none).
int field_width(const DataGrid *g, int64_t c, int fmt_width)
{
    const int32_t cw = c >= 1 && c <= DATAED_WIDTH_ENTRIES ? g->col_width[c - 1] : 10;
    // A column 10 wide limits a format width of 12 to 8, while a format width of 6 stays 6.
    if (cw != 2 && cw - 2 < fmt_width) return cw - 2;
    return fmt_width;
}

// The parsed display format of variable v. The painter asks for it on
// every cell, so the last formats parsed are kept by variable number and
// format text (a changed format parses anew).
bool var_fmt(int32_t v, fmt_spec *out)
{
    struct entry {
        int32_t v;
        bool ok;
        char text[FMT_SLOT];
        fmt_spec parsed;
    };
    static entry cache[256];
    const char *format = var_format(v);
    // The low 8 bits of the number pick the slot, so variables 1 and 257 share one and evict each
    // other. The comparison of number and text below is what makes a hit valid.
    entry &e = cache[(uint32_t)v & 255u];
    if (e.v != v || std::strcmp(e.text, format) != 0) {
        e.v = v;
        std::strncpy(e.text, format, FMT_SLOT - 1);
        e.text[FMT_SLOT - 1] = '\0';
        // Reset before parsing, so that a failed parse cannot leave the values of the slot's
        // previous format behind.
        e.parsed = fmt_spec{};
        e.ok = !host_fmt_parse(format, 0, &e.parsed);
    }
    *out = e.parsed;
    return e.ok;
}

double cell_number(int32_t v, int64_t o)
{
    return host_data_num_cell(v, o);
}

// The value-label set to show for variable v. Null means the caller prints the plain number:
// labels are switched off, the variable names no set, or the lookup found none.
const vlab_set *shown_set(const DataGrid *g, int32_t v)
{
    if (!g->show_labels) return nullptr;
    const char *name = var_vlabel(v);
    return name[0] ? host_data_vlab_find(name) : nullptr;
}

// A numeric cell's text with a value-label set: the label (or the number)
// trimmed, laid out in the field and fitted to it.
std::string labelled_text(const DataGrid *g, int64_t c, const fmt_spec &f, double x, const vlab_set *set,
                          const char *format)
{
    static char buf[HOST_FMT_TEXT_BUF];
    std::string t;
    // A value without a label falls back to its formatted number. Either way the text is copied
    // into t, as the static buffer is overwritten by the next call.
    if (host_data_vlab_text(set, x, buf, 2048, (int)sizeof buf)) t = buf;
    else t = host_fmt_value_labeled(buf, format, x, set);
    const int w = field_width(g, c, f.width);
    // Trimming comes first because a formatted number carries blanks of its own, which would
    // otherwise count against a narrower column. Padding then restores the alignment, and fitting
    // cuts what is still too wide.
    return grid_fit(pad_to(trim_blanks(t), w, f.justification < 0), w);
}

// The string texts of str# and strL cells, with the long-text mark.
std::string string_value(int32_t v, int64_t o, bool editor, bool *binary, bool *long_text)
{
    int64_t n = 0;
    bool bin = false;
    const char *p = host_data_str_cell(v, o, &n, &bin);
    *binary = bin;
    *long_text = false;
    if (bin) return dataed_binary_text(v, o);
    if (var_type(v) == ST_STRL) {
        *long_text = count_chars(p, n, LONG_SCAN) > EDIT_CHARS;
        if (editor) return first_chars(p, n, EDIT_CHARS);
        return std::string(p, (size_t)std::min<int64_t>(n, ST_STR_MAX));
    }
    if (editor) return first_chars(p, n, EDIT_CHARS);
    return std::string(p, (size_t)n);
}

}  // namespace

// Decodes one character and moves the pointer past it. Malformed input yields 0xFFFD and moves a
// single byte, so loops always advance and pick up again at the next good character. No end is
// passed in: a sequence broken off at the end of the text is noticed only because the byte that
// follows, such as a NUL, is no continuation byte.
uint32_t grid_utf8_next(const unsigned char **pp)
{
    const unsigned char *p = *pp;
    const unsigned char c = p[0];
    int len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        *pp = p + 1;
        return c;
    }
    // C0 and C1 could only begin overlong two-byte forms and F5 upward would exceed U+10FFFF, so
    // these bytes are refused as lead bytes.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else { *pp = p + 1; return 0xFFFD; }
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) { *pp = p + 1; return 0xFFFD; }
        // Each continuation byte adds 6 bits: E2 82 AC runs through 0x2 and 0x82 to 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses longer spellings of a character that fits in fewer bytes, and the surrogate range,
    // which UTF-8 does not allow.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF)) { *pp = p + 1; return 0xFFFD; }
    *pp = p + len;
    return cp;
}

int grid_display_width(const char *text, size_t n)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text), *e = p + n;
    int w = 0;
    while (p < e) {
        const uint32_t cp = grid_utf8_next(&p);
        // Code points from 0x2E80 up count as two columns, and a malformed byte as one. The same
        // test appears in grid_fit and in the print cutting, and the three must agree for a cut
        // text to fit its measured width.
        w += cp >= 0x2E80 && cp != 0xFFFD ? 2 : 1;
    }
    return w;
}

// Cuts text to w display columns, ending it in "..." when something was dropped. The shortcut
// holds because a double-width character takes at least 3 bytes, so a text never has more columns
// than bytes.
std::string grid_fit(const std::string &text, int w)
{
    // No more bytes than columns: it fits whatever the characters.
    if (text.size() <= (size_t)std::max(w, 0) || grid_display_width(text.data(), text.size()) <= w) return text;
    // Narrow fields are widened so that some text survives beside the mark: w = 4 becomes 7 and
    // keeps 4 columns, w = 6 becomes 8 and keeps 5. The result may therefore be wider than the w
    // asked for. From 8 up the mark fits inside w.
    if (w < 8) w = std::min(w + 3, 8);
    const int room = w - 3;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data()), *start = p;
    int cols = 0;
    // Stops at a NUL as well as at the room limit, so text after an embedded NUL is not kept in a
    // cut string.
    while (*p) {
        const unsigned char *q = p;
        const uint32_t cp = grid_utf8_next(&q);
        const int cw = cp >= 0x2E80 && cp != 0xFFFD ? 2 : 1;
        if (cols + cw > room) break;
        cols += cw;
        p = q;
    }
    return text.substr(0, (size_t)(p - start)) + "...";
}

// Replaces each malformed byte with the replacement character, so that A FF B becomes A EF BF BD
// B. Well-formed text is returned whole, whatever its length; only a repaired text is limited to
// 2499 bytes.
std::string grid_repair_utf8(const std::string &text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.c_str());
    const unsigned char *e = p + text.size();
    const unsigned char *q0 = p;
    while (q0 < e && *q0 < 0x80) ++q0;
    if (q0 == e) return text;   // plain ASCII
    bool bad = false;
    for (const unsigned char *q = p; q < e;) {
        const unsigned char *s = q;
        // The decoder also returns 0xFFFD for a replacement character that really stands in the
        // text. Its three bytes EF BF BD tell it apart from an error, which moves one byte.
        if (grid_utf8_next(&q) == 0xFFFD && !(q - s == 3 && s[0] == 0xEF && s[1] == 0xBF && s[2] == 0xBD)) {
            bad = true;
            break;
        }
    }
    if (!bad) return text;
    std::string out;
    for (const unsigned char *q = p; q < e;) {
        const unsigned char *s = q;
        const uint32_t cp = grid_utf8_next(&q);
        std::string piece = cp == 0xFFFD && q - s == 1 ? std::string("\xEF\xBF\xBD") : std::string((const char *)s, (size_t)(q - s));
        // Tested before the piece is added, so the limit falls between characters and never inside
        // one.
        if (out.size() + piece.size() > 2499) break;
        out += piece;
    }
    return out;
}

std::string dataed_binary_text(int32_t v, int64_t o)
{
    int64_t n = 0;
    bool bin = false;
    const char *p = host_data_str_cell(v, o, &n, &bin);
    if (!p) return std::string();
    std::string out;
    if (host_fmt_fit_width(p, std::min<int64_t>(n, EDIT_CHARS), EDIT_CHARS, out) != 0) return std::string();
    // The cell is drawn on a single line, so line breaks become blanks.
    for (char &ch : out)
        if (ch == '\n' || ch == '\v' || ch == '\r') ch = ' ';
    if (out.size() > 2499) out.resize(2499);
    return out;
}

// Gives the text, role and alignment of one screen cell. It returns false when the column has no
// variable, the row has no observation in range, or a numeric variable's format does not parse. A
// string variable with a bad format is still shown, with a width of 9.
bool dataed_screen_text(DataGrid *g, int64_t c, int64_t r, grid_cell_look *out)
{
    const int32_t v = dataed_col_var(g, c);
    const int64_t o = dataed_row_obs(g, r);
    if (v <= 0 || o < 1 || (uint64_t)o > host_data_shown_nobs()) return false;
    const storage_type t = var_type(v);
    const char *format = var_format(v);
    fmt_spec f{};
    const bool fmt_ok = var_fmt(v, &f);
    out->left = fmt_ok && f.justification < 0;
    if (storage_type_is_numeric(t)) {
        if (!fmt_ok) return false;
        const double x = cell_number(v, o);
        const vlab_set *set = shown_set(g, v);
        char buf[HOST_FMT_TEXT_BUF];
        if (set) {
            out->text = labelled_text(g, c, f, x, set, format);
            out->role = GRID_TEXT_VLABEL;
        } else {
            // Unlike a labelled value, a plain number keeps its format's full width and is not cut
            // to the column.
            out->text = host_fmt_value_labeled(buf, format, x, nullptr);
            out->role = GRID_TEXT_NUMERIC;
        }
        return true;
    }
    if (!storage_type_is_str(t) && t != ST_STRL) return false;
    bool binary = false, long_text = false;
    std::string s = string_value(v, o, false, &binary, &long_text);
    const int w = field_width(g, c, std::min(fmt_ok ? f.width : 9, (int)ST_STR_MAX));
    out->text = grid_fit(grid_repair_utf8(s), w);
    out->role = long_text ? GRID_TEXT_LONG : GRID_TEXT_STRING;
    return true;
}

// Does for a run of rows what dataed_screen_text does for one cell, looking up the variable,
// format and label set once. The rules for text, role and width are written out in both, so a
// change to one belongs in the other too. Entries of out whose shown flag is false are left
// untouched.
void dataed_column_texts(DataGrid *g, int64_t c, int64_t first_row, int rows, grid_cell_look *out, bool *shown)
{
    // Cleared ahead of the early returns, so that the caller can read all the flags whichever way
    // the call ends.
    std::fill(shown, shown + std::max(rows, 0), false);
    const int32_t v = dataed_col_var(g, c);
    if (v <= 0 || rows <= 0) return;
    const uint64_t nobs = host_data_shown_nobs();
    // The rows that show an observation of the data, and their observations.
    std::vector<int> at;
    std::vector<int64_t> obs;
    at.reserve((size_t)rows);
    obs.reserve((size_t)rows);
    for (int k = 0; k < rows; ++k) {
        const int64_t o = dataed_row_obs(g, first_row + k);
        if (o < 1 || (uint64_t)o > nobs) continue;
        // at holds the row offset and obs the observation at the same index. If rows 98 to 102
        // show observations of the same numbers and there are 100, at becomes 0, 1, 2 and only
        // those entries are filled.
        at.push_back(k);
        obs.push_back(o);
    }
    if (at.empty()) return;
    const storage_type t = var_type(v);
    const char *format = var_format(v);
    fmt_spec f{};
    const bool fmt_ok = var_fmt(v, &f);
    const bool left = fmt_ok && f.justification < 0;
    if (storage_type_is_numeric(t)) {
        if (!fmt_ok) return;
        std::vector<double> x(obs.size());
        // One call fetches the numbers of all the rows kept above, in the order of obs.
        host_data_num_cells(v, obs.data(), (int)obs.size(), x.data());
        const vlab_set *set = shown_set(g, v);
        char buf[HOST_FMT_TEXT_BUF];
        for (size_t i = 0; i < at.size(); ++i) {
            grid_cell_look &look = out[at[i]];
            look.left = left;
            if (set) {
                look.text = labelled_text(g, c, f, x[i], set, format);
                look.role = GRID_TEXT_VLABEL;
            } else {
                look.text = host_fmt_value_labeled(buf, format, x[i], nullptr);
                look.role = GRID_TEXT_NUMERIC;
            }
            shown[at[i]] = true;
        }
        return;
    }
    if (!storage_type_is_str(t) && t != ST_STRL) return;
    const int w = field_width(g, c, std::min(fmt_ok ? f.width : 9, (int)ST_STR_MAX));
    for (size_t i = 0; i < at.size(); ++i) {
        grid_cell_look &look = out[at[i]];
        bool binary = false, long_text = false;
        const std::string s = string_value(v, obs[i], false, &binary, &long_text);
        look.left = left;
        look.text = grid_fit(grid_repair_utf8(s), w);
        look.role = long_text ? GRID_TEXT_LONG : GRID_TEXT_STRING;
        shown[at[i]] = true;
    }
}

// The text of a cell for the printout. obs, var and left are already set when a numeric format
// fails to parse, so only the return value tells whether text was produced. Strings are read as
// for the editor, at most 2500 characters, and padded to the field so that printed columns line
// up.
bool dataed_print_cell_text(DataGrid *g, int64_t r, int64_t c, std::string *text, int64_t *obs, int32_t *var,
                            bool *left)
{
    const int32_t v = dataed_col_var(g, c);
    const int64_t o = dataed_row_obs(g, r);
    if (v <= 0 || o < 1 || (uint64_t)o > host_data_shown_nobs()) return false;
    *obs = o;
    *var = v;
    const storage_type t = var_type(v);
    const char *format = var_format(v);
    fmt_spec f{};
    const bool fmt_ok = !host_fmt_parse(format, 0, &f);
    *left = fmt_ok && f.justification < 0;
    char buf[HOST_FMT_TEXT_BUF];
    if (storage_type_is_numeric(t)) {
        if (!fmt_ok) return false;
        const double x = cell_number(v, o);
        const vlab_set *set = shown_set(g, v);
        *text = set ? labelled_text(g, c, f, x, set, format) : std::string(host_fmt_value_labeled(buf, format, x, nullptr));
        return true;
    }
    bool binary = false, long_text = false;
    std::string s = string_value(v, o, true, &binary, &long_text);
    const int w = field_width(g, c, std::min(fmt_ok ? f.width : 9, (int)ST_STR_MAX));
    *text = grid_fit(pad_to(grid_repair_utf8(s), w, *left), w);
    return true;
}

// Fills the grid's cell_text with the text the editor starts from and returns that buffer, so the
// next call for the same grid overwrites it. A variable or observation out of range gives an empty
// string.
const char *dataed_cell_edit_text(DataGrid *g, int32_t v, int64_t o)
{
    g->cell_text[0] = '\0';
    if (v <= 0 || (uint32_t)v > (uint32_t)host_data_var_count() || o < 1 || (uint64_t)o > host_data_shown_nobs()) return g->cell_text;
    const storage_type t = var_type(v);
    std::string s;
    if (storage_type_is_numeric(t)) {
        const char *format = var_format(v);
        const int cls = dataed_format_class_of(format);
        char base[FMT_SLOT + 8];
        if (cls >= DATAED_FMT_TC_LEAP && cls <= DATAED_FMT_TB) {
            // Indexed by the format class less DATAED_FMT_TC_LEAP, so the order must match that of
            // the class constants. Dates are edited in the plain format of their class, without
            // the display format's own details.
            static const char *const bases[] = {"%tC", "%tc", "%td", "%tw", "%tm", "%tq", "%th", "%ty", "%tb"};
            std::strcpy(base, bases[cls - DATAED_FMT_TC_LEAP]);
            if (cls == DATAED_FMT_TB) {
                const char *p = std::strstr(format, "%tb");
                if (!p) p = std::strstr(format, "%-tb");
                // A business calendar's name has to stay, as the format means nothing without it.
                // The name follows "%tb" or "%-tb" and ends at a colon: "%tbsimple:CCYY" gives
                // "%tbsimple".
                std::string cal = p ? std::string(p + (p[1] == '-' ? 4 : 3)) : std::string();
                cal = cal.substr(0, cal.find(':'));
                std::snprintf(base, sizeof base, "%s%s", "%tb", cal.c_str());
            }
        } else {
            // The types that hold more digits get 15 columns instead of 10, so the editor does not
            // start from a value rounded more than needed.
            std::strcpy(base, t == ST_DOUBLE || t == ST_LONG || t == ST_OLD_DOUBLE || t == ST_OLD_LONG ? "%15.0g" : "%10.0g");
        }
        char buf[HOST_FMT_TEXT_BUF];
        host_fmt_number_to(buf, base, cell_number(v, o));
        const char *p = buf;
        while (*p == ' ') ++p;
        s = p;
    } else {
        bool binary = false, long_text = false;
        s = string_value(v, o, true, &binary, &long_text);
        // A binary cell or a strL keeps the first text; other strings are read again without the
        // 2500-character limit. The size of cell_text is then the only bound.
        if (!binary && t != ST_STRL) s = string_value(v, o, false, &binary, &long_text);
    }
    const size_t n = std::min(s.size(), (size_t)DATAED_CELL_TEXT - 1);
    std::memcpy(g->cell_text, s.data(), n);
    g->cell_text[n] = '\0';
    return g->cell_text;
}

const char *dataed_edit_text(DataGrid *g, int64_t c, int64_t r)
{
    return dataed_cell_edit_text(g, dataed_col_var(g, c), dataed_row_obs(g, r));
}

void dataed_palette_setup(DataGrid *g)
{
    dataed_palette();
    dataed_palette_to_grid(g);
}

QRgb dataed_col_text_colour(DataGrid *g, int screen_col)
{
    // left_col is the column shown at screen column 1, so with left_col 5 screen column 3 is
    // column 7. Widened to 64 bits before the sum.
    const int32_t v = dataed_col_var(g, (int64_t)g->left_col + screen_col - 1);
    if (v <= 0) return g->palette.num_text;
    const storage_type t = var_type(v);
    if (!storage_type_is_numeric(t)) return g->palette.string_text;
    if (shown_set(g, v)) return g->palette.vlabel_text;
    return g->palette.num_text;
}

QRgb dataed_header_colour(DataGrid *g) { return g->palette.header_shade; }

namespace {

// Paints screen cell (i, j) with its text look (none when look is null).
void paint_cell_look(DataGrid *g, int i, int j, const grid_cell_look *text)
{
    QPainter *pt = g->hdc;
    const int64_t c = (int64_t)g->left_col + i - 1;
    const int64_t r = g->top_row + j - 1;
    // col_right[i - 1] is the right edge of the column before, which is why i must be at least 1.
    const int left = g->col_right[i - 1] + 1;
    const int right = g->col_right[i];
    if (g->font) pt->setFont(*g->font);
    const bool selected = g->sel->cb.cell_selected(g->sel, r, c);
    const bool current = c == g->cur_col && r == g->cur_row;
    // The current cell keeps its role's text colour even inside a selection.
    const bool plain = !selected || current;
    dataed_paint_cell_back(g, i, j, selected);
    if (!text) return;
    const grid_cell_look &look = *text;
    QRgb colour = g->palette.num_text;
    if (!plain) colour = g->palette.sel_text;
    else if (look.role == GRID_TEXT_STRING) colour = g->palette.string_text;
    else if (look.role == GRID_TEXT_LONG) colour = g->palette.long_text;
    else if (look.role == GRID_TEXT_VLABEL) colour = g->palette.vlabel_text;
    const QString s = QString::fromUtf8(look.text.data(), (qsizetype)look.text.size());
    int x;
    if (look.left) {
        x = left + g->char_width;
    } else {
        int extent = -1;
        if (g->font) extent = QFontMetrics(*g->font).horizontalAdvance(s);
        // Right-aligned text ends one character and one pixel short of the edge: with right 200,
        // an extent of 50 and 8-pixel characters, x is 141. Without a font the width is estimated
        // from display columns.
        x = extent >= 0 ? right - extent - g->char_width - 1
                        : right - (grid_display_width(look.text.data(), look.text.size()) + 1) * g->char_width - 1;
    }
    // Multiplying by j, not j - 1, leaves one row pitch free above the first row.
    const int y = j * g->row_pitch + (int)g->text_offset;
    const QPen old = pt->pen();
    pt->setPen(QColor(colour));
    const int ascent = g->font ? QFontMetrics(*g->font).ascent() : g->text_height;
    // drawText places the baseline, not the top, so the ascent is added.
    pt->drawText(x, y + ascent, s);
    pt->setPen(old);
}

}  // namespace

void dataed_paint_cell(DataGrid *g, int i, int j)
{
    if (!g->hdc || i < 1 || i > DATAED_VISIBLE_COLS_MAX || j < 1) return;
    grid_cell_look look;
    const bool shown = dataed_screen_text(g, (int64_t)g->left_col + i - 1, g->top_row + j - 1, &look);
    paint_cell_look(g, i, j, shown ? &look : nullptr);
}

void dataed_paint_cells(DataGrid *g)
{
    if (!g->hdc) return;
    // The texts a column at a time (its variable read once), then the
    // cells row after row as before.
    const int cols = std::min(g->visible_cols, DATAED_VISIBLE_COLS_MAX), rows = g->visible_rows;
    if (cols < 1 || rows < 1) return;
    std::vector<grid_cell_look> looks((size_t)cols * (size_t)rows);
    // A plain array, because std::vector<bool> packs its bits and cannot hand out the bool pointer
    // needed below. It starts uninitialized; dataed_column_texts sets every flag of its column.
    std::unique_ptr<bool[]> shown(new bool[(size_t)cols * (size_t)rows]);
    for (int i = 1; i <= cols; ++i)
        dataed_column_texts(g, (int64_t)g->left_col + i - 1, g->top_row, rows, &looks[(size_t)(i - 1) * rows],
                            &shown[(size_t)(i - 1) * rows]);
    for (int j = 1; j <= rows; ++j)
        for (int i = 1; i <= cols; ++i) {
            // The texts are stored column by column although they are painted by rows: with 20
            // rows, column 3 of row 5 is entry 44.
            const size_t k = (size_t)(i - 1) * rows + (size_t)(j - 1);
            paint_cell_look(g, i, j, shown[k] ? &looks[k] : nullptr);
        }
}
