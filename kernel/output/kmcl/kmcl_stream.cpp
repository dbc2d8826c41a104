// The KMCL output stream: creation, writes, the "{kmcl}\n" header, modes,
// the scanning write, flushing and the "more" pause. Placement of text in
// the current line and paragraph layout are in kmcl_line.cpp.
#include "kernel/output/kmcl/kmcl_stream.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "kernel/output/output_state.h"
#include "kernel/output/kmcl/kmcl_directives.h"
#include "kernel/output/kmcl/kmcl_layout.h"
#include "kernel/output/kmcl/kmcl_links.h"

// Turns the bytes written to a stream into placed text, directives and finished lines. kmcl_write
// copies them to the markup logs and passes them through the header check to kmcl_process, which
// treats them according to the mode; in the two scanning modes scan_piece runs directives, and
// these may call kmcl_process again. kmcl_set_mode finishes pending output and raises mode_serial,
// which tells scanners still running to hand their remaining bytes to the new mode. Incomplete
// directives and old-style help lines wait in s->held for the next write. The rendered "more"
// prompt is shared by the streams.
kmcl_shared_state kmcl_shared;

// Seven bytes without the terminating zero. "{" occurs only at the start, so a partial match that
// fails cannot contain the beginning of another header.
static const char KMCL_HEADER[] = "{kmcl}\n";

// Device of the scratch stream that prepares the "more" prompt: keeps a
// rendered line that fits the prompt buffer.
static int32_t prompt_device(void *data, const void *line, int32_t event)
{
    (void)data;
    // Partial lines and the notices that come without a line are ignored, so freeing the scratch
    // stream does not disturb the prompt.
    if (event != KMCL_EV_LINE || !line)
        return 0;
    const uint8_t *rec = (const uint8_t *)line;
    int size = kmcl_line_size(rec);
    // A prompt that does not fit leaves prompt_ready at 0. kmcl_more_wait then returns without
    // pausing, and the next stream created tries again.
    if (size < (int)sizeof kmcl_shared.prompt) {
        std::memcpy(kmcl_shared.prompt, rec, (size_t)size);
        kmcl_shared.prompt_ready = 1;
    }
    return 0;
}

kmcl_stream *kmcl_stream_new(int symbols_allowed)
{
    kmcl_stream *s = new (std::nothrow) kmcl_stream();
    if (!s)
        return nullptr;
    s->kmcl_log_buffer = new (std::nothrow) log_buffer();
    s->text_log_buffer = new (std::nothrow) log_buffer();
    // Either allocation may have failed; deleting a null pointer does nothing, so one path cleans
    // up both cases.
    if (!s->kmcl_log_buffer || !s->text_log_buffer) {
        delete s->kmcl_log_buffer;
        delete s->text_log_buffer;
        delete s;
        return nullptr;
    }
    s->symbols_allowed = symbols_allowed ? 1 : 0;
    // Byte 0 of links counts the records and the records start at byte 1, so an empty table ends
    // at 1.
    s->links[0] = 0;
    s->link_end = 1;
    std::strcpy(s->face, "default");
    s->previous_face[0] = 0;
    s->link_target_copy[0] = 0;
    kmcl_set_mode(s, KMCL_MODE_LINES);

    if (!kmcl_shared.prompt_ready) {
        // Mark the prompt ready while the scratch stream is made so that it
        // does not prepare it again; the device sets the flag for real.
        kmcl_shared.prompt_ready = 1;
        kmcl_stream *p = kmcl_stream_new(0);
        kmcl_shared.prompt_ready = 0;
        if (p) {
            p->line_callback = prompt_device;
            p->event_callback = prompt_device;
            static const char prompt[] = "{clearmore:{hline 2}more{hline 2}}\n";
            // The newline completes the line, which makes the stream send it to prompt_device;
            // that must happen before the scratch stream is freed.
            kmcl_write(p, prompt, (int32_t)(sizeof prompt - 1));
            kmcl_stream_free(p);
        }
    }
    return s;
}

