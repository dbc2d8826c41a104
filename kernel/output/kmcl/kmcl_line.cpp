// Building the current line of an output stream: placing runs of text by
// display width, paragraph layout word by word, sending lines to the
// device, starting new lines, and the line's links, markers and faces.
//
// The line's buffers are fixed: 255 text bytes, so that a line of single-
// byte characters is full at every line size up to the widest (255), and
// 255 style runs. A line that would outgrow either (wide or multi-byte
// characters) is broken there and continues on a new line with the "> "
// marker, exactly as a line that outgrows the line width, so no buffer is
// ever written beyond its size and the record's 8-bit text length and link
// offsets stay exact.
#include <cstring>
#include <string>

#include "kernel/output/text/utf8_text.h"
#include "kernel/output/kmcl/kmcl_chars.h"
#include "kernel/output/kmcl/kmcl_layout.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/kmcl/kmcl_stream.h"

int kmcl_width(const char *bytes, int32_t count)
{
    if (!bytes || count <= 0)
        return 0;
    int64_t w = ustr_display_width(bytes, count, 0);
    return w < 0 ? count : (int)w;
}

int kmcl_bytes_for_columns(const char *bytes, int32_t count, int columns)
{
    if (!bytes || count <= 0 || columns <= 0)
        return 0;
    int64_t b = ustr_bytes_for_columns(bytes, count, columns, 0);
    return b < 0 ? (columns < count ? columns : count) : (int)b;
}

int kmcl_line_column(const kmcl_stream *s)
{
    return kmcl_width(s->line_text, s->line_length);
}

// ---------------------------------------------------------------------------
// Appending bytes

static int run_last(const kmcl_stream *s) { return s->runs[0]; }
static uint16_t &run_style(kmcl_stream *s, int i) { return s->runs[2 + 2 * i]; }
static uint16_t &run_end(kmcl_stream *s, int i) { return s->runs[3 + 2 * i]; }

static void force_break(kmcl_stream *s)
{
    kmcl_line_out(s);
    kmcl_new_line(s, 1);
}

// Output arrives after an open prompt: the prompt's line ends first (in
// the markup logs too), and the line reader owes a new prompt.
static void end_prompt_line(kmcl_stream *s)
{
    s->prompt_open = 0;
    s->prompt_broken = 1;
    if (s->kmcl_logs.count > 0)
        kmcl_log_write(&s->kmcl_logs, s->kmcl_log_buffer, "\n", 1);
    kmcl_line_out(s);
    kmcl_new_line(s, 0);
}

// Copy bytes into the line in the current style; the caller has checked
// that the text and the run table have room.
static void append_raw(kmcl_stream *s, const char *p, int32_t n)
{
    if (s->prompt_open)
        end_prompt_line(s);
    int last = run_last(s);
    int start = last > 0 ? run_end(s, last - 1) : 0;
    if (run_style(s, last) == s->style) {
        run_end(s, last) = (uint16_t)(run_end(s, last) + n);
    } else if (run_end(s, last) == start) {
        run_style(s, last) = s->style;
        run_end(s, last) = (uint16_t)(run_end(s, last) + n);
    } else {
        last++;
        s->runs[0] = (uint16_t)last;
        run_style(s, last) = s->style;
        run_end(s, last) = (uint16_t)(run_end(s, last - 1) + n);
    }
    char *dst = s->line_text + s->line_length;
    std::memcpy(dst, p, (size_t)n);
    if (s->mode == KMCL_MODE_PARA)
        for (int32_t i = 0; i < n; i++)
            if (dst[i] == 19)
                dst[i] = ' ';
    s->line_length += n;
    s->line_text[s->line_length] = 0;
    s->line_empty = 0;
}

static void record_face(kmcl_stream *s)
{
    if (!s->face_changed)
        return;
    if (std::strcmp(s->face, s->previous_face) != 0) {
        std::strcpy(s->previous_face, s->face);
        int len = (int)std::strlen(s->face);
        if (s->face_end + len + 1 + 1 <= KMCL_FACES_SIZE) {
            std::memcpy(s->faces + s->face_end, s->face, (size_t)len + 1);
            s->face_end += len + 1;
        }
        s->style ^= KMCL_ST_FACE;
    }
    s->face_changed = 0;
}

