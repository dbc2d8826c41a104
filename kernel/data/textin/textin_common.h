// What the commands that read text data into a new dataset share (infile
// in free format and with dictionaries, infix, insheet, input): the note of
// the observations read, the end of a reading, the storing of string
// cells, and the whole input file as bytes cut into chunks that begin at
// line starts, for the readers that work on several threads.
#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_swap.h"
#include "kernel/data/store/gen_promote.h"

struct parse_ctx;

constexpr int64_t TEXTIN_STRL_MAX = 2000000000;   // the longest strL value
constexpr int TEXTIN_NUMBER_TEXT = 32000;         // bytes of a value read as a number

// The readers' tuning: a file is cut into chunks for several threads only
// when each chunk would hold more than chunk_min bytes.
struct textin_state {
    int64_t chunk_min = 1 << 20;
    int chunks_per_thread = 8;
};
extern textin_state textin_sys;

// "(N observation[s] read)" for the current number of observations, in the
// text style.
void note_obs_read();
// Plain text (braces shown) and KMCL in the text style.
void textin_text(const std::string &text);
void textin_kmcl(const std::string &kmcl);
// "Data over <limit> characters truncated", in bold.
void textin_truncation_note(int limit);


// Opens a file for one of the reading commands (cmd names it in messages):
// file_open's rules and messages (no messages with FOPEN_QUIET in flags),
// and also: a folder is refused as a file that could not be opened (603);
// a FIFO is waited for until a writer comes, and Break ends the wait
// (-1, nothing printed); a regular file that begins with the byte-order
// mark of UTF-16 or UTF-32 is refused (610), being in an encoding the
// readers do not read. The descriptor, or minus the return code.
int textin_open(char *name, int flags, const char *cmd);


// The end of a reading into a dataset that was empty: with observations
// the data-changed counter goes up; without any, unless keep_vars, every
// variable goes again, the interface's change counters go up and the data
// count as unchanged.
void textin_finish(bool keep_vars);

// Stores the bytes (bytes[len] is a NUL) into string cell (v, r): a str#
// keeps its width of the text up to the first NUL; a strL keeps them all,
// as a binary value when binary is set (an empty text leaves the cell
// empty). 0, or the strL store's code after its message.
int textin_put_string(dsa_store *s, int v, uint64_t r, const char *bytes, int64_t len, bool binary);

// The bytes [p, p + n) (no NUL among them) into the cell of a str#
// variable of type t: as many as fit, NUL-terminated when shorter than the
// cell.
inline void textin_put_str_span(char *cell, storage_type t, const char *p, size_t n)
{
    if (n < t) {
        std::memcpy(cell, p, n);
        cell[n] = '\0';
    } else {
        std::memcpy(cell, p, t);
    }
}

// A set of up to six bytes that end a run of ordinary bytes; the run is
// measured 16 bytes at a time where the processor has the instructions.
struct textin_stops {
    bool table[256] = {};
#if defined(__SSE2__)
    __m128i v[6];
#endif
};
void textin_stops_make(textin_stops *s, std::initializer_list<uint8_t> bytes);

// The first byte of [p, e) in the set, or e.
inline const uint8_t *textin_find_stop(const textin_stops &s, const uint8_t *p, const uint8_t *e)
{
#if defined(__SSE2__)
    while (e - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i m = _mm_or_si128(_mm_cmpeq_epi8(x, s.v[0]), _mm_cmpeq_epi8(x, s.v[1]));
        m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(x, s.v[2]), _mm_cmpeq_epi8(x, s.v[3])));
        m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(x, s.v[4]), _mm_cmpeq_epi8(x, s.v[5])));
        if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(m))) return p + __builtin_ctz(bits);
        p += 16;
    }
#endif
    while (p < e && !s.table[*p]) ++p;
    return p;
}

