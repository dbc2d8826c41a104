// Help-text layout: argument cursor, measuring, the rendered line record
// and the layout directives.
#include "kernel/output/kmcl/kmcl_layout.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/output_hooks.h"
#include "kernel/output/output_state.h"

// ---------------------------------------------------------------------------
// Argument cursor

static const char *empty_token(kmcl_args *a)
{
    // An empty token with the cursor at the end reports both "no more arguments" and a malformed
    // or overlong one; callers see the same result for either.
    a->stream->argument_buffer[0] = 0;
    a->pos = a->end;
    return a->stream->argument_buffer;
}

// Copies a token into the stream's one argument buffer, so the next token read overwrites it and a
// caller must finish with it or copy it first. With lead_quote a '"' is put in front, which keeps
// quoted text apart from bare text: a quoted 12 is not taken as a number and a quoted ":" does not
// open the text part.
static const char *set_token(kmcl_args *a, const char *from, size_t len, bool lead_quote)
{
    size_t total = len + (lead_quote ? 1 : 0);
    // The limit counts the added quote: 254 bare bytes fit, but just 253 quoted ones.
    if (total >= 255)
        return empty_token(a);
    char *buf = a->stream->argument_buffer;
    size_t k = 0;
    if (lead_quote)
        buf[k++] = '"';
    std::memcpy(buf + k, from, len);
    buf[total] = 0;
    return buf;
}

// Returns the next token after skipping blanks: a quoted string, the separator by itself, or a
// word that ends before a blank or the separator. With ":" as separator, " 5:x" yields "5", ":"
// and "x" in turn. With " " as separator a ":" is an ordinary letter of the word.
const char *kmcl_args_next(kmcl_args *a, char separator)
{
    const char *p = a->pos, *e = a->end;
    while (p < e && *p == ' ')
        p++;
    if (p >= e)
        return empty_token(a);
    if (*p == '"') {
        const char *q = p + 1;
        while (q < e && *q != '"')
            q++;
        if (q >= e)
            return empty_token(a);
        const char *t = set_token(a, p + 1, (size_t)(q - p - 1), true);
        // set_token moves the cursor to the end when the token is too long; advancing past the
        // quote then would undo that signal.
        if (a->pos != a->end)
            a->pos = q + 1;
        return t;
    }
    if (*p == '`' && p + 1 < e && p[1] == '"') {
        // Compound quotes nest: `" ... `" ... "' ... "'
        int level = 0;
        const char *q = p;
        while (q + 1 < e) {
            if (q[0] == '`' && q[1] == '"') {
                level++;
                q += 2;
            } else if (q[0] == '"' && q[1] == '\'') {
                // The closing pair that brings the level back to 0 is not skipped, so q marks
                // where the content ends. Inner quote pairs remain part of the token.
                if (--level == 0)
                    break;
                q += 2;
            } else {
                q++;
            }
        }
        if (level != 0 || q + 1 >= e)
            return empty_token(a);
        const char *t = set_token(a, p + 2, (size_t)(q - p - 2), true);
        if (a->pos != a->end)
            a->pos = q + 2;
        return t;
    }
    if (separator != ' ' && *p == separator) {
        // The separator is consumed as a one-byte token, which is how arg_colon recognises the
        // start of the text part.
        a->pos = p + 1;
        return set_token(a, p, 1, false);
    }
    const char *q = p;
    while (q < e && *q != ' ' && *q != separator)
        q++;
    const char *t = set_token(a, p, (size_t)(q - p), false);
    if (a->pos != a->end || t[0])
        a->pos = q;
    return t;
}

// Reads a link target, which may contain blanks: an unquoted one runs up to the ":", and the
// cursor stops on that ":" for the caller. A quoted one goes through kmcl_args_next and comes back
// without the marking quote.
const char *kmcl_args_target(kmcl_args *a)
{
    const char *p = a->pos, *e = a->end;
    while (p < e && *p == ' ')
        p++;
    if (p < e && (*p == '"' || (*p == '`' && p + 1 < e && p[1] == '"'))) {
        const char *t = kmcl_args_next(a, ':');
        return t[0] == '"' ? t + 1 : t;
    }
    const char *q = p;
    while (q < e && *q != ':')
        q++;
    if (q - p >= 255)
        return empty_token(a);
    a->pos = q;
    return set_token(a, p, (size_t)(q - p), false);
}

// Read the result against the name: true means that a non-blank byte is still left, false that the
// rest is blank or empty. Callers therefore return 1, refusing the directive, when it is true.
bool kmcl_args_rest_blank(const kmcl_args *a)
{
    for (const char *p = a->pos; p < a->end; p++)
        if (*p != ' ')
            return true;
    return false;
}

