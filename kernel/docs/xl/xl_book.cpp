// The workbook model: cells, used area, row and column removal, date
// serials, number formats and colours.
#include "kernel/docs/xl/xl_book.h"

#include <algorithm>
#include <cmath>

#include "platform/memory.h"

// Assigning a fresh xl_book drops everything the old one held. The font goes in at index 0 because
// the default format names font 0. An .xls book starts with Arial 10, an .xlsx book with the
// Calibri 11 of xl_font.
void xl_book_init(xl_book *b, bool xml)
{
    *b = xl_book{};
    b->xml = xml;
    b->fonts.push_back(xl_font{});
    if (!xml) b->fonts.back().name = "Arial", b->fonts.back().size = 10;
    b->formats.push_back(xl_format{});
}

void xl_budget_start(xl_load_budget *budget)
{
    *budget = xl_load_budget{};
    unsigned long long avail = 0;
    // When the platform can't tell the free memory, room keeps its UINT64_MAX default and the
    // budget sets no practical limit.
    if (plat_memory_available(&avail)) budget->room = avail;
}

int32_t xl_max_rows(const xl_book *b) { return b->xml ? XL_MAX_ROWS : 65536; }
int32_t xl_max_cols(const xl_book *b) { return b->xml ? XL_MAX_COLS : 256; }

namespace {

// Gives the first cell whose column is not below col, or the end. Callers must still compare the
// column; the position is also where a new cell goes to keep the row sorted.
std::vector<xl_cell>::iterator xl_find_col(std::vector<xl_cell> &cells, int32_t col)
{
    // Writers go left to right, so the end is checked first.
    if (cells.empty() || cells.back().col < col) return cells.end();
    return std::lower_bound(cells.begin(), cells.end(), col,
                            [](const xl_cell &c, int32_t k) { return c.col < k; });
}

}  // namespace

const xl_cell *xl_cell_at(const xl_sheet *s, int32_t row, int32_t col)
{
    auto r = s->rows.find(row);
    if (r == s->rows.end()) return nullptr;
    // The const_cast only lets the lookup share xl_find_col; nothing is changed through it.
    auto &cells = const_cast<std::vector<xl_cell> &>(r->second.cells);
    auto it = xl_find_col(cells, col);
    if (it == cells.end() || it->col != col || it->kind == XLC_EMPTY) return nullptr;
    return &*it;
}

// A new cell stays XLC_EMPTY, and so unseen by xl_cell_at and xl_used_area, until the caller sets
// its kind. The pointer holds only until cells are next added to or removed from the same row,
// since they live in a vector.
xl_cell *xl_cell_put(const xl_book *b, xl_sheet *s, int32_t row, int32_t col)
{
    if (row < 0 || col < 0 || row >= xl_max_rows(b) || col >= xl_max_cols(b)) return nullptr;
    // The last row is tried before the map search, which makes filling a sheet downwards cheap.
    auto hint = s->rows.empty() ? s->rows.end() : std::prev(s->rows.end());
    if (hint != s->rows.end() && hint->first != row) hint = s->rows.find(row);
    if (hint == s->rows.end()) hint = s->rows.emplace(row, xl_row{}).first;
    auto &cells = hint->second.cells;
    auto it = xl_find_col(cells, col);
    if (it == cells.end() || it->col != col) {
        it = cells.insert(it, xl_cell{});
        it->col = col;
    }
    return &*it;
}

// Both bounds are inclusive. A row left without cells stays in the map, so its height, format and
// hidden flag survive.
void xl_clear_rect(xl_sheet *s, int32_t r1, int32_t r2, int32_t c1, int32_t c2)
{
    for (auto it = s->rows.lower_bound(r1); it != s->rows.end() && it->first <= r2;) {
        auto &cells = it->second.cells;
        cells.erase(std::remove_if(cells.begin(), cells.end(),
                                   [&](const xl_cell &c) { return c.col >= c1 && c.col <= c2; }),
                    cells.end());
        ++it;
    }
}

