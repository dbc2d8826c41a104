// Characters, fields, the delimiter and the type scan of insheet.
#include "kernel/data/textin/insheet_fields.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/label_bytes.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/break_poll.h"

namespace {

bool is_digit(char c) { return static_cast<unsigned>(c - '0') < 10; }

// Bytes of a run looked at in one go.
constexpr size_t RUN_BLOCK = size_t{1} << 24;

// The end of the run of bytes not in stop that begins at the reader's
// position, or of its first block.
const uint8_t *run_end(const insheet_reader *r, const bool *stop)
{
    const uint8_t *p = r->data + r->pos, *e = r->data + r->end;
    const uint8_t *lim = static_cast<size_t>(e - p) > RUN_BLOCK ? p + RUN_BLOCK : e;
    while (p < lim && !stop[*p]) ++p;
    return p;
}

// The reader has passed a whole block [from, to) of a run: its pages go
// back, and after Break the rest of the input reads as ended.
void run_block_passed(insheet_reader *r, size_t from, size_t to)
{
    if (to - from < RUN_BLOCK) return;
    if (r->in) textin_bytes_done(r->in, from, to);
    if (interp_poll_break(1)) r->pos = r->end;   // nothing on a worker thread
}

// The bytes a line's count of commas and tabs looks at.
struct count_stop_table {
    bool stop[256] = {};
    count_stop_table()
    {
        for (uint8_t c : {uint8_t('"'), uint8_t('\n'), uint8_t('\r'), uint8_t(','), uint8_t('\t')}) stop[c] = true;
    }
};

// "." or ".a" to ".z".
bool is_missing_text(const char *t, int32_t n)
{
    return t[0] == '.' && (n == 1 || (n == 2 && t[1] >= 'a' && t[1] <= 'z'));
}

// [sign] digits [. digits] [e|E [sign] digits] with a digit somewhere: a
// number in the common form (anything else is looked at by the full check).
bool valid_number_fast(const char *p, const char *e)
{
    if (p < e && (*p == '+' || *p == '-')) ++p;
    bool any = false;
    while (p < e && is_digit(*p)) ++p, any = true;
    if (p < e && *p == '.')
        for (++p; p < e && is_digit(*p); ++p) any = true;
    if (!any) return false;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < e && (*p == '+' || *p == '-')) ++p;
        if (!(p < e && is_digit(*p))) return false;
        while (p < e && is_digit(*p)) ++p;
    }
    return p == e;
}

uint8_t type_of_storage(storage_type t)
{
    switch (t) {
    case ST_BYTE: return IT_BYTE;
    case ST_INT: return IT_INT;
    case ST_LONG: return IT_LONG;
    case ST_FLOAT: return IT_FLOAT;
    default: return IT_DOUBLE;
    }
}

// The bytes that need a look of their own in a field; the others are
// copied in runs. Out of quotes the delimiter stops a run as well.
void make_stops(insheet_reader *r, int delim)
{
    std::memset(r->stop_in, 0, sizeof r->stop_in);
    for (uint8_t c : {uint8_t('"'), uint8_t('\n'), uint8_t('\r'), uint8_t(0)}) r->stop_in[c] = true;
    std::memcpy(r->stop_out, r->stop_in, sizeof r->stop_out);
    r->stop_out[static_cast<uint8_t>(delim)] = true;
    textin_stops_make(&r->fast, {uint8_t('"'), uint8_t('\n'), uint8_t('\r'), uint8_t(0), static_cast<uint8_t>(delim)});
    r->fast_delim = delim != '"' && delim != '\n' && delim != '\r' && delim != 0;
    r->stops_for = delim;
}

// Counts the commas and tabs outside quotes of the next line; false at the
// end of the input before any character.
bool count_line(insheet_reader *r, int *commas, int *tabs)
{
    *commas = *tabs = 0;
    static const count_stop_table stops;
    bool inq = false, any = false;
    for (;;) {
        if (!r->line_start && r->pos < r->end) {
            const size_t from = r->pos;
            const uint8_t *q = run_end(r, stops.stop);
            if (q > r->data + from) {
                any = true;
                r->pos = static_cast<size_t>(q - r->data);
                run_block_passed(r, from, r->pos);
                continue;
            }
        }
        const int c = insheet_reader_char(r);
        if (c == INSHEET_END) return any;
        any = true;
        if (c == '"') inq = !inq;
        else if (c == '\n' && !inq) return true;
        else if (!inq && c == ',') ++*commas;
        else if (!inq && c == '\t') ++*tabs;
    }
}