// Same sense as kmcl_args_rest_blank: true means that unwanted arguments were given.
bool kmcl_args_none(const kmcl_args *a) { return kmcl_args_rest_blank(a); }

// Reads a number: 0 with the value, 1 when no number follows (the end or a
// ":"), -1 when the token is not a number (the position is unchanged in
// both cases).
static int arg_number(kmcl_args *a, bool allow_sign, long *value)
{
    const char *save = a->pos;
    const char *t = kmcl_args_next(a, ':');
    // Putting the position back leaves the ":" for arg_colon, so a directive with optional numbers
    // can go straight on to its text.
    if (!t[0] || (t[0] == ':' && !t[1])) {
        a->pos = save;
        return 1;
    }
    const char *p = t;
    bool neg = false;
    if (allow_sign && (*p == '-' || *p == '+')) {
        neg = *p == '-';
        p++;
    }
    if (!*p) {
        a->pos = save;
        return -1;
    }
    long v = 0;
    for (; *p; p++) {
        if (*p < '0' || *p > '9') {
            a->pos = save;
            return -1;
        }
        // Further digits are dropped once nine significant ones are held, so v stays below
        // 1000000000 and cannot overflow a 32-bit long, yet is still far above the 255 and 999
        // limits the callers test.
        if (v < 100000000)
            v = v * 10 + (*p - '0');
    }
    *value = neg ? -v : v;
    return 0;
}

// The ":" that opens the text part; true when it is next.
static bool arg_colon(kmcl_args *a)
{
    // The token is consumed even if it is not a ":"; callers give up on the directive in that
    // case, so the lost position does not matter.
    const char *t = kmcl_args_next(a, ':');
    return t[0] == ':' && !t[1];
}

// ---------------------------------------------------------------------------
// Writing helpers

static void put(kmcl_stream *s, const char *fmt, ...)
{
    // The formatted text goes through kmcl_process and is interpreted, which is how the functions
    // below issue directives such as {space 20} themselves. Output is cut at 511 bytes.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n > 0)
        kmcl_process(s, buf, n < (int)sizeof buf ? n : (int)sizeof buf - 1);
}

static void put_text(kmcl_stream *s, const char *p, const char *e)
{
    if (e > p)
        kmcl_process(s, p, (int32_t)(e - p));
}

// n copies of a byte as one plain text run, with extra style bits.
static void plain_run(kmcl_stream *s, char c, int n, uint16_t bits = 0)
{
    // Callers rely on a zero or negative count writing nothing, and pass differences such as
    // target minus current column without testing them.
    if (n <= 0)
        return;
    std::string run((size_t)n, c);
    uint16_t saved = s->style;
    s->style |= bits;
    kmcl_text_run(s, run.data(), n);
    // Puts back just the bits this call added; a bit that was already set before stays set.
    s->style = (uint16_t)((s->style & ~bits) | (saved & bits));
}

static int column(const kmcl_stream *s) { return kmcl_line_column(s); }

// Break asked for while text is repeated: a Break typed arrives through
// the pump, so it is let in first.
static bool break_requested()
{
    output_hook.pump_pending(5);
    return out_state.break_flag != 0;
}

// ---------------------------------------------------------------------------
// Measuring

namespace {
struct measure_data {
    int sum = 0;
    int first_word = 0;
};
}  // namespace

// Adds up the widths of the lines that the scratch stream delivers, so text that wraps there is
// still measured in full. Other events arrive through the same function and are ignored.
static int32_t width_device(void *data, const void *line, int32_t event)
{
    if (event != KMCL_EV_LINE || !line)
        return 0;
    const uint8_t *rec = (const uint8_t *)line;
    ((measure_data *)data)->sum += kmcl_width(kmcl_line_text(rec), kmcl_line_text_length(rec));
    return 0;
}

// Measures up to the first blank of a delivered line; a line that begins with a blank gives 0.
static int32_t first_word_device(void *data, const void *line, int32_t event)
{
    if (event != KMCL_EV_LINE || !line)
        return 0;
    const uint8_t *rec = (const uint8_t *)line;
    const char *t = kmcl_line_text(rec);
    int len = kmcl_line_text_length(rec);
    int k = 0;
    while (k < len && t[k] != ' ')
        k++;
    ((measure_data *)data)->first_word = kmcl_width(t, k);
    return 0;
}

// Renders the text on a scratch stream whose lines go to dev instead of the real output, so
// directives in the text are carried out and the width is that of the result, not of the source.
static int measure(const char *text, const char *end, int graph_flag, kmcl_device_fn dev, bool first)
{
    kmcl_stream *m = kmcl_stream_new(graph_flag);
    // Without a scratch stream the byte count serves as the estimate, directives included.
    if (!m)
        return (int)(end - text);
    measure_data d;
    m->line_width = 254;
    m->line_callback = dev;
    m->event_callback = dev;
    m->device_data = &d;
    kmcl_write(m, text, (int32_t)(end - text));
    // The newline completes the last line, since dev is not given a line until it is finished.
    kmcl_write(m, "\n", 1);
    kmcl_stream_free(m);
    return first ? d.first_word : d.sum;
}

