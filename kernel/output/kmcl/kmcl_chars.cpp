// Characters by name and code, line-drawing codes, the plain-text
// expansion of character names and text widths for graphs.
#include "kernel/output/kmcl/kmcl_chars.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstring>
#include <string>

#include "kernel/output/text/utf8_text.h"
#include "kernel/output/output_hooks.h"
#include "kernel/output/output_state.h"
#include "kernel/output/kmcl/kmcl_layout.h"
#include "kernel/output/kmcl/kmcl_stream.h"

// Turns character names and numeric codes into UTF-8 text or line-drawing pieces, and estimates or
// measures text widths for graphs. kmcl_char writes to a stream, whereas xlit_to_cp1252 expands
// names into a plain buffer; both rest on the same name table and code parsers. Rendered lines are
// read through their style runs, which tell line-drawing bytes and raised or lowered text from
// ordinary text. The code page converter is opened at first need and kept in this shared state, as
// is a failure to open it.
kmcl_chars_state kmcl_chars;

namespace {

// Names of characters: windows-1252 codes, the ASCII names and the
// line-drawing pieces.
struct char_name {
    const char *name;
    int code;      // windows-1252 code, or the ASCII character
    int line;      // line-drawing code (0 none)
    char ascii;    // plain-text form of a line-drawing piece
};

// An entry sets either code or line and leaves the other 0; readers test line first to choose
// between them. The ascii column has to agree with the mapping in kmcl_line_ascii.
const char_name char_names[] = {
    {"A'g", 192, 0, 0}, {"A'", 193, 0, 0}, {"A^", 194, 0, 0}, {"A~", 195, 0, 0}, {"A:", 196, 0, 0},
    {"C,", 199, 0, 0}, {"E'g", 200, 0, 0}, {"E'", 201, 0, 0}, {"E^", 202, 0, 0}, {"E:", 203, 0, 0},
    {"I'g", 204, 0, 0}, {"I'", 205, 0, 0}, {"I^", 206, 0, 0}, {"I:", 207, 0, 0}, {"N~", 209, 0, 0},
    {"O'g", 210, 0, 0}, {"O'", 211, 0, 0}, {"O^", 212, 0, 0}, {"O~", 213, 0, 0}, {"O:", 214, 0, 0},
    {"O/", 216, 0, 0}, {"U'g", 217, 0, 0}, {"U'", 218, 0, 0}, {"U^", 219, 0, 0}, {"U:", 220, 0, 0},
    {"Y'", 221, 0, 0}, {"a'g", 224, 0, 0}, {"a'", 225, 0, 0}, {"a^", 226, 0, 0}, {"a~", 227, 0, 0},
    {"a:", 228, 0, 0}, {"c,", 231, 0, 0}, {"e'g", 232, 0, 0}, {"e'", 233, 0, 0}, {"e^", 234, 0, 0},
    {"e:", 235, 0, 0}, {"i'g", 236, 0, 0}, {"i'", 237, 0, 0}, {"i^", 238, 0, 0}, {"i:", 239, 0, 0},
    {"n~", 241, 0, 0}, {"o'g", 242, 0, 0}, {"o'", 243, 0, 0}, {"o^", 244, 0, 0}, {"o~", 245, 0, 0},
    {"o:", 246, 0, 0}, {"o/", 248, 0, 0}, {"u'g", 249, 0, 0}, {"u'", 250, 0, 0}, {"u^", 251, 0, 0},
    {"u:", 252, 0, 0}, {"y'", 253, 0, 0}, {"y:", 255, 0, 0},
    {"AE", 198, 0, 0}, {"ae", 230, 0, 0}, {"ss", 223, 0, 0}, {"C=", 128, 0, 0}, {"L-", 163, 0, 0},
    {"Y=", 165, 0, 0}, {"r?", 191, 0, 0}, {"r!", 161, 0, 0},
    {"'g", '`', 0, 0}, {"$|", '$', 0, 0}, {"S|", '$', 0, 0},
    {"TT", 0, 1, '-'}, {"BT", 0, 2, '-'}, {"LT", 0, 3, '|'}, {"RT", 0, 4, '|'},
    {"BRC", 0, 5, '+'}, {"BLC", 0, 6, '+'}, {"TRC", 0, 7, '+'}, {"TLC", 0, 8, '+'},
    {"+", 0, '+', '+'}, {"-", 0, '-', '-'}, {"|", 0, '|', '|'},
};

// Comparing lengths first lets the name be an unterminated slice and keeps "A'" from matching
// "A'g". Case matters: "AE" and "ae" are different entries.
const char_name *find_name(const char *name, size_t len)
{
    for (const char_name &c : char_names)
        if (std::strlen(c.name) == len && std::memcmp(c.name, name, len) == 0)
            return &c;
    return nullptr;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "0x" and exactly two hexadecimal digits: the code, else -1.
int hex_code(const char *p, size_t len)
{
    if (len != 4 || p[0] != '0' || p[1] != 'x')
        return -1;
    int h = hex_digit(p[2]), l = hex_digit(p[3]);
    // For example "0xe9" gives 14 * 16 + 9 = 233.
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// Decimal digits only, 0 to 255: the code, else -1.
int dec_code(const char *p, size_t len)
{
    // Three digits at most keep v at or below 999, so it cannot overflow before the range check.
    if (len == 0 || len > 3)
        return -1;
    int v = 0;
    for (size_t i = 0; i < len; i++) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v <= 255 ? v : -1;
}

// Widths in hundredths of the font size.
const uint8_t ascii_widths[95] = {
    29, 33, 35, 54, 54, 87, 65, 29, 33, 33, 38, 57, 29, 33, 29, 29, 54, 54, 54, 54, 54, 54, 54, 54,
    54, 54, 29, 29, 57, 57, 57, 54, 95, 65, 65, 71, 71, 65, 61, 77, 71, 23, 50, 65, 54, 80, 69, 77,
    65, 77, 69, 65, 63, 69, 65, 95, 65, 65, 61, 28, 29, 28, 49, 54, 29, 53, 53, 49, 53, 53, 29, 53,
    53, 23, 24, 48, 24, 80, 53, 54, 54, 54, 33, 50, 28, 54, 49, 71, 47, 50, 48, 33, 31, 33, 57,
};
// Indexed by code minus 191, so its 65 entries end exactly at 255.
const uint8_t upper_191[65] = {
    54, 65, 65, 65, 65, 65, 65, 66, 71, 65, 65, 65, 65, 30, 30, 30, 30, 66, 69, 77, 77, 77,
    77, 77, 66, 77, 69, 69, 69, 69, 65, 66, 66, 53, 53, 53, 53, 53, 53, 53, 49, 53, 53, 53,
    53, 23, 23, 23, 23, 53, 53, 54, 54, 54, 54, 54, 53, 54, 54, 54, 54, 54, 50, 53, 50,
};

// Takes bytes below 128 only; the 95 table entries cover 32 to 126, and control codes get a flat
// 66.
int ascii_width(unsigned char b)
{
    if (b == 0)
        return 0;
    if (b < 32 || b == 127)
        return 66;
    return ascii_widths[b - 32];
}

// Expects 128 to 255, either a code point or a single byte of a longer UTF-8 sequence. For example
// 163 reads w[2], which is 54.
int upper_width(unsigned char b)
{
    if (b == 128)
        return 65;
    if (b <= 160)
        return 66;
    if (b <= 166) {
        static const uint8_t w[6] = {33, 49, 54, 53, 65, 23};
        return w[b - 161];
    }
    if (b <= 190)
        return 66;
    return upper_191[b - 191];
}

}  // namespace

// ---------------------------------------------------------------------------
// Code page

int kmcl_cp1252_to_utf8(int code, char out[4])
{
    // The result is the number of bytes written to out, without a terminator, or 0 on failure.
    // Code 233 becomes the two bytes C3 A9.
    if (code < 0 || code > 255)
        return 0;
    if (code < 128) {
        out[0] = (char)code;
        return 1;
    }
    // The failed flag stops a new attempt to open the converter on every call. ASCII codes have
    // already returned, so they work even without it.
    if (!kmcl_chars.cp1252 && !kmcl_chars.cp1252_failed) {
        UErrorCode err = U_ZERO_ERROR;
        UConverter *c = ucnv_open("windows-1252", &err);
        if (U_FAILURE(err) || !c)
            kmcl_chars.cp1252_failed = 1;
        else
            kmcl_chars.cp1252 = c;
    }
    if (!kmcl_chars.cp1252)
        return 0;
    UErrorCode err = U_ZERO_ERROR;
    char in = (char)code;
    UChar wide[4];
    int32_t nw = ucnv_toUChars((UConverter *)kmcl_chars.cp1252, wide, 4, &in, 1, &err);
    if (U_FAILURE(err) || nw <= 0)
        return 0;
    char buf[8];
    int32_t n8 = 0;
    // ICU calls do nothing when entered with a failure code, so err starts clean for each
    // conversion.
    err = U_ZERO_ERROR;
    u_strToUTF8(buf, (int32_t)sizeof buf, &n8, wide, nw, &err);
    // buf is larger than out, so the length must be checked before the copy.
    if (U_FAILURE(err) || n8 <= 0 || n8 > 4)
        return 0;
    std::memcpy(out, buf, (size_t)n8);
    return n8;
}

void kmcl_put_cp1252_char(kmcl_stream *s, int code, int selector)
{
    (void)selector;  // every caller names windows-1252, the system's character set
    char out[4];
    int n = kmcl_cp1252_to_utf8(code, out);
    // Without a conversion the raw byte is written, so the character still takes a place in the
    // output.
    if (n <= 0) {
        out[0] = (char)code;
        n = 1;
    }
    kmcl_text_run(s, out, n);
}

// Sets the line-drawing bit just for this character, then restores that bit alone and leaves the
// other style bits as they are. The bit is what later tells code 1, a tee, from an ordinary
// control byte.
void kmcl_line_char(kmcl_stream *s, int code)
{
    uint16_t saved = s->style & KMCL_ST_LINE;
    s->style |= KMCL_ST_LINE;
    kmcl_put_cp1252_char(s, code, KMCL_CP1252);
    s->style = (uint16_t)((s->style & ~KMCL_ST_LINE) | saved);
}

// Returns 0 once something is written and 1 when the argument is refused. Hexadecimal is tried
// first, then the brace tokens and names, and decimal last; "0xe9", "e'" and "233" all end as code
// 233.
int kmcl_char(kmcl_args *a, int)
{
    std::string tok = kmcl_args_next(a, ' ');
    if (tok.empty() || kmcl_args_rest_blank(a))
        return 1;
    kmcl_stream *s = a->stream;
    int code = hex_code(tok.data(), tok.size());
    if (code < 0) {
        // The brace tokens are not in the name table, so kmcl_char_name_table gives 0 for them and
        // xlit_to_cp1252 leaves such a directive as written.
        if (tok == "-(" || tok == ")-") {
            kmcl_text_run(s, tok == "-(" ? "{" : "}", 1);
            return 0;
        }
        if (const char_name *c = find_name(tok.data(), tok.size())) {
            if (c->line)
                kmcl_line_char(s, c->line);
            else
                kmcl_put_cp1252_char(s, c->code, KMCL_CP1252);
            return 0;
        }
        code = dec_code(tok.data(), tok.size());
        if (code < 0)
            return 1;
    }
    kmcl_put_cp1252_char(s, code, KMCL_CP1252);
    return 0;
}

// ---------------------------------------------------------------------------
// Rendered lines

int xlit_lookup(const uint8_t *runs, int position, uint16_t *style_out)
{
    // The first 16-bit value is the index of the last run, hence the loops up to and including n.
    // Runs start at byte 4 and take four bytes each: the style, then the end offset. A run starts
    // where the one before it ended.
    int n = kmcl_u16(runs);
    int start = 0;
    int found = -1;
    for (int i = 0; i <= n; i++) {
        int end = kmcl_u16(runs + 4 + 4 * i + 2);
        // An empty run never matches. With ends 5, 5 and 9, position 5 falls in the third run and
        // the result is 9.
        if (start == position && end > start) {
            found = i;
            break;
        }
        if (found < 0 && start <= position && position < end)
            found = i;
        start = end;
    }
    // A position outside the runs gives end 0 and style 0; kmcl_measure_text relies on this to
    // stop.
    if (found < 0) {
        if (style_out)
            *style_out = 0;
        return 0;
    }
    if (style_out)
        *style_out = kmcl_u16(runs + 4 + 4 * found);
    return kmcl_u16(runs + 4 + 4 * found + 2);
}

// Replaces one byte by one byte in place, so the run offsets stay valid. Bytes 1 to 8 are changed
// only inside line-drawing runs; '+', '-' and '|' are their own plain form already.
void kmcl_line_ascii(const uint8_t *runs, char *text)
{
    int n = kmcl_u16(runs);
    int start = 0;
    for (int i = 0; i <= n; i++) {
        uint16_t style = kmcl_u16(runs + 4 + 4 * i);
        int end = kmcl_u16(runs + 4 + 4 * i + 2);
        if (style & KMCL_ST_LINE) {
            for (int k = start; k < end; k++) {
                unsigned char b = (unsigned char)text[k];
                if (b == 1 || b == 2)
                    text[k] = '-';
                else if (b == 3 || b == 4)
                    text[k] = '|';
                else if (b >= 5 && b <= 8)
                    text[k] = '+';
            }
        }
        start = end;
    }
}

// ---------------------------------------------------------------------------
// Plain-text expansion

int kmcl_char_name_table(const char *name, int length)
{
    // 0 means no character, so "0x00" and "0" look the same as an unknown name. A line-drawing
    // name gives its plain form: "TLC" returns '+'.
    if (!name || length <= 0)
        return 0;
    size_t len = (size_t)length;
    int code = hex_code(name, len);
    if (code >= 0)
        return code;
    if (const char_name *c = find_name(name, len))
        return c->line ? c->ascii : c->code;
    code = dec_code(name, len);
    return code >= 1 ? code : 0;
}

// Despite the name, the result is UTF-8. Only {c ...} directives with a known name or code are
// replaced; other text is copied byte by byte. out needs XLIT_MAX + 1 bytes, the last for the
// terminator.
void xlit_to_cp1252(char *out, const char *text)
{
    size_t n = 0;
    const char *p = text;
    while (*p && n < (size_t)XLIT_MAX) {
        if (p[0] == '{' && p[1] == 'c' && p[2] == ' ') {
            const char *q = p + 2;
            while (*q == ' ')
                q++;
            const char *name = q;
            while (*q && *q != '}' && *q != '{')
                q++;
            // A directive cut off by the end of the text or by another '{' is not expanded.
            if (*q == '}') {
                const char *ne = q;
                while (ne > name && ne[-1] == ' ')
                    ne--;
                int code = 0;
                // The length counts from the blank after the c, so leading blanks use up part of
                // the limit. A longer name is not looked up; code stays 0 and the directive is
                // copied as text.
                if (ne - (p + 2) < 12)
                    code = kmcl_char_name_table(name, (int)(ne - name));
                if (code > 0) {
                    char u[4];
                    int k = 1;
                    if (code < 128) {
                        u[0] = (char)code;
                    } else {
                        k = kmcl_cp1252_to_utf8(code, u);
                        if (k <= 0)
                            break;
                    }
                    // A character that does not fit whole ends the output, so an expansion is
                    // never cut in the middle of its bytes.
                    if (n + (size_t)k > (size_t)XLIT_MAX)
                        break;
                    std::memcpy(out + n, u, (size_t)k);
                    n += (size_t)k;
                    p = q + 1;
                    continue;
                }
            }
        }
        out[n++] = *p++;
    }
    out[n] = 0;
}

// ---------------------------------------------------------------------------
// Widths for graphs

int kmcl_width_estimate(const char *text)
{
    // The sum is in hundredths of the font size: "AB" gives 65 + 65 = 130.
    if (!text)
        return 0;
    int64_t len = (int64_t)std::strlen(text);
    int sum = 0;
    int64_t i = 0;
    while (i < len) {
        unsigned char b = (unsigned char)text[i];
        if (b < 128) {
            sum += ascii_width(b);
            i++;
            continue;
        }
        int32_t cp = 0;
        int nb = 1;
        // A malformed sequence counts as 66 and moves on by at least one byte, so the loop always
        // ends.
        if (ustr_next_char(text + i, len - i, &cp, &nb) != 0) {
            sum += 66;
            i += nb > 0 ? nb : 1;
            continue;
        }
        if (cp <= 0xFF) {
            sum += upper_width((unsigned char)cp);
        } else {
            // Above 255 there is no table entry, so the bytes are charged one by one. The euro
            // sign, E2 82 AC, comes to 53 + 66 + 66 = 185.
            for (int k = 0; k < nb; k++)
                sum += upper_width((unsigned char)text[i + k]);
        }
        i += nb;
    }
    return sum;
}

namespace {
struct measure_copy {
    uint8_t line[KMCL_LINE_MAX];
    int have = 0;
};
// Keeps a copy of the latest finished line. If the text renders as several lines, the last one is
// the one measured.
int32_t copy_device(void *data, const void *line, int32_t event)
{
    if (event != KMCL_EV_LINE || !line)
        return 0;
    measure_copy *m = (measure_copy *)data;
    std::memcpy(m->line, line, (size_t)kmcl_line_size((const uint8_t *)line));
    m->have = 1;
    return 0;
}
}  // namespace

// The rendered line is measured with the graph window's fonts (the
// graphics' hook). Without them the built-in width table stands in for
// the fonts' advance widths, superscript and subscript runs at their
// reduced height (20 of 36 units).
double kmcl_measure_text(const char *text)
{
    kmcl_stream *m = kmcl_stream_new(1);
    if (!m)
        return 1.0;
    measure_copy d;
    m->line_width = 254;
    m->line_callback = copy_device;
    m->event_callback = copy_device;
    m->device_data = &d;
    kmcl_write(m, text, (int32_t)std::strlen(text));
    // The newline finishes the line, which makes the stream deliver it to copy_device.
    kmcl_write(m, "\n", 1);
    kmcl_stream_free(m);
    if (!d.have)
        return 0.0;
    double measured = 0;
    // A nonzero result from the hook falls through to the width table, just as a missing hook
    // does.
    if (output_hook.graph_text_width && output_hook.graph_text_width(d.line, &measured) == 0)
        return measured;
    const uint8_t *runs = kmcl_line_runs(d.line);
    const char *t = kmcl_line_text(d.line);
    int len = kmcl_line_text_length(d.line);
    double sum = 0;
    int pos = 0;
    while (pos < len) {
        uint16_t style = 0;
        int end = xlit_lookup(runs, pos, &style);
        // Without progress the loop would never end, so it stops when no run covers pos.
        if (end <= pos)
            break;
        std::string piece(t + pos, (size_t)(end - pos));
        double w = kmcl_width_estimate(piece.c_str()) * 36.0 / 100.0;
        // Only one of the two bits makes the run small; with both set it counts at full height.
        bool small = (style & (KMCL_ST_SUP | KMCL_ST_SUB)) && !((style & KMCL_ST_SUP) && (style & KMCL_ST_SUB));
        if (small)
            w = w * 20.0 / 36.0;
        sum += w;
        pos = end;
    }
    // Back from units of a 36-unit font to hundredths: "AB" is 46.8 units and returns 130, or 26
    // units and about 72 as a superscript.
    return sum / 36.0 * 100.0;
}

double kmcl_font_metrics(const char *text)
{
    if (!text)
        return 0;
    std::string expanded((size_t)XLIT_MAX + 1, '\0');
    xlit_to_cp1252(expanded.data(), text);
    // The estimate needs the expanded text, or "{c e'}" would count as six characters. Measuring
    // takes the original text, because the stream renders the directives itself.
    if (out_state.use_console_font_length || !out_state.graphexttext)
        return kmcl_width_estimate(expanded.c_str());
    return kmcl_measure_text(text);
}
