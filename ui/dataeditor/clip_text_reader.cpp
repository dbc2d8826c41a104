// The clipboard text reader: loading, delimiter and names detection,
// measuring, handing out cells and turning a cell into a value.
#include "ui/dataeditor/clip_text_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "include/korva/host/language.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

constexpr size_t WORK_MAX = 2045;
constexpr size_t HEADER_SCAN = 320;

bool at_line_end(const char *p, const char *e) { return p < e && (*p == '\r' || *p == '\n'); }

// Past one line end (CR, LF or CR LF) at p.
const char *past_line_end(const char *p, const char *e)
{
    if (p < e && *p == '\r') ++p;
    if (p < e && *p == '\n') ++p;
    return p;
}

bool is_separator(const ClipTextReader *r, char c)
{
    if (r->delim[1]) return c == ' ' || c == '\t';
    return c == (char)r->delim[0];
}

// The end of the cell that starts at p: the next separator or line end
// outside quotes, or the end of the text.
const char *cell_end(const ClipTextReader *r, const char *p, const char *e)
{
    bool quoted = false;
    for (; p < e; ++p) {
        const char c = *p;
        if (r->quote_handling && c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == '\r' || c == '\n' || is_separator(r, c)) break;
    }
    return p;
}

// Past the separator at p (a run of them unless no-merge is set).
const char *past_separator(const ClipTextReader *r, const char *p, const char *e)
{
    if (p >= e || !is_separator(r, *p)) return p;
    ++p;
    if (!r->delim[2])
        while (p < e && is_separator(r, *p)) ++p;
    return p;
}

// Walks one line from p, calling f(cell start, cell end) for each cell;
// returns the start of the next line.
template <class F> const char *each_cell(const ClipTextReader *r, const char *p, const char *e, F f)
{
    for (;;) {
        const char *q = cell_end(r, p, e);
        f(p, q);
        if (q >= e || at_line_end(q, e)) return past_line_end(q, e);
        p = past_separator(r, q, e);
        if (p >= e) {
            // A separator that ends the text closes one more, empty cell.
            f(p, p);
            return p;
        }
    }
}

std::string trim(const std::string &s)
{
    size_t a = 0, b = std::min(s.size(), WORK_MAX);
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

bool all_digits(const std::string &s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number by the kernel's literal grammar, "." or ".a" to ".z".
bool literal_value(const std::string &s, double *x)
{
    if (s.empty()) return false;
    return host_lang_number_read(s.c_str(), x, true);
}

// The text without its thousands separators when every comma stands in a
// group of three digits of the integer part (1,234 and 1,234,567), else
// unchanged with false.
bool drop_thousands(const std::string &s, std::string *out)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t end = s.find_first_of(".eEdD", i);
    if (end == std::string::npos) end = s.size();
    if (s.find(',', end) != std::string::npos) return false;
    const std::string whole = s.substr(i, end - i);
    const size_t first = whole.find(',');
    if (first == std::string::npos || first == 0 || first > 3) return false;
    for (size_t k = 0; k < first; ++k)
        if (whole[k] < '0' || whole[k] > '9') return false;
    size_t k = first;
    while (k < whole.size()) {
        if (whole[k] != ',' || k + 4 > whole.size()) return false;
        for (size_t j = k + 1; j < k + 4; ++j)
            if (whole[j] < '0' || whole[j] > '9') return false;
        k += 4;
    }
    out->assign(s, 0, i);
    for (char c : whole)
        if (c != ',') out->push_back(c);
    out->append(s, end, std::string::npos);
    return true;
}

// The text held for new readers (Paste Special's), if any.
bool held = false;
QString held_text;

}  // namespace

void ctr_hold_text(const QString &text)
{
    held = true;
    held_text = text;
}

void ctr_release_text()
{
    held = false;
    held_text.clear();
}

bool ctr_text_held() { return held; }

ClipTextReader *cliptext_reader_create()
{
    ClipTextReader *r = new (std::nothrow) ClipTextReader;
    if (!r) return nullptr;
    try {
        r->col_is_text.assign(CTR_MAX_COLUMNS, 0);
        r->col_width.assign(CTR_MAX_COLUMNS, 0);
        r->names.assign((size_t)CTR_MAX_COLUMNS * CTR_NAME_SLOT, '\0');
    } catch (const std::bad_alloc &) {
        delete r;
        return nullptr;
    }
    if (held) ctr_pin_text(r, held_text);
    return r;
}