// The type a column needs for the integer of magnitude v: what the
// promotion of stored values gives for it (the largest value of each
// integer type lies below its missing values, the smallest is the
// negative of the largest code).
uint8_t integer_type(bool negative, uint64_t v)
{
    if (negative ? v <= 127 : v < MV_BYTE) return IT_BYTE;
    if (negative ? v <= 32767 : v < MV_INT) return IT_INT;
    if (negative ? v <= 2147483647 : v < MV_LONG) return IT_LONG;
    return IT_DOUBLE;
}

// The type of a column with the text [p, p + len) (neither empty nor a
// missing value) among its fields.
[[gnu::always_inline]] inline void type_text(uint8_t *column_type, int32_t *longest, const char *p, int32_t len, bool dbl, const char *safe)
{
    if (len > *longest) *longest = len;
    uint8_t &type = *column_type;
    if (type == IT_STRING) return;
    const uint8_t fraction = dbl ? IT_DOUBLE : IT_FLOAT;
    const char *e = p + len, *q = p;
    // The common forms in one look: an integer of up to 18 digits is its
    // own value; a number with a point and a digit other than 0 after it,
    // and no exponent, is no integer: it asks for float (double) whatever
    // its value and needs no conversion.
    if (!safe) safe = e;
    bool negative = false, nonzero = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    const char *digits = q;
    uint64_t v = 0;
    q = textin_digits(q, e, safe, &v, &nonzero);
    double x;
    if (q == e && q > digits && q - digits <= 18) {
        const uint8_t need = integer_type(negative, v);
        if (need > type) type = need;
        return;
    } else {
        if (q < e && *q == '.') {
            nonzero = false;
            q = textin_digit_run(q + 1, e, safe, &nonzero);
            if (q == e && nonzero) {
                if (fraction > type) type = fraction;
                return;
            }
        }
        // Nor does any number in a column that is already double.
        if (type == IT_DOUBLE && valid_number_fast(p, e)) return;
        if (textin_number_text(p, static_cast<size_t>(len), &x, false, safe)) {
            type = IT_STRING;
            return;
        }
    }
    uint8_t need = type_of_storage(type_promote_for_value(ST_BYTE, x));
    if (need == IT_FLOAT && dbl) need = IT_DOUBLE;
    if (need > type) type = need;
}

}  // namespace

void insheet_types::widen(size_t n)
{
    if (type.size() < n) {
        type.resize(n, IT_BYTE);
        longest.resize(n, 0);
    }
}

void insheet_types::merge(const insheet_types &o)
{
    widen(o.type.size());
    for (size_t i = 0; i < o.type.size(); ++i) {
        type[i] = std::max(type[i], o.type[i]);
        longest[i] = std::max(longest[i], o.longest[i]);
    }
}

void insheet_reader_init(insheet_reader *r, const uint8_t *data, size_t begin, size_t end, int64_t line)
{
    r->data = data;
    r->pos = begin;
    r->end = end;
    r->readable = end;
    r->line = line;
    r->line_start = true;
    r->at_end = false;
    r->ended_in_quotes = false;
    r->stops_for = -1;
    r->in = nullptr;
}

int insheet_reader_byte(insheet_reader *r)
{
    if (r->pos >= r->end) {
        r->at_end = true;
        return INSHEET_END;
    }
    return r->data[r->pos++];
}

int insheet_reader_char(insheet_reader *r)
{
    while (r->line_start) {
        if (r->pos >= r->end) {
            r->at_end = true;
            return INSHEET_END;
        }
        ++r->line;
        size_t q = r->pos;
        while (q < r->end && r->data[q] == ' ') ++q;
        if (q < r->end && (r->data[q] == '\n' || r->data[q] == '\r')) {
            // A line of blanks only goes whole, with its line end.
            if (r->data[q] == '\r' && q + 1 < r->end && r->data[q + 1] == '\n') ++q;
            r->pos = q + 1;
            continue;
        }
        r->pos = q;
        r->line_start = false;
    }
    const int c = insheet_reader_byte(r);
    if (c == INSHEET_END) return c;
    if (c == '\r') {
        if (r->pos < r->end && r->data[r->pos] == '\n') ++r->pos;
        r->line_start = true;
        return '\n';
    }
    if (c == '\n') r->line_start = true;
    return c;
}

int insheet_rewind(const uint8_t *data, size_t size, size_t *start, int64_t *lines)
{
    // The byte-order mark of a UTF-8 file belongs to no line.
    const size_t mark = text_mark_length(data, size);
    size_t line_begin = mark;
    int64_t n = 0;
    for (size_t i = mark; i < size; ++i) {
        const uint8_t c = data[i];
        if (c == '\n' || c == '\r') {
            // A CR LF or LF CR pair is one line end.
            const uint8_t other = c == '\n' ? '\r' : '\n';
            if (i + 1 < size && data[i + 1] == other) ++i;
            ++n;
            line_begin = i + 1;
            continue;
        }
        if (c == ' ' || c == '\t' || c == ',') continue;
        *start = line_begin;
        *lines = n;
        return 0;
    }
    return 612;
}

