// Help lookup and console help.
#include "kernel/interp/help/help_lookup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/commands.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/help_pager.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/break_poll.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/fs.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int TOPIC_STOP = 387;        // a normalised topic this long is given up
constexpr int REDIRECT_TOPIC_MAX = 36;
constexpr int RCODE_MAX = 11;
constexpr int INCLUDE_NAME_MAX = 5286;
constexpr int HELP_PASSES = 4;
constexpr int READ_BUFFER = 8192;

// The buffered reader of a help file: CR, LF and CR LF each end a line.
struct help_reader {
    int fd = -1;
    int pos = 0;
    int count = 0;
    char last_end = 0;   // the line end met last (so CR LF counts once)
    bool stopped = false;  // Break ended the reading
    char buffer[READ_BUFFER];
};

// The next byte, or -1 at the end of the file, on a failing read or when
// Break ends the reading (stopped is set then): a line may be long.
int reader_byte(help_reader *r)
{
    if (r->pos >= r->count) {
        const long n = plat_read_stoppable(r->fd, r->buffer, sizeof r->buffer, win_break_now);
        if (n == -2) r->stopped = true;
        if (n <= 0) return -1;
        r->count = static_cast<int>(n);
        r->pos = 0;
    }
    return static_cast<unsigned char>(r->buffer[r->pos++]);
}

// The next line without its line end: 1 a line, 0 the end of the file (a
// byte 26 ends it too). A line's bytes beyond `keep` are read and dropped.
int reader_line(help_reader *r, std::string *line, size_t keep)
{
    line->clear();
    bool any = false;
    for (;;) {
        int c = reader_byte(r);
        if (c < 0 || c == 26) {
            if (c == 26) r->count = r->pos = 0, ::lseek(r->fd, 0, SEEK_END);
            return any ? 1 : 0;
        }
        if (c == '\n' && r->last_end == '\r' && !any) {
            // The LF of a CR LF pair.
            r->last_end = 0;
            continue;
        }
        r->last_end = 0;
        if (c == '\n' || c == '\r') {
            r->last_end = static_cast<char>(c);
            return 1;
        }
        any = true;
        if (line->size() < keep) line->push_back(static_cast<char>(c));
    }
}

// 0 when the file opened; 601 when it is no regular file (a FIFO or a
// device, which could hold the reader without end), after its message
// unless quiet; -1 when it cannot be opened.
int reader_open(help_reader *r, const char *path, bool quiet = false)
{
    r->fd = file_open_whole(path, nullptr, quiet);
    r->pos = r->count = 0;
    r->last_end = 0;
    r->stopped = false;
    if (r->fd >= 0) return 0;
    const int rc = r->fd == -601 ? 601 : -1;
    r->fd = -1;
    return rc;
}

void reader_rewind(help_reader *r)
{
    ::lseek(r->fd, 0, SEEK_SET);
    r->pos = r->count = 0;
    r->last_end = 0;
}

void reader_close(help_reader *r)
{
    if (r->fd >= 0) ::close(r->fd);
    r->fd = -1;
}

// Tabs expanded to the next multiple of 8 columns, the line cut at 246
// columns.
std::string expand_and_cut(const std::string &line)
{
    std::string out;
    int column = 0;
    for (size_t i = 0; i < line.size() && column < HELP_LINE_COLUMNS;) {
        if (line[i] == '\t') {
            int next = (column / 8 + 1) * 8;
            if (next > HELP_LINE_COLUMNS) next = HELP_LINE_COLUMNS;
            out.append(static_cast<size_t>(next - column), ' ');
            column = next;
            ++i;
            continue;
        }
        int n = 1;
        ustr_next_char(line.data() + i, static_cast<int64_t>(line.size() - i), nullptr, &n);
        if (n < 1) n = 1;
        const int w = kmcl_width(line.data() + i, n);
        if (column + w > HELP_LINE_COLUMNS) break;
        out.append(line, i, static_cast<size_t>(n));
        column += w;
        i += static_cast<size_t>(n);
    }
    return out;
}

// The alias file of a topic's first character: "<c>help_alias.maint" or
// "<c>kmcl_alias.maint" along the ado path.
bool alias_file(const std::string &topic, const char *kind, char *path)
{
    if (topic.empty()) return false;
    const std::string name = std::string(1, topic[0]) + kind;
    return adopath_find(name.c_str(), "maint", 1, path);
}

