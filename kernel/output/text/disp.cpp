// Output levels and display primitives.
#include "kernel/output/text/disp.h"

#include <cstring>
#include <string>

#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/output/output_hooks.h"
#include "kernel/output/output_state.h"
#include "kernel/output/text/numfmt.h"

// Writes text to the current stream when its output level reaches the quiet level, and reports the
// Break flag. The text primitives funnel into disp_text_mode, which gates the text, brings the
// style in line in mode 0 and then writes raw KMCL or escaped text. Text held back there still
// runs the pump hook, so a quiet loop can notice a Break. Helpers that write one text at another
// level put the old level back, but disp_error_kmcl leaves it at 3.
static bool gated() { return out_state.output_level < out_state.quiet_level; }

static int suppressed()
{
    output_hook.pump_pending(5);
    return out_state.break_flag;
}

static void write_raw(const char *text, size_t n)
{
    if (out_state.current_stream && n > 0)
        kmcl_write(out_state.current_stream, text, (int32_t)n);
}

static void write_escaped(const char *text, size_t n)
{
    if (out_state.current_stream && n > 0)
        kmcl_write_text(out_state.current_stream, text, (int32_t)n);
}

void disp_set_style()
{
    // The upper bound also keeps the level inside the five-entry tables below.
    if (gated() || out_state.output_level >= 5)
        return;
    // Levels 1 and 2 share a class and a directive, so moving between them is not a style change.
    static const uint8_t classes[5] = {1, 2, 2, 4, 5};
    static const char *const directives[5] = {"{res}", "{txt}", "{txt}", "{err}", "{com}"};
    uint8_t level = out_state.output_level;
    kmcl_stream *s = out_state.current_stream;
    if (!s || s->off)
        return;
    if (s->mode != KMCL_MODE_LINES && s->mode != KMCL_MODE_PARA)
        return;
    bool differs = (s->style & KMCL_ST_CLASS) != classes[level];
    // A directive goes out on a class change, but also when a line, or in paragraph mode a word,
    // is partly built, even if the class already matches.
    bool write = s->held_length > 0 || differs;
    if (s->mode == KMCL_MODE_PARA && s->word_length > 0)
        write = true;
    if (write)
        kmcl_write(s, directives[level], 5);
}

int disp_text_mode(const char *text, int mode)
{
    if (gated())
        return suppressed();
    // Runs before the test for empty text, so an empty string in mode 0 can still write a style
    // directive.
    if (mode == 0)
        disp_set_style();
    if (!text || !*text)
        return out_state.break_flag;
    size_t n = std::strlen(text);
    if (mode == 1)
        write_raw(text, n);
    else
        write_escaped(text, n);
    return out_state.break_flag;
}

std::string kmcl_escape(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the braces of a replacement are not escaped again: "a{b" becomes
    // "a{c -(}b".
    for (char c : text) {
        if (c == '{') out += "{c -(}";
        else if (c == '}') out += "{c )-}";
        else out += c;
    }
    return out;
}

int disp_kmcl_at(uint8_t level, const std::string &kmcl)
{
    const uint8_t saved = out_state.output_level;
    out_state.output_level = level;
    // Needed here because disp_kmcl writes in mode 1, which leaves the style alone; it must follow
    // the level change, as the style is picked from output_level.
    disp_set_style();
    const int rc = disp_kmcl(kmcl.c_str());
    out_state.output_level = saved;
    return rc;
}

int disp_text_at(uint8_t level, const std::string &text)
{
    const uint8_t saved = out_state.output_level;
    out_state.output_level = level;
    disp_set_style();
    const int rc = disp_text(text.c_str());
    out_state.output_level = saved;
    return rc;
}

int disp_text(const char *text) { return disp_text_mode(text, 0); }
int disp_kmcl(const char *text) { return disp_text_mode(text, 1); }
int disp_text_nostyle(const char *text) { return disp_text_mode(text, 2); }

int disp_char(char c)
{
    char t[2] = {c, 0};
    // Line ends and blanks go out raw, so they never cause a style directive.
    if (c == '\n' || c == ' ')
        return disp_text_mode(t, 1);
    return disp_text(t);
}

int disp_repeat_char(char c, int count)
{
    if (count <= 0)
        return out_state.break_flag;
    // Runs of up to 509 characters go out in one call, with blanks raw; from 510 on, each
    // character is its own call.
    if (count < 510) {
        std::string run((size_t)count, c);
        return c == ' ' ? disp_text_mode(run.c_str(), 1) : disp_text(run.c_str());
    }
    char t[2] = {c, 0};
    for (int i = 0; i < count; i++)
        disp_text(t);
    return out_state.break_flag;
}

int disp_newline() { return disp_text_mode("\n", 1); }

int disp_buffer() { return disp_text(numfmt.display_buffer); }

void disp_flush()
{
    if (!gated() && out_state.current_stream)
        kmcl_flush(out_state.current_stream);
}

static bool needs_header(const kmcl_stream *s)
{
    if (!s || s->off)
        return false;
    // In line mode with nothing held, no header is needed.
    return s->mode != KMCL_MODE_LINES || s->held_length > 0;
}

