/*
 * Turns a keyword command into a web query and prints the reply, and separately renders one file
 * as a page. For a search, net_search cuts the keywords from the options, and search_web encodes
 * them, downloads the reply to a temporary file and chooses between no matches, an error reply and
 * a normal page. help_file_find points interp.parse at the request text, settles how the file is
 * to be shown, then opens it. Both routes write blocks through net_write_lines, handing one cr
 * byte from call to call, and learn of a Break from interp.break_flag.
 */
#include "kernel/programs/net/net_search.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/programs/net/net_state.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/files/temp_names.h"
#include "kernel/programs/net/url_download.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr int BLOCK = 512;
constexpr size_t KEYWORDS_MAX = 200;

void kmcl(const std::string &k) { disp_kmcl_at(LEVEL_TEXT, k); }

// Works byte by byte, so a multibyte character becomes several escapes. For example '+' is 0x2B,
// giving hex[2] and hex[11], hence "%2B".
std::string percent_encode(const std::string &word)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would be invalid for isalnum and would index hex
    // below zero.
    for (unsigned char c : word) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Writes the rest of an open file through the line-end normalising writer,
// polling between blocks.
void write_rest(uint8_t *cr, int fd)
{
    char block[BLOCK];
    for (;;) {
        if (interp_poll_break(winpoll.pollrate[0])) return;
        int n = fd_read_all(fd, block, BLOCK);
        if (n <= 0) return;
        net_write_lines(cr, block, n);
    }
}

}  // namespace

int search_keywords(std::string *out, const std::string &keywords)
{
    // The tokenizer gets a pointer into this copy, which must therefore outlive pc and stay
    // unmodified while words are read.
    std::string text = keywords;
    parse_ctx pc;
    parse_ctx_point(&pc, text.data());
    std::string joined, encoded;
    int words = 0;
    for (;;) {
        std::string w = tok_next(&pc, TOK_SEP_COMMAND);
        if (w.empty() || w == ",") break;
        // A lone + or & is refused because + joins the words here and & separates the fields of
        // the URL.
        if (w == "+" || w == "&") {
            err_print("keywords may not contain characters + or &\n");
            return 198;
        }
        if (words++) {
            joined += "+";
            encoded += "+";
        }
        // Two texts grow side by side: joined keeps the words as typed for the length check,
        // encoded is what goes into the URL. Escapes thus don't count towards the limit: "é" in
        // UTF-8 counts 2 bytes, not the 6 of "%C3%A9".
        joined += w;
        encoded += percent_encode(w);
    }
    if (words == 0) {
        err_print("keywords required\n");
        return 198;
    }
    if (joined.size() >= KEYWORDS_MAX) {
        err_print("keywords may not exceed " + std::to_string(KEYWORDS_MAX) + " characters\n");
        return 198;
    }
    *out = encoded;
    return 0;
}

// The block must hold at least the two plus signs, since parsing starts at offset 2. With "++
// 601\r\nnot found", p stops at 3 and q at 6, so the code is 601 and "not found" is printed.
int search_web_error(const char *block, int length, int fd)
{
    std::string b(block, static_cast<size_t>(length));
    size_t p = 2;
    while (p < b.size() && b[p] == ' ') ++p;
    size_t q = p;
    while (q < b.size() && b[q] != ' ' && b[q] != '\r' && b[q] != '\n') ++q;
    std::string num = b.substr(p, q - p);
    // Fewer than 10 characters keeps the value within an int, at most 999999999. An empty,
    // overlong or non-integer code falls back to 198.
    int code = !num.empty() && num.size() < 10 && int_text_check(num.c_str()) == 0 ? std::atoi(num.c_str()) : 198;
    while (q < b.size() && b[q] != '\r' && b[q] != '\n') ++q;
    while (q < b.size() && (b[q] == '\r' || b[q] == '\n')) ++q;
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    uint8_t cr = 0;
    net_write_lines(&cr, b.data() + q, static_cast<int>(b.size() - q));
    write_rest(&cr, fd);
    return code;
}