// Text without a "{" holds no directives, so it is measured directly and the cost of a scratch
// stream is saved.
int kmcl_text_width(const char *text, const char *end, int graph_flag)
{
    if (!text || end <= text)
        return 0;
    if (!std::memchr(text, '{', (size_t)(end - text)))
        return kmcl_width(text, (int32_t)(end - text));
    return measure(text, end, graph_flag, width_device, false);
}

int kmcl_first_word_width(const char *text, const char *end)
{
    if (!text || end <= text)
        return 0;
    return measure(text, end, 0, first_word_device, true);
}

// ---------------------------------------------------------------------------
// The rendered line record

static void put16(uint8_t *p, int v)
{
    // Low byte first, whatever the machine's own order. Bits above the lower 16 are dropped.
    p[0] = (uint8_t)(v & 0xFF);
    p[1] = (uint8_t)((v >> 8) & 0xFF);
}

// Packs the current line into rec: a 12-byte header with the size and the offsets, then links,
// markers, faces, text and the style runs. rec must have room for the whole size, which is
// returned and also stored at offset 0. Five bytes of text with no links, markers or faces give
// offsets 14, 15 and 16, runs at 24 and, with one run, a size of 37.
int kmcl_render_line(const kmcl_stream *s, uint8_t *rec)
{
    int link_size = s->link_end + 2;
    int marker_off = 12 + link_size;
    int face_off = marker_off + s->marker_end + 1;
    int text_off = face_off + s->face_end + 1;
    int text_len = s->line_length;
    // Rounds to the next multiple of 8 strictly above the text's end: 21 gives 24, and 24 gives
    // 32. At least one zero byte thus follows the text and ends it as a string.
    int runs_off = ((text_off + text_len) / 8 + 1) * 8;
    int n = s->runs[0];
    int size = runs_off + 4 * n + 9;
    // The gaps between the blocks are never written below; their zero bytes are the terminators of
    // the links, markers, faces and text.
    std::memset(rec, 0, (size_t)size);
    put16(rec, size);
    put16(rec + 2, marker_off);
    put16(rec + 4, face_off);
    put16(rec + 6, text_off);
    put16(rec + 8, runs_off);
    rec[10] = (s->mode == KMCL_MODE_PARA && s->paragraph_lines > 1) ? 1 : 0;
    rec[11] = (uint8_t)((text_len + 1) & 0xFF);  // 0 for a line of 255 bytes
    std::memcpy(rec + 12, s->links, (size_t)s->link_end);
    std::memcpy(rec + marker_off, s->markers, (size_t)s->marker_end);
    std::memcpy(rec + face_off, s->faces, (size_t)s->face_end);
    std::memcpy(rec + text_off, s->line_text, (size_t)text_len);
    uint8_t *r = rec + runs_off;
    // Copies the count, the word after it and n + 1 pairs, 8 + 4n bytes in all, which leaves the
    // last byte of the record zero.
    for (int i = 0; i < 2 + 2 * (n + 1); i++)
        put16(r + 2 * i, s->runs[i]);
    return size;
}

// ---------------------------------------------------------------------------
// Paragraphs

int kmcl_set_paragraph(kmcl_stream *s, int first, int rest, int right, int width)
{
    if (first < 0 || rest < 0 || right < 0 || width < 0 || first > 255 || rest > 255)
        return 1;
    // Width 0 keeps the stream's current width; any other is held within 40 to 255, so 30 becomes
    // 40 and the indents can then be at most 20.
    int e = width == 0 ? s->line_width : width < 40 ? 40 : width > 255 ? 255 : width;
    int rest2 = rest < e - 20 ? rest : e - 20;
    int first2 = first < e - 20 ? first : e - 20;
    // What the larger indent and the 20 text columns leave over for the right margin. At width 80
    // with indents 4 and 8 that is 52, so a margin of 60 would be cut to 52.
    int room = e - (first2 > rest2 ? first2 : rest2) - 20;
    if (room < 0)
        room = 0;
    int right2 = right < room ? right : room;

    // Markers and faces written just before the directive stay on the
    // paragraph's first line.
    bool keep = s->line_empty;
    char markers[KMCL_MARKERS_SIZE], faces[KMCL_FACES_SIZE], face[255], prev[255];
    int marker_end = s->marker_end, face_end = s->face_end;
    if (keep) {
        std::memcpy(markers, s->markers, (size_t)marker_end);
        std::memcpy(faces, s->faces, (size_t)face_end);
        std::memcpy(face, s->face, sizeof face);
        std::memcpy(prev, s->previous_face, sizeof prev);
    }
    // Going through line mode closes a paragraph still open with its old indents; the new ones are
    // stored before paragraph mode is entered again.
    kmcl_set_mode(s, KMCL_MODE_LINES);
    s->first_indent = first2;
    s->next_indent = rest2;
    kmcl_set_mode(s, KMCL_MODE_PARA);
    if (width != 0)
        s->line_width = e;
    // The margin is taken off line_width itself, so code that fills up to the line's end needs no
    // separate margin.
    s->line_width -= right2;
    if (keep) {
        std::memcpy(s->markers, markers, (size_t)marker_end);
        s->marker_end = marker_end;
        std::memcpy(s->faces, faces, (size_t)face_end);
        s->face_end = face_end;
        std::memcpy(s->face, face, sizeof face);
        std::memcpy(s->previous_face, prev, sizeof prev);
    }
    return 0;
}

