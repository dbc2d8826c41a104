// The byte reader of text input and the conversion of cell texts.
#include "kernel/data/store/label_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

void text_reader_init(text_reader *r, int fd)
{
    r->fd = fd;
    r->left = 0;
    r->user = 0;
    r->next = r->buf;
    r->keep_open = 0;
    r->skip_mark = 0;
    r->at_end = 0;
}

void reader_fill(text_reader *r)
{
    int32_t got = 0;
    while (r->fd >= 0 && got < TEXT_READER_BUF) {
        // Break ends a read that waits (a pipe or a device) as the end of
        // the input does; the caller sees the Break flag.
        const long n = plat_read_stoppable(r->fd, r->buf + got, static_cast<unsigned long>(TEXT_READER_BUF - got),
                                           win_break_now);
        if (n <= 0) break;   // a failed read counts as the end of the input
        got += static_cast<int32_t>(n);
    }
    r->left = got;
    r->next = r->buf;
    if (r->skip_mark) {
        const size_t mark = text_mark_length(r->buf, static_cast<size_t>(got));
        r->next += mark;
        r->left -= static_cast<int32_t>(mark);
        r->skip_mark = 0;
    }
    if (got < TEXT_READER_BUF) {
        r->at_end = 1;
        if (!r->keep_open && r->fd >= 0) {
            file_close(r->fd);
            r->fd = -1;
        }
    }
}

int reader_next_byte(text_reader *r)
{
    if (r->left <= 0) {
        if (r->at_end) return -1;
        reader_fill(r);
        if (r->left <= 0) return -1;
    }
    --r->left;
    return *r->next++;
}

int reader_next_char_crlf(text_reader *r)
{
    int c = reader_getc(r);
    if (c != '\r') return c;
    int d = reader_getc(r);
    if (d != '\n' && d >= 0) {
        // The byte just taken is still in the buffer: give it back.
        --r->next;
        ++r->left;
    }
    return '\n';
}

namespace {

const char *label_name_of(int var)
{
    const dsa_mirror &m = dsa_sys.mirror;
    if (!m.lbl || var < 1 || static_cast<uint32_t>(var) > m.K) return "";
    return m.lbl + static_cast<size_t>(var - 1) * DSA_LBL_SLOT;
}

const char *var_name_of(int var)
{
    const dsa_mirror &m = dsa_sys.mirror;
    if (!m.nam || var < 1 || static_cast<uint32_t>(var) > m.K) return "";
    return m.nam + static_cast<size_t>(var - 1) * DSA_NAME_SLOT;
}

bool below_dot(double x) { return !double_is_missing(x); }

}  // namespace

bool input_number_value(const char *text, const vlab_set *set, double *out)
{
    const char *p = text;
    while (*p == ' ') ++p;
    double x;
    if (!num_text_to_double_opt(p, &x, true)) {
        *out = x;
        return true;
    }
    const char *key = text[0] == '"' ? text + 1 : text;
    x = missing_double(0);
    if (set != nullptr) vlab_value(set, key, &x);
    *out = x;
    return below_dot(x);
}

std::string input_number_note(const char *text, const char *name, int64_t observation)
{
    // The text comes from the data being read: its braces are written as
    // characters so that it cannot add directives (links among them) to
    // the note.
    std::string note = "{bf:'" + kmcl_escape(text);
    note += "' cannot be read as a number";
    if (observation > 0) {
        note += " for ";
        note += name;
        note += "[" + std::to_string(observation) + "]";
    }
    note += "}\n";
    return note;
}

int input_read_number(const input_read_ctx *ctx, char *text, double *out, vlab_set **label_sets, int position,
                      bool automatic, int64_t observation)
{
    size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
    double x;
    if (input_number_value(text, label_sets ? label_sets[position] : nullptr, &x)) {
        *out = x;
        return 0;
    }

    const char *key = text[0] == '"' ? text + 1 : text;
    int var = ctx->vars[position];
    if (automatic) {
        int value = vlab_next_free_value(label_name_of(var), key);
        if (value > 0) x = value;
        // Sets may have been made or moved: every position looks again.
        if (label_sets)
            for (int i = 0; i < ctx->count; ++i) label_sets[i] = vlab_find(label_name_of(ctx->vars[i]));
        if (below_dot(x)) {
            *out = x;
            return 0;
        }
    }

    const std::string note = input_number_note(text, var_name_of(var), observation);
    uint8_t level = interp.output_level;
    interp.output_level = 1;
    disp_set_style();
    disp_kmcl(note.c_str());
    interp.output_level = level;
    *out = missing_double(0);
    return -1;
}
