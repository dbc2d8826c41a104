// The shared 512-byte source feed of the text translators.
#include "kernel/programs/log/translate_feed.h"

#include "kernel/output/output_state.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Bytes of the UTF-8 sequence a lead byte opens, 0 for a byte that cannot
// lead one.
int feed_utf8_length(unsigned char c)
{
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// True when the n bytes at p form one valid, complete UTF-8 character.
bool feed_utf8_complete(const unsigned char *p, int n)
{
    const int len = feed_utf8_length(p[0]);
    if (len == 0 || len != n) return false;
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return false;
    if (n == 3 && p[0] == 0xE0 && p[1] < 0xA0) return false;   // overlong
    if (n == 3 && p[0] == 0xED && p[1] >= 0xA0) return false;  // surrogate
    if (n == 4 && p[0] == 0xF0 && p[1] < 0x90) return false;   // overlong
    if (n == 4 && p[0] == 0xF4 && p[1] >= 0x90) return false;  // past U+10FFFF
    return true;
}

}  // namespace

std::string translate_feed_split(std::string *tail, const char *block, int count)
{
    std::string text = std::move(*tail);
    tail->clear();
    text.append(block, (size_t)count);
    const int n = (int)text.size();
    if (n == 0 || (unsigned char)text[n - 1] < 0x80) return text;
    // The start of the last character: back over at most three
    // continuation bytes to the byte before them.
    const auto *u = (const unsigned char *)text.data();
    int start = n - 1;
    while (start > 0 && n - start < 4 && (u[start] & 0xC0) == 0x80) --start;
    if (start == 0 || feed_utf8_complete(u + start, n - start)) return text;
    tail->assign(text, (size_t)start, std::string::npos);
    text.resize((size_t)start);
    return text;
}

int translate_feed(int fd, translate_feed_writer writer, void *ctx, int flags)
{
    char block[TRANSLATE_FEED_BLOCK];
    char last = '\n';
    std::string tail;
    for (;;) {
        const int n = fd_read_all(fd, block, TRANSLATE_FEED_BLOCK);
        if (n > 0) {
            if (flags & FEED_KEEP_UTF8) {
                const std::string text = translate_feed_split(&tail, block, n);
                if (!text.empty()) writer(ctx, text.data(), (int)text.size());
            } else {
                writer(ctx, block, n);
            }
            last = block[n - 1];
        }
        // A block may take long to come (a pipe, a slow disk): Break is
        // looked for after every one.
        win_poll_now();
        if (out_state.break_flag) return out_state.break_flag;
        if (n < TRANSLATE_FEED_BLOCK) break;
    }
    if (last != '\n' && last != '\r') {
        if (flags & FEED_END_LINE) {
            writer(ctx, "\n", 1);
        } else if (flags & FEED_END_TEXT_LINE) {
            // A last line that set only styles (a KMCL log ends on the
            // directives written when it was closed) holds nothing to show.
            const kmcl_stream *s = static_cast<const translate_feed_stream *>(ctx)->stream;
            if (!s || !s->line_empty || s->held_length > 0 || s->word_length > 0) writer(ctx, "\n", 1);
        }
    }
    return 0;
}

void translate_feed_kmcl(void *ctx, const char *bytes, int count)
{
    auto *f = static_cast<translate_feed_stream *>(ctx);
    kmcl_write_lines(&f->cr, f->stream, bytes, count);
}

void translate_feed_plain(void *ctx, const char *bytes, int count)
{
    auto *f = static_cast<translate_feed_stream *>(ctx);
    kmcl_write_crlf(&f->cr, f->stream, bytes, count);
}