// Takes up to four numbers: first indent, later indent, right margin and width. Missing ones stay
// 0, so {p 4 8 2} keeps the current width. Text after a ":" is not accepted, as the paragraph's
// text follows the directive.
int kmcl_dir_p(kmcl_args *a, int)
{
    if (a->stream->depth != 1)
        return 1;
    long v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; i++) {
        int r = arg_number(a, false, &v[i]);
        if (r < 0)
            return 1;
        if (r == 1)
            break;
    }
    if (kmcl_args_rest_blank(a))
        return 1;
    return kmcl_set_paragraph(a->stream, (int)v[0], (int)v[1], (int)v[2], (int)v[3]);
}

int kmcl_dir_preset(kmcl_args *a, int which)
{
    // First-line and later indents, indexed by the arg in the vocabulary. {phang} is row 2, {4,
    // 8}: the first line starts at 4 and the rest hang at 8. The right margin is 2 for all rows.
    static const int presets[8][2] = {{4, 4}, {4, 13}, {4, 8}, {8, 8}, {8, 12}, {12, 12}, {12, 16}, {16, 16}};
    if (a->stream->depth != 1 || kmcl_args_none(a))
        return 1;
    return kmcl_set_paragraph(a->stream, presets[which][0], presets[which][1], 2, 0);
}

// ---------------------------------------------------------------------------
// Two-column tables

int kmcl_dir_p2colset(kmcl_args *a, int)
{
    long v[4];
    for (int i = 0; i < 4; i++)
        if (arg_number(a, false, &v[i]) != 0)
            return 1;
    long e = 0;
    int r = arg_number(a, true, &e);
    if (r < 0 || kmcl_args_rest_blank(a))
        return 1;
    // Columns count from 1, so 0 is read as 1. The fourth number is a margin, not a column, and
    // may be 0.
    for (int i = 0; i < 3; i++) {
        if (v[i] == 0)
            v[i] = 1;
        if (v[i] > 255)
            return 1;
    }
    if (v[0] >= v[1])
        return 1;
    // Keeps the dented start, column 1 plus the offset, at 1 or more: with column 5 an offset of
    // -4 is accepted and -5 refused.
    if (r == 0 && e < 0 && -e >= v[0])
        return 1;
    int32_t *c = a->stream->p2col;
    c[0] = (int32_t)v[0];
    c[1] = (int32_t)v[1];
    c[2] = (int32_t)v[2];
    c[3] = (int32_t)v[3];
    if (r == 0)
        c[4] = (int32_t)e;
    return 0;
}

int kmcl_dir_p2colreset(kmcl_args *a, int)
{
    if (kmcl_args_none(a))
        return 1;
    static const int32_t defaults[5] = {1, 31, 35, 0, 2};
    std::memcpy(a->stream->p2col, defaults, sizeof defaults);
    return 0;
}

// The second half of a two-column row: the first column's text, then
// blanks to column 2 or a line break.
static int p2col_row(kmcl_args *a, int first, int rest, int right, int col2)
{
    kmcl_stream *s = a->stream;
    const char *text = a->pos, *end = a->end;
    if (kmcl_set_paragraph(s, first, rest, right, 0) != 0)
        return 1;
    put_text(s, text, end);
    // The last word is still held back for wrapping; it must be placed first or column() would not
    // count it.
    if (s->mode == KMCL_MODE_PARA)
        kmcl_finish_word(s);
    // With column 2 at 31 and ten columns of text, k is 20 blanks. If the text already reaches
    // column 2, the break starts a new line at the continuation indent instead.
    int k = (col2 - 1) - column(s);
    if (k > 0)
        put(s, "{space %d}", k);
    else
        put(s, "{break}");
    // The second column starts a cell: no separator before its first word.
    s->word_break_kind = 2;
    s->blanks_seen = 0;
    return 0;
}