bool xl_remove_rows(xl_sheet *s, int32_t r1, int32_t r2)
{
    if (r1 < 0 || r2 < r1) return false;
    std::map<int32_t, xl_row> kept;
    // Removing rows 3 to 5 gives gone = 3, so old row 6 becomes row 3.
    const int32_t gone = r2 - r1 + 1;
    // The map's keys can't be changed in place, so the rows are moved into a new map. All later
    // rows shift by the same amount, so no two can meet on one key.
    for (auto &[r, row] : s->rows) {
        if (r < r1) kept.emplace(r, std::move(row));
        else if (r > r2) kept.emplace(r - gone, std::move(row));
    }
    s->rows = std::move(kept);
    std::vector<xl_merge> merges;
    for (auto m : s->merges) {
        // A merge wholly above stays and one wholly below shifts; one that touches the removed
        // rows is dropped, not shrunk.
        if (m.r2 < r1) merges.push_back(m);
        else if (m.r1 > r2) m.r1 -= gone, m.r2 -= gone, merges.push_back(m);
    }
    s->merges = std::move(merges);
    return true;
}

bool xl_remove_cols(xl_sheet *s, int32_t c1, int32_t c2)
{
    if (c1 < 0 || c2 < c1) return false;
    const int32_t gone = c2 - c1 + 1;
    for (auto &[r, row] : s->rows) {
        auto &cells = row.cells;
        cells.erase(std::remove_if(cells.begin(), cells.end(),
                                   [&](const xl_cell &c) { return c.col >= c1 && c.col <= c2; }),
                    cells.end());
        // The equal shift keeps the cells in column order, which the binary search in xl_find_col
        // relies on.
        for (auto &c : cells)
            if (c.col > c2) c.col -= gone;
    }
    // Column settings move with their columns, as row settings do; a range
    // loses the removed columns and is dropped when none is left.
    std::vector<xl_colinfo> cols;
    for (auto ci : s->cols) {
        // Removing columns 2 to 4 turns a range 3 to 8 into 2 to 5: its start falls to c1 and its
        // end moves down by three. A range 3 to 4 becomes 2 to 1, which the next test drops as
        // empty.
        const int32_t first = ci.first < c1 ? ci.first : ci.first > c2 ? ci.first - gone : c1;
        const int32_t last = ci.last > c2 ? ci.last - gone : std::min(ci.last, c1 - 1);
        if (first > last) continue;
        ci.first = first, ci.last = last;
        cols.push_back(ci);
    }
    s->cols = std::move(cols);
    std::vector<xl_merge> merges;
    for (auto m : s->merges) {
        if (m.c2 < c1) merges.push_back(m);
        else if (m.c1 > c2) m.c1 -= gone, m.c2 -= gone, merges.push_back(m);
    }
    s->merges = std::move(merges);
    return true;
}

void xl_used_area(const xl_sheet *s, int32_t *r0, int32_t *r1, int32_t *c0, int32_t *c1)
{
    bool any = false;
    int32_t a = 0, b = 0, c = 0, d = 0;
    for (const auto &[r, row] : s->rows)
        for (const auto &cell : row.cells) {
            // Format-only cells (XLC_BLANK) do count towards the used area; only XLC_EMPTY is
            // passed over.
            if (cell.kind == XLC_EMPTY) continue;
            if (!any) a = r, c = cell.col, d = cell.col + 1;
            any = true;
            // Rows come in ascending order, so the last assignment leaves the bottom row plus one.
            b = r + 1;
            c = std::min(c, cell.col);
            d = std::max(d, cell.col + 1);
        }
    *r0 = a, *r1 = b, *c0 = c, *c1 = d;
}

// ---- date serials ----

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
int64_t xl_days_from_civil(int64_t y, int64_t m, int64_t d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its very end.
    y -= m <= 2;
    // The adjustment makes the division round down for negative years too.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before the month: 0 for March, 31
    // for April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days, and 719468 is the day count from 1 March of year 0 to
    // 1 January 1970.
    return era * 146097 + doe - 719468;
}

// The inverse of xl_days_from_civil, using the same March-based years and 400-year eras.
void xl_civil_from_days(int64_t z, int32_t *y, int32_t *m, int32_t *d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Taking out the leap days passed so far leaves 365 days to a year, so the plain division
    // finds the year within the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int32_t>(yoe + era * 400 + (*m <= 2));
}