void kmcl_stream_free(kmcl_stream *s)
{
    if (!s)
        return;
    // The device hears of the last flush before the release, and the log buffers are written out
    // before they are deleted. An unfinished line is not rendered here; kmcl_flush does that.
    if (s->line_callback) {
        s->line_callback(s->device_data, nullptr, KMCL_EV_FLUSHED);
        s->line_callback(s->device_data, nullptr, KMCL_EV_FREED);
    }
    kmcl_log_buffer_out(&s->kmcl_logs, s->kmcl_log_buffer);
    kmcl_log_buffer_out(&s->text_logs, s->text_log_buffer);
    delete s->kmcl_log_buffer;
    delete s->text_log_buffer;
    delete s;
}

// ---------------------------------------------------------------------------
// The header

static void header_write(kmcl_stream *s, const char *p, int32_t n);

// Looks for a header at the end of this write, longest match first. "abc{km" processes "abc" and
// holds 3 bytes, and even a single final "{" is held back. A header followed by more bytes in the
// same write is not recognised here and goes to kmcl_process.
static void header_nothing_held(kmcl_stream *s, const char *p, int32_t n)
{
    int32_t maxn = n < 7 ? n : 7;
    for (int32_t k = maxn; k >= 1; k--) {
        if (std::memcmp(p + n - k, KMCL_HEADER, (size_t)k) == 0) {
            // Text before the header belongs to the old mode and goes first. header_held is stored
            // only afterwards, because a mode change caused by that text resets it to 0.
            if (n - k > 0)
                kmcl_process(s, p, n - k);
            if (k == 7)
                kmcl_set_mode(s, KMCL_MODE_LINES);
            else
                s->header_held = k;
            return;
        }
    }
    kmcl_process(s, p, n);
}

static void header_write(kmcl_stream *s, const char *p, int32_t n)
{
    int32_t k = s->header_held;
    if (k == 0) {
        header_nothing_held(s, p, n);
        return;
    }
    // Compares as much of the missing part as has arrived. With "{km" held, "cl}\nrest" supplies
    // the 4 missing bytes, switches the mode, and "rest" is then processed in the new one.
    int32_t want = 7 - k;
    int32_t cmp = n < want ? n : want;
    if (std::memcmp(p, KMCL_HEADER + k, (size_t)cmp) == 0) {
        s->header_held = k + cmp;
        if (s->header_held == 7) {
            s->header_held = 0;
            kmcl_set_mode(s, KMCL_MODE_LINES);
            if (n > cmp)
                header_nothing_held(s, p + cmp, n - cmp);
        }
        return;
    }
    // Not a header after all: the held bytes are ordinary text.
    s->header_held = 0;
    // The held bytes are taken from the constant, since a partial match can only have been its
    // first k bytes. The new bytes are then searched from their start, as they may hold a header
    // of their own.
    kmcl_process(s, KMCL_HEADER, k);
    header_nothing_held(s, p, n);
}

void kmcl_write(kmcl_stream *s, const char *bytes, int32_t count)
{
    if (!s || count <= 0 || s->off)
        return;
    if (s->prompt_open && s->kmcl_logs.count > 0) {
        // Processed first: the line end that this output may put after an
        // open prompt reaches the markup logs before its own bytes.
        header_write(s, bytes, count);
        kmcl_log_write(&s->kmcl_logs, s->kmcl_log_buffer, bytes, count);
        return;
    }
    // The markup logs get the bytes as written, with directives and header still in them.
    if (s->kmcl_logs.count > 0)
        kmcl_log_write(&s->kmcl_logs, s->kmcl_log_buffer, bytes, count);
    header_write(s, bytes, count);
}

