// The index-file reader of the keyword search.
#include "kernel/interp/help/search_index.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int READ_BLOCK = 4096;
constexpr int RIGHT_EDGE = 78;

// The buffered line reader of an index file: LF, CR LF, a lone CR and NUL
// end lines; tabs advance to the next multiple of 8 columns.
struct index_reader {
    int fd = -1;
    int pos = 0;
    int count = 0;
    bool at_end = false;
    bool failed = false;   // a read failed
    bool after_cr = false;
    char block[READ_BLOCK];
};

// 1 a line, 0 the end of the file (or a failed read), 2 a line longer than
// the columns allowed (its rest is left unread).
int next_line(index_reader *r, std::string *line)
{
    line->clear();
    bool any = false;
    for (;;) {
        if (r->pos >= r->count) {
            if (r->at_end) return any ? 1 : 0;
            // Break ends the reading as a failed read does.
            const long n = plat_read_stoppable(r->fd, r->block, sizeof r->block, win_break_now);
            if (n < 0) r->failed = true;
            if (n <= 0) {
                // The input ends within what was read; nothing beyond the
                // buffer is looked at.
                r->at_end = true;
                return any && !r->failed ? 1 : 0;
            }
            r->count = static_cast<int>(n);
            r->pos = 0;
        }
        const char c = r->block[r->pos++];
        if (c == '\n' && r->after_cr) {
            r->after_cr = false;
            continue;
        }
        r->after_cr = false;
        if (c == '\n' || c == '\r' || c == '\0') {
            r->after_cr = c == '\r';
            return 1;
        }
        any = true;
        if (c == '\t') {
            const size_t next = (line->size() / 8 + 1) * 8;
            line->append(next - line->size(), ' ');
        } else {
            line->push_back(c);
        }
        if (line->size() > static_cast<size_t>(SEARCH_LINE_COLUMNS)) return 2;
    }
}

bool blank_line(const std::string &line) { return line.find_first_not_of(' ') == std::string::npos; }

void raw(const std::string &text) { disp_kmcl_at(LEVEL_TEXT, text); }

// The fields of the entry being read.
struct entry_fields {
    std::string reference, title, topic, author, klass;
    bool has_e = false, has_t = false, has_a = false, has_o = false, has_c = false;
};

bool entry_matches(const search_query *q)
{
    if (q->words.empty()) return !q->any;
    int hits = 0;
    for (uint8_t m : q->matched) hits += m ? 1 : 0;
    return q->any ? hits > 0 : hits == static_cast<int>(q->words.size());
}

bool class_passes(const search_query *q, const entry_fields &f)
{
    if (q->class_filter.empty()) return true;
    if (!f.has_c || f.klass.empty()) return false;
    if (q->class_filter == "zt" || q->class_filter == "zqr") return f.klass == "zt" || f.klass == "zqr";
    return f.klass == q->class_filter;
}

// Dot leaders from column c so that a text of width w ends in column 78.
// No blank comes first when the line so far ends in the padding blanks.
std::string right_aligned(int c, bool after_padding, const std::string &text)
{
    const int w = search_text_width(text);
    std::string out;
    if (!after_padding) {
        out.push_back(' ');
        ++c;
    }
    if (c % 2 == 1) {
        out.push_back(' ');
        ++c;
    }
    while (c < RIGHT_EDGE - w) {
        out += c == RIGHT_EDGE - 1 - w ? " " : ". ";
        c += 2;
    }
    return out + text;
}

// The first blank of an old-style help text that is not inside a link or
// a highlight.
size_t first_blank(const std::string &text)
{
    char open = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!open && (c == '@' || c == '^') && i + 1 < text.size() && text[i + 1] == c) {
            ++i;
            continue;
        }
        if (c == '@' || c == '^') {
            if (!open && text.find(c, i + 1) != std::string::npos) open = c;
            else if (open == c) open = 0;
            continue;
        }
        if (c == ' ' && !open) return i;
    }
    return std::string::npos;
}

void display_entry(search_query *q, const entry_fields &f)
{
    if (q->matches == 0 || q->separate) raw("\n");
    ++q->matches;
    // The reference: its first word padded to column 8, then the rest.
    const std::string ref = text_trim(f.reference);
    const size_t blank = first_blank(ref);
    const std::string first = ref.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : text_trim(ref.substr(blank));
    std::string line = first;
    int column = search_text_width(first);
    // The line ends in padding blanks only when a first word shorter than
    // 8 columns was filled up and no rest follows it.
    bool filled = false;
    if (column < 8) {
        line.append(static_cast<size_t>(8 - column), ' ');
        column = 8;
        filled = true;
    }
    const bool padded = filled && rest.empty();
    line += rest;
    column += search_text_width(rest);
    if (f.has_t) line += right_aligned(column, padded, f.title);
    raw(line + "\n");
    if (f.has_o || f.has_a) {
        std::string second(8, ' ');
        int c = 8;
        if (f.has_o) {
            const std::string help = "(help " + f.topic + ")";
            second += help;
            c += search_text_width(help);
        }
        if (f.has_a) second += right_aligned(c, !f.has_o, f.author);
        raw(second + "\n");
    }
}

// A text line of an entry: without a leading dot; "FAQS" and what follows
// become a link to the FAQ pages.
void display_text_line(const std::string &line)
{
    std::string text = !line.empty() && line[0] == '.' ? line.substr(1) : line;
    const size_t b = text.find_first_not_of(' ');
    if (b != std::string::npos && text.compare(b, 4, "FAQS") == 0) {
        const std::string address = search_faq_address() + text.substr(b + 4);
        text = text.substr(0, b) + "@browser:" + address + "!" + address + "@";
    }
    raw(text + "\n");
}