// The 1900 system counts a 29 February 1900 that never was. Starting a day early makes 1 March
// 1900 come out as 61 directly; earlier dates need a correction of one.
const int64_t XL_EPOCH_1900 = xl_days_from_civil(1899, 12, 30);   // serial 0 from March 1900 on
const int64_t XL_EPOCH_1904 = xl_days_from_civil(1904, 1, 1);

}  // namespace

bool xl_date_pack(const xl_book *b, int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s, int32_t ms,
                  double *serial)
{
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 ||
        ms > 999)
        return false;
    double days;
    if (!b->date1904 && y == 1900 && mo == 2 && d == 29) days = 60;   // the 1900 system's leap day
    else {
        int32_t yy, mm, dd;
        const int64_t z = xl_days_from_civil(y, mo, d);
        xl_civil_from_days(z, &yy, &mm, &dd);
        // A day the month lacks comes back changed, as 31 April does as 1 May, and is refused.
        if (yy != y || mm != mo || dd != d) return false;
        if (b->date1904) {
            days = static_cast<double>(z - XL_EPOCH_1904);
        } else {
            days = static_cast<double>(z - XL_EPOCH_1900);
            // 28 February 1900 lies 60 days after the epoch and becomes 59, which leaves 60 for
            // the extra leap day; 1 January becomes 1.
            if (days < 61) days -= 1;
        }
        // 31 December 1899 comes to 0 here, not below it, so the year needs its own test.
        if (days < 0 || (!b->date1904 && y < 1900)) return false;
    }
    *serial = days + ((h * 60.0 + mi) * 60.0 + s + ms / 1000.0) / 86400.0;
    return true;
}

bool xl_date_unpack(const xl_book *b, double serial, int32_t parts[7])
{
    for (int i = 0; i < 7; ++i) parts[i] = 0;
    // Written as a negated comparison so that NaN fails too; the parts are then already zero.
    if (!(serial >= 0) || serial > 2958466) return false;
    double whole = std::floor(serial);
    int64_t msec = std::llround((serial - whole) * 86400000.0);
    // Rounding can reach a full day: 1.9999999999 gives 86400000 ms, which must carry into day 2
    // or the hour would read 24.
    if (msec >= 86400000) msec -= 86400000, whole += 1;
    const int64_t day = static_cast<int64_t>(whole);
    // Serials 60 and 0 have no real calendar date, so they are answered directly as 29 February
    // and "0 January" 1900.
    if (!b->date1904 && day == 60) parts[0] = 1900, parts[1] = 2, parts[2] = 29;
    else if (!b->date1904 && day == 0) parts[0] = 1900, parts[1] = 1, parts[2] = 0;
    else {
        // Mirrors the correction in xl_date_pack: serial 59 is looked up as 60 days after the
        // epoch, 28 February 1900.
        const int64_t z = b->date1904 ? XL_EPOCH_1904 + day : XL_EPOCH_1900 + day + (day < 60 ? 1 : 0);
        xl_civil_from_days(z, &parts[0], &parts[1], &parts[2]);
    }
    parts[3] = static_cast<int32_t>(msec / 3600000);
    parts[4] = static_cast<int32_t>(msec / 60000 % 60);
    parts[5] = static_cast<int32_t>(msec / 1000 % 60);
    parts[6] = static_cast<int32_t>(msec % 1000);
    return true;
}

// ---- number formats ----

const std::string *xl_numfmt_text(const xl_book *b, int32_t id)
{
    auto it = b->numfmts.find(id);
    return it == b->numfmts.end() ? nullptr : &it->second;
}

int32_t xl_numfmt_add(xl_book *b, const std::string &text)
{
    for (const auto &[id, t] : b->numfmts)
        if (t == text) return id;
    int32_t id = XL_CUSTOM_NUMFMT_FIRST;
    // The new identifier is one past the highest in use and never below the first custom one, so
    // existing formats keep theirs.
    if (!b->numfmts.empty()) id = std::max(id, b->numfmts.rbegin()->first + 1);
    b->numfmts.emplace(id, text);
    return id;
}

const char *xl_builtin_numfmt_text(int32_t id)
{
    switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/?\?";
    case 14: return "mm-dd-yy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yy h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return nullptr;
    }
}