// Reads the ASCII digits that begin [q, e) into *v (v = v * 10^k + the k
// digits, modulo 2^64), sets *nonzero when one of them is not 0 and
// returns the end of the run. The bytes up to safe (at least e) may be
// looked at: eight at a time while they are there.
inline const char *textin_digits(const char *q, const char *e, const char *safe, uint64_t *v, bool *nonzero)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    static constexpr uint64_t pow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    while (safe - q >= 8 && q < e) {
        uint64_t x;
        std::memcpy(&x, q, 8);
        // Byte by byte: the digit's value, and its top bit set for a byte
        // that is no digit. A borrow or carry only reaches bytes after the
        // first that is no digit, which are not used.
        const uint64_t t = x - 0x3030303030303030ull;
        const uint64_t bad = (t | (t + 0x7676767676767676ull)) & 0x8080808080808080ull;
        size_t k = bad ? static_cast<size_t>(__builtin_ctzll(bad)) >> 3 : 8;
        if (k > static_cast<size_t>(e - q)) k = static_cast<size_t>(e - q);
        if (k == 0) return q;
        // The k digits as the last of eight, behind zeros, then their value.
        uint64_t d = k == 8 ? t : t << (8 * (8 - k));
        if (d) *nonzero = true;
        d = d * 10 + (d >> 8);
        d = (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
        *v = *v * pow10[k] + d;
        q += k;
        if (k < 8) return q;
    }
#endif
    for (; q < e && static_cast<unsigned>(*q - '0') < 10; ++q) {
        if (*q != '0') *nonzero = true;
        *v = *v * 10 + static_cast<uint64_t>(*q - '0');
    }
    return q;
}

// The correctly rounded double of v * 10^power (v above 2^53, power from
// -22 to 22) where the processor's extended doubles (64 bits of mantissa)
// make it cheap: v and 10^power are exact there, their one product or
// quotient is the exact value rounded once, and its rounding to a double is
// the exact value's rounding unless the extended result lies just on the
// midpoint between two doubles (the exact value may then lie on either side
// of it). False, nothing written, in that case and where there are no such
// extended doubles (or they are set to round otherwise).
[[gnu::always_inline]] inline bool textin_wide_decimal(uint64_t v, int64_t power, double *out)
{
#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
    static constexpr long double pow10[23] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                              1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                              1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L};
    // Only with the control word's 64-bit precision and rounding to nearest.
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    if ((cw & 0xF00) != 0x300) return false;
    const long double w = static_cast<long double>(v);
    const long double r = power < 0 ? w / pow10[-power] : w * pow10[power];
    // The 64 bits of the mantissa, the leading one included: the 11 below a
    // double's 53 are 0x400 at a midpoint.
    uint64_t m;
    std::memcpy(&m, &r, sizeof m);
    if ((m & 0x7FF) == 0x400) return false;
    *out = static_cast<double>(r);
    return true;
#else
    (void)v;
    (void)power;
    (void)out;
    return false;
#endif
}

// The end of the run of ASCII digits that begins [q, e), as textin_digits
// finds it, without their value (the compiler drops the unused value);
// sets *nonzero when one of them is not 0.
inline const char *textin_digit_run(const char *q, const char *e, const char *safe, bool *nonzero)
{
    uint64_t v = 0;
    return textin_digits(q, e, safe, &v, nonzero);
}

