// The "#" directives of the line reader and the command-history ring.
#include "kernel/interp/flow/line_directives.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/commands.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"

namespace {

cmd_history_ring ring_state;
bool owns_storage = false;

cmd_history_ring *ring()
{
    return interp.history && interp.history->bytes ? interp.history : nullptr;
}

int64_t back(const cmd_history_ring *r, int64_t p)
{
    return p == 0 ? r->last : p - 1;
}

// The start index of the entry before the one starting at p, or -1 when
// there is none (the marker, or a walk that finds no NUL in the whole ring).
int64_t entry_before(const cmd_history_ring *r, int64_t p)
{
    p = back(r, p);
    p = back(r, p);
    for (int64_t steps = 0; r->bytes[p] != '\0'; ++steps) {
        if (steps > r->last)
            return -1;
        p = back(r, p);
    }
    int64_t start = p == r->last ? 0 : p + 1;
    if (r->bytes[start] == 1)
        return -1;
    return start;
}

// True when the entry starting at p holds blanks and nothing else. The fresh
// ring is seeded with one such entry (a single blank); no command is
// ever recorded so, since typed lines lose their trailing blanks and
// `push` skips leading ones, so it marks the start of the history.
bool blank_entry(const cmd_history_ring *r, int64_t p)
{
    if (r->bytes[p] == '\0')
        return false;
    for (int64_t n = 0; r->bytes[p] != '\0' && n <= r->last; ++n) {
        if (r->bytes[p] != ' ')
            return false;
        p = p == r->last ? 0 : p + 1;
    }
    return true;
}

// Resets the Results stream's count of lines since the last "more" pause.
void reset_more_count()
{
    if (interp.current_stream)
        interp.current_stream->lines_since_pause = 0;
}

// True when word is a leading part of full at least min_len long and at
// most full's length.
bool abbrev_of(const char *word, const char *full, size_t min_len)
{
    size_t n = std::strlen(word);
    return n >= min_len && n <= std::strlen(full) && std::strncmp(word, full, n) == 0;
}

// The value of an integer token, or false when it is not one.
bool int_token(const char *tok, long long *value)
{
    if (*tok == '\0' || int_text_check(tok) != 0)
        return false;
    *value = std::strtoll(tok, nullptr, 10);
    return true;
}

void review(int count, int shown)
{
    bool printed = false;
    std::string text;
    char number[32];
    uint64_t cap = interp.line_cap > 1 ? interp.line_cap - 1 : 0;
    for (int k = count - 1; k >= count - shown; --k) {
        if (!history_entry(k, &text))
            text.clear();
        if (text.size() > cap)
            text.resize(cap);
        if (text.empty() && !printed)
            continue;
        printed = true;
        std::snprintf(number, sizeof number, "%d ", k + 1);
        // A recalled command is the user's text, not markup: its braces
        // show as typed.
        disp_kmcl(number);
        disp_text_mode(text.c_str(), 2);
        disp_kmcl("\n");
    }
}

}  // namespace

void history_attach(char *bytes, uint64_t line_capacity, int32_t write_pos)
{
    history_release();
    if (!bytes || line_capacity < 3)
        return;
    ring_state.bytes = bytes;
    ring_state.last = (int64_t)line_capacity;
    ring_state.write_pos = write_pos;
    interp.history = &ring_state;
}

int history_setup(uint64_t line_capacity)
{
    history_release();
    if (line_capacity < 3)
        return 0;
    char *bytes = static_cast<char *>(std::malloc(line_capacity + 1));
    if (!bytes)
        return 909;
    bytes[0] = 0;
    bytes[1] = ' ';
    bytes[2] = 0;
    std::memset(bytes + 3, 1, line_capacity - 2);
    history_attach(bytes, line_capacity, 3);
    owns_storage = true;
    return 0;
}

void history_release()
{
    if (owns_storage)
        std::free(ring_state.bytes);
    owns_storage = false;
    ring_state = cmd_history_ring{};
    if (interp.history == &ring_state)
        interp.history = nullptr;
}

void history_push(const char *text)
{
    if (!text)
        return;
    // The Review pane of a main window receives the line too; the terminal
    // host has none.
    host_review_push(text);
    cmd_history_ring *r = ring();
    if (!r)
        return;
    int64_t p = r->write_pos;
    for (const char *s = text; *s; ++s) {
        r->bytes[p] = *s;
        p = p == r->last ? 0 : p + 1;
    }
    r->bytes[p] = '\0';
    p = p == r->last ? 0 : p + 1;
    r->bytes[p] = 1;
    r->write_pos = (int32_t)p;
}

bool history_entry(int k, std::string *out)
{
    out->clear();
    const cmd_history_ring *r = ring();
    if (!r || k < 0)
        return false;
    int64_t p = r->write_pos;
    for (int i = 0; i <= k; ++i) {
        p = entry_before(r, p);
        if (p < 0 || blank_entry(r, p))
            return false;
    }
    for (int64_t q = p, n = 0; r->bytes[q] != '\0' && n <= r->last; ++n) {
        out->push_back(r->bytes[q]);
        q = q == r->last ? 0 : q + 1;
    }
    return true;
}

int history_count()
{
    const cmd_history_ring *r = ring();
    if (!r)
        return 0;
    int count = 0;
    int64_t p = r->write_pos;
    int64_t walked = 0;
    std::string text;
    // Entries are counted back to the first empty or blank one (a fresh
    // ring reads as its blank seed entry) or to the marker.
    for (;;) {
        int64_t start = entry_before(r, p);
        if (start < 0)
            break;
        walked += (p - start + r->last + 1) % (r->last + 1);
        if (walked > r->last || r->bytes[start] == '\0' || blank_entry(r, start))
            break;
        ++count;
        p = start;
    }
    return count;
}

int delimit_cmd(char *text, int from_file, int pass_unknown)
{
    uint8_t saved_style = interp.output_level;
    parse_ctx_point(&interp.parse, text + 1);
    interp.output_level = 2;
    const char *tok = tok_next(&interp.parse, TOK_SEP_COMMAND);

    if (from_file && std::strlen(tok) <= 7 && abbrev_of(tok, "delimit", 1)) {
        reset_more_count();
        disp_text("delimiter now ");
        reset_more_count();
        tok = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (std::strcmp(tok, "cr") == 0) {
            interp.delimit_mode = 0;
            disp_text("cr\n");
        } else {
            interp.delimit_mode = 1;
            disp_text(";\n");
        }
        interp.output_level = saved_style;
        return 0;
    }

    if (std::strlen(tok) <= 6 && abbrev_of(tok, "review", 1)) {
        int count = 5, shown = 5;
        long long n = 0;
        tok = tok_next(&interp.parse, TOK_SEP_COMMAND);
        if (int_token(tok, &n)) {
            if (n >= 0)
                count = n > 100 ? 100 : (int)n;
            long long j = 0;
            tok = tok_next(&interp.parse, TOK_SEP_COMMAND);
            shown = (int_token(tok, &j) && j >= 1 && j <= count) ? (int)j : count;
        }
        review(count, shown);
        interp.output_level = saved_style;
        return 0;
    }

    if (pass_unknown) {
        interp.output_level = saved_style;
        return 1;
    }
    interp.output_level = 3;
    reset_more_count();
    disp_text("Unknown #command\n");
    reset_more_count();
    interp.output_level = saved_style;
    return 0;
}

int cmd_push(int arg)
{
    (void)arg;
    char *p = interp.parse.position;
    if (!p)
        return 0;
    while (*p == ' ')
        ++p;
    if (*p)
        history_push(p);
    return 0;
}