bool xl_numfmt_is_date(const xl_book *b, int32_t id)
{
    // These built-in identifiers are settled before any custom text is looked at.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
    const std::string *t = xl_numfmt_text(b, id);
    if (!t) return false;
    const std::string &s = *t;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        // Each of these takes the next character with it, so a letter there is literal: "0_d" is
        // no date format.
        if (c == '*' || c == '\\' || c == '_') {
            ++i;
            continue;
        }
        if (c == '[') {
            size_t j = s.find(']', i);
            if (j == std::string::npos) return false;
            // [h], [mm], [ss]: elapsed time
            const std::string in = s.substr(i + 1, j - i - 1);
            if (!in.empty()) {
                const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(in[0])));
                bool same = l == 'h' || l == 'm' || l == 's';
                // Only a bracket holding one repeated letter counts, so [hh] is a time while [Red]
                // is skipped whole and its d is not taken for a day.
                for (char k : in) same = same && std::tolower(static_cast<unsigned char>(k)) == l;
                if (same) return true;
            }
            i = j;
            continue;
        }
        switch (c) {
        case 'd': case 'D': case 'h': case 'H': case 'm': case 'M': case 's': case 'S': case 'y': case 'Y':
            return true;
        default: break;
        }
    }
    return false;
}

// ---- colours ----

namespace {

// Entries 8 to 15 repeat 0 to 7, so the default font colour 8 gives the same black as 0.
const int32_t xl_palette[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

}  // namespace

int32_t xl_color_pack(int32_t r, int32_t g, int32_t b)
{
    // The base keeps direct colours clear of palette indexes: pure red is 16777216 + 16711680 =
    // 33488896. Each component is cut to its low 8 bits.
    return XL_RGB_BASE + ((r & 255) << 16) + ((g & 255) << 8) + (b & 255);
}

void xl_color_unpack(int32_t color, int32_t *r, int32_t *g, int32_t *b)
{
    // Black is the answer for whatever is neither a direct colour nor a palette index,
    // XL_COLOR_AUTO included.
    int32_t rgb = 0;
    if (color >= XL_RGB_BASE) rgb = color - XL_RGB_BASE;
    else if (color >= 0 && color < 64) rgb = xl_palette[color];
    *r = (rgb >> 16) & 255, *g = (rgb >> 8) & 255, *b = rgb & 255;
}

// ---- UTF-8 ----

uint32_t xl_utf8_next(const std::string &s, size_t *i)
{
    // *i must be below s.size(); at the end this would read the terminator and step past the text.
    const unsigned char c = static_cast<unsigned char>(s[*i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) return ++*i, c;
    // C0 and C1 are left out because they could only start overlong forms, which is why the later
    // range check has no two-byte case.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07u;
    else return ++*i, 0xFFFD;
    // A failure moves on by one byte only, so a good character after a broken sequence is still
    // read: E2 82 41 gives U+FFFD twice, then "A".
    if (*i + n > s.size()) return ++*i, 0xFFFD;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[*i + k]);
        if ((d & 0xC0) != 0x80) return ++*i, 0xFFFD;
        // E2 82 AC builds up as 2, 0x82, 0x20AC, the euro sign.
        cp = cp << 6 | (d & 0x3Fu);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return ++*i, 0xFFFD;
    *i += n;
    return cp;
}

// The value is not checked, so the caller must pass a real character, not a surrogate or one above
// U+10FFFF.
void xl_utf8_put(std::string *o, uint32_t c)
{
    if (c < 0x80) o->push_back(char(c));
    else if (c < 0x800) o->push_back(char(0xC0 | c >> 6)), o->push_back(char(0x80 | (c & 63)));
    else if (c < 0x10000)
        o->push_back(char(0xE0 | c >> 12)), o->push_back(char(0x80 | ((c >> 6) & 63))), o->push_back(char(0x80 | (c & 63)));
    else
        o->push_back(char(0xF0 | c >> 18)), o->push_back(char(0x80 | ((c >> 12) & 63))),
            o->push_back(char(0x80 | ((c >> 6) & 63))), o->push_back(char(0x80 | (c & 63)));
}