void disp_kmcl_header()
{
    if (gated())
        return;
    if (needs_header(out_state.current_stream))
        write_raw("{kmcl}\n", 7);
}

int disp_error_kmcl(const char *text)
{
    out_state.output_level = 3;
    // The same test as gated() for the level 3 just set.
    if (out_state.quiet_level <= 3 && needs_header(out_state.current_stream))
        write_raw("{kmcl}\n", 7);
    return disp_text(text);
}

int disp_hilite(int kind, const char *text)
{
    if (gated())
        return suppressed();
    // Kinds above 1 pass the text raw inside the directive, so KMCL in it takes effect; other
    // kinds put raw carets around escaped text.
    if (kind > 1) {
        disp_text_mode("{hilite:", 1);
        disp_text_mode(text, 1);
        return disp_text_mode("}", 1);
    }
    disp_text_mode("^", 1);
    disp_text(text);
    return disp_text_mode("^", 1);
}

// The length of a piece of a KMCL line: at most 1024 bytes, never ending
// inside a directive when one closes within that limit.
static size_t kmcl_piece(const char *p, size_t n)
{
    if (n <= 1024)
        return n;
    // Counts nested braces up to the matching close: a long rest starting "{a:{b}}" yields a piece
    // of 7 bytes. If none closes within 1024 bytes, the cut falls inside the directive.
    if (p[0] == '{') {
        int level = 0;
        for (size_t k = 0; k < 1024; k++) {
            if (p[k] == '{')
                level++;
            else if (p[k] == '}' && --level == 0)
                return k + 1;
        }
        return 1024;
    }
    // Plain text stops just before the next brace, so that a directive starts the following piece;
    // the scan begins at 1 because byte 0 is known not to be one.
    for (size_t k = 1; k < 1024; k++)
        if (p[k] == '{')
            return k;
    return 1024;
}

int disp_text_lines(const char *bytes, size_t len, int as_kmcl)
{
    if (len == 0)
        return out_state.break_flag;

    size_t i = 0;
    while (i < len) {
        size_t e = i;
        while (e < len && bytes[e] != '\r' && bytes[e] != '\n')
            e++;
        bool line_break = e < len;
        size_t next = e;
        if (line_break) {
            next = e + 1;
            // Only two different characters pair up, so "a\r\n\nb" gives a, an empty line and b,
            // while "\n\n" stays two breaks.
            if (next < len && ((bytes[e] == '\r' && bytes[next] == '\n') || (bytes[e] == '\n' && bytes[next] == '\r')))
                next++;
        }
        size_t p = i;
        while (p < e) {
            // Plain text is cut by size alone: 2500 bytes go out as 1024, 1024 and 452.
            size_t k = as_kmcl ? kmcl_piece(bytes + p, e - p) : (e - p < 1024 ? e - p : 1024);
            std::string piece(bytes + p, k);
            // Held-back text is still walked piece by piece, so the pump runs and the Break test
            // below can end the loop.
            if (gated()) {
                suppressed();
            } else if (as_kmcl) {
                write_raw(piece.data(), piece.size());
            } else {
                disp_set_style();
                write_escaped(piece.data(), piece.size());
            }
            p += k;
            if (out_state.break_flag) {
                // Ends the partial line before the rest of the text is dropped.
                disp_text_mode("\n", 1);
                return out_state.break_flag;
            }
        }
        // A last line without a line end gets none added.
        if (line_break && disp_text_mode("\n", 1))
            return out_state.break_flag;
        i = next;
    }
    return out_state.break_flag;
}

// Status notes reach the Results only while debugging the network client
// or the kernel.
static bool notes_to_results()
{
    return out_state.quiet_level < 3 && (out_state.netdebug || out_state.debug);
}

static void note_to_results(const char *text, bool newline)
{
    uint8_t saved = out_state.output_level;
    out_state.output_level = 1;
    disp_text(text);
    if (newline)
        disp_text_mode("\n", 1);
    // Has to come before the level is put back, since disp_flush is gated by output_level too.
    disp_flush();
    out_state.output_level = saved;
}

status_bar_hooks status_bar;

static void show_cwd()
{
    if (status_bar.show_cwd)
        status_bar.show_cwd();
}

int disp_status_note(const char *text, int conversion)
{
    // Null asks for the current folder, while an empty text changes nothing.
    if (!text) {
        show_cwd();
        return out_state.break_flag;
    }
    if (!*text)
        return out_state.break_flag;
    if (status_bar.note)
        status_bar.note(text, conversion);
    if (notes_to_results())
        note_to_results(text, false);
    return out_state.break_flag;
}

int disp_http_note(const char *text, int conversion)
{
    (void)conversion;
    if (!text) {
        show_cwd();
        return out_state.break_flag;
    }
    // Unlike disp_status_note, an empty text still reaches the bar; only the copy to the Results
    // is skipped.
    if (status_bar.show)
        status_bar.show(text);
    if (*text && notes_to_results())
        note_to_results(text, true);
    return out_state.break_flag;
}

int disp_cwd_status()
{
    show_cwd();
    if (notes_to_results())
        note_to_results("", true);
    return out_state.break_flag;
}