void insheet_field_read(insheet_reader *r, int delim, int limit, insheet_field *f)
{
    f->len = 0;
    f->eol = f->eof = f->any = f->truncated = f->nul = false;
    f->text[0] = '\0';
    if (r->at_end) {
        f->eol = f->eof = true;
        return;
    }
    if (r->stops_for != delim) make_stops(r, delim);
    const bool *stop_in = r->stop_in, *stop_out = r->stop_out;
    bool inq = false, quoted = false, nul = false;
    int32_t n = 0;
    char *t = f->text;
    for (;;) {
        if (!r->line_start && r->pos < r->end) {
            const uint8_t *p = r->data + r->pos;
            const uint8_t *q = run_end(r, inq ? stop_in : stop_out);
            if (q > p) {
                f->any = true;
                const int32_t k = static_cast<int32_t>(q - p);
                const int32_t room = limit - n;
                if (k <= room) {
                    std::memcpy(t + n, p, static_cast<size_t>(k));
                    n += k;
                } else {
                    if (room > 0) std::memcpy(t + n, p, static_cast<size_t>(room));
                    n = limit;
                    f->truncated = true;
                }
                r->pos = static_cast<size_t>(q - r->data);
                run_block_passed(r, static_cast<size_t>(p - r->data), r->pos);
                continue;
            }
        }
        const int c = insheet_reader_char(r);
        if (c == INSHEET_END) {
            f->eol = f->eof = true;
            if (inq) r->ended_in_quotes = true;
            break;
        }
        f->any = true;
        int put = c;
        if (c == '"') {
            if (!inq) {
                inq = quoted = true;
                n = 0;
                f->truncated = false;
                nul = false;
                continue;
            }
            if (r->pos < r->end && r->data[r->pos] == '"') {
                ++r->pos;   // two quotes: one literal quote
            } else {
                inq = false;
                continue;
            }
        } else if (c == '\n') {
            if (!inq) {
                f->eol = true;
                break;
            }
            put = ' ';
        } else if (!inq && c == delim) {
            break;
        }
        if (n < limit) {
            if (c == 0) nul = true;   // among the characters kept
            t[n++] = static_cast<char>(put);
        } else {
            f->truncated = true;
        }
    }
    t[n] = '\0';
    int32_t len = nul ? static_cast<int32_t>(std::strlen(t)) : n;
    f->nul = nul;
    if (!quoted) {
        int32_t a = 0;
        while (a < len && t[a] == ' ') ++a;
        while (len > a && t[len - 1] == ' ') --len;
        if (a > 0) std::memmove(t, t + a, static_cast<size_t>(len - a));
        len -= a;
        t[len] = '\0';
    }
    f->len = len;
}

bool insheet_line_fast(insheet_reader *r, int delim, int limit, insheet_line *line)
{
    if (!r->line_start || r->pos >= r->end) return false;
    const uint8_t *d = r->data, *p = d + r->pos, *e = d + r->end;
    if (*p == ' ' || *p == '\n' || *p == '\r') return false;
    if (r->stops_for != delim) make_stops(r, delim);
    // A delimiter that is a quote, a line end or a NUL asks for the general
    // reading throughout.
    if (!r->fast_delim) return false;
    const uint8_t dl = static_cast<uint8_t>(delim);
    if (line->fields.size() < 16) line->fields.resize(16);
    insheet_span *out = line->fields.data();
    size_t cap = line->fields.size(), n = 0;
    // The stop bytes are found 16 at a time: mask holds those of the block
    // at base not yet taken, q is the first byte not yet looked at. A field
    // ends at the next stop byte after its start.
    const uint8_t *b = p, *q = p, *base = p;
    uint32_t mask = 0;
    for (;;) {
        while (mask == 0) {
#if defined(__SSE2__)
            if (q - b > limit) return false;
            if (e - q >= 16) {
                const textin_stops &st = r->fast;
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
                __m128i m = _mm_or_si128(_mm_cmpeq_epi8(x, st.v[0]), _mm_cmpeq_epi8(x, st.v[1]));
                m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(x, st.v[2]), _mm_cmpeq_epi8(x, st.v[3])));
                m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(x, st.v[4]), _mm_cmpeq_epi8(x, st.v[5])));
                mask = static_cast<uint32_t>(_mm_movemask_epi8(m));
                base = q;
                q += 16;
                continue;
            }
