// Link directives and old-style help text.
#include "kernel/output/kmcl/kmcl_links.h"

#include <cstring>
#include <string>

#include "kernel/output/kmcl/kmcl_layout.h"
#include "kernel/output/kmcl/kmcl_stream.h"

// ---------------------------------------------------------------------------
// KMCL link directives

int kmcl_link_directive(kmcl_args *a, int kind, int target_rule, int bold)
{
    kmcl_stream *s = a->stream;
    if (s->link_state == KMCL_LINK_OPEN)
        return 1;
    // Copied into a string because the next token read overwrites the argument buffer.
    std::string target = kmcl_args_target(a);
    if (target_rule == KMCL_TARGET_NONE && !target.empty())
        return 1;
    if (target_rule == KMCL_TARGET_REQUIRED && target.empty())
        return 1;
    // The target read stops at the ":", so this token is either that ":" with display text after
    // it, or empty, in which case the target itself is shown.
    const char *t = kmcl_args_next(a, ':');
    std::string shown;
    bool from_text = false;
    if (t[0] == ':' && !t[1]) {
        shown.assign(a->pos, (size_t)(a->end - a->pos));
        from_text = true;
    } else if (!t[0]) {
        if (target.empty())
            return 1;
        shown = target;
    } else {
        return 1;
    }
    if (shown.find_first_not_of(' ') == std::string::npos)
        return 1;

    if (s->mode == KMCL_MODE_PARA) {
        // Break the line before the link rather than inside its first word.
        int w = 0;
        if (from_text) {
            if (shown.find('{') != std::string::npos) {
                w = kmcl_first_word_width(shown.data(), shown.data() + shown.size());
            } else {
                size_t b = shown.find(' ');
                w = (int)(b == std::string::npos ? shown.size() : b);
            }
        }
        // The text continues a word not yet placed: that word goes with it.
        if (s->word_length > 0)
            w += kmcl_width(s->word, s->word_length);
        // Must come before the link begins: the link record stores the current line length as its
        // start, so the separator or line change has to be on the line already.
        kmcl_make_room(s, w);
    }
    if (kmcl_link_begin(s, (uint8_t)kind, target.c_str()) != 0)
        return 1;
    if (s->mode == KMCL_MODE_PARA) {
        // Kind 2 with no blanks seen gives a separator of zero width, so the link's first word
        // does not get a second blank after the one just placed.
        s->word_break_kind = 2;
        s->blanks_seen = 0;
    }
    uint16_t before = s->style;
    s->style = (uint16_t)((s->style & 0x00F8) | 6);
    if (bold)
        s->style = (uint16_t)((s->style & ~KMCL_ST_FONT) | KMCL_ST_BOLD);
    kmcl_process(s, shown.data(), (int32_t)shown.size());
    // The low five bits return to their earlier value, while the top three keep whatever the shown
    // text left. With 0x22 before and 0x46 after, the result is 0x42.
    s->style = (uint16_t)((before & 0x1F) | (s->style & 0xE0));
    // The last word may still be waiting in the word buffer. Ending the link now would leave that
    // word outside it, or drop the record if nothing is on the line yet, so place_pending ends it
    // once the word is placed.
    if (s->mode == KMCL_MODE_PARA && s->word_length > 0)
        s->word_has_link = 1;
    else
        kmcl_link_end(s);
    return 0;
}

// ---------------------------------------------------------------------------
// Old-style help text

void kmcl_plain_run(kmcl_stream *s, const char *text, const char *end)
{
    const char *p = text;
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '\t')
            q++;
        if (q > p)
            kmcl_text_run(s, p, (int32_t)(q - p));
        if (q >= end)
            break;
        // Measured after the text before the tab is written. Column 10 gives 6 blanks and column
        // 16 gives 8, so n stays within the eight-blank literal.
        int n = 8 - kmcl_line_column(s) % 8;
        kmcl_text_run(s, "        ", n);
        p = q + 1;
    }
}

static void old_help_span(kmcl_stream *s, const char *p, const char *end);

static bool blanks_only(const char *p, const char *end)
{
    for (; p < end; p++)
        if (*p != ' ' && *p != '\t')
            return false;
    return true;
}

// A line of "." and blanks prints nothing, and "." followed by a single "-" draws a rule across
// the line width. Other lines go through the span scanner, leading "." included.
void kmcl_old_help_line(kmcl_stream *s, const char *text, const char *end)
{
    if (text < end && *text == '.') {
        if (blanks_only(text + 1, end))
            return;
        const char *q = text + 1;
        while (q < end && (*q == ' ' || *q == '\t'))
            q++;
        // q is before end here, since the test above found something other than blanks.
        if (*q == '-' && blanks_only(q + 1, end)) {
            std::string rule((size_t)(s->line_width > 0 ? s->line_width : 0), '-');
            uint16_t saved = s->style;
            s->style |= KMCL_ST_LINE;
            kmcl_plain_run(s, rule.data(), rule.data() + rule.size());
            s->style = saved;
            return;
        }
    }
    old_help_span(s, text, end);
}