std::string field_value(const std::string &line, size_t dot)
{
    std::string v = dot + 2 <= line.size() ? line.substr(dot + 2) : std::string();
    v = text_trim(v);
    if (v.size() > static_cast<size_t>(SEARCH_FIELD_MAX)) v.resize(SEARCH_FIELD_MAX);
    return v;
}

void note_extra(char letter, long number, const char *path)
{
    char head[64];
    std::snprintf(head, sizeof head, "extra .%c line %ld of ", letter, number);
    disp_text_at(LEVEL_TEXT, std::string(head) + path + "\n");
}

}  // namespace

std::string search_faq_address() { return std::string(KORVA_SITE_URL) + "/support/faqs"; }

std::vector<std::string> search_index_files()
{
    std::vector<std::string> files;
    char path[PATH_BUF_SIZE];
    std::vector<std::string> names;
    for (int i = 1; i <= SEARCH_INDEX_FILES; ++i) names.push_back("korva" + std::to_string(i));
    names.push_back("site");
    names.push_back("user");
    for (const std::string &n : names)
        if (adopath_find(n.c_str(), "key", 1, path)) files.push_back(path);
    return files;
}

int search_read_index(search_query *q, const char *path_in)
{
    char path[PATH_BUF_SIZE];
    std::snprintf(path, sizeof path, "%s", path_in);
    index_reader r;
    // An index is read whole: a FIFO or a device is refused.
    r.fd = file_open(path, FOPEN_REGULAR);
    if (r.fd < 0) return -r.fd;
    entry_fields f;
    q->matched.assign(q->words.size(), 0);
    raw("{k6hlp}\n");
    enum { FIELDS, SKIP, TEXT } state = FIELDS;
    long number = 0;
    int rc = 0;
    std::string line;
    auto end_entry = [&]() {
        if (state == FIELDS && (f.has_e || f.has_t || f.has_a || f.has_o || f.has_c) && entry_matches(q) &&
            class_passes(q, f))
            display_entry(q, f);
        f = entry_fields();
        q->matched.assign(q->words.size(), 0);
        state = FIELDS;
    };
    for (;;) {
        if (interp_poll_break(winpoll.pollrate[0])) {
            rc = interp.break_flag;
            break;
        }
        const int got = next_line(&r, &line);
        if (got == 0) {
            if (r.failed) {
                // The message in KMCL, not as old-style help text.
                disp_kmcl_header();
                rc = file_error_rc(692, path);
                break;
            }
            end_entry();
            break;
        }
        ++number;
        if (got == 2) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "line %ld too long in ", number);
            disp_kmcl_header();
            disp_text_at(LEVEL_ERROR, std::string(msg) + path + "\n");
            rc = 611;
            break;
        }
        if (blank_line(line)) {
            end_entry();
            continue;
        }
        if (state == SKIP) continue;
        if (state == TEXT) {
            display_text_line(line);
            continue;
        }
        const size_t dot = line.find_first_not_of(' ');
        const char letter = dot + 1 < line.size() && line[dot] == '.'
                                ? static_cast<char>(line[dot + 1] | 0x20)
                                : '\0';
        if (!std::strchr("etaockzx", letter) || letter == '\0') {
            char msg[64];
            std::snprintf(msg, sizeof msg, "bad line %ld of ", number);
            disp_text_at(LEVEL_TEXT, std::string(msg) + path + "\n");
            state = SKIP;
            continue;
        }
        const std::string value = field_value(line, dot);
        switch (letter) {
        case 'e':
            ++q->entries;
            if (f.has_e) note_extra(letter, number, path);
            f.reference = value;
            f.has_e = true;
            if (q->mode == SEARCH_ENTRY) {
                search_match_words(q->words, &q->matched, search_line_words(value, false, q->exact));
                if (!entry_matches(q)) state = SKIP;
            }
            break;
        case 'a':
            if (f.has_a) note_extra(letter, number, path);
            f.author = value;
            f.has_a = true;
            if (q->mode == SEARCH_AUTHOR) {
                search_match_words(q->words, &q->matched, search_line_words(value, false, q->exact));
                if (!entry_matches(q)) state = SKIP;
            }
            break;
        case 't':
            if (f.has_t) note_extra(letter, number, path);
            f.title = value;
            f.has_t = true;
            break;
        case 'o':
            if (f.has_o) note_extra(letter, number, path);
            f.topic = value;
            f.has_o = true;
            break;
        case 'c':
            if (f.has_c) {
                note_extra(letter, number, path);
                state = SKIP;
                break;
            }
            f.klass = value;
            f.has_c = true;
            break;
        case 'k':
            if (q->mode == SEARCH_KEYWORD)
                search_match_words(q->words, &q->matched, search_line_words(value, true, q->exact));
            break;
        case 'z':
            if (!q->historical) state = SKIP;
            break;
        case 'x':
            if (!entry_matches(q) || !class_passes(q, f)) {
                state = SKIP;
                break;
            }
            display_entry(q, f);
            if (!q->detail) {
                state = SKIP;
                break;
            }
            if (!value.empty()) raw(value + "\n");
            state = TEXT;
            break;
        }
    }
    file_close(r.fd);
    disp_kmcl_header();
    return rc;
}
