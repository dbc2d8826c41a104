// Lines of delimited text.
#include "kernel/data/textout/delim_rows.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/show/clist_cmd.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/textout/textout_common.h"
#include "kernel/data/store/vlab.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Formats observations as lines of delimited text and drives the writing of a whole file.
// delim_write_file resolves the columns, opens the sink, writes the names if asked and hands
// delim_piece to textout_write_rows, which calls it on ranges of observations. delim_piece and
// delim_line both build a line with put_line, which sends each cell to put_string or put_number.
// The columns must be resolved by delim_columns before a header or line is built; from then on the
// layout is only read, so several threads can share it while each fills its own string.
const char *var_name(int v) { return dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT; }

// The label of x in set, cut to max bytes on a character boundary; null
// when x carries none.
const char *label_of(const vlab_set *set, double x, int max, size_t *len)
{
    if (!set || vlab_check_value(x, false) != 0) return nullptr;
    const int i = vlab_text(set, x, nullptr, 0, 0);
    if (i < 0) return nullptr;
    const char *t = vlab_entry_text(set, i);
    size_t n = std::strlen(t);
    // A negative max means no limit. t[n] is the first byte dropped: if it continues a character,
    // the cut goes back to where that character starts. With max 5 and "abcdé", whose last two
    // bytes are C3 A9, t[5] is A9, so n becomes 4 and the whole é goes.
    if (max >= 0 && n > static_cast<size_t>(max)) {
        n = static_cast<size_t>(max);
        while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
    }
    *len = n;
    return t;
}

// The end of a string being filled: room is made in large steps, so that
// a field is written with plain stores; done() cuts the string to what was
// written.
struct line_out {
    std::string *s;
    size_t used;
    // Until done() runs, the string is longer than its text and ends in filler bytes, so its
    // size() means nothing to a caller before then.
    explicit line_out(std::string *t) : s(t), used(t->size()) { s->resize(std::max(s->capacity(), used + 4096)); }
    // At least n writable bytes at the end.
    char *room(size_t n)
    {
        if (s->size() - used < n) grow(n);
        return s->data() + used;
    }
    // Growing may move the buffer, so a pointer from room() holds only until the next call of
    // room() or put().
    [[gnu::noinline]] void grow(size_t n) { s->resize(std::max(s->size() * 2, used + n + 4096)); }
    void put(char c) { *room(1) = c, ++used; }
    void put(const char *p, size_t n)
    {
        std::memcpy(room(n), p, n);
        used += n;
    }
    void done() { s->resize(used); }
};

// A string field by the layout's rules.
void put_string(const delim_layout &lay, const char *p, size_t n, line_out *out)
{
    if (lay.sheet) {
        // Leading blanks stay, inside the quotes, in the always mode; only the unquoted form drops
        // them.
        if (lay.quote == DELIM_QUOTE_ALWAYS) {
            char *o = out->room(n + 2);
            o[0] = '"';
            std::memcpy(o + 1, p, n);
            o[n + 1] = '"';
            out->used += n + 2;
            return;
        }
        while (n > 0 && *p == ' ') ++p, --n;
        out->put(p, n);
        return;
    }
    if (lay.quote == DELIM_QUOTE_NEVER) {
        out->put(p, n);
        return;
    }
    bool quoted = lay.quote == DELIM_QUOTE_ALWAYS;
    bool has_quote = false;
    // The scan is skipped when its result could change nothing: the field is quoted already and
    // embedded quotes are not doubled.
    if (!quoted || lay.double_quotes) {
        for (size_t i = 0; i < n; ++i) {
            const char c = p[i];
            // A line end inside an unquoted field would split the line.
            if (c == lay.delim || c == '\n' || c == '\r') quoted = true;
            if (c == '"') has_quote = true;
        }
    }
    if (has_quote && lay.double_quotes) quoted = true;
    // Room for the worst case, in which every byte is a quote to be doubled, plus the outer pair.
    // For a"b that is 8 bytes, of which "a""b" takes 6; used moves on by the bytes really written.
    char *o = out->room(2 * n + 2);
    size_t k = 0;
    if (quoted) o[k++] = '"';
    if (has_quote && lay.double_quotes) {
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == '"') o[k++] = '"';
            o[k++] = p[i];
        }
    } else {
        std::memcpy(o + k, p, n);
        k += n;
    }
    if (quoted) o[k++] = '"';
    out->used += k;
}

void put_number(const delim_layout &lay, const delim_column &c, double x, line_out *out)
{
    if (x == 0x1p1023) return;   // "." gives an empty field
    size_t len = 0;
    // A label goes through put_string, so it is quoted by the same rules as a string value.
    if (c.labels) {
        if (const char *label = label_of(c.labels, x, lay.label_max, &len)) {
            put_string(lay, label, len, out);
            return;
        }
    }
    // The quick path uses the format parsed in delim_columns. Other missing values and numbers
    // above TEXTOUT_ROUNDS_UP take the slower one, where textout_number replaces a text that would
    // not read back as a number.
    if (c.prepared && !double_is_missing(x) && !(x > TEXTOUT_ROUNDS_UP)) {
        out->used += dfmt_number_trimmed(out->room(DISPLAY_BUFFER_SIZE), c.number, x);
        return;
    }
    char buf[DISPLAY_BUFFER_SIZE];
    const char *p = textout_number(buf, c.format, x);
    while (*p == ' ') ++p;
    out->put(p, std::strlen(p));
}