// Append bytes to the line in the current style, breaking the line where
// the text buffer or the run table is full.
static void line_append(kmcl_stream *s, const char *p, int32_t n)
{
    while (n > 0) {
        record_face(s);
        int last = run_last(s);
        int start = last > 0 ? run_end(s, last - 1) : 0;
        bool new_run = run_style(s, last) != s->style && run_end(s, last) != start;
        int32_t room = KMCL_TEXT_MAX - s->line_length;
        if (room <= 0 || (new_run && last + 1 >= KMCL_RUNS_MAX)) {
            force_break(s);
            continue;
        }
        int32_t k = n < room ? n : room;
        if (k < n) {
            // Cut only between characters.
            int32_t b = k;
            while (b > 0 && ((unsigned char)p[b] & 0xC0) == 0x80)
                b--;
            if (b == 0 && s->line_length > 2) {
                force_break(s);
                continue;
            }
            if (b > 0)
                k = b;
        }
        append_raw(s, p, k);
        p += k;
        n -= k;
    }
}

void kmcl_place_wrapped(kmcl_stream *s, const char *p, int32_t n)
{
    if (n <= 0)
        return;
    int w = kmcl_width(p, n);
    int c = kmcl_line_column(s);
    while (n > 0 && c + w > s->line_width) {
        int k = kmcl_bytes_for_columns(p, n, s->line_width - c);
        // The width of what is left is the width less that of the bytes
        // placed, when they end at a whole character (so that a long text
        // is measured once, not once per line it fills).
        bool whole = true;
        if (k <= 0 && s->line_empty) {
            // Not even one character fits a fresh line: place one anyway.
            k = kmcl_bytes_for_columns(p, n, 2);
            if (k <= 0) {
                k = 1;
                whole = false;
            }
        }
        const int placed = whole && k > 0 ? kmcl_width(p, k) : 0;
        if (k > 0)
            line_append(s, p, k);
        p += k;
        n -= k;
        force_break(s);
        w = whole ? w - placed : kmcl_width(p, n);
        c = kmcl_line_column(s);
    }
    if (n > 0)
        line_append(s, p, n);
}

void kmcl_text_run(kmcl_stream *s, const char *p, int32_t n)
{
    if (n <= 0)
        return;
    if (s->mode == KMCL_MODE_PARA) {
        kmcl_para_text(s, p, n);
        return;
    }
    if (p[n - 1] == '\n') {
        kmcl_place_wrapped(s, p, n - 1);
        if (s->newline_armed) {
            kmcl_line_out(s);
            kmcl_new_line(s, 0);
        } else {
            s->newline_armed = 1;
        }
        return;
    }
    kmcl_place_wrapped(s, p, n);
}

// ---------------------------------------------------------------------------
// Paragraph layout

static bool sentence_end(char c) { return c == '.' || c == '?' || c == '!' || c == ':'; }

static void word_done(kmcl_stream *s, char last)
{
    s->blanks_seen = 0;
    s->word_break_kind = sentence_end(last) ? 1 : 0;
}

// Place the unfinished word run by run with its own styles.
static void place_pending(kmcl_stream *s)
{
    uint16_t saved = s->style;
    int32_t i = 0;
    bool link_placed = false;  // the link's own text is on the line
    while (i < s->word_length) {
        int32_t j = i;
        while (j < s->word_length && s->word_styles[j] == s->word_styles[i])
            j++;
        const bool link_run = (s->word_styles[i] & KMCL_ST_CLASS) == 6;
        // Text after the link's own text ends the link; text before it (the
        // start of the word the link continues) is covered by it.
        if (s->word_has_link && !link_run && link_placed) {
            kmcl_link_end(s);
            s->word_has_link = 0;
        }
        link_placed = link_placed || link_run;
        s->style = s->word_styles[i];
        kmcl_place_wrapped(s, s->word + i, j - i);
        i = j;
    }
    s->style = saved;
    s->word_length = 0;
    if (s->word_has_link) {
        kmcl_link_end(s);
        s->word_has_link = 0;
    }
}

void kmcl_make_room(kmcl_stream *s, int w)
{
    if (s->line_empty)
        return;
    int sep;
    if (s->word_break_kind == 2)
        sep = s->blanks_seen > 0 ? 1 : 0;
    else if (s->word_break_kind == 1)
        sep = s->blanks_seen >= 2 ? 2 : 1;
    else
        sep = 1;
    int c = kmcl_line_column(s);
    if (c + sep + w > s->line_width) {
        kmcl_line_out(s);
        kmcl_new_line(s, 0);
        return;
    }
    if (sep > 0) {
        uint16_t saved = s->style;
        s->style = s->blanks_style;
        line_append(s, "  ", sep);
        s->style = saved;
    }
}

