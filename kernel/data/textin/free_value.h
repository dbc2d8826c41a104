// The value reader of free-format infile: values separated by blanks,
// tabs, commas or line ends, quoted with double or single quotes or not.
//
// One value: blanks, tabs and (out of comma mode) line ends are skipped;
// then the end of the file gives no value; a comma, or a line end in comma
// mode, gives an empty value; a double or single quote starts a quoted
// value, which ends at the same quote, a line end or the end of the file;
// anything else starts a value that ends at a blank, tab, comma, line end
// or the end. After the value the character that ended a quoted value is
// consumed, blanks and tabs are skipped, and a comma (which switches comma
// mode on for the rest of the file) or, in comma mode, a line end is
// consumed. Comma mode is off at the start.
//
// The reader is written once for any byte source with get() (the next
// character, 0 to 255, with CR LF and a lone CR given as a line feed, or
// -1 at the end), unget() (the last character comes again) and stop()
// (what is left reads as ended): the buffered file reader of serial
// reading and the in-memory chunks of reading on several threads read the
// same values.
//
// A value or a run of blanks of any length (a sparse file is gigabytes of
// NUL bytes in one value) is read in steps of FREE_POLL_STEP bytes, with
// Break polled after each; after Break the rest of the input reads as
// ended, and the caller sees the Break flag.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/data/store/label_bytes.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/break_poll.h"

// Bytes of one value, or of the blanks before it, between two polls for
// Break; also the longest run of a value looked through in one step.
constexpr int64_t FREE_POLL_STEP = 1 << 20;

// Polls for Break (nothing on a worker thread, which sees the flag the
// poll of the first thread set); after Break src's input reads as ended.
template <class Src>
inline bool free_value_broke(Src &src)
{
    if (!interp_poll_break(1)) return false;
    src.stop();
    return true;
}

// The value just read. buf[0] holds a double quote, the text follows from
// buf[1] and is NUL-terminated; text() is the text with the quote in front
// when the value was quoted (the quoted mark), raw() the text alone.
struct free_value {
    char *buf = nullptr;
    int64_t cap = 0;      // bytes of buf
    int64_t len = 0;      // bytes of text kept
    int64_t full = 0;     // bytes the value has in the file
    bool quoted = false;
    bool nul = false;     // a NUL byte is among the bytes kept (a binary value)
    bool failed = false;  // the buffer could not grow: what did not fit is lost
    free_value() = default;
    free_value(const free_value &) = delete;
    free_value &operator=(const free_value &) = delete;
    ~free_value() { std::free(buf); }
    const char *raw() const { return buf ? buf + 1 : ""; }
    const char *text() const { return buf ? (quoted ? buf : buf + 1) : ""; }
};

// The reading state of one file (or of one chunk of it).
struct free_state {
    bool comma_mode = false;
    bool pipe = false;   // a NUL byte ends a value's text; the value stays text
    int limit = 0;       // longest value kept (244 or 2,046), 0 for none
};

// The bytes that end a run of ordinary characters: of an unquoted value,
// of one in double and of one in single quotes.
struct free_stop_table {
    bool stop[256];
    bool operator[](uint8_t c) const { return stop[c]; }
};
constexpr free_stop_table free_stops(const char *ends)
{
    free_stop_table t{};
    t.stop[0] = t.stop[static_cast<uint8_t>('\r')] = t.stop[static_cast<uint8_t>('\n')] = true;
    for (const char *p = ends; *p; ++p) t.stop[static_cast<uint8_t>(*p)] = true;
    return t;
}
inline constexpr free_stop_table FREE_STOP_BARE = free_stops(" \t,");
inline constexpr free_stop_table FREE_STOP_DQ = free_stops("\"");
inline constexpr free_stop_table FREE_STOP_SQ = free_stops("'");

// Makes room for n bytes of text; false when memory is refused.
bool free_value_reserve(free_value &v, int64_t n);

// Step 1: skips to the first character of the next value and returns it
// (not consumed: the caller hands it to free_value_take), or -1 at the end.
template <class Src>
inline int free_value_start(Src &src, const free_state &st)
{
    for (int64_t n = 1;; ++n) {
        const int c = src.get();
        if (c == ' ' || c == '\t' || (c == '\n' && !st.comma_mode)) {
            if (n % FREE_POLL_STEP == 0 && free_value_broke(src)) return -1;
            continue;
        }
        return c;
    }
}