void kmcl_write_text(kmcl_stream *s, const char *bytes, int32_t count)
{
    if (!s || count <= 0 || s->off)
        return;
    // Braces are ordinary characters in these two modes and need no escape. The header is still
    // looked for in kmcl_write, so text spelling it out does switch the mode.
    if (s->mode == KMCL_MODE_ASIS || s->mode == KMCL_MODE_OLDHELP) {
        kmcl_write(s, bytes, count);
        return;
    }
    int32_t start = 0;
    // Each brace is replaced by a directive that shows it, written whole in one call: "a{b}" is
    // sent as "a", "{c -(}", "b" and "{c )-}".
    for (int32_t i = 0; i < count; i++) {
        if (bytes[i] != '{' && bytes[i] != '}')
            continue;
        if (i > start)
            kmcl_write(s, bytes + start, i - start);
        if (bytes[i] == '{')
            kmcl_write(s, "{c -(}", 6);
        else
            kmcl_write(s, "{c )-}", 6);
        start = i + 1;
    }
    if (count > start)
        kmcl_write(s, bytes + start, count - start);
}

// Turns LF, CR and CR LF line ends into a single newline. cr_state remembers a CR that ended the
// previous call, so "a\r" followed by "\nb" gives "a\n" and "b" with no empty line between. The
// caller keeps one such state per input and starts it at 0.
static void write_file_lines(uint8_t *cr_state, kmcl_stream *s, const char *bytes, int32_t count,
                             void (*writer)(kmcl_stream *, const char *, int32_t))
{
    if (!s || count <= 0)
        return;
    int32_t i = 0;
    if (*cr_state && bytes[0] == '\n')
        i = 1;
    *cr_state = 0;
    std::string line;
    int32_t start = i;
    while (i < count) {
        char c = bytes[i];
        if (c == '\n' || c == '\r') {
            line.assign(bytes + start, (size_t)(i - start));
            line.push_back('\n');
            // One call per line means that a header on a line of its own arrives as the end of a
            // write, which is where header_nothing_held looks for it.
            writer(s, line.data(), (int32_t)line.size());
            if (c == '\r') {
                if (i + 1 < count) {
                    if (bytes[i + 1] == '\n')
                        i++;
                } else {
                    *cr_state = 1;
                }
            }
            start = i + 1;
        }
        i++;
    }
    // The unfinished last line is passed on without a newline; its remainder follows in a later
    // call.
    if (count > start)
        writer(s, bytes + start, count - start);
}

void kmcl_write_lines(uint8_t *cr_state, kmcl_stream *s, const char *bytes, int32_t count)
{
    // Directives in the bytes take effect here; kmcl_write_crlf differs only in escaping the
    // braces.
    write_file_lines(cr_state, s, bytes, count, kmcl_write);
}

void kmcl_write_crlf(uint8_t *cr_state, kmcl_stream *s, const char *bytes, int32_t count)
{
    write_file_lines(cr_state, s, bytes, count, kmcl_write_text);
}

// ---------------------------------------------------------------------------
// Modes

