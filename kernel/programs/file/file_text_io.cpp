// Text transfers of the file command: file write with its items (quoted
// texts, _dup, _char, _newline, _tab, _skip, _column, _page, display
// formats and expressions) and file read of one line into a local macro
// with its line-end status.
#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_record.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/expr/dates/fmt_parse.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/programs/file/file_io_items.h"

namespace {

constexpr const char *DEFAULT_FORMAT = "%10.0g";

// min is the shortest form accepted: with 4, "_col" stands for "_column" but "_co" does not, and
// with 2, "_n" is enough for "_newline".
bool word_is_prefix(const std::string &w, const char *name, size_t min)
{
    return w.size() >= min && w.size() <= std::strlen(name) && std::strncmp(w.c_str(), name, w.size()) == 0;
}

// Carries what one item sets for a later one. A format or a _dup waits here until a value is
// written; the value clears the format, and file_text_write puts repeat back to 1.
struct text_writer {
    file_handle *h;
    int64_t repeat = 1;
    std::string format;   // pending display format; empty for the default

    // Writes a text value repeat times, each copy padded to the width of a
    // pending string format.
    bool put_text(const std::string &bytes)
    {
        std::string value = bytes;
        fmt_spec f{};
        // Only a string format pads. With a numeric format pending, or with a value at least as
        // long as the width, the text goes out unchanged; it is not cut. The width is compared
        // with the length in bytes.
        if (!format.empty() && !fmt_parse(format.c_str(), 0, &f) && f.fclass == 's' &&
            static_cast<int64_t>(value.size()) < f.width) {
            size_t pad = static_cast<size_t>(f.width) - value.size();
            // With width 10 and a value of 5 bytes, pad is 5. A positive justification puts all 5
            // blanks before the value, a negative one all 5 after it, and zero puts 2 before and 3
            // after.
            size_t before = f.justification > 0 ? pad : f.justification < 0 ? 0 : pad / 2;
            value = std::string(before, ' ') + value + std::string(pad - before, ' ');
        }
        // A format serves one value only, even when it did not apply to it.
        format.clear();
        return file_write_repeated(h, value.data(), static_cast<int64_t>(value.size()), repeat);
    }

    bool put_number(double x)
    {
        fmt_spec f{};
        std::string text;
        // A given format keeps the width it asks for. Without a usable one, the default's padding
        // is trimmed, so 5 is written as "5" and not set right in 10 columns.
        if (!format.empty() && !fmt_parse(format.c_str(), 1, &f)) {
            text = dfmt_number(format.c_str(), x, 0);
        } else {
            text = dfmt_number(DEFAULT_FORMAT, x, 0);
            size_t b = text.find_first_not_of(' ');
            size_t e = text.find_last_not_of(' ');
            text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
        }
        format.clear();
        return file_write_repeated(h, text.data(), static_cast<int64_t>(text.size()), repeat);
    }
};

// A directive item (a word that begins with "_"); 0 or its code. *keep is
// set for the items after which the repeat count stays.
int directive(text_writer &w, const std::string &text, bool *keep)
{
    std::string word;
    bool has_arg;
    int64_t arg;
    if (int rc = file_item_word_arg(text, &word, &has_arg, &arg)) return rc;
    file_handle *h = w.h;
    // For directives that have no default: 198 when the word came without "(#)".
    auto required = [&]() { return has_arg ? 0 : err_report(198); };
    if (word == "_dup") {
        if (int rc = required()) return rc;
        // Negative counts are refused here because file_repeat_times would turn them into 0.
        // Counts multiply, so _dup(2) _dup(3) writes the next item six times.
        if (arg < 0) return err_report(198);
        *keep = true;
        return file_repeat_times(&w.repeat, arg);
    }
    if (word == "_char") {
        if (int rc = required()) return rc;
        if (arg < 0 || arg > 255) return err_report(198);
        const char c = static_cast<char>(arg);
        // The byte goes out with an explicit length of 1, so _char(0) writes a NUL.
        return file_write_repeated(h, &c, 1, w.repeat) ? err_report(691) : 0;
    }
    if (word_is_prefix(word, "_column", 4)) {
        if (int rc = required()) return rc;
        *keep = true;
        // Columns in the item count from 1 and h->column from 0: at column 4, _column(10) needs 10
        // - 4 - 1 = 5 blanks, and the next byte lands in column 10. At or past the target nothing
        // is written. The repeat count is not used here but kept for the next item.
        int64_t blanks = arg - h->column - 1;
        if (blanks <= 0) return 0;
        return file_write_repeated(h, " ", 1, blanks) ? err_report(691) : 0;
    }
    // _newline, _tab and _page mean one when no number is given; _skip has no such default.
    if (word == "_skip" && !has_arg) return err_report(198);
    const char *bytes = nullptr;
    bool resets_column = false;
    if (word_is_prefix(word, "_newline", 2)) {
        // A line end is written as two bytes, which file_text_read reports as "win".
        bytes = "\r\n";
        resets_column = true;
    } else if (word == "_tab") {
        bytes = "\t";
    } else if (word == "_skip") {
        bytes = " ";
    } else if (word == "_page") {
        bytes = "\f";
        resets_column = true;
    } else {
        return err_report(198);
    }
    // The argument multiplies a pending _dup, so _dup(2) _newline(3) writes six line ends. The
    // product is kept in a local, and w.repeat is left for the caller to reset.
    int64_t times = w.repeat;
    if (int rc = file_repeat_times(&times, has_arg ? arg : 1)) return rc;
    if (file_write_repeated(h, bytes, static_cast<int64_t>(std::strlen(bytes)), times)) return err_report(691);
    // Set after the write, so that a following _column counts from the start of the new line or
    // page.
    if (resets_column) h->column = 0;
    return 0;
}

// Room of a line read: the longest macro value.
int64_t line_room() { return static_cast<int64_t>(mac_capacity()) - 1; }

bool line_end_byte(uint8_t c) { return c == '\n' || c == '\r'; }

}  // namespace