int print_file(help_reader *r, int depth);

// An INCLUDE line's file: 601 when it is missing (the caller prints the
// line), 0 when printed, or the printing's Break code negated.
int include_file(const std::string &text, int depth)
{
    std::string name = text;
    size_t b = name.find_first_not_of(' ');
    name = b == std::string::npos ? std::string() : name.substr(b);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.size() > static_cast<size_t>(INCLUDE_NAME_MAX)) name.resize(INCLUDE_NAME_MAX);
    // The extension ("ihlp" when there is none) is looked for apart.
    std::string ext = "ihlp";
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        ext = name.substr(dot + 1);
        name.resize(dot);
    }
    char path[PATH_BUF_SIZE];
    if (name.empty() || !adopath_find(name.c_str(), ext.c_str(), 1, path)) return 601;
    help_reader r;
    // A file that is no regular file is passed over as a missing one: its
    // message would land inside the page being printed.
    if (reader_open(&r, path, true) != 0) return 601;
    const int rc = print_file(&r, depth + 1);
    reader_close(&r);
    return rc ? -rc : 0;
}

// Prints the file from its start, line by line.
int print_file(help_reader *r, int depth)
{
    static const char include_word[] = "INCLUDE help ";
    reader_rewind(r);
    std::string raw;
    for (;;) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        // Enough bytes for 246 columns of the widest characters.
        if (!reader_line(r, &raw, 4 * HELP_LINE_COLUMNS + 8)) {
            return r->stopped ? 1 : 0;
        }
        const std::string line = expand_and_cut(raw);
        if (depth <= HELP_INCLUDE_DEPTH && line.compare(0, sizeof include_word - 1, include_word) == 0) {
            const int rc = include_file(line.substr(sizeof include_word - 1), depth);
            if (rc < 0) return -rc;
            if (rc == 0) continue;
        }
        disp_kmcl((line + "\n").c_str());
    }
}

// The text inside "r(...)": at most 11 bytes, up to a blank or ")".
bool rcode_topic(const std::string &topic, std::string *code)
{
    if (topic.size() < 3 || topic.compare(0, 2, "r(") != 0 || topic.back() != ')') return false;
    std::string inside;
    for (size_t i = 2; i < topic.size() && topic[i] != ' ' && topic[i] != ')' && inside.size() < RCODE_MAX; ++i)
        inside.push_back(topic[i]);
    *code = inside;
    return true;
}

void alias_trim_out(const std::string &line, size_t from, int normalize, std::string *out)
{
    std::string target = line.substr(from);
    if (target.size() > static_cast<size_t>(PARSE_TOKEN_MAX)) target.resize(PARSE_TOKEN_MAX);
    *out = normalize ? help_topic_normalize(target.c_str(), PARSE_TOKEN_SIZE) : text_trim(target, TEXT_WHITE);
}

}  // namespace

std::string help_topic_normalize(const char *topic, size_t size)
{
    if (size == 0) return std::string();
    std::string text = text_trim(topic ? topic : "");
    if (text.size() > size - 1) text.resize(size - 1);
    const bool function = text.size() >= 2 && text.compare(text.size() - 2, 2, "()") == 0;
    std::string name;
    bool in_run = false;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == ':') {
            if (!in_run) name.push_back('_');
            in_run = true;
            continue;
        }
        in_run = false;
        if (c >= 'A' && c <= 'Z') name.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') name.push_back(ch);
    }
    if (function) name = name.compare(0, 5, "kavu_") == 0 ? "kf_" + name.substr(5) : "f_" + name;
    if (name.size() > size - 1) name.resize(size - 1);
    return name;
}

int help_alias_read(const char *path, const char *topic, std::string *out, int normalize)
{
    help_reader r;
    if (!topic || reader_open(&r, path, true) != 0) return 0;
    const size_t n = std::strlen(topic);
    std::string line;
    int found = 0;
    while (reader_line(&r, &line, HELP_ALIAS_LINE_MAX)) {
        if (line.size() > n && line.compare(0, n, topic) == 0 && (line[n] == '\t' || line[n] == ' ')) {
            alias_trim_out(line, n + 1, normalize, out);
            found = 1;
            break;
        }
    }
    reader_close(&r);
    return found;
}

