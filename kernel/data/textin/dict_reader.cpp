// The dictionary reader: bytes, lines and records, tokens across lines,
// the ordering of a parsed dictionary and the extraction of fields.
#include "kernel/data/textin/dict_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/files/ebcdic.h"
#include "kernel/data/store/vlab.h"
#include "kernel/data/store/label_bytes.h"
#include "kernel/data/textin/textin_common.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

// Lies outside 0..255, so a data byte 0xFF is never taken for the end of the file.
constexpr int END = 0xFFFF;
constexpr uint8_t EBCDIC_LF = 0x25;
constexpr uint8_t EBCDIC_TAB = 0x05;
constexpr uint8_t EBCDIC_BLANK = 0x40;

// The byte that read_line pushed back comes before the buffer, and is still delivered when the
// file has been closed or used up meanwhile.
int next_byte(dict_reader *r)
{
    if (r->pushed != -2) {
        const int c = r->pushed;
        r->pushed = -2;
        return c;
    }
    return dict_reader_byte(r);
}

// Ends the reading of the file: what is left reads as the end.
void mark_spent(dict_reader *r)
{
    r->spent = true;
    r->pushed = -2;
    r->readpos = r->buffered = 0;
}

void put_record(dict_reader *r, int64_t n) { r->record[static_cast<size_t>(n)] = '\0'; }

// A line: tabs expanded to the next multiple of 8 columns, CR LF and a lone
// CR taken as a line end in ASCII; true at the end of the file.
bool read_line(dict_reader *r, bool ebcdic)
{
    const int lf = ebcdic ? EBCDIC_LF : '\n';
    const int tab = ebcdic ? EBCDIC_TAB : '\t';
    const char blank = static_cast<char>(ebcdic ? EBCDIC_BLANK : ' ');
    char *rec = r->record.get();
    int64_t n = 0;
    bool any = false;
    for (;;) {
        int c = next_byte(r);
        if (c == END) {
            // Only an end before any byte reports the end of the file. A last line without a line
            // end is still returned, and a blank line counts as a line of length 0.
            if (!any) return true;
            break;
        }
        any = true;
        if (!ebcdic && c == '\r') {
            // After a lone CR the byte read ahead belongs to the next line and is pushed back, so
            // "a", CR, "b" gives two lines. END is not pushed, since the next read gives it again.
            const int d = next_byte(r);
            if (d != '\n' && d != END) r->pushed = d;
            c = '\n';
        }
        if (c == lf) break;
        if (c == tab) {
            // A tab writes at least one blank: from column 3 it fills up to 8, from 8 up to 16.
            // The second condition stops the fill as soon as the line is over the limit.
            do rec[n++] = blank;
            while (n % 8 != 0 && n <= DICT_LINE_MAX);
        } else {
            rec[n++] = static_cast<char>(c);
        }
        // Checked after every step, so n never passes DICT_LINE_MAX + 1 and stays inside the
        // record buffer. A line that is too long looks to the caller like the end of the file; the
        // code waits in r->failed, which callers must check after an end.
        if (n > DICT_LINE_MAX) {
            r->failed = err_report(611);
            mark_spent(r);
            r->reclen = 0;
            put_record(r, 0);
            return true;
        }
    }
    r->reclen = n;
    put_record(r, n);
    return false;
}

// A record of exactly lrecl characters; line ends (and CRs in ASCII) are
// dropped uncounted, tabs kept.
bool read_fixed(dict_reader *r, int32_t lrecl, bool ebcdic)
{
    // Characters are gathered across line ends: with lrecl 5, "ab", LF, "cde" is the one record
    // "abcde". A line end after the last character is left for the next call, which drops it. The
    // last record may be short; only one without characters is the end.
    const int lf = ebcdic ? EBCDIC_LF : '\n';
    char *rec = r->record.get();
    int64_t n = 0;
    while (n < lrecl) {
        const int c = next_byte(r);
        if (c == END) break;
        if (c == lf || (!ebcdic && c == '\r')) continue;
        rec[n++] = static_cast<char>(c);
    }
    if (n == 0) return true;
    r->reclen = n;
    put_record(r, n);
    return false;
}

bool read_any(dict_reader *r, int32_t lrecl, bool ebcdic)
{
    return lrecl > 0 ? read_fixed(r, lrecl, ebcdic) : read_line(r, ebcdic);
}

}  // namespace