void ctr_destroy(ClipTextReader *r) { delete r; }

void ctr_pin_text(ClipTextReader *r, const QString &text)
{
    r->pinned = true;
    r->pinned_text = text;
    r->loaded = false;
}

int ctr_load(ClipTextReader *r)
{
    r->cursor = nullptr;
    r->cells_in_line = 0;
    r->size = 0;
    QString t;
    if (r->pinned) {
        t = r->pinned_text;
    } else {
        const QClipboard *cb = QGuiApplication::clipboard();
        const QMimeData *md = cb ? cb->mimeData() : nullptr;
        if (!md || !md->hasText()) return CTR_NO_TEXT;
        t = md->text();
    }
    r->text = t.toUtf8().toStdString();
    r->size = (int32_t)std::min<qsizetype>((t.size() + 1) * 2, INT32_MAX);
    r->loaded = true;
    return CTR_OK;
}

namespace {

// The text as loaded last; loaded now when it never was. A scan after the
// detection reads the same text without converting it again.
int ensure_loaded(ClipTextReader *r)
{
    if (!r->loaded) return ctr_load(r);
    r->cursor = nullptr;
    r->cells_in_line = 0;
    return CTR_OK;
}

}  // namespace

int ctr_detect(ClipTextReader *r)
{
    const int rc = ensure_loaded(r);
    if (rc != CTR_OK) return rc;
    const char *p = r->text.data(), *e = p + r->text.size();
    if (r->delim[3]) {
        bool tab = false, comma = false, blank = false, quoted = false;
        for (const char *q = p; q < e && !(!quoted && at_line_end(q, e)); ++q) {
            if (r->quote_handling && *q == '"') quoted = !quoted;
            if (quoted) continue;
            tab |= *q == '\t';
            comma |= *q == ',';
            blank |= *q == ' ';
        }
        r->delim[0] = tab ? '\t' : comma ? ',' : blank ? ' ' : '\t';
    }
    std::fill(r->names.begin(), r->names.end(), '\0');
    if (r->text.empty()) {
        r->names_detected = r->use_names = 1;
        return CTR_OK;
    }
    // The first line's cells are judged one by one as the walk meets them,
    // and only the slots' first bytes kept: a line of millions of cells
    // asks for no memory by their count.
    int64_t count = 0;
    bool names = true;
    each_cell(r, p, e, [&](const char *a, const char *b) {
        const size_t n = (size_t)(b - a);
        if (names && n > 0) {
            if (n > 129) {
                names = false;
            } else {
                std::string cand(a, std::min(n, HEADER_SCAN));
                host_lang_name_make(cand.data(), false);
                cand.resize(std::strlen(cand.c_str()));
                if (cand.empty() || host_name_rule_var(cand.c_str()) != HOST_NAME_OK) names = false;
            }
        }
        if (count < CTR_MAX_COLUMNS) std::memcpy(r->names.data() + count * CTR_NAME_SLOT, a, std::min<size_t>(n, 128));
        ++count;
    });
    r->columns = count;
    r->names_detected = r->use_names = names ? 1 : 0;
    // The slots hold names only when the first row gives them.
    if (!names) std::fill(r->names.begin(), r->names.end(), '\0');
    return CTR_OK;
}

bool ctr_names_detected(const ClipTextReader *r) { return r->names_detected != 0; }

int ctr_set_use_names(ClipTextReader *r, bool flag)
{
    r->use_names = flag ? 1 : 0;
    return ctr_scan(r);
}

int ctr_scan(ClipTextReader *r)
{
    const int rc = ensure_loaded(r);
    if (rc != CTR_OK) return rc;
    std::fill(r->col_is_text.begin(), r->col_is_text.end(), 0);
    std::fill(r->col_width.begin(), r->col_width.end(), 0);
    const char *p = r->text.data(), *e = p + r->text.size();
    int64_t n = 0;
    std::string work;
    while (p < e && (r->max_lines < 0 || n < r->max_lines)) {
        int64_t col = 0;
        const bool names_line = n == 0 && r->use_names;
        p = each_cell(r, p, e, [&](const char *a, const char *b) {
            if (col < CTR_MAX_COLUMNS) {
                r->col_width[col] = std::max<int32_t>(r->col_width[col], (int32_t)std::min<int64_t>(b - a, INT32_MAX));
                if (!names_line) {
                    work.assign(a, (size_t)std::min<int64_t>(b - a, (int64_t)WORK_MAX));
                    double x;
                    int64_t len;
                    if (ctr_parse_value(r, &work, &x, &len) == 1) r->col_is_text[col] = 1;
                }
            }
            ++col;
        });
        r->columns = std::max(r->columns, col);
        ++n;
    }
    r->lines = n;
    return CTR_OK;
}