void kmcl_finish_word(kmcl_stream *s)
{
    if (s->word_length <= 0)
        return;
    char last = s->word[s->word_length - 1];
    kmcl_make_room(s, kmcl_width(s->word, s->word_length));
    place_pending(s);
    word_done(s, last);
}

// Add bytes to the unfinished word; a word that would fill the word buffer
// is placed at once on a line of its own.
static void word_add(kmcl_stream *s, const char *p, int32_t n)
{
    if (s->word_length + n >= KMCL_WORD_SIZE) {
        if (!s->line_empty) {
            kmcl_line_out(s);
            kmcl_new_line(s, 0);
        }
        place_pending(s);
        kmcl_place_wrapped(s, p, n);
        s->blanks_seen = 0;
        s->word_break_kind = 2;
        return;
    }
    std::memcpy(s->word + s->word_length, p, (size_t)n);
    for (int32_t i = 0; i < n; i++)
        s->word_styles[s->word_length + i] = s->style;
    s->word_length += n;
}

void kmcl_para_text(kmcl_stream *s, const char *p, int32_t n)
{
    int32_t i = 0;
    while (i < n) {
        char c = p[i];
        if (c == ' ' || c == '\n' || c == '\t') {
            if (s->word_length > 0)
                kmcl_finish_word(s);
            s->blanks_seen += c == ' ' ? 1 : 2;
            s->blanks_style = s->style;
            i++;
            continue;
        }
        int32_t j = i;
        while (j < n && p[j] != ' ' && p[j] != '\n' && p[j] != '\t')
            j++;
        if (j == n) {
            // The next write may continue this word.
            word_add(s, p + i, j - i);
            return;
        }
        int w = kmcl_width(p + i, j - i);
        if (s->word_length > 0) {
            kmcl_make_room(s, kmcl_width(s->word, s->word_length) + w);
            place_pending(s);
        } else {
            kmcl_make_room(s, w);
        }
        kmcl_place_wrapped(s, p + i, j - i);
        word_done(s, p[j - 1]);
        i = j;
    }
}

// ---------------------------------------------------------------------------
// Sending and starting lines

void kmcl_text_log_line(kmcl_stream *s, const uint8_t *rec, int eol)
{
    if (s->text_logs.count <= 0)
        return;
    char text[KMCL_TEXT_MAX + 1];
    int len = kmcl_line_text_length(rec);
    if (len < 0)
        len = 0;
    std::memcpy(text, kmcl_line_text(rec), (size_t)len);
    text[len] = 0;
    kmcl_line_ascii(kmcl_line_runs(rec), text);
    if (kmcl_text_log_html) {
        std::string esc;
        for (int i = 0; i < len; ++i) {
            switch (text[i]) {
            case '&': esc += "&amp;"; break;
            case '<': esc += "&lt;"; break;
            case '>': esc += "&gt;"; break;
            default: esc += text[i];
            }
        }
        kmcl_log_append(&s->text_logs, s->text_log_buffer, esc.data(), (int32_t)esc.size());
    } else {
        kmcl_log_append(&s->text_logs, s->text_log_buffer, text, len);
    }
    if (eol)
        kmcl_log_append(&s->text_logs, s->text_log_buffer, KMCL_LOG_EOL, 1);
}

static void close_open_record(kmcl_stream *s)
{
    uint8_t *rec = s->links + s->open_link;
    if (rec[0] == (uint8_t)s->line_length) {
        s->links[0]--;
        s->link_end = s->open_link;
    } else {
        rec[1] = (uint8_t)s->line_length;
    }
    s->open_link = -1;
}