int search_web(bool window, const std::string &keywords, const std::string &site_in, const char *letters, bool any,
               bool errnone)
{
    const std::string site = site_in.empty() ? SEARCH_SITE : site_in;
    disp_kmcl_header();
    interp.output_level = LEVEL_TEXT;
    if (window) {
        kmcl("{.-}\n");
        disp_text_at(LEVEL_TEXT, site + "\n");
        kmcl("{hilite:Search web for community-contributed additions to Korva}\n{.-}\n\n");
    }
    std::string k;
    // Keywords are checked before a temporary file exists, so this return has nothing to delete.
    if (int rc = search_keywords(&k, keywords)) return rc;
    // For the words panel and data with letters "bdn" and any false, the query ends in
    // "s=bdn&o=w&j=a&k=panel+data".
    std::string url = site + "/websee.cgi?r=2&s=" + letters + "&o=w&j=" + (any ? "o" : "a") + "&k=" + k;
    char tmp[PATH_BUF_SIZE];
    if (temp_file_next(tmp) != 0) return file_error_rc(603, tmp);
    disp_text_at(LEVEL_TEXT, "(contacting " + site + ")\n");
    // Flushed so that the notice can appear before the download, which may take a while.
    disp_flush();
    if (int rc = url_copy(url.c_str(), tmp, FOPEN_NOCHECKSUM)) {
        file_unlink(tmp);
        return rc;
    }
    int fd = file_open_flags(tmp, 0);
    if (fd < 0) {
        file_unlink(tmp);
        return file_error_rc(603, tmp);
    }
    char block[BLOCK];
    int n = fd_read_all(fd, block, BLOCK);
    // Made before any of the reply is printed and kept until the return, so links in the error
    // reply are covered as well as those in a normal page.
    remote_links remote;
    int rc = 0;
    if (n <= 0) {
        disp_text_at(LEVEL_TEXT, "no matches\n");
        rc = errnone ? 111 : 0;
    } else if (n >= 2 && block[0] == '+' && block[1] == '+') {
        rc = search_web_error(block, n, fd);
    } else {
        disp_newline();
        disp_kmcl_header();
        kmcl("{k6hlp}\n");
        interp.output_level = LEVEL_TEXT;
        disp_set_style();
        uint8_t cr = 0;
        net_write_lines(&cr, block, n);
        write_rest(&cr, fd);
        // write_rest reports nothing, so a Break during the output becomes the return code here.
        rc = interp.break_flag;
    }
    close(fd);
    file_unlink(tmp);
    return rc;
}

int net_search()
{
    parse_ctx *pc = &interp.parse;
    const char *start = pc->position ? pc->position : "";
    const char *end = nullptr;
    for (;;) {
        // Remembered before each token, because reading the comma moves the position past it. For
        // "panel data, or" the keywords end just before the comma.
        const char *before = pc->position;
        std::string w = tok_next(pc, TOK_SEP_COMMAND);
        if (w.empty()) break;
        if (w == ",") {
            end = before;
            // The option parser needs to see the comma itself.
            tok_push_back(pc);
            break;
        }
    }
    std::string keywords = end && end >= start ? std::string(start, end) : std::string(start);
    if (int rc = syntax_parse_options(pc, SYNTAX_NOT_ALLOWED)) return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    const bool errnone = opt_switch(&tok, sc, "errnone", 7, 0) == 1;
    const bool everywhere = opt_switch(&tok, sc, "everywhere", 1, 0) == 1;
    const bool filenames = opt_switch(&tok, sc, "filenames", 1, 0) == 1;
    const bool any = opt_switch(&tok, sc, "or", 2, 0) == 1;
    const bool pkg = opt_switch(&tok, sc, "pkg", 3, 0) == 1;
    const bool bulletin = opt_switch(&tok, sc, "bulletin", 8, 1) == 1;
    const bool journal = opt_switch(&tok, sc, "journal", 7, 1) == 1;
    const bool tocpkg = opt_switch(&tok, sc, "tocpkg", 6, 0) == 1;
    const bool toc = opt_switch(&tok, sc, "toc", 3, 0) == 1;
    const bool window = opt_switch(&tok, sc, "window", 6, 0) == 1;
    char engine[255];
    if (!opt_string_arg(&tok, sc, "engine", 3, engine, sizeof engine, 1)) return 909;
    // Has to follow every lookup above, since whatever option is still unclaimed is reported as an
    // error.
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (tocpkg + toc + pkg > 1) {
        err_print("options tocpkg, toc, and pkg are mutually exclusive\n");
        return 198;
    }
    if (everywhere && filenames) {
        err_print("options everywhere and filenames are mutually exclusive\n");
        return 198;
    }
    if (filenames && (tocpkg || toc)) {
        err_print("option filenames may not be combined with tocpkg or toc\n");
        return 198;
    }
    char letters[4];
    // filenames is tested first, so it gives "ff" even together with pkg; pkg alone gives "pd" and
    // no choice gives "bd". The third letter is 's' only when bulletin and journal are both on.
    letters[0] = filenames ? 'f' : tocpkg ? 'b' : toc ? 't' : pkg ? 'p' : 'b';
    letters[1] = filenames ? 'f' : 'd';
    letters[2] = bulletin && journal ? 's' : 'n';
    letters[3] = '\0';
    return search_web(window, keywords, engine, letters, any, errnone);
}