// Uses the stored layout, or four numbers given for this row alone, which are checked as in
// kmcl_dir_p2colset but not stored. Giving some of the four is refused.
int kmcl_dir_p2col(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (s->depth != 1)
        return 1;
    long v[4] = {s->p2col[0], s->p2col[1], s->p2col[2], s->p2col[3]};
    long first;
    int r = arg_number(a, false, &first);
    if (r < 0)
        return 1;
    if (r == 0) {
        v[0] = first;
        for (int i = 1; i < 4; i++)
            if (arg_number(a, false, &v[i]) != 0)
                return 1;
        for (int i = 0; i < 3; i++) {
            if (v[i] == 0)
                v[i] = 1;
            if (v[i] > 255)
                return 1;
        }
        if (v[0] >= v[1])
            return 1;
    }
    if (!arg_colon(a))
        return 1;
    return p2col_row(a, (int)v[0] - 1, (int)v[2] - 1, (int)v[3], (int)v[1]);
}

int kmcl_dir_p2coldent(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (s->depth != 1 || !arg_colon(a))
        return 1;
    const int32_t *c = s->p2col;
    return p2col_row(a, c[0] + c[4] - 1, c[2] - 1, c[3], c[1]);
}

// Draws a rule between the table's margins, with left and right added to the stored ones. With the
// reset layout, left 2 and an empty 80-column line, it writes 2 blanks and 78 dashes. Outside line
// mode it is accepted but draws nothing.
int kmcl_space_hline(kmcl_stream *s, int left, int right)
{
    int x = left + s->p2col[0] - 1;
    int y = right + s->p2col[3];
    if (x > 255 || y > 255)
        return 1;
    if (s->mode != KMCL_MODE_LINES)
        return 0;
    if (x > 0)
        put(s, "{space %d}", x);
    int n = s->line_width - (y > 0 ? y : 0) - column(s);
    if (n > 0)
        put(s, "{hline %d}", n);
    return 0;
}

// Takes no numbers or exactly two, either of which may be negative to widen the rule beyond the
// table's margins.
int kmcl_dir_p2line(kmcl_args *a, int)
{
    long l = 0, r = 0;
    int k = arg_number(a, true, &l);
    if (k < 0)
        return 1;
    if (k == 0 && arg_number(a, true, &r) != 0)
        return 1;
    if (kmcl_args_rest_blank(a))
        return 1;
    return kmcl_space_hline(a->stream, (int)l, (int)r);
}

int kmcl_dir_p2linedent(kmcl_args *a, int)
{
    if (kmcl_args_none(a))
        return 1;
    return kmcl_space_hline(a->stream, a->stream->p2col[4], 0);
}

// Sets the table layout for an option table from a width w (20 if absent) and a style word. Width
// 20 gives columns 5, 27, 29 plain, 7, 27, 29 "tabbed" and 9, 29, 31 with "notes".
int kmcl_dir_synoptset(kmcl_args *a, int)
{
    long w = 20;
    // The first token was no number. The cursor is back in front of it, so it is read next as the
    // style word: {synoptset tabbed} works without a width.
    if (arg_number(a, true, &w) < 0)
        w = 20;
    const char *word = kmcl_args_next(a, ' ');
    int kind;
    if (!word[0])
        kind = 0;
    else if (std::strcmp(word, "tabbed") == 0)
        kind = 1;
    else if (std::strcmp(word, "notes") == 0)
        kind = 2;
    else
        return 1;
    if (kmcl_args_rest_blank(a))
        return 1;
    long col1 = kind == 0 ? 5 : kind == 1 ? 7 : 9;
    long col2 = kind == 2 ? w + 9 : w + 7;
    long cont = col2 + 2;
    if (col2 < 0 || col2 > 255 || cont < 0 || cont > 255)
        return 1;
    int32_t *c = a->stream->p2col;
    c[0] = (int32_t)col1;
    c[1] = (int32_t)col2;
    c[2] = (int32_t)cont;
    c[3] = 2;
    // The offset undoes the extra indent of column 1, so in all three styles the dented start is
    // column 5 (5 + 0, 7 - 2, 9 - 4).
    c[4] = kind == 0 ? 0 : kind == 1 ? -2 : -4;
    return 0;
}