void kmcl_line_send(kmcl_stream *s, int textlog)
{
    // A line end of other output after an open prompt ends the prompt's line.
    if (s->prompt_open) {
        s->prompt_open = 0;
        s->prompt_broken = 1;
    }
    if (s->link_state == KMCL_LINK_OPEN) {
        close_open_record(s);
        s->link_state = KMCL_LINK_SUSPENDED;
    }
    bool to_log = s->text_logs.count > 0 && textlog != KMCL_TEXTLOG_NONE;
    if (!to_log && !s->line_callback)
        return;
    uint8_t line[KMCL_LINE_MAX];
    if (s->mode == KMCL_MODE_PARA && s->line_callback)
        s->paragraph_lines++;
    kmcl_render_line(s, line);
    if (to_log)
        kmcl_text_log_line(s, line, textlog == KMCL_TEXTLOG_EOL);
    if (!s->line_callback)
        return;
    s->line_callback(s->device_data, line, KMCL_EV_LINE);
    if (s->page_length != 0 && s->more_enabled) {
        s->lines_since_pause++;
        if (s->lines_since_pause >= s->page_length) {
            s->at_more = 0;
            kmcl_more_wait(s);
        }
    }
}

void kmcl_line_out(kmcl_stream *s)
{
    kmcl_line_send(s, KMCL_TEXTLOG_EOL);
}

void kmcl_new_line(kmcl_stream *s, int continuation)
{
    if (s->link_state == KMCL_LINK_OPEN)
        s->link_state = KMCL_LINK_SUSPENDED;
    s->links[0] = 0;
    s->link_end = 1;
    s->open_link = -1;
    s->line_length = 0;
    s->line_text[0] = 0;
    s->runs[0] = 0;
    s->runs[1] = 0;
    s->runs[2] = s->style;
    s->runs[3] = 0;
    s->marker_end = 0;
    s->face_end = 0;
    std::strcpy(s->face, "default");
    s->previous_face[0] = 0;
    s->face_busy = 0;
    s->face_changed = 0;
    s->map_symbols_line = 0;
    if (s->mode == KMCL_MODE_PARA) {
        if (s->first_indent > 0 && s->first_indent < s->line_width - 5) {
            char blanks[256];
            std::memset(blanks, ' ', (size_t)s->first_indent);
            uint16_t saved = s->style;
            s->style = 2;
            line_append(s, blanks, s->first_indent);
            s->style = saved;
        }
        s->first_indent = s->next_indent;
    }
    if (continuation)
        line_append(s, "> ", 2);
    if (s->link_state == KMCL_LINK_SUSPENDED) {
        if (kmcl_link_record(s, s->link_kind, s->link_target) == 0)
            s->link_state = KMCL_LINK_OPEN;
        else
            s->link_state = KMCL_LINK_NONE;
    }
    s->line_empty = 1;
}

// ---------------------------------------------------------------------------
// Links and markers

int kmcl_link_record(kmcl_stream *s, uint8_t kind, const char *target)
{
    if (!target)
        target = "";
    size_t len = std::strlen(target) + 1;
    if (len > 255)
        return 1;
    if (s->link_end + 4 + (int)len + 2 > KMCL_LINKS_SIZE)
        return 1;
    uint8_t *rec = s->links + s->link_end;
    rec[0] = (uint8_t)s->line_length;
    rec[1] = 0;
    rec[2] = kind;
    rec[3] = (uint8_t)len;
    std::memcpy(rec + 4, target, len);
    s->open_link = s->link_end;
    s->link_end += 4 + (int)len;
    s->links[0]++;
    return 0;
}

int kmcl_link_begin(kmcl_stream *s, uint8_t kind, const char *target)
{
    if (s->link_state != KMCL_LINK_NONE)
        return 1;
    if (!target)
        target = "";
    size_t len = std::strlen(target);
    if (len + 1 > 255)
        return 1;
    if (target != s->link_target_copy)
        std::memmove(s->link_target_copy, target, len + 1);
    if (kmcl_link_record(s, kind, s->link_target_copy) != 0)
        return 1;
    s->link_state = KMCL_LINK_OPEN;
    s->link_kind = kind;
    s->link_target = s->link_target_copy;
    return 0;
}

void kmcl_link_end(kmcl_stream *s)
{
    if (s->link_state == KMCL_LINK_OPEN && s->open_link >= 0)
        close_open_record(s);
    s->open_link = -1;
    s->link_state = KMCL_LINK_NONE;
}

int kmcl_add_marker(kmcl_stream *s, const char *name, int length)
{
    if (!name || length <= 0)
        return 1;
    if (s->marker_end + length + 1 + 1 > KMCL_MARKERS_SIZE)
        return 1;
    std::memcpy(s->markers + s->marker_end, name, (size_t)length);
    s->markers[s->marker_end + length] = 0;
    s->marker_end += length + 1;
    return 0;
}