void kmcl_set_mode(kmcl_stream *s, uint32_t mode)
{
    // s->mode keeps the old value until the end, so the clean-up below still places text by the
    // old rules. Setting the mode already in force also runs it.
    uint32_t old = s->mode;
    bool closed_fresh_paragraph = false;
    if (old == KMCL_MODE_LINES || old == KMCL_MODE_OLDHELP) {
        // The added newline settles held bytes: an unclosed directive can no longer be completed
        // and shows as text, and an old-style help line is ended.
        if (s->held_length > 0)
            kmcl_process(s, "\n", 1);
        if (!s->line_empty)
            kmcl_line_out(s);
        kmcl_link_end(s);
    } else if (old == KMCL_MODE_ASIS) {
        if (!s->line_empty)
            kmcl_line_out(s);
        kmcl_link_end(s);
    } else if (old == KMCL_MODE_PARA) {
        if (s->held_length > 0)
            kmcl_process(s, "\n", 1);
        // The last word must reach the line before the line is sent. Held text comes earlier
        // still, because it may add to that word.
        if (s->word_length > 0)
            kmcl_finish_word(s);
        if (!s->line_empty)
            kmcl_line_out(s);
        if (s->paragraph_fresh) {
            // The blank line that closes a paragraph: an empty line without
            // the paragraph's indent.
            s->first_indent = 0;
            s->next_indent = 0;
            kmcl_new_line(s, 0);
            kmcl_line_out(s);
        }
        closed_fresh_paragraph = !s->paragraph_fresh;
        // The width from before the paragraph returns only after its lines are out. A paragraph
        // that follows directly then saves this width below, not the one its predecessor used.
        s->line_width = s->saved_width;
        kmcl_link_end(s);
    }

    s->newline_armed = 1;
    s->header_held = 0;
    // Scanners that see a mode change return without lowering depth, so it is reset here. The
    // other two modes do not scan and may leave it, since going back to a scanning mode passes
    // through this line.
    if (mode == KMCL_MODE_LINES || mode == KMCL_MODE_PARA)
        s->depth = 0;
    if (mode == KMCL_MODE_PARA) {
        s->word_length = 0;
        s->blanks_seen = 2;
        s->blanks_style = s->style;
        s->saved_width = s->line_width;
        s->word_break_kind = 1;
        s->paragraph_last = 0;
        s->paragraph_lines = 0;
        s->paragraph_fresh = 1;
        s->word_has_link = 0;
    }
    // scan_piece then drops a newline at the very start of the next piece, so that it does not
    // produce an extra line after the paragraph.
    if (mode == KMCL_MODE_LINES && old == KMCL_MODE_PARA && closed_fresh_paragraph)
        s->skip_newline = 1;
    if (mode == KMCL_MODE_OLDHELP)
        s->style = 2;
    s->mode_just_set = 1;
    s->mode = mode;
    // Raised even if the mode is the same as before, because callers compare this number, not the
    // mode, to learn that their state was reset beneath them.
    s->mode_serial++;
    kmcl_new_line(s, 0);
}

// ---------------------------------------------------------------------------
// Processing

static void process_asis(kmcl_stream *s, const char *p, int32_t n)
{
    // The newline directly after the directive that set the mode is not part of the text. The flag
    // is cleared by the first bytes whatever they are, so a later empty line is kept.
    if (s->mode_just_set) {
        s->mode_just_set = 0;
        if (n > 0 && p[0] == '\n') {
            p++;
            n--;
        }
    }
    int32_t start = 0;
    for (int32_t i = 0; i < n; i++) {
        if (p[i] != '\n')
            continue;
        // Complete lines go out with their newline, while a tail without one is placed separately
        // below. Braces are not examined in this mode.
        kmcl_text_run(s, p + start, i - start + 1);
        start = i + 1;
    }
    if (n > start)
        kmcl_place_wrapped(s, p + start, n - start);
}

static void oldhelp_line(kmcl_stream *s, const char *p, int32_t n)
{
    kmcl_old_help_line(s, p, p + n);
    kmcl_line_out(s);
    kmcl_new_line(s, 0);
}

static void process_oldhelp(kmcl_stream *s, const char *p, int32_t n)
{
    if (s->mode_just_set) {
        s->mode_just_set = 0;
        if (n > 0 && p[0] == '\n') {
            p++;
            n--;
        }
    }
    while (n > 0) {
        int32_t nl = -1;
        for (int32_t i = 0; i < n; i++)
            if (p[i] == '\n') {
                nl = i;
                break;
            }
        int32_t take = nl >= 0 ? nl : n;
        // Join with what an earlier write left without its newline; a piece
        // that outgrows the buffer is cut into lines of 1023 bytes.
        while (take > 0) {
            // Room is counted to 1023 bytes. With 1000 held and a piece of 50, 23 bytes fill the
            // buffer, that line goes out, and the remaining 27 are held.
            int32_t room = (KMCL_HELD_SIZE - 1) - s->held_length;
            int32_t k = take < room ? take : room;
            std::memcpy(s->held + s->held_length, p, (size_t)k);
            s->held_length += k;
            p += k;
            n -= k;
            take -= k;
            if (s->held_length == KMCL_HELD_SIZE - 1) {
                int32_t len = s->held_length;
                // Emptied before the line is rendered from a copy, so that code running during the
                // rendering finds no held text and cannot output it twice.
                s->held_length = 0;
                char line[KMCL_HELD_SIZE];
                std::memcpy(line, s->held, (size_t)len);
                oldhelp_line(s, line, len);
            }
        }
        // Without a newline the bytes stay in s->held until a later write or a mode change
        // completes the line.
        if (nl < 0)
            break;
        // The newline ends the line.
        p++;
        n--;
        int32_t len = s->held_length;
        s->held_length = 0;
        char line[KMCL_HELD_SIZE];
        std::memcpy(line, s->held, (size_t)len);
        oldhelp_line(s, line, len);
    }
}