void put_line(const delim_layout &lay, int64_t obs, line_out *out)
{
    const dsa_store *s = dsa_sys.cur;
    const char *rec = dsa_record(s, static_cast<uint64_t>(obs));
    const size_t ncols = lay.cols.size();
    for (size_t k = 0; k < ncols; ++k) {
        const delim_column &c = lay.cols[k];
        if (k) out->put(lay.delim);
        // Variable numbers start at 1, the offsets at 0.
        const char *cell = rec + s->off[c.var - 1];
        // The type of a fixed-length string is also its length in bytes, and a value that fills
        // the cell has no closing NUL, hence strnlen.
        if (storage_type_is_str(c.type)) {
            put_string(lay, cell, strnlen(cell, c.type), out);
        } else if (c.type == ST_STRL) {
            int64_t n = 0;
            bool binary = false;
            const char *p = dsa_str_cell_bytes(s, c.var, static_cast<uint64_t>(obs), &n, &binary);
            // Without a limit a binary value is written whole, NUL bytes included.
            if (lay.strl_max >= 0) {
                // Read as text: up to its first NUL, and not past the limit.
                if (binary) n = static_cast<int64_t>(strnlen(p, static_cast<size_t>(n)));
                if (n > lay.strl_max) n = lay.strl_max;
            }
            put_string(lay, p, static_cast<size_t>(n), out);
        } else {
            put_number(lay, c, dsa_cell_number(c.type, cell), out);
        }
    }
    out->put(TEXTOUT_EOL, 2);
}

// keep holds one byte per observation counted from lo, not from the start of the data; null
// selects the whole range.
int delim_piece(const void *layout, int64_t lo, int64_t hi, const uint8_t *keep, std::string *out)
{
    const delim_layout &lay = *static_cast<const delim_layout *>(layout);
    line_out o(out);
    for (int64_t obs = lo; obs <= hi; ++obs)
        if (!keep || keep[obs - lo]) put_line(lay, obs, &o);
    o.done();
    return 0;
}

}  // namespace

int delim_columns(syntax_ctx *sc, bool label, delim_layout *lay,
                  void (*numeric_format)(const char *display, storage_type t, char *out))
{
    // Either empty or in the order of the varlist, one entry per variable.
    std::vector<const vlab_set *> sets;
    if (int rc = list_vlab_sets(sc, label, &sets)) return rc;
    lay->cols.assign(static_cast<size_t>(sc->var_count), delim_column{});
    for (int k = 0; k < sc->var_count; ++k) {
        delim_column &c = lay->cols[static_cast<size_t>(k)];
        c.var = sc->varlist[k];
        c.type = dsa_sys.mirror.typ[c.var - 1];
        c.labels = sets.empty() ? nullptr : sets[static_cast<size_t>(k)];
        if (storage_type_is_numeric(c.type))
            numeric_format(dsa_sys.mirror.fmt + static_cast<size_t>(c.var - 1) * DSA_FMT_SLOT, c.type, c.format);
        // String columns keep an empty format and stay unprepared, since the test stops before the
        // parse.
        c.prepared = storage_type_is_numeric(c.type) && dfmt_number_prepare(c.format, &c.number);
    }
    return 0;
}

void delim_header(const delim_layout &lay, std::string *out)
{
    for (size_t k = 0; k < lay.cols.size(); ++k) {
        if (k) out->push_back(lay.delim);
        out->append(var_name(lay.cols[k].var));
    }
    out->append(TEXTOUT_EOL);
}

void delim_line(const delim_layout &lay, int64_t obs, std::string *out)
{
    line_out o(out);
    put_line(lay, obs, &o);
    o.done();
}

int delim_write_rows(text_sink *s, syntax_ctx *sc, const delim_layout &lay)
{
    bool parallel = true;
    // The loop runs to the end even after a format has ruled out threads. textout_format_ready
    // also formats a zero with each format it accepts, before any piece starts.
    for (const delim_column &c : lay.cols)
        if (storage_type_is_numeric(c.type) && !textout_format_ready(c.format)) parallel = false;
    return textout_write_rows(s, sc, &lay, delim_piece, parallel);
}

int delim_write_file(syntax_ctx *sc, delim_layout *lay, bool label, bool names, bool replace, const char *extension,
                     void (*numeric_format)(const char *display, storage_type t, char *out))
{
    // Must come before delim_columns, which parses the formats with the decimal point then in
    // force; the old setting returns when the function ends.
    dp_period_scope dp;
    if (int rc = delim_columns(sc, label, lay, numeric_format)) return rc;
    if (path_default_ext(sc, extension)) return err_report(7197);
    text_sink out;
    if (int rc = text_sink_open(&out, path_typed_name(sc), replace)) return rc;
    if (names) {
        std::string head;
        delim_header(*lay, &head);
        text_sink_put(&out, head);
    }
    // Once the sink is open, the result has to pass through text_sink_finish: it commits the file
    // on 0 and abandons it on any other code.
    return text_sink_finish(&out, delim_write_rows(&out, sc, *lay));
}