int kmcl_dir_synopthdr(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (s->depth != 1)
        return 1;
    std::string heading = "options";
    if (kmcl_args_rest_blank(a)) {
        if (!arg_colon(a))
            return 1;
        heading.assign(a->pos, (size_t)(a->end - a->pos));
    }
    const int32_t *c = s->p2col;
    // Blanks that bring "Description" to the second column. After {synoptset 20} the heading
    // "options" follows 4 blanks, and 27 - 7 - 5 - 0 = 15 more lead to column 27.
    int gap = c[1] - (int)heading.size() - c[0] - c[4];
    if (gap < 0)
        gap = 1;
    put(s, "{space %3d}", c[0] + c[4] - 1);
    kmcl_process(s, "{it}", 4);
    kmcl_process(s, heading.data(), (int32_t)heading.size());
    kmcl_process(s, "{sf}", 4);
    put(s, "{space %3d}", gap);
    kmcl_process(s, "Description", 11);
    return 0;
}

int kmcl_dir_syntab(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (s->depth != 1 || !arg_colon(a))
        return 1;
    const char *text = a->pos, *end = a->end;
    const int32_t *c = s->p2col;
    int indent = c[0] + c[4] - 1;
    if (kmcl_set_paragraph(s, indent, indent, c[3], 0) != 0)
        return 1;
    put_text(s, text, end);
    // The heading's own text is interpreted and may have ended the paragraph.
    if (s->mode != KMCL_MODE_PARA)
        return 1;
    // The heading ends its paragraph without the closing empty line, and
    // the source line's newline adds none either.
    s->paragraph_fresh = 0;
    kmcl_set_mode(s, KMCL_MODE_LINES);
    // This has to come after the change to line mode, because {...} has no effect on the newline
    // while a paragraph is open.
    kmcl_process(s, "{...}", 5);
    return 0;
}

// ---------------------------------------------------------------------------
// Alignment

int kmcl_dir_title(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (!arg_colon(a))
        return 1;
    const char *text = a->pos, *end = a->end;
    if (end <= text)
        return 0;
    // The text is still written where the layout cannot apply; refusing would show the braces to
    // the reader. The other alignment directives do the same.
    if (s->mode != KMCL_MODE_LINES) {
        put_text(s, text, end);
        return 0;
    }
    uint16_t saved = s->style;
    s->style = (uint16_t)((s->style & ~KMCL_ST_ITALIC) | KMCL_ST_BOLD);
    if (s->underline_capable) {
        s->style |= KMCL_ST_UL;
        put_text(s, text, end);
        s->style = saved;
        return 0;
    }
    // Both are taken before the text is written, so that the rule on the next line starts under
    // the title and not at the left edge.
    int L = s->line_length;
    int c = column(s);
    int w = kmcl_text_width(text, end, 0);
    put_text(s, text, end);
    kmcl_process(s, "\n", 1);
    s->style = saved;
    plain_run(s, ' ', L);
    int n = s->line_width - c;
    // As long as the title, but not beyond the right end of the line.
    plain_run(s, '-', w < n ? w : n, KMCL_ST_LINE);
    return 0;
}

// Without a number the text is centred in what is left of the line; with one it is centred in a
// field of that many columns, padded on both sides.
int kmcl_dir_center(kmcl_args *a, int right_leaning)
{
    kmcl_stream *s = a->stream;
    long n = 0;
    int r = arg_number(a, false, &n);
    if (r < 0 || (r == 0 && n > 255) || !arg_colon(a))
        return 1;
    const char *text = a->pos, *end = a->end;
    if (s->mode != KMCL_MODE_LINES) {
        put_text(s, text, end);
        return 0;
    }
    int w = kmcl_text_width(text, end, 0);
    if (r == 1) {
        int e = s->line_width - column(s) - w;
        // No room is left for even one blank, so the text moves to a fresh line, where the room is
        // measured again.
        if (e < 1 && s->line_length > 0) {
            kmcl_process(s, "\n", 1);
            e = s->line_width - column(s) - w;
        }
        if (e < 0)
            e = 0;
        // An odd blank goes to the right for {center} and to the left for {rcenter}: of 7 blanks,
        // 3 or 4 come first.
        plain_run(s, ' ', right_leaning ? e - e / 2 : e / 2);
        put_text(s, text, end);
        return 0;
    }
    int p = (int)n - w;
    if (p <= 0) {
        put_text(s, text, end);
        return 0;
    }
    int before = right_leaning ? p - p / 2 : p / 2;
    plain_run(s, ' ', before);
    put_text(s, text, end);
    plain_run(s, ' ', p - before);
    return 0;
}