// The value of a number in its common form, read in place from the bytes
// [p, p + n): an optional sign, digits with an optional point and an
// optional e or E exponent, nothing else. Up to 18 digits without a point
// or an exponent are an exact integer; the rest is the correctly rounded
// double of the decimal (from_chars'). False (nothing written) for any
// other text and for a value out of the range of doubles: the full reading
// of numbers then decides. Where it gives a value, the full reading gives
// the same. The bytes up to safe (at least p + n; null for p + n) may be
// looked at.
bool textin_plain_number_slow(const char *p, size_t n, double *out);
[[gnu::always_inline]] inline bool textin_plain_number(const char *p, size_t n, double *out, const char *safe = nullptr)
{
    // Powers of ten that doubles hold exactly.
    static constexpr double pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char *q = p, *e = p + n;
    if (!safe) safe = e;
    bool negative = false, nonzero = false;
    if (q < e && (*q == '+' || *q == '-')) negative = *q++ == '-';
    const char *digits = q;
    uint64_t v = 0;
    q = textin_digits(q, e, safe, &v, &nonzero);
    const int64_t whole = q - digits;
    if (q == e) {
        if (whole > 0 && whole <= 18) {
            *out = negative ? -static_cast<double>(v) : static_cast<double>(v);
            return true;
        }
        return textin_plain_number_slow(p, n, out);
    }
    // A decimal of at most 19 digits, with a point, an exponent or both,
    // whose digits make an integer of at most 2^53 and whose power of ten
    // is at most 22 away from 0: the integer and the power are two exact
    // doubles, and their product or quotient is the correctly rounded value.
    if (whole > 19) return textin_plain_number_slow(p, n, out);
    int64_t places = 0;
    if (*q == '.') {
        const char *frac = ++q;
        q = textin_digits(q, e, safe, &v, &nonzero);
        places = q - frac;
    }
    if (whole + places > 19 || whole + places == 0) return textin_plain_number_slow(p, n, out);
    int64_t power = -places;
    if (q < e && (*q == 'e' || *q == 'E')) {
        ++q;
        bool down = false;
        if (q < e && (*q == '+' || *q == '-')) down = *q++ == '-';
        const char *exp_digits = q;
        int64_t k = 0;
        while (q < e && static_cast<unsigned>(*q - '0') < 10 && q - exp_digits < 6) k = k * 10 + (*q++ - '0');
        if (q == exp_digits) return textin_plain_number_slow(p, n, out);
        power += down ? -k : k;
    }
    if (q != e || power < -22 || power > 22) return textin_plain_number_slow(p, n, out);
    if (v > (uint64_t{1} << 53)) {
        if (!textin_wide_decimal(v, power, out)) return textin_plain_number_slow(p, n, out);
        if (negative) *out = -*out;
        return true;
    }
    const double x = power < 0 ? static_cast<double>(v) / pow10[-power] : static_cast<double>(v) * pow10[power];
    *out = negative ? -x : x;
    return true;
}

// The number of the bytes [p, p + n) (no NUL among them) as the full
// reading of numbers gives it (missing values too when allow_missing):
// false with *out set, true when the text is no number. The bytes up to
// safe (null for p + n) may be looked at.
bool textin_number_text_full(const char *p, size_t n, double *out, bool allow_missing);
inline bool textin_number_text(const char *p, size_t n, double *out, bool allow_missing, const char *safe = nullptr)
{
    if (textin_plain_number(p, n, out, safe)) return false;
    return textin_number_text_full(p, n, out, allow_missing);
}

// Stores x into the numeric cell of type t as dsa_put_number_at does,
// the common cases (a double, and a float in the range of normal floats)
// without a call.
inline void textin_put_number(char *cell, storage_type t, double x)
{
    if (t == ST_DOUBLE) {
        std::memcpy(cell, &x, sizeof x);
        return;
    }
    if (t == ST_FLOAT) {
        uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        const unsigned e = static_cast<unsigned>((b >> 52) & 0x7FF);
        if (e >= 0x380 && e < 0x47E) {
            const float f = static_cast<float>(x);
            std::memcpy(cell, &f, sizeof f);
            return;
        }
    }
    dsa_put_number_at(cell, t, x);
}