// Items are written as they are read, so an error in a later item leaves the earlier ones written.
int file_text_write(file_handle *h, parse_ctx *pc)
{
    expr_record_holder holder;
    if (!holder.rec) return err_report(950);
    text_writer w{h};
    for (;;) {
        file_item item;
        if (int rc = file_next_item(pc, &item)) return rc;
        // An empty text means the end of the line. An empty quoted string does not stop the loop,
        // because its item still holds the quotes.
        if (item.text.empty()) break;
        const std::string &t = item.text;
        bool keep = false;
        std::string bytes;
        if (file_item_quoted(t, &bytes)) {
            if (w.put_text(bytes)) return err_report(691);
        } else if (t[0] == '%') {
            // The format is checked when it is read, so a bad one gives 120 even if no value
            // follows. Keeping the count lets _dup(3) %5.2f (x) write x three times in that
            // format.
            if (fmt_parse(t.c_str(), 0, nullptr)) return err_report(120);
            w.format = t;
            keep = true;
        } else if (t[0] == '(') {
            file_value v;
            if (int rc = file_eval_item(pc, item, holder.rec, false, &v)) return rc;
            if (v.is_string) {
                if (w.put_text(v.bytes)) return err_report(691);
                if (v.flush_after && filehandle_flush(h)) return err_report(691);
            } else if (w.put_number(v.number)) {
                return err_report(691);
            }
        } else if (t[0] == '_') {
            if (int rc = directive(w, t, &keep)) return rc;
        } else {
            return err_report(198);
        }
        // A repeat count lasts for one written item; formats, _dup and _column pass it on.
        if (!keep) w.repeat = 1;
        // file_write_repeated reports a run stopped by Break as success, so the flag is tested
        // before the next item is read.
        if (interp.break_flag) return 1;
    }
    return interp_break_code();
}

int file_text_read(file_handle *h, parse_ctx *pc)
{
    const std::string name = tok_next(pc, " ");
    if (name.empty() || tok_next(pc, " ")[0]) return err_report(198);
    // The name is checked before anything is read, so a refused name does not use up a line of the
    // file.
    if (int rc = file_macro_target_check(name)) return rc;
    const int64_t room = line_room();
    // The extra byte is for the terminator stored after the loop.
    workbuf_scope area(static_cast<uint64_t>(room) + 1);
    if (!area.p) return 9710;
    char *line = area.p;
    int64_t n = 0;
    const char *status = nullptr;
    bool failed = false;
    // Reading and writing share the handle's buffer, so pending output has to be written out
    // before a fill can use it.
    if (h->mode == FH_READ_WRITE && h->buffer_is_output && filehandle_flush(h)) return err_report(691);
    while (!status) {
        int f = filehandle_fill(h);
        if (f == FH_FILL_ERROR) {
            failed = true;
            // Bytes already gathered form a last line without an end, with status "none"; only a
            // read that finds nothing is "eof". For a file holding just "ab", the first read gives
            // "ab" and the second "eof".
            status = n ? "none" : "eof";
            break;
        }
        if (f == FH_FILL_END) {
            status = n ? "none" : "eof";
            break;
        }
        uint8_t *buf = h->buffer;
        // The macro is full and the line goes on. A line of exactly this length whose end comes
        // next is still read whole; otherwise the rest is left for the next read.
        if (n == room && !line_end_byte(buf[h->pos])) {
            status = "split";
            break;
        }
        // Copy up to the line end (or as much as there is room for) at once.
        int32_t end = h->pos;
        // The copy stops at the end of the buffer or of the room, whichever comes first: with pos
        // 500, len 512 and room for 100 more, limit is 512.
        const int32_t limit = static_cast<int32_t>(std::min<int64_t>(h->len, h->pos + (room - n)));
        while (end < limit && !line_end_byte(buf[end])) ++end;
        std::memcpy(line + n, buf + h->pos, static_cast<size_t>(end - h->pos));
        n += end - h->pos;
        h->pos = end;
        // The buffer ran out within the line, so the next round fills it and appends after the n
        // bytes already copied.
        if (h->pos >= h->len) continue;
        if (!line_end_byte(buf[h->pos])) {
            status = "split";
            break;
        }
        // The line end is consumed but not stored in the line.
        const uint8_t c = buf[h->pos++];
        if (c == '\n') {
            status = "unix";
            break;
        }
        // A carriage return: a line feed right after it, also in the next
        // buffer, makes the pair.
        f = filehandle_fill(h);
        // The fill may have brought in new data, so the byte is read through h->buffer again. Any
        // byte other than a line feed is not consumed and begins the next line.
        if (f == FH_FILL_DATA && h->buffer[h->pos] == '\n') {
            ++h->pos;
            status = "win";
        } else {
            // After a failed fill the line still counts as complete with status "mac", and the
            // error is returned once the results are stored.
            failed = f == FH_FILL_ERROR;
            status = "mac";
        }
    }
    line[n] = '\0';
    // The line is stored before a read error is reported, so what was read ahead of the failure is
    // not lost.
    if (int rc = mac_store(("_" + name).c_str(), line)) return rc;
    // This follows the status and not the handle's eof flag, so a last line without a line end
    // still gives r(eof) 0.
    ret_set_scalar("eof", std::strcmp(status, "eof") == 0 ? 1 : 0, RESULT_VISIBLE);
    ret_set_macro("status", status, RESULT_VISIBLE);
    if (failed) return err_report(691);
    return interp_break_code();
}