// Pads so that the text ends at the right margin: at column 10 of 80, text 20 wide gets 50 blanks.
// If it does not fit behind what the line already holds, it goes on the next line, and text wider
// than the line is written without padding.
int kmcl_dir_right(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (!arg_colon(a))
        return 1;
    const char *text = a->pos, *end = a->end;
    if (s->mode != KMCL_MODE_LINES) {
        put_text(s, text, end);
        return 0;
    }
    int w = kmcl_text_width(text, end, 0);
    int gap = s->line_width - column(s) - w;
    if (gap <= 0) {
        if (s->line_length > 0)
            kmcl_process(s, "\n", 1);
        gap = s->line_width - column(s) - w;
    }
    if (gap > 0) {
        std::string blanks((size_t)gap, ' ');
        kmcl_process(s, blanks.data(), gap);
    }
    put_text(s, text, end);
    return 0;
}

int kmcl_dir_align(kmcl_args *a, int ralign)
{
    kmcl_stream *s = a->stream;
    long n;
    if (arg_number(a, false, &n) != 0 || n > 255 || !arg_colon(a))
        return 1;
    const char *text = a->pos, *end = a->end;
    // Text wider than the field is never cut; pad is then negative and no blanks are added.
    // {ralign 8:abc} writes 5 blanks before the text and {lalign 8:abc} writes them after it.
    int pad = s->mode == KMCL_MODE_LINES ? (int)n - kmcl_text_width(text, end, 0) : 0;
    if (pad > 0 && ralign)
        plain_run(s, ' ', pad);
    put_text(s, text, end);
    if (pad > 0 && !ralign)
        plain_run(s, ' ', pad);
    return 0;
}

// Moves to a column counted from 1, writing blanks or repeating a given text as a leader. From
// column() 5, {col 20} writes 14 blanks. A column already passed adds nothing.
int kmcl_dir_col(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (s->mode != KMCL_MODE_LINES)
        return 1;
    const char *t = kmcl_args_next(a, ':');
    long n = 0;
    if (t[0] == '-') {
        n = 0;
    } else {
        if (!t[0] || t[0] == ':')
            return 1;
        for (const char *p = t; *p; p++) {
            if (*p < '0' || *p > '9')
                return 1;
            // Stops accumulating once the value is out of range, so a long string of digits cannot
            // overflow.
            if (n <= 255)
                n = n * 10 + (*p - '0');
        }
        if (n > 255)
            return 1;
    }
    long target = n > 0 ? n - 1 : 0;
    const char *rest = kmcl_args_next(a, ':');
    if (!rest[0]) {
        int k = (int)target - column(s);
        plain_run(s, ' ', k);
        return 0;
    }
    if (std::strcmp(rest, ":") != 0)
        return 1;
    const char *text = a->pos, *end = a->end;
    if (end <= text)
        return 1;
    // A fill leader: the text again and again up to the column.
    for (int guard = 0; guard < 1024 && column(s) < target && !break_requested(); guard++) {
        int before = s->line_length;
        put_text(s, text, end);
        // A copy that adds nothing to the line, such as a bare style directive, would never reach
        // the column. Whole copies are written, so a long text can end past it.
        if (s->line_length <= before)
            break;
    }
    return 0;
}

int kmcl_dir_dup(kmcl_args *a, int)
{
    long n;
    if (arg_number(a, false, &n) != 0 || n > 999 || !arg_colon(a))
        return 1;
    const char *text = a->pos, *end = a->end;
    if (end <= text)
        return 0;
    // Break ends the copies: nested repeats multiply.
    for (long i = 0; i < n && !break_requested(); i++)
        put_text(a->stream, text, end);
    return 0;
}

// ---------------------------------------------------------------------------
// Rules and spacing

int kmcl_dir_hline(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    long n = 0;
    const char *save = a->pos;
    const char *t = kmcl_args_next(a, ':');
    // Looked at first for its sign: arg_number returns 0 for both "-0" and "0", but the former
    // means a rule up to the margin and the latter one of no length. The test must come before
    // arg_number reuses the buffer.
    a->pos = save;
    bool minus = t[0] == '-';
    int r = arg_number(a, true, &n);
    if (r < 0 || kmcl_args_rest_blank(a))
        return 1;
    long len;
    if (r == 1) {
        if (s->mode != KMCL_MODE_LINES)
            return 1;
        len = s->line_width - column(s);
    } else if (minus) {
        // Stops short of the margin: at column 10 of an 80-column line, {hline -5} draws 65.
        len = s->line_width - column(s) + n;  // n is negative here
    } else {
        len = n;
    }
    if (len < 0 || len >= 256)
        return 1;
    plain_run(s, '-', (int)len, KMCL_ST_LINE);
    return 0;
}