// When the text [p, p + n) is an integer of up to 18 digits with an
// optional sign, and t is an integer type that holds its value as an
// ordinary value, stores it into the cell (what the conversion of its
// exact double gives) and returns true; otherwise false, nothing written
// (a value at or beyond a type's power of two, or above its largest
// ordinary value, is missing there and goes the general way). The bytes
// up to safe (null for p + n) may be looked at.
inline bool textin_put_plain_integer(char *cell, storage_type t, const char *p, size_t n, const char *safe)
{
    if (t != ST_BYTE && t != ST_INT && t != ST_LONG) return false;
    const char *q = p, *e = p + n;
    if (q == e) return false;
    bool negative = false, nonzero = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    const char *digits = q;
    uint64_t v = 0;
    q = textin_digits(q, e, safe ? safe : e, &v, &nonzero);
    if (q != e || q == digits || q - digits > 18) return false;
    const int64_t x = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    if (t == ST_BYTE) {
        if (x <= -128 || x > 100) return false;
        const int8_t y = static_cast<int8_t>(x);
        std::memcpy(cell, &y, sizeof y);
    } else if (t == ST_INT) {
        if (x <= -32768 || x > 32740) return false;
        const int16_t y = static_cast<int16_t>(x);
        std::memcpy(cell, &y, sizeof y);
    } else {
        if (x <= -2147483648LL || x > 2147483620LL) return false;
        const int32_t y = static_cast<int32_t>(x);
        std::memcpy(cell, &y, sizeof y);
    }
    return true;
}

// The whole input file as bytes: mapped when the descriptor is a regular
// file, else read to its end into memory. Released when it goes, also
// when refused memory ends a reading.
struct textin_bytes {
    const uint8_t *data = nullptr;
    size_t size = 0;
    bool mapped = false;
    std::vector<uint8_t> copy;
    textin_bytes() = default;
    textin_bytes(const textin_bytes &) = delete;
    textin_bytes &operator=(const textin_bytes &) = delete;
    ~textin_bytes();
};
// 0, 691 when a read fails, or 1 after Break (nothing printed). With
// squeeze > 0 a file that is no regular file keeps, of every stretch of
// bytes between two of the bytes a field reading stops at (a double quote,
// CR, LF, tab, comma and the byte delim), at most squeeze of its leading
// blanks and squeeze of the bytes after them: a reader that keeps fewer
// than squeeze characters of a field reads the same fields, and an endless
// line costs no memory.
int textin_bytes_load(int fd, textin_bytes *in, int64_t squeeze = 0, int delim = 0);
void textin_bytes_release(textin_bytes *in);
// Lets the mapping of a file give back its pages of [begin, end) that
// hold nothing but those bytes (they are read again from the file should
// they be looked at), so that the threads that read the chunks share the
// work of the release; nothing for a copy in memory.
void textin_bytes_done(const textin_bytes *in, size_t begin, size_t end);

// Cuts [begin, end) into at most `chunks` ranges that begin at line starts
// (after a line feed); with quotes, only where the double quotes before
// the line feed are even in number, so that no chunk begins inside a
// quoted text. Returns the starts of the ranges, the first being begin,
// followed by end. The counting runs on `threads` threads. With
// assume_closed the quotes before each place where a range is looked for
// are taken to be even in number without counting them: a range then
// begins inside a quoted text exactly when the reading of the range before
// it ends inside quotes, and the caller checks that.
std::vector<size_t> textin_line_chunks(const uint8_t *data, size_t begin, size_t end, int chunks, int threads,
                                       bool quotes, bool assume_closed = false);

// The plan of a reading on several threads: the number of chunks and
// threads for size bytes (1 and 1 when the file is small or one processor
// is set). There are several chunks per thread, each over chunk_min bytes.
void textin_plan(size_t size, int *chunks, int *threads);

// Runs body(k, arg) for k = 0 .. n - 1 on `threads` threads, each thread
// taking the next chunk nobody has taken yet, so that a thread that gets
// less of the processors leaves more of the chunks to the others. What a
// chunk does must depend on k only.
void textin_run_chunks(int64_t n, int threads, void (*body)(int64_t k, void *arg), void *arg);

// The one character of a delimiter() argument as typed, quoted or not
// (blanks around it dropped); 0 when the text is not one character.
int text_delimiter_char(const char *raw);