// Place text that holds no "{" (modes 2 and 3).
static void place_plain(kmcl_stream *s, const char *p, int32_t n)
{
    if (n <= 0)
        return;
    // Paragraph text goes over whole, tabs and newlines included, because kmcl_para_text does the
    // filling. In line mode a tab runs as the directive of that name and a newline ends the run it
    // belongs to.
    if (s->mode == KMCL_MODE_PARA) {
        kmcl_para_text(s, p, n);
        return;
    }
    int32_t start = 0;
    for (int32_t i = 0; i < n; i++) {
        if (p[i] == '\t') {
            if (i > start)
                kmcl_place_wrapped(s, p + start, i - start);
            static const char tab[] = "tab";
            kmcl_directive(s, tab, tab + 3);
            start = i + 1;
        } else if (p[i] == '\n') {
            kmcl_text_run(s, p + start, i - start + 1);
            start = i + 1;
        }
    }
    if (n > start)
        kmcl_place_wrapped(s, p + start, n - start);
}

// Steps 3 to 7 of the scanning write over one piece. Returns true when a
// directive changed the mode and the rest went to kmcl_process.
static void scan_piece(kmcl_stream *s, const char *p, int32_t n)
{
    s->depth++;
    bool ends_nl = n > 0 && p[n - 1] == '\n';
    if (s->mode == KMCL_MODE_PARA && s->depth == 1) {
        // A blank piece after one that ended in a newline closes the paragraph: writing "text\n"
        // and then "\n" returns to line mode, and the blank piece itself is used up. Only the
        // outermost level is checked, so nested directive text cannot trigger it.
        bool blank = ends_nl;
        for (int32_t i = 0; blank && i < n - 1; i++)
            if (p[i] != ' ' && p[i] != '\t')
                blank = false;
        if (blank && s->paragraph_last == '\n') {
            kmcl_set_mode(s, KMCL_MODE_LINES);
            return;  // the mode change reset the depth
        }
        s->paragraph_last = ends_nl ? '\n' : 0;
    }
    if (s->mode == KMCL_MODE_LINES && s->skip_newline) {
        // Cleared whether or not a newline follows, so it affects one piece only.
        s->skip_newline = 0;
        if (n > 0 && p[0] == '\n') {
            p++;
            n--;
        }
    }
    int32_t i = 0;
    while (i < n) {
        // Text up to the next "{".
        int32_t j = i;
        while (j < n && p[j] != '{')
            j++;
        if (j > i) {
            uint32_t serial = s->mode_serial;
            place_plain(s, p + i, j - i);
            if (s->mode_serial != serial) {
                // A tab directive or a placement never changes the mode, but
                // stay safe: go on in the new mode.
                if (n > j)
                    kmcl_process(s, p + j, n - j);
                return;
            }
        }
        if (j >= n)
            break;
        // Find the matching brace.
        int32_t level = 0, close = -1;
        // Counts nesting, so in "{bf:a{it:b}c}" the match is the last brace and the inner
        // directive runs later as part of the outer one's text.
        for (int32_t k = j; k < n; k++) {
            if (p[k] == '{')
                level++;
            else if (p[k] == '}' && --level == 0) {
                close = k;
                break;
            }
        }
        if (close < 0) {
            // An unclosed brace may be completed by the next write, so the rest is held. A newline
            // at the end rules that out. The size limit keeps held text below the buffer size,
            // which leaves kmcl_process room for at least one more byte.
            if (!ends_nl && n - j < KMCL_HELD_SIZE) {
                std::memcpy(s->held, p + j, (size_t)(n - j));
                s->held_length = n - j;
                s->depth--;
                return;
            }
            // Only the brace becomes text and scanning goes on right after it, so in "{x {bf:y}\n"
            // the inner directive still works.
            place_plain(s, "{", 1);
            i = j + 1;
            continue;
        }
        // The number is taken before the call because the directive, or something nested in it,
        // may change the mode. The rest of the piece must then follow the new mode's rules.
        uint32_t serial = s->mode_serial;
        int r = kmcl_directive(s, p + j + 1, p + close);
        if (s->mode_serial != serial) {
            if (r != 0) {
                // An operation that failed after changing the mode has
                // already written what it wrote; the brace shows as text.
                place_plain(s, "{", 1);
                close = j;
            }
            if (n > close + 1)
                kmcl_process(s, p + close + 1, n - close - 1);
            return;
        }
        // A refused directive appears as written: its brace is placed here and the following
        // characters are scanned as ordinary text.
        if (r != 0) {
            place_plain(s, "{", 1);
            i = j + 1;
        } else {
            i = close + 1;
        }
    }
    s->depth--;
}