int help_alias_lookup(const char *word, char *out)
{
    if (out) out[0] = 0;
    if (!word || !word[0]) return 1;
    char path[PATH_BUF_SIZE];
    std::string target;
    if (!alias_file(word, "kmcl_alias", path) || !help_alias_read(path, word, &target, 0)) return 1;
    if (out) {
        if (target.size() > 5295) target.resize(5295);
        std::memcpy(out, target.c_str(), target.size() + 1);
    }
    return 0;
}

int help_find_topic(const char *topic_in, int quiet)
{
    std::string topic = text_trim(topic_in ? topic_in : "");
    std::string code;
    const bool is_rcode = rcode_topic(topic, &code);
    if (is_rcode) topic = code;
    std::string shown;
    for (int pass = 0; pass < HELP_PASSES; ++pass) {
        std::string name = help_topic_normalize(topic.c_str(), PARSE_TOKEN_SIZE);
        if (name.empty()) name = "help";
        if (pass == 0) shown = is_rcode ? "r(" + name + ")" : name;
        if (name.size() >= static_cast<size_t>(TOPIC_STOP)) break;
        char path[PATH_BUF_SIZE];
        std::string target;
        if (alias_file(name, "help_alias", path) && help_alias_read(path, name.c_str(), &target, 1) &&
            !target.empty())
            name = target;
        if (!help_find_along_adopath(name.c_str(), path)) break;
        help_reader r;
        if (const int o = reader_open(&r, path, quiet != 0)) {
            if (o == 601) return 601;
            break;
        }
        char head[81];
        int got = 0;
        while (got < 80) {
            const long k = plat_read_stoppable(r.fd, head + got, static_cast<unsigned long>(80 - got), win_break_now);
            if (k <= 0) break;
            got += static_cast<int>(k);
        }
        head[got] = 0;
        if (got >= 3 && std::memcmp(head, ".h ", 3) == 0) {
            // A redirect: its first line names the topic of the next pass.
            std::string next;
            for (int i = 3; i < got && head[i] != '\r' && head[i] != '\n' &&
                            next.size() < static_cast<size_t>(REDIRECT_TOPIC_MAX);
                 ++i)
                next.push_back(head[i]);
            reader_close(&r);
            topic = next;
            continue;
        }
        int rc = 0;
        if (!quiet) {
            disp_kmcl("{k6hlp}\n");
            disp_kmcl("\n");
            rc = print_file(&r, 1);
            if (rc == 0) {
                kmcl_text_complete(interp.current_stream);
                disp_kmcl_header();
                if (interp.current_stream == interp.results_stream) disp_kmcl("\n");
            }
        }
        reader_close(&r);
        return rc;
    }
    if (!quiet) disp_kmcl_at(LEVEL_TEXT, "help for {hilite:" + shown + "} not found\n");
    return -1;
}

int cmd_chelp(int check_only)
{
    kmcl_stream *results = interp.results_stream;
    help_pager pager;
    kmcl_stream *paging = nullptr;
    if (!setv.loghelp) {
        if (ksettings.batch_mode) return err_report(8002);
        paging = help_pager_open(&pager, results, results ? results->line_width : 79);
        if (paging) interp.current_stream = paging;
    }
    const char *rest = interp.parse.position ? interp.parse.position : "";
    int rc = help_find_topic(rest, check_only);
    if (paging) {
        help_pager_close(&pager, paging);
        interp.current_stream = results;
    }
    if (rc == -1) rc = check_only ? 198 : 0;
    return rc;
}

int cmd_findhlpalias(int)
{
    parse_ctx *pc = &interp.parse;
    char topic[PARSE_TOKEN_SIZE];
    if (tok_next_string(pc, topic) != 0) return err_report(198);
    if (tok_next(pc, TOK_SEP_STRING)[0] != 0) return err_report(198);
    ret_clear();
    const std::string name = help_topic_normalize(topic, PARSE_TOKEN_SIZE);
    char path[PATH_BUF_SIZE];
    std::string target;
    if (!alias_file(name, "help_alias", path) || !help_alias_read(path, name.c_str(), &target, 1)) return 111;
    if (target.empty()) return 0;
    ret_set_macro("name", target.c_str(), RESULT_VISIBLE);
    return 0;
}