int ctr_next_cell(ClipTextReader *r, std::string *out)
{
    const char *b = r->text.data(), *e = b + r->text.size();
    if (!r->cursor) {
        r->cursor = b;
        r->cells_in_line = 0;
        if (r->use_names) r->cursor = each_cell(r, b, e, [](const char *, const char *) {});
    }
    if (r->cells_in_line >= r->columns) {
        // The rest of a line longer than the columns is skipped, so that
        // every line starts in the first column.
        const char *p = r->cursor;
        while (p < e && !at_line_end(p, e)) {
            p = cell_end(r, p, e);
            if (p < e && !at_line_end(p, e)) ++p;
        }
        r->cursor = past_line_end(p, e);
        r->cells_in_line = 0;
    }
    const char *p = r->cursor;
    if (p >= e || at_line_end(p, e)) {
        out->clear();
        ++r->cells_in_line;
        return CTR_OK;
    }
    const char *q = cell_end(r, p, e);
    try {
        out->assign(p, q);
    } catch (const std::bad_alloc &) {
        return CTR_NO_MEMORY;
    }
    r->cursor = past_separator(r, q, e);
    ++r->cells_in_line;
    return CTR_OK;
}

int64_t ctr_peek_cell_length(ClipTextReader *r)
{
    const char *b = r->text.data(), *e = b + r->text.size();
    if (!r->cursor) {
        r->cursor = b;
        r->cells_in_line = 0;
        if (r->use_names) r->cursor = each_cell(r, b, e, [](const char *, const char *) {});
    }
    return cell_end(r, r->cursor, e) - r->cursor;
}

void ctr_rewind(ClipTextReader *r)
{
    r->cursor = r->text.data();
    r->cells_in_line = 0;
}

int64_t ctr_columns(const ClipTextReader *r) { return r->columns; }
int64_t ctr_data_rows(const ClipTextReader *r) { return r->lines - (r->names_detected && r->use_names ? 1 : 0); }

const char *ctr_column_name(const ClipTextReader *r, int64_t column)
{
    if (column < 0 || column >= CTR_MAX_COLUMNS) return "";
    return r->names.data() + column * CTR_NAME_SLOT;
}
bool ctr_column_is_text(const ClipTextReader *r, int64_t column)
{
    return column >= 0 && column < CTR_MAX_COLUMNS && r->col_is_text[column];
}
int32_t ctr_column_width(const ClipTextReader *r, int64_t column)
{
    return column >= 0 && column < CTR_MAX_COLUMNS ? r->col_width[column] : 0;
}

int32_t ctr_delimiter(const ClipTextReader *r)
{
    return ctr_delimiter_code((char)r->delim[0], r->delim[1], r->delim[2], r->delim[3]);
}
void ctr_set_delimiter(ClipTextReader *r, int32_t code)
{
    for (int i = 0; i < 4; ++i) r->delim[i] = (uint8_t)((uint32_t)code >> (8 * i));
}
void ctr_set_max_lines(ClipTextReader *r, int64_t n) { r->max_lines = n; }
void ctr_set_quote_handling(ClipTextReader *r, bool flag) { r->quote_handling = flag ? 1 : 0; }
void ctr_set_strip_quotes(ClipTextReader *r, bool flag) { r->strip_quotes = flag ? 1 : 0; }

int ctr_parse_value(const ClipTextReader *r, std::string *text, double *value, int64_t *length)
{
    *value = 0x1p1023;   // "."
    *length = (int64_t)text->size();
    const std::string s = trim(*text);
    if (s.size() > 1 && s[0] == '0' && all_digits(s)) {
        // Leading zeros make a code, kept as text.
    } else {
        double x;
        if (literal_value(s, &x)) {
            *value = x;
            return 0;
        }
        std::string plain;
        if (!s.empty() && s.back() != ',' && drop_thousands(s, &plain) && literal_value(plain, &x)) {
            *value = x;
            return 0;
        }
        if (s.empty() || s == ".") return 0;
    }
    if (r->strip_quotes) text->erase(std::remove(text->begin(), text->end(), '"'), text->end());
    *length = (int64_t)text->size();
    return 1;
}