void kmcl_process(kmcl_stream *s, const char *bytes, int32_t count)
{
    if (!s || count <= 0)
        return;
    if (s->mode == KMCL_MODE_ASIS) {
        process_asis(s, bytes, count);
        return;
    }
    if (s->mode == KMCL_MODE_OLDHELP) {
        process_oldhelp(s, bytes, count);
        return;
    }
    s->mode_just_set = 0;
    // Joins held bytes with new ones in a local buffer, as scan_piece may fill s->held again and
    // cause another round. A directive continued across writes must close within this buffer; if
    // it fills up unclosed, its brace shows as text.
    while (s->held_length > 0 && count > 0) {
        char buf[KMCL_HELD_SIZE];
        int32_t h = s->held_length;
        int32_t take = KMCL_HELD_SIZE - h;
        if (take > count)
            take = count;
        std::memcpy(buf, s->held, (size_t)h);
        std::memcpy(buf + h, bytes, (size_t)take);
        s->held_length = 0;
        bytes += take;
        count -= take;
        uint32_t serial = s->mode_serial;
        scan_piece(s, buf, h + take);
        // Once the mode has changed, the rest starts afresh in kmcl_process, since the new mode
        // may not scan for directives at all.
        if (s->mode_serial != serial) {
            if (count > 0)
                kmcl_process(s, bytes, count);
            return;
        }
    }
    if (count > 0)
        scan_piece(s, bytes, count);
}

// ---------------------------------------------------------------------------
// Flushing, ending lines, replaying

void kmcl_flush(kmcl_stream *s)
{
    if (!s)
        return;
    if (s->line_callback) {
        if (!s->line_empty) {
            // The line is drawn unfinished and continues afterwards, so an open link has to be
            // closed for the drawing and reopened below.
            bool had_link = s->link_state == KMCL_LINK_OPEN;
            int32_t rec_off = s->open_link;
            if (had_link) {
                // Close the record at the line's end for the partial line.
                uint8_t *rec = s->links + rec_off;
                // The link starts where the line now ends, so it has no text yet. Its record is
                // taken out of the table for this drawing; -1 notes that it must be recorded anew.
                if (rec[0] == (uint8_t)s->line_length) {
                    s->links[0]--;
                    s->link_end = rec_off;
                    rec_off = -1;
                } else {
                    rec[1] = (uint8_t)s->line_length;
                }
            }
            uint8_t line[KMCL_LINE_MAX];
            kmcl_render_line(s, line);
            s->line_callback(s->device_data, line, KMCL_EV_PARTIAL);
            if (had_link) {
                // The link goes on in the same line.
                if (rec_off >= 0) {
                    // A link starting at position 4 in a line of length 10 was drawn with its end
                    // at 10. The end goes back to 0 so that later text can extend the link.
                    s->links[rec_off + 1] = 0;
                    s->open_link = rec_off;
                    s->link_state = KMCL_LINK_OPEN;
                } else {
                    // Makes the removed record again from the saved kind and target. If that
                    // fails, the text continues without a link.
                    s->link_state = KMCL_LINK_SUSPENDED;
                    if (kmcl_link_record(s, s->link_kind, s->link_target) != 0)
                        s->link_state = KMCL_LINK_NONE;
                }
            }
        }
        s->line_callback(s->device_data, nullptr, KMCL_EV_FLUSHED);
    }
    if (s->kmcl_logs.count > 0)
        kmcl_log_buffer_out(&s->kmcl_logs, s->kmcl_log_buffer);
    if (s->text_logs.count > 0)
        kmcl_log_buffer_out(&s->text_logs, s->text_log_buffer);
}