#endif
            // A field over the limit asks for the general reading: no
            // need to look further for its end.
            if (q - b > limit) return false;
            const uint8_t *t = q;
            while (t < e && !r->fast.table[*t]) ++t;
            // A field that runs to the end asks for the general reading.
            if (t == e) return false;
            base = t;
            mask = 1;
            q = t + 1;
        }
        const uint8_t *stop = base + __builtin_ctz(mask);
        mask &= mask - 1;
        // A field over the limit, a quote and a NUL ask for the general
        // reading.
        if (stop - b > limit) return false;
        const uint8_t c = *stop;
        if (c != dl && c != '\n' && c != '\r') return false;
        const uint8_t *fe = stop;
        while (b < fe && *b == ' ') ++b;
        while (fe > b && fe[-1] == ' ') --fe;
        if (n == cap) {
            if (cap >= line->most) return false;
            line->fields.resize(2 * cap);
            out = line->fields.data();
            cap = line->fields.size();
        }
        out[n++] = insheet_span{reinterpret_cast<const char *>(b), static_cast<int32_t>(fe - b)};
        b = stop + 1;
        if (c == dl) continue;
        p = stop + 1;
        if (c == '\r' && p < e && *p == '\n') ++p;
        break;
    }
    line->n = n;
    r->pos = static_cast<size_t>(p - d);
    ++r->line;
    return true;
}

int insheet_detect_delim(insheet_reader *r, int *delim)
{
    int c1, t1;
    count_line(r, &c1, &t1);
    if (c1 > 0 && t1 == 0) {
        *delim = ',';
        return 0;
    }
    if (c1 == 0) {
        *delim = '\t';
        return 0;
    }
    for (;;) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        int c, t;
        if (!count_line(r, &c, &t)) c = t = 0;
        if (c != c1) {
            if (t != t1) return 615;
            *delim = '\t';
            return 0;
        }
        if (t != t1) {
            *delim = ',';
            return 0;
        }
    }
}

void insheet_type_field(insheet_types *t, size_t col, const insheet_field &f, bool dbl)
{
    insheet_type_text(t, col, f.text, f.len, dbl, f.text + sizeof f.text);
}

void insheet_type_text(insheet_types *t, size_t col, const char *p, int32_t len, bool dbl, const char *safe)
{
    if (len == 0 || is_missing_text(p, len)) return;
    t->widen(col + 1);
    type_text(&t->type[col], &t->longest[col], p, len, dbl, safe);
}

uint16_t insheet_storage_type(uint8_t type, int32_t longest)
{
    switch (type) {
    case IT_BYTE: return ST_BYTE;
    case IT_INT: return ST_INT;
    case IT_LONG: return ST_LONG;
    case IT_FLOAT: return ST_FLOAT;
    case IT_DOUBLE: return ST_DOUBLE;
    default: return static_cast<uint16_t>(std::clamp(longest, 1, static_cast<int32_t>(ST_STR_MAX)));
    }
}

int insheet_scan_lines(insheet_reader *r, int delim, int limit, bool dbl, size_t max_cols, insheet_scan *out,
                       insheet_scan *first)
{
    insheet_field f;
    insheet_line line;
    line.most = max_cols;
    bool on_first = first != nullptr;
    for (int64_t k = 0;; ++k) {
        if ((k & 1023) == 0) {
            if (interp_poll_break(winpoll.pollrate[0])) return 1;   // nothing on a worker thread
        }
        insheet_scan *into = on_first ? first : out;
        if (insheet_line_fast(r, delim, limit, &line)) {
            const size_t n = line.n;
            const size_t typed = std::min(n, max_cols);
            const char *safe = reinterpret_cast<const char *>(r->data + r->readable);
            insheet_types &t = into->types;
            for (size_t c = 0; c < typed; ++c) {
                const insheet_span &f = line.fields[c];
                if (f.len == 0 || is_missing_text(f.p, f.len)) continue;
                // Columns are known from the first that holds a value.
                if (c >= t.type.size()) t.widen(c + 1);
                type_text(&t.type[c], &t.longest[c], f.p, f.len, dbl, safe);
            }
            ++into->lines;
            if (static_cast<int64_t>(n) > into->columns) into->columns = static_cast<int64_t>(n);
            on_first = false;
            continue;
        }
        int64_t fields = 0;
        for (;;) {
            insheet_field_read(r, delim, limit, &f);
            if (fields == 0 && !f.any && f.eof) return 0;
            if (f.truncated) into->truncated = true;
            if (f.nul && into->nul_line == 0) into->nul_line = r->line;
            if (static_cast<size_t>(fields) < max_cols) insheet_type_field(&into->types, static_cast<size_t>(fields), f, dbl);
            ++fields;
            if (f.eol) break;
            if (static_cast<size_t>(fields) > max_cols) {
                // More variables than allowed: refused by the caller.
                into->columns = fields;
                return 0;
            }
            if ((fields & 1023) == 0 && interp_poll_break(winpoll.pollrate[0])) return 1;
        }
        ++into->lines;
        if (fields > into->columns) into->columns = fields;
        on_first = false;
    }
}