// Reads the value that begins with c (from free_value_start), keeping at
// most keep bytes of its text (and never more than the state's limit).
// The value is read to its end whatever is kept.
template <class Src>
inline void free_value_take(Src &src, free_state &st, int c, free_value &v, int64_t keep)
{
    v.len = 0;
    v.full = 0;
    v.quoted = false;
    v.nul = false;
    v.failed = false;
    int64_t lim = keep;
    if (st.limit > 0 && st.limit < lim) lim = st.limit;
    bool stopped = false;   // a NUL ended the text of a pipe value
    int64_t poll_at = FREE_POLL_STEP;
    auto poll = [&]() {
        if (v.full < poll_at) return;
        poll_at = v.full + FREE_POLL_STEP;
        free_value_broke(src);
    };
    // Runs of ordinary bytes are taken whole; the bytes in the tables (the
    // ends of a value, CR and NUL) one at a time.
    auto put_run = [&](const uint8_t *at, size_t k) {
        v.full += static_cast<int64_t>(k);
        poll();
        if (stopped || v.len >= lim) return;
        int64_t m = static_cast<int64_t>(k);
        if (m > lim - v.len) m = lim - v.len;
        if (v.len + m + 2 > v.cap && !free_value_reserve(v, v.len + m)) {
            v.failed = true;
            stopped = true;
            return;
        }
        std::memcpy(v.buf + 1 + v.len, at, static_cast<size_t>(m));
        v.len += m;
    };
    auto take_run = [&](const free_stop_table &stop) {
        const uint8_t *at;
        if (const size_t k = src.run(stop, &at)) {
            put_run(at, k);
            src.skip(k);
        }
    };
    auto put = [&](int ch) {
        ++v.full;
        poll();
        if (stopped || v.len >= lim) return;
        if (ch == 0) {
            if (st.pipe) {
                stopped = true;
                return;
            }
            v.nul = true;
        }
        if (v.len + 2 >= v.cap && !free_value_reserve(v, v.len + 1)) {
            v.failed = true;
            stopped = true;
            return;
        }
        v.buf[1 + v.len++] = static_cast<char>(ch);
    };
    if (c == ',' || c == '\n') {
        // An empty value; its comma or line end is consumed below.
        src.unget(c);
    } else if (c == '"' || c == '\'') {
        v.quoted = true;
        const free_stop_table &stop = c == '"' ? FREE_STOP_DQ : FREE_STOP_SQ;
        for (;;) {
            take_run(stop);
            const int d = src.get();
            if (d < 0 || d == c || d == '\n') break;
            put(d);
        }
    } else {
        put(c);
        for (;;) {
            take_run(FREE_STOP_BARE);
            const int d = src.get();
            if (d < 0) break;
            if (d == ' ' || d == '\t' || d == ',' || d == '\n') {
                src.unget(d);
                break;
            }
            put(d);
        }
    }
    int d;
    do d = src.get();
    while (d == ' ' || d == '\t');
    if (d == ',') st.comma_mode = true;
    else if (!(d == '\n' && st.comma_mode) && d >= 0) src.unget(d);
    if (v.buf || free_value_reserve(v, 0)) {
        v.buf[0] = '"';
        v.buf[1 + v.len] = '\0';
    } else {
        v.failed = true;
    }
}

// The buffered file reader as a source.
struct free_stream_src {
    text_reader *r;
    int held = -2;
    int get()
    {
        if (held != -2) {
            const int c = held;
            held = -2;
            return c;
        }
        return reader_next_char_crlf(r);
    }
    void unget(int c) { held = c; }
    // The bytes from the next on that are not in stop, as far as the buffer
    // holds them; skip() takes them.
    size_t run(const free_stop_table &stop, const uint8_t **at) const
    {
        if (held != -2 || r->left <= 0) return 0;
        const uint8_t *p = r->next, *q = p, *e = p + r->left;
        while (q < e && !stop[*q]) ++q;
        *at = p;
        return static_cast<size_t>(q - p);
    }
    void skip(size_t k)
    {
        r->next += k;
        r->left -= static_cast<int32_t>(k);
    }
    void stop()
    {
        held = -2;
        r->left = 0;
        r->at_end = 1;
    }
};

// Bytes in memory as a source; at() is where the character just taken
// begins.
struct free_span_src {
    const uint8_t *p;
    const uint8_t *end;
    const uint8_t *last = nullptr;
    int get()
    {
        last = p;
        if (p >= end) return -1;
        const int c = *p++;
        if (c != '\r') return c;
        if (p < end && *p == '\n') ++p;
        return '\n';
    }
    void unget(int) { p = last; }
    const uint8_t *at() const { return last; }
    size_t run(const free_stop_table &stop, const uint8_t **at_out) const
    {
        const uint8_t *q = p;
        const uint8_t *e = end - p > FREE_POLL_STEP ? p + FREE_POLL_STEP : end;
        while (q < e && !stop[*q]) ++q;
        *at_out = p;
        return static_cast<size_t>(q - p);
    }
    void skip(size_t k) { p += k; }
    void stop() { p = last = end; }
};

// The bytes that end an unquoted value, for values read in place.
const textin_stops &free_bare_stops();

// Reads the value that begins with c (from free_value_start on a span) in
// place when it is unquoted and holds no NUL byte: *text and *len are then
// its bytes in the span, whole (what a value reader keeps is the first
// min(len, keep, limit) of them), the bytes after it are taken as
// free_value_take takes them, and true is returned. Otherwise false and
// nothing more is read: free_value_take reads the value. stops is
// free_bare_stops().
[[gnu::always_inline]] inline bool free_value_in_place(free_span_src &src, free_state &st, int c, const textin_stops &stops,
                                const char **text, int64_t *len)
{
    if (c == ',' || c == '\n' || c == '"' || c == '\'' || c == 0) return false;
    const uint8_t *b = src.p - 1, *e = src.end;
    // A value longer than one step is left to the general reading, which
    // polls for Break as it goes.
    const uint8_t *look = e - src.p > FREE_POLL_STEP ? src.p + FREE_POLL_STEP : e;
    const uint8_t *p = textin_find_stop(stops, src.p, look);
    if (p == look && look < e) return false;
    if (p < e && *p == 0) return false;
    *text = reinterpret_cast<const char *>(b);
    *len = p - b;
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    if (p < e) {
        if (*p == ',') {
            st.comma_mode = true;
            ++p;
        } else if (st.comma_mode && (*p == '\n' || *p == '\r')) {
            p += *p == '\r' && p + 1 < e && p[1] == '\n' ? 2 : 1;
        }
    }
    src.p = p;
    return true;
}