void kmcl_end_line(int skip_text_log)
{
    kmcl_stream *s = out_state.current_stream;
    if (!s || s->off)
        return;
    // A paragraph's last word is still outside the line until it is finished, and would miss the
    // line sent next.
    if (s->mode == KMCL_MODE_PARA && s->word_length > 0)
        kmcl_finish_word(s);
    kmcl_line_send(s, skip_text_log ? KMCL_TEXTLOG_NONE : KMCL_TEXTLOG_NO_EOL);
    kmcl_new_line(s, 0);
}

int32_t kmcl_replay_line(kmcl_stream *s, const uint8_t *line, int copy_to_text_log)
{
    if (!s || !line)
        return 0;
    // The line is already rendered, so it goes to the device without any markup processing. It
    // counts towards the page like new output, and the result is the key from the pause, or 0
    // without one.
    if (s->line_callback)
        s->line_callback(s->device_data, line, KMCL_EV_LINE);
    if (copy_to_text_log && s->text_logs.count > 0)
        kmcl_text_log_line(s, line, 1);
    if (s->line_callback && s->page_length != 0 && s->more_enabled) {
        s->lines_since_pause++;
        if (s->lines_since_pause >= s->page_length) {
            s->at_more = 0;
            return kmcl_more_wait(s);
        }
    }
    return 0;
}

bool kmcl_has_directive(const char *m)
{
    if (!m)
        return false;
    // m is a run of zero-terminated strings closed by an empty one. Only a string that is exactly
    // "\f" counts: "a\0\f\0\0" gives true, while "\fx" does not match.
    while (*m) {
        if (m[0] == '\f' && m[1] == 0)
            return true;
        m += std::strlen(m) + 1;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The "more" pause

void kmcl_more_restart(kmcl_stream *s)
{
    if (s)
        s->lines_since_pause = 0;
}

int32_t kmcl_more_wait(kmcl_stream *s)
{
    s->at_more = 0;
    // Without a device, a prepared prompt or permission to pause, output goes on at once and the
    // line count is left alone.
    if (!s->line_callback || !kmcl_shared.prompt_ready || !s->more_enabled)
        return 0;
    s->at_more = 1;
    int32_t key = s->line_callback(s->device_data, kmcl_shared.prompt, KMCL_EV_MORE);
    // Both keys are reported as 'q', so callers need to test for one value only.
    if (key == 3 || key == 'q') {
        // A Break requested as the Break key does it: seen at once when
        // Break processing is on, held back until it is switched on again.
        out_state.break_flag = out_state.breaks_enabled;
        out_state.pending_break = out_state.breaks_held;
        s->lines_since_pause = 0;
        return 'q';
    }
    if (key == 10 || key == 13 || key == 'l') {
        // Leaves the count at a full page, so the next line counted exceeds it and pauses again:
        // one line per key press. Other keys reset it to 0 and allow a whole page.
        s->lines_since_pause = s->page_length;
        return key;
    }
    s->lines_since_pause = 0;
    return key;
}