// Writes text up to the earliest "@" or "^", handles the marked part, and continues after its
// closer. Marked text comes back through this function, so markers can nest.
static void old_help_span(kmcl_stream *s, const char *p, const char *end)
{
    const char *last = end - 1;  // an opener here does not count
    while (p < end) {
        const char *at = nullptr, *hat = nullptr;
        for (const char *q = p; q < last; q++) {
            if (!at && *q == '@')
                at = q;
            if (!hat && *q == '^')
                hat = q;
            if (at && hat)
                break;
        }
        const char *open = at && (!hat || at < hat) ? at : hat;
        if (!open)
            break;
        char ch = *open;
        const char *close = nullptr;
        for (const char *k = open + 1; k < end; k++) {
            if (*k != ch)
                continue;
            bool doubled = k + 1 < end && k[1] == ch;
            // A doubled sign does not close the span unless it directly follows the opener or ends
            // the text. In "^a^^b^" the pair is skipped and the last "^" closes; the nested call
            // then turns the pair into one "^", showing "a^b".
            if (doubled && k != open + 1 && k + 1 != last) {
                k++;
                continue;
            }
            close = k;
            break;
        }
        if (!close) {
            // Without a closer, all the remaining text is written literally, including markers of
            // the other kind.
            kmcl_plain_run(s, p, end);
            return;
        }
        kmcl_plain_run(s, p, open);
        if (ch == '^') {
            if (close == open + 1) {
                kmcl_text_run(s, "^", 1);
            } else {
                uint16_t saved = s->style;
                s->style = (uint16_t)((s->style & ~KMCL_ST_CLASS) | 7);
                old_help_span(s, open + 1, close);
                // Only the class bits are restored; other style bits keep what the nested text
                // left.
                s->style = (uint16_t)((s->style & ~KMCL_ST_CLASS) | (saved & KMCL_ST_CLASS));
            }
        } else if (kmcl_old_help_link(s, open + 1, close) != 0) {
            // A rejected link is shown as typed, signs included. This does not repeat text,
            // because the link functions fail only before writing anything.
            kmcl_plain_run(s, open, close + 1);
        }
        p = close + 1;
    }
    kmcl_plain_run(s, p, end);
}

namespace {
struct old_link_word {
    const char *word;
    int kind;
    int target;  // 0 none, 1 after ":", 2 after ":" and not empty, 3 all before "!"
};
const old_link_word old_link_words[] = {
    {"http", 9, 3},      {"browser", 9, 1},  {"web", 9, 1},       {"search", 14, 1},
    {"net", 15, 1},      {"ado", 16, 1},     {"update", 17, 1},   {"adorm", 10, 2},
    {"rnethelp", 18, 2}, {"back", 11, 0},    {"netfrom", 4, 0},   {"nsdialog", 3, 0},
    {"sdialog", 5, 0},   {"adosearch", 1, 0}, {"cdialog", 2, 0},  {"vdialog", 7, 0},
    {"updatebox", 6, 0},
};
}  // namespace

// Parses the text between two "@" signs; empty text, from "@@", writes one "@". Returns 1 when the
// text is no valid link.
int kmcl_old_help_link(kmcl_stream *s, const char *text, const char *end)
{
    if (text == end) {
        kmcl_text_run(s, "@", 1);
        return 0;
    }
    while (text < end && *text == ' ')
        text++;
    if (text >= end)
        return 1;
    const char *bang = (const char *)std::memchr(text, '!', (size_t)(end - text));
    if (!bang) {
        int kind = (end - text >= 5 && std::memcmp(text, "http:", 5) == 0) ? 9 : 12;
        // With no "!", the same text serves as target and display text.
        return kmcl_old_link(s, kind, text, end, text, end);
    }
    // Searched only before the "!", so a ":" in the display text has no effect.
    const char *colon = (const char *)std::memchr(text, ':', (size_t)(bang - text));
    if (!colon)
        return kmcl_old_link(s, 12, text, bang, bang + 1, end);
    size_t wlen = (size_t)(colon - text);
    if (wlen < 1 || wlen > 14)
        return 1;
    for (const old_link_word &w : old_link_words) {
        if (std::strlen(w.word) != wlen || std::memcmp(w.word, text, wlen) != 0)
            continue;
        switch (w.target) {
        case 0:
            // These words take no target, so "!" must directly follow the ":", as in
            // "back:!Return".
            if (bang != colon + 1)
                return 1;
            return kmcl_old_link(s, w.kind, nullptr, nullptr, bang + 1, end);
        case 2:
            if (bang == colon + 1)
                return 1;
            return kmcl_old_link(s, w.kind, colon + 1, bang, bang + 1, end);
        case 3:
            return kmcl_old_link(s, w.kind, text, bang, bang + 1, end);
        default:
            return kmcl_old_link(s, w.kind, colon + 1, bang, bang + 1, end);
        }
    }
    return 1;
}

int kmcl_old_link(kmcl_stream *s, int kind, const char *target, const char *target_end,
                  const char *text, const char *text_end)
{
    std::string t;
    if (target) {
        while (target < target_end && *target == ' ')
            target++;
        // 254 bytes plus the terminating NUL make 255, the most the record's one-byte length can
        // hold.
        if (target >= target_end || target_end - target > 254)
            return 1;
        t.assign(target, (size_t)(target_end - target));
    }
    while (text < text_end && *text == ' ')
        text++;
    if (text >= text_end)
        return 1;
    // Fails while another link is active, so a link nested in display text is rejected. The target
    // is copied into the stream, which lets the link resume on a new line.
    if (kmcl_link_begin(s, (uint8_t)kind, t.c_str()) != 0)
        return 1;
    uint16_t saved = s->style;
    s->style = (uint16_t)((s->style & ~KMCL_ST_CLASS) | 6);
    old_help_span(s, text, text_end);
    s->style = (uint16_t)((s->style & ~KMCL_ST_CLASS) | (saved & KMCL_ST_CLASS));
    kmcl_link_end(s);
    return 0;
}