// Draws a full-width rule on a line of its own: a waiting word and a started line are written out
// first, and a new line begins after it.
int kmcl_dir_rule_line(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (kmcl_args_none(a))
        return 1;
    if (s->mode == KMCL_MODE_PARA)
        kmcl_finish_word(s);
    if (!s->line_empty) {
        kmcl_line_out(s);
        kmcl_new_line(s, 0);
    }
    int n = s->line_width - column(s);
    if (n <= 0)
        return 1;
    std::string rule((size_t)n, '-');
    uint16_t saved = s->style;
    s->style |= KMCL_ST_LINE;
    kmcl_place_wrapped(s, rule.data(), n);
    s->style = saved;
    kmcl_line_out(s);
    kmcl_new_line(s, 0);
    // The rule has already ended its line, so the newline that follows in the source must not end
    // another.
    s->newline_armed = 0;
    return 0;
}

int kmcl_dir_space(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    long n;
    if (arg_number(a, false, &n) != 0 || n > 255 || kmcl_args_rest_blank(a))
        return 1;
    // In a paragraph the blanks are written as byte 19, the one kmcl_dir_bind puts in place of
    // blanks, because ordinary blanks there are places to wrap.
    plain_run(s, s->mode == KMCL_MODE_PARA ? (char)19 : ' ', (int)n);
    return 0;
}

int kmcl_dir_tab(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (kmcl_args_none(a))
        return 1;
    // Goes to the next multiple of 8, always moving by at least one: 3 blanks from column 5, 8
    // from column 8.
    if (s->mode == KMCL_MODE_LINES)
        plain_run(s, ' ', 8 - column(s) % 8);
    return 0;
}

int kmcl_dir_break(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (s->depth != 1 || kmcl_args_none(a))
        return 1;
    // Otherwise the word still held back would land after the break.
    if (s->mode == KMCL_MODE_PARA)
        kmcl_finish_word(s);
    kmcl_line_out(s);
    kmcl_new_line(s, 0);
    s->newline_armed = 1;
    if (s->mode == KMCL_MODE_PARA)
        s->paragraph_lines = 0;
    return 0;
}

// Keeps the words of the text together on one line of a paragraph by turning its blanks into byte
// 19. Outside a paragraph, or when the text already contains that byte, it is written unchanged.
int kmcl_dir_bind(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    if (!arg_colon(a))
        return 1;
    const char *text = a->pos, *end = a->end;
    if (s->mode != KMCL_MODE_PARA || std::memchr(text, 19, (size_t)(end - text))) {
        put_text(s, text, end);
        return 0;
    }
    // Bind on a copy: the source text stays as it was.
    std::string bound(text, (size_t)(end - text));
    for (char &c : bound)
        if (c == ' ')
            c = 19;
    kmcl_process(s, bound.data(), (int32_t)bound.size());
    return 0;
}

// Draws a dialog tab on two lines: a top edge, then dashes, the text between two edges and a rule
// towards the right margin. On an empty 80-column line with text 4 wide, the defaults give e = 74,
// n = 4 and f = 62; the second line is then 78 wide, leaving the margin of 2.
int kmcl_dir_dlgtab(kmcl_args *a, int)
{
    kmcl_stream *s = a->stream;
    long i = 4, r = 2;
    int k = arg_number(a, false, &i);
    if (k < 0)
        return 1;
    if (k == 0) {
        int k2 = arg_number(a, false, &r);
        if (k2 < 0)
            return 1;
    }
    if (!arg_colon(a))
        return 1;
    const char *text = a->pos, *end = a->end;
    if (s->mode != KMCL_MODE_LINES) {
        put_text(s, text, end);
        return 0;
    }
    int w = kmcl_text_width(text, end, 0);
    int c = column(s);
    int L = s->line_length;
    int W = s->line_width - c;
    // The tab itself needs the text plus 8 columns. If that does not fit with both indent and
    // margin, the margin is given up first and then the indent is reduced: 20 columns and text 10
    // wide give e = 10, i = 2 and f = 0, which fills the line exactly.
    bool short_ = W < r + i + w + 8;
    long e = W - w - (short_ ? 0 : r);
    if (W < i + w + (short_ ? 8 : r + 8))
        i = e - 8;
    long n = i > 0 ? i : 0;
    long f = e - n - 8;
    if (f < 0)
        f = 0;
    plain_run(s, ' ', (int)n + 4);
    kmcl_line_char(s, 8);
    // Two more than the text, for the blank on each side of it below.
    plain_run(s, '-', w + 2, KMCL_ST_LINE);
    kmcl_line_char(s, 7);
    kmcl_line_out(s);
    kmcl_new_line(s, 0);
    // L repeats the width of what stood on the line before the tab, so that both lines start at
    // the same place.
    plain_run(s, ' ', L + (int)n);
    plain_run(s, '-', 4, KMCL_ST_LINE);
    kmcl_line_char(s, 5);
    plain_run(s, ' ', 1);
    put_text(s, text, end);
    plain_run(s, ' ', 1);
    kmcl_line_char(s, 6);
    plain_run(s, '-', (int)f, KMCL_ST_LINE);
    return 0;
}