int dict_reader_init(dict_reader *r)
{
    // The buffers are not cleared: only what is read into them is used.
    r->readbuf.reset(new (std::nothrow) uint8_t[DICT_RECORD_SIZE]);
    // The extra byte is for the NUL that put_record writes behind the last character.
    r->record.reset(new (std::nothrow) char[static_cast<size_t>(DICT_RECORD_SIZE) + 1]);
    if (!r->readbuf || !r->record) {
        r->readbuf.reset();
        r->record.reset();
        return err_report(909);
    }
    try {
        // Reserved once, so that a field of the greatest length with its quote mark never has to
        // grow the string while records are read.
        r->field.reserve(DICT_FIELD_MAX + 24);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    r->record[0] = '\0';
    r->reclen = 0;
    r->fd = -1;
    r->closed = true;
    parse_ctx_point(&r->tok, r->record.get());
    return 0;
}

// May be called repeatedly. Bytes already buffered are left alone, which lets dict_reader_byte
// close the file at its end and still hand them out.
void dict_reader_close(dict_reader *r)
{
    if (r->fd >= 0) file_close(r->fd);
    r->fd = -1;
    r->closed = true;
}

int dict_layout_alloc(dict_layout *layout)
{
    // The capacity is set only here; dict_layout_reset leaves it alone. At most 4096 entries are
    // reserved up front, and the vector grows beyond that when needed.
    layout->capacity = ksettings.maxvar - 1;
    try {
        layout->entries.reserve(static_cast<size_t>(std::min(layout->capacity, 4096)));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    dict_layout_reset(layout);
    return 0;
}

void dict_layout_free(dict_layout *layout)
{
    // Swapping with an empty vector gives the memory back, where clear() would keep it.
    std::vector<dict_entry>().swap(layout->entries);
    std::vector<vlab_set *>().swap(layout->labels);
}

void dict_layout_reset(dict_layout *layout)
{
    layout->entries.clear();
    layout->automatic = false;
    layout->lrecl = 0;
    layout->lines = 0;
    layout->first_line = 0;
    layout->ebcdic = false;
    layout->labels.clear();
    layout->place = dict_place{};
}

int dict_data_open(syntax_ctx *sc, dict_reader *r, const char *name, bool quiet)
{
    dict_reader_close(r);
    // The name may already be the using-name buffer itself, which must not be copied onto itself.
    if (name != sc->using_name) str_copy_n(sc->using_name, name, SYNTAX_USING_SIZE);
    r->data_name = sc->using_name;
    if (path_default_ext(sc, "raw")) {
        if (!quiet) err_report(7197);
        return 198;
    }
    // Opened by the name as typed, which the messages then show.
    char typed[SYNTAX_USING_SIZE];
    str_copy_n(typed, path_typed_name(sc), sizeof typed);
    r->data_name = typed;
    const int fd = textin_open(typed, quiet ? FOPEN_QUIET : 0, r->command);
    // textin_open gives a failure as a negative code, returned here as a positive one. The
    // previous file is already closed by then.
    if (fd < 0) return -fd;
    r->fd = fd;
    r->closed = false;
    r->token_back = false;
    r->spent = false;
    r->at_start = true;
    r->buffered = r->readpos = 0;
    r->pushed = -2;
    r->reclen = 0;
    r->cursor = 0;
    put_record(r, 0);
    parse_ctx_point(&r->tok, r->record.get());
    return 0;
}

int dict_reader_byte(dict_reader *r)
{
    if (r->readpos >= r->buffered) {
        if (r->closed || r->spent) return END;
        int32_t got = 0;
        // One read may give fewer bytes than asked for without being the end, as from a pipe, so
        // reading goes on until the buffer is full or nothing more comes.
        while (got < DICT_RECORD_SIZE) {
            const long n = plat_read_stoppable(r->fd, r->readbuf.get() + got,
                                               static_cast<unsigned long>(DICT_RECORD_SIZE - got), win_break_now);
            if (n <= 0) break;   // the end, a failed read, or Break
            got += static_cast<int32_t>(n);
        }
        r->buffered = got;
        r->readpos = 0;
        // A short read is the end: the file goes, what came is still given.
        if (got < DICT_RECORD_SIZE) dict_reader_close(r);
        // The data begin after a byte-order mark at the start of the file.
        if (r->at_start) r->readpos = static_cast<int32_t>(text_mark_length(r->readbuf.get(), static_cast<size_t>(got)));
        r->at_start = false;
        // Nothing may remain, as in an empty file or one that holds only a byte-order mark.
        if (r->readpos >= got) return END;
    }
    return r->readbuf[static_cast<size_t>(r->readpos++)];
}

bool dict_line_read(dict_reader *r, bool echo, int32_t lrecl, bool ebcdic)
{
    const bool end = read_any(r, lrecl, ebcdic);
    r->cursor = 0;
    parse_ctx_point(&r->tok, r->record.get());
    // A token handed back belonged to the previous line and must not turn up in the new one.
    r->token_back = false;
    if (!end && echo) textin_text(std::string(r->record.get(), static_cast<size_t>(r->reclen)) + "\n");
    return end;
}

// Only the field cursor is reset. The tokenizer is not pointed at the record, so tokens need
// dict_line_read.
bool dict_record_read(dict_reader *r, int32_t lrecl, bool ebcdic)
{
    const bool end = read_any(r, lrecl, ebcdic);
    r->cursor = 0;
    return end;
}

const char *dict_token_here(dict_reader *r, const char *separators)
{
    if (r->token_back) {
        r->token_back = false;
        return r->tok.token;
    }
    return tok_next(&r->tok, separators);
}

const char *dict_token_next(dict_reader *r, const char *separators)
{
    if (r->token_back) {
        r->token_back = false;
        return r->tok.token;
    }
    for (;;) {
        const char *t = tok_next(&r->tok, separators);
        if (t[0] != '\0') return t;
        // Dictionary lines are read as ASCII text lines, whatever record length or EBCDIC setting
        // the dictionary gives for its data. Blank lines are passed over by the loop.
        if (dict_line_read(r, true, 0, false)) {
            r->tok.token[0] = '\0';
            return r->tok.token;
        }
    }
}

void dict_layout_sort(dict_layout *layout)
{
    // The sort must be stable: an entry without a column goes on where the previous field ended,
    // so the order within a line decides what it reads.
    std::stable_sort(layout->entries.begin(), layout->entries.end(),
                     [](const dict_entry &a, const dict_entry &b) { return a.line < b.line; });
    const dsa_store *s = dsa_sys.cur;
    const uint32_t K = s ? s->K : 0;
    // Element v belongs to variable v + 1 and is null without a set. One element is kept even with
    // no variables. Editing a set frees the old object, so the pointers found here do not survive
    // an edit.
    layout->labels.assign(std::max<uint32_t>(K, 1), nullptr);
    for (uint32_t v = 0; v < K; ++v) layout->labels[v] = vlab_find(dsa_slot(s->lbl, v));
}

void dict_field_extract(dict_reader *r, int32_t width, bool ebcdic)
{
    const ebcdic_table &tr = ebcdic_to_ascii();
    const uint8_t *rec = reinterpret_cast<const uint8_t *>(r->record.get());
    const int64_t end = r->reclen;
    // A cursor beyond a short record is pulled back to its end, which gives an empty field.
    int64_t at = std::min(r->cursor, end);
    std::string &f = r->field;
    f.clear();
    auto take = [&](uint8_t c) { return ebcdic ? static_cast<char>(tr[c]) : static_cast<char>(c); };
    if (width > 0) {
        // The text is limited to DICT_FIELD_MAX, but the cursor moves over the full width. In
        // "ab123" with the cursor at 2, width 2 gives "12" and leaves the cursor at 4.
        const int64_t n = std::min<int64_t>({width, end - at, DICT_FIELD_MAX});
        for (int64_t i = 0; i < n; ++i) f += take(rec[at + i]);
        at += std::min<int64_t>(width, end - at);
    } else {
        const uint8_t blank = ebcdic ? EBCDIC_BLANK : ' ';
        while (at < end && rec[at] == blank) ++at;
        if (at < end) {
            const char q = take(rec[at]);
            if (q == '"' || q == '\'') {
                // Either kind of quote leaves a leading double quote as a mark. It shields leading
                // blanks from the trimming in clean_field and keeps an empty quoted text from
                // counting as empty; clean_field removes it at the end.
                f += '"';
                ++at;
                while (at < end) {
                    const char c = take(rec[at++]);
                    if (c == q) break;
                    // The mark takes one place, hence <= here and < for unquoted text. Characters
                    // beyond the limit are dropped, while the cursor still runs on to the closing
                    // quote.
                    if (static_cast<int64_t>(f.size()) <= DICT_FIELD_MAX) f += c;
                }
            } else {
                // Only a blank ends the field. Tabs in lines are already expanded, but in
                // fixed-length records they become part of the text.
                while (at < end && rec[at] != blank) {
                    if (static_cast<int64_t>(f.size()) < DICT_FIELD_MAX) f += take(rec[at]);
                    ++at;
                }
            }
        }
    }
    r->cursor = at;
}