void view_request_echo(const char *request)
{
    disp_text_at(LEVEL_TEXT, "request was:\n\n");
    disp_text_at(4, std::string("view ") + (request ? request : "") + "\n\n");
}

int help_file_find(const char *request)
{
    // Holds interp.parse on the request until the function returns, so the early returns need no
    // clean-up.
    page_parse_scope parse(request);
    parse_ctx *pc = &interp.parse;
    interp.output_level = LEVEL_RESULT;
    char name[PARSE_TOKEN_SIZE];
    if (int rc = tok_next_string(pc, name)) {
        view_request_echo(request);
        return err_report(rc);
    }
    bool asis = false, as_kmcl = false, help = false, adopath = false;
    std::string w = tok_next(pc, TOK_SEP_COMMAND);
    if (!w.empty()) {
        if (w != ",") {
            view_request_echo(request);
            return 198;
        }
        for (;;) {
            w = tok_next(pc, TOK_SEP_COMMAND);
            if (w.empty()) break;
            if (w == "asis") asis = true;
            else if (w == "kmcl") as_kmcl = true;
            else if (w == "help") help = true;
            else if (w == "adopath") adopath = true;
            else {
                view_request_echo(request);
                return 198;
            }
        }
    }
    char path[PATH_BUF_SIZE];
    std::snprintf(path, sizeof path, "%s", name);
    char ext[16];
    file_extension(ext, name, 12);
    if (adopath) {
        // The search takes the stem and the extension without its dot: "abc.hlp" is passed as
        // "abc" and "hlp". On success path is replaced by the file found, while name keeps the
        // text typed.
        std::string base(name, std::strlen(name) - std::strlen(ext));
        if (!adopath_find(base.c_str(), ext[0] ? ext + 1 : "", 1, path)) {
            view_request_echo(request);
            file_error_msg(name, "not found");
            return 601;
        }
    }
    // Without an explicit choice the extension of the typed name decides. Only all-lower and
    // all-upper spellings match, so ".Hlp" is shown as plain text.
    if (!asis && !as_kmcl && !help) {
        if (!std::strcmp(ext, ".kmcl") || !std::strcmp(ext, ".KMCL")) as_kmcl = true;
        else if (!std::strcmp(ext, ".krhlp") || !std::strcmp(ext, ".KRHLP") || !std::strcmp(ext, ".hlp") ||
                 !std::strcmp(ext, ".HLP"))
            help = true;
        else asis = true;
    }
    // Judged from path, after the ado path search may have replaced it.
    const bool remote = is_url(path);
    // The page is the whole file: a FIFO or a device, which could hold the
    // page without end, is refused.
    int fd = file_open(path, FOPEN_REGULAR);
    if (fd < 0) {
        view_request_echo(request);
        // A failed open returns the negated code, so the sign is turned back.
        return -fd;
    }
    // Optional so that local files keep ordinary links; for a URL the change lasts until the
    // function returns.
    std::optional<remote_links> links;
    if (remote) links.emplace();
    interp.output_level = LEVEL_TEXT;
    disp_kmcl_header();
    kmcl("{gr}");
    if (help) kmcl("{k6hlp}\n");
    uint8_t cr = 0;
    char block[BLOCK];
    // Starting as a line end keeps an empty file from gaining a blank line.
    char last = '\n';
    for (;;) {
        if (interp_poll_break(winpoll.pollrate[0])) break;
        int n = fd_read_all(fd, block, BLOCK);
        if (n <= 0) break;
        last = block[n - 1];
        // kmcl or help overrides asis when both are given. Plain text is escaped so that its
        // braces and directives show literally instead of being run.
        if (asis && !as_kmcl && !help) {
            std::string t = kmcl_escape(std::string(block, static_cast<size_t>(n)));
            net_write_lines(&cr, t.data(), static_cast<int>(t.size()));
        } else {
            net_write_lines(&cr, block, n);
        }
    }
    // Closes an unfinished last line, except after a Break, when the output stops where it is.
    if (!interp.break_flag && last != '\n' && last != '\r') net_write_lines(&cr, "\n", 1);
    file_close(fd);
    return interp.break_flag;
}
