// which, unabcmd and type (cat). Files are read in blocks of 512 bytes
// with the window system polled as they go, so that Break stops a long
// listing at once.
#include "kernel/programs/store/which_cmd.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/builtin_by_lookup.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/commands.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/programs/plugin/plugin_slots.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Finds commands and files for which, expands command names for unabcmd and lists files for type.
// Both file-reading commands parse through parse_file_command, which leaves the file name and
// options in syntax_global for the caller to take. which then goes to a command search or a file
// search along the ado-path, and type goes to a plain or a kmcl listing. The plain listing feeds
// bytes to plain_lister, which decides line by line what prints; plug-in files go through
// marker_scanner instead. Routines that open files return zero or a positive return code.
constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;
constexpr int BLOCK = 512;
constexpr int PIECE = 80;
constexpr char MARKER[] = "pluginversionnumber*!";
constexpr int MARKER_LEN = sizeof MARKER - 1;
constexpr int VERSION_TEXT_MAX = 80;

// The old estimation commands unabcmd still expands.
struct old_command {
    const char *name;
    int min;
};
// min is handed to cmd_abbrev_match as the abbreviation limit for that name, 3 for regress and 4
// for logit.
constexpr old_command OLD_COMMANDS[] = {
    {"cnreg", 3}, {"logit", 4}, {"mlogit", 4}, {"ologit", 4},
    {"oprobit", 5}, {"probit", 4}, {"regress", 3}, {"tobit", 3},
};

bool is_path_stop(char c) { return c == '/' || c == ':' || c == '\\'; }

// The extension of a file name (from its "."), found over at most the last
// `window` characters and not before a folder separator; a dot in the
// first character does not count. Empty when there is none.
std::string extension_of(const std::string &name, size_t window)
{
    const size_t n = name.size();
    for (size_t k = 0; k < window && k < n; ++k) {
        // Walking from the end finds the last dot: a.b.hlp gives .hlp. Only a dot at the very
        // start of the whole string is ignored, so dir/.ado still gives .ado.
        const size_t at = n - 1 - k;
        const char c = name[at];
        if (is_path_stop(c))
            break;
        if (c == '.')
            return at == 0 ? std::string() : name.substr(at);
    }
    return std::string();
}

// The comparison is exact, which is why callers list lower and upper case separately; a mixed form
// such as .Hlp does not match.
bool ext_is(const std::string &ext, std::initializer_list<const char *> kinds)
{
    for (const char *k : kinds)
        if (ext == k)
            return true;
    return false;
}

bool help_extension(const std::string &ext)
{
    return ext_is(ext, {".krhlp", ".KRHLP", ".hlp", ".HLP", ".ihlp", ".IHLP"});
}

// The command line parsed with its first word as the using file: no
// varlist, if, in or weights; options allowed.
int parse_file_command()
{
    // The result stays in the shared syntax_global, so the caller must take the name and options
    // from it before anything else parses into it.
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc))
        return rc;
    sc->varlist_setting = SYNTAX_NOT_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->using_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    return syntax_parse_using_first(&interp.parse, sc);
}

// Prints the complete message itself, so callers only pass the 111 on.
int not_found_command(const char *name)
{
    interp.output_level = 3;
    disp_kmcl_header();
    disp_text("command ");
    disp_kmcl("{bf}");
    disp_text(name);
    disp_kmcl("{sf}");
    disp_text(" not found as either built-in or ado-file\n");
    return 111;
}

// ---- the plain listing -------------------------------------------------------------

// One line at a time: bytes collected, pieces of a long line printed as
// they fill, and the decision whether the line prints.
struct plain_lister {
    bool all, showtabs;
    int kind;
    std::string piece;      // text collected and not yet printed
    std::string head;       // the line's first columns, for the version-line test
    int column = 0;         // display column within the line
    bool content = false;   // the line has had bytes
    bool printing;          // the line prints (decided at once when all is set)
    bool decided;

    plain_lister(bool all_, bool showtabs_, int kind_)
        : all(all_), showtabs(showtabs_), kind(kind_), printing(all_), decided(all_) {}

    void emit_piece()
    {
        if (printing && !piece.empty())
            disp_text(piece.c_str());
        piece.clear();
    }

    void add(const std::string &text)
    {
        for (char c : text) {
            // The test comes before the append, so a piece is flushed once it holds 81 bytes. By
            // then the print decision has been made, as it needs at most 5 characters, so no
            // undecided text is thrown away.
            if (piece.size() > (size_t)PIECE)
                emit_piece();
            piece += c;
            ++column;
            if (!decided) {
                head += c;
                // Help files carry their version lines as "{* *!", five characters, and other
                // files as "*!", two. A line that ends before reaching that length stays undecided
                // and does not print unless all is set.
                const size_t need = kind == 1 ? 5 : 2;
                if (head.size() >= need) {
                    printing = head.compare(0, need, kind == 1 ? "{* *!" : "*!") == 0;
                    decided = true;
                }
            }
        }
    }

    void byte(unsigned char c)
    {
        content = true;
        if (c == '\t') {
            if (showtabs) {
                // The marker goes through add like ordinary text and so takes three columns, which
                // shifts later column counts.
                add("<T>");
            } else {
                // Fills up to the next multiple of 8: at column 3 it adds 5 blanks, at column 8 a
                // full 8.
                add(std::string((size_t)(8 - column % 8), ' '));
            }
        } else if (c < 32) {
            // Other control bytes show as a dot; bytes from 127 up pass through unchanged.
            add(".");
        } else {
            add(std::string(1, (char)c));
        }
    }

    // Ends the line; true when it printed.
    bool end_line()
    {
        // The answer is saved first because the reset below puts printing back to its starting
        // value for the next line.
        const bool printed = printing;
        emit_piece();
        if (printed)
            disp_newline();
        piece.clear();
        head.clear();
        column = 0;
        content = false;
        printing = all;
        decided = all;
        return printed;
    }
};

// ---- the version texts of plug-in files ------------------------------------------------

// Finds each marker in the byte stream and prints the text after it when
// a CR, LF or NUL ends it within 80 bytes; the search goes on after the
// text, or after the marker when the text had no end.
struct marker_scanner {
    // matched counts the marker characters seen so far. It is zero whenever collecting is set, so
    // replayed bytes start a fresh search.
    int matched = 0;
    bool collecting = false;
    std::string text;

    void feed(unsigned char c)
    {
        if (collecting) {
            if (c == '\r' || c == '\n' || c == '\0') {
                collecting = false;
                disp_text_at(LEVEL_RESULT, text + "\n");
                text.clear();
                return;
            }
            text += (char)c;
            if (text.size() > (size_t)VERSION_TEXT_MAX) {
                // No end within reach: those bytes are searched again.
                collecting = false;
                // The 81 collected bytes may themselves hold a marker, so they are fed through
                // again. The copy is needed because feed changes text. The replay cannot overflow
                // in turn: a marker takes 21 of the 81 bytes, leaving at most 60 to collect.
                const std::string again = text;
                text.clear();
                for (unsigned char b : again)
                    feed(b);
            }
            return;
        }
        if (c == (unsigned char)MARKER[matched]) {
            if (++matched == MARKER_LEN) {
                matched = 0;
                collecting = true;
            }
        } else {
            // Falling back to 0 or 1 is enough because the marker's first letter does not occur
            // again inside it, so no longer partial match can be lost.
            matched = c == (unsigned char)MARKER[0] ? 1 : 0;
        }
    }
};

// Opens a file of the name through the file layer; the descriptor or
// minus the code (after its message). What is no regular file (a FIFO
// that would hold the open, a device) is refused.
int open_named(const char *path, int flags)
{
    // Works on a local copy, cut to the buffer size when the path is longer. Callers test for a
    // negative result and negate it to get the return code.
    char name[PATH_BUF_SIZE];
    std::snprintf(name, sizeof name, "%s", path);
    return file_open(name, flags | FOPEN_REGULAR);
}

}  // namespace

void which_show_path(const char *path, bool usesysdir)
{
    const std::string &korva = sysdirs.korva;
    if (usesysdir && !korva.empty() && std::strncmp(path, korva.c_str(), korva.size()) == 0) {
        // Steps back one character to keep the last one of the directory, which is expected to be
        // the separator. With "/app/k/" as the directory, "/app/k/ado/x.ado" shows as
        // "KORVA/ado/x.ado".
        std::string shown = "KORVA" + std::string(path + korva.size() - 1);
        for (char &c : shown)
            if (c == '\\')
                c = '/';
        disp_text(shown.c_str());
        return;
    }
    disp_text(path);
}

int type_plain(const char *path, bool all, bool showtabs, int kind, int lines)
{
    const int fd = open_named(path, FOPEN_TEXT);
    if (fd < 0)
        return -fd;
    interp.output_level = LEVEL_RESULT;
    plain_lister out(all, showtabs, kind);
    unsigned char block[BLOCK];
    int printed = 0;
    // Kept outside the read loop so that a pair split between two blocks still counts as one line
    // end.
    int previous_end = 0;   // the line end just seen (CR or LF), for CR LF and LF CR pairs
    for (;;) {
        const int n = fd_read_all(fd, block, BLOCK);
        if (n <= 0)
            break;
        for (int k = 0; k < n; ++k) {
            // Break is polled for each byte rather than each block, and the descriptor is closed
            // before returning 1.
            if (interp_poll_break(winpoll.pollrate[0])) {
                file_close(fd);
                return 1;
            }
            const unsigned char c = block[k];
            if (c == '\r' || c == '\n') {
                // Only two different bytes form a pair. CR LF CR LF is two line ends, and LF LF is
                // also two, so empty lines survive.
                if (previous_end && previous_end != c) {
                    previous_end = 0;   // the second byte of a pair
                    continue;
                }
                previous_end = c;
                // Only lines that printed count towards the limit, so with all off the limit
                // applies to version lines. A limit of 0 means no limit.
                if (out.end_line() && lines > 0 && ++printed >= lines) {
                    file_close(fd);
                    return 0;
                }
                continue;
            }
            previous_end = 0;
            out.byte(c);
        }
        // A short block is taken as the end of the file, which saves a further read.
        if (n < BLOCK)
            break;
    }
    // Prints a last line that has no line end. Without the content test, a file that ends in a
    // newline would get an extra blank line.
    if (out.content)
        out.end_line();
    file_close(fd);
    return 0;
}

int type_kmcl(const char *path)
{
    const int fd = open_named(path, 0);
    if (fd < 0)
        return -fd;
    // The file is opened before this test, so a file that cannot be opened still gives its error
    // when output is suppressed.
    if (interp.quiet_level < 3 && interp.current_stream) {
        char block[BLOCK];
        // Lives across the loop so that kmcl_write_lines can carry state from one block into the
        // next.
        uint8_t carry = 0;
        for (;;) {
            const int n = fd_read_all(fd, block, BLOCK);
            if (n <= 0)
                break;
            kmcl_write_lines(&carry, interp.current_stream, block, n);
            if (interp_poll_break(winpoll.pollrate[0]) || n < BLOCK)
                break;
        }
    }
    file_close(fd);
    return interp_break_code();
}

int plugin_version_text(const char *path)
{
    const int fd = open_named(path, 0);
    if (fd < 0)
        return -fd;
    // As in type_kmcl, quiet output skips the reading but not the open and its error. The scanner
    // keeps its state between blocks, so a marker that straddles a boundary is still found.
    if (interp.quiet_level < 3) {
        marker_scanner scan;
        unsigned char block[BLOCK];
        for (;;) {
            const int n = fd_read_all(fd, block, BLOCK);
            if (n <= 0)
                break;
            for (int k = 0; k < n; ++k)
                scan.feed(block[k]);
            if (interp_poll_break(winpoll.pollrate[0]) || n < BLOCK)
                break;
        }
    }
    file_close(fd);
    return interp_break_code();
}

int which_command(const char *name, bool all, bool usesysdir)
{
    // 1.
    interp.output_level = LEVEL_TEXT;
    const char *builtin = builtin_unabbrev(name);
    if (builtin) {
        // With all, a built-in is reported and the search goes on to ado-files of the same name;
        // otherwise the built-in ends it.
        if (all)
            disp_newline();
        disp_text((std::string("built-in command:  ") + builtin + "\n").c_str());
        if (!all)
            return 0;
    }
    // 2.
    char path[PATH_BUF_SIZE];
    // A name that fails the check is never looked up on the path. When a built-in was already
    // shown, finding no ado-file is not an error.
    if (pg_name_check(name) || !adopath_find(name, "ado", 1, path))
        return builtin ? 0 : not_found_command(name);
    // 3.
    for (int n = 1; n == 1 || (all && adopath_find(name, "ado", n, path)); ++n) {
        // The level is set again on each pass because type_plain leaves it at the result level.
        // The first pass uses the path found above; later ones, only with all, look up match n
        // into the same buffer.
        interp.output_level = LEVEL_TEXT;
        if (all)
            disp_newline();
        which_show_path(path, usesysdir);
        disp_newline();
        if (interp.break_flag)
            return 1;
        // With all off and kind 0, only the lines that begin with "*!" are listed under the path.
        if (int rc = type_plain(path, false, false, 0, 0))
            return rc;
    }
    return 0;
}

int which_file(const char *name, bool all, bool usesysdir)
{
    const std::string whole = name;
    const std::string ext = extension_of(whole, 11);
    std::string base = whole;
    // Cuts at the last dot of the file name but not at one in a folder name: a.b.hlp gives the
    // base a.b, while dir.x/file stays whole.
    for (size_t k = whole.size(); k-- > 0;) {
        if (is_path_stop(whole[k]))
            break;
        if (whole[k] == '.') {
            base = whole.substr(0, k);
            break;
        }
    }
    // adopath_find takes the extension without its dot, so ".hlp" is passed as "hlp".
    const std::string bare_ext = ext.empty() ? std::string() : ext.substr(1);
    char path[PATH_BUF_SIZE];
    if (!adopath_find(base.c_str(), bare_ext.c_str(), 1, path)) {
        err_print("file " + whole + " not found along ado-path\n");
        return 111;
    }
    for (int n = 1; n == 1 || (all && adopath_find(base.c_str(), bare_ext.c_str(), n, path)); ++n) {
        if (all)
            disp_newline();
        interp.output_level = LEVEL_TEXT;
        which_show_path(path, usesysdir);
        disp_newline();
        if (interp.break_flag)
            return 1;
        int rc = 0;
        // Text files list their version lines, with the help-file form of the marker where the
        // extension calls for it. A name given with .plugin has its embedded version texts
        // printed. For other kinds the path alone is shown.
        if (file_kind_text(path))
            rc = type_plain(path, false, false, help_extension(extension_of(path, 11)) ? 1 : 0, 0);
        else if (ext == ".plugin")
            rc = plugin_version_text(path);
        if (rc)
            return rc;
    }
    return 0;
}

int cmd_which(int)
{
    if (int rc = parse_file_command())
        return rc;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    const bool all = opt_switch(&tok, sc, "all", 1, 0) == 1;
    const bool usesysdir = opt_switch(&tok, sc, "usesysdir", 9, 0) == 1;
    // Must follow the lookups of all known options, since whatever they did not take is reported
    // here as an error.
    if (int rc = opt_report_leftover(&tok, sc))
        return rc;
    std::string name = sc->using_name;
    const std::string ext = extension_of(name, 11);
    if (ext == ".ado") {
        // Drops the 4 characters of ".ado" and searches for a command, so built-ins are considered
        // too, just as for a name with no extension.
        name.resize(name.size() - 4);
        return which_command(name.c_str(), all, usesysdir);
    }
    if (ext.empty())
        return which_command(name.c_str(), all, usesysdir);
    // Other extensions are searched as files, but only those the file layer accepts as
    // installable; the rest end with 610.
    if (!file_kind_installable(name.c_str())) {
        err_print("file " + name + " not allowable filetype\n");
        return 610;
    }
    return which_file(name.c_str(), all, usesysdir);
}

int cmd_unabcmd(int)
{
    // 1.
    ret_clear();
    // The stored results were cleared first, so none from an earlier command remain if this one
    // fails.
    const std::string word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (word.empty())
        return err_report(198);
    // 2.
    if (word != "." && pg_name_check(word.c_str())) {
        // A single dot is let through the name check because it stands for itself further down.
        err_print(word + " is an invalid command name\n");
        return 198;
    }
    // Exactly one word is allowed; a second one is refused even when the first is a valid command.
    const std::string second = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (!second.empty()) {
        err_print("\"" + word + " " + second + "\" is an invalid command name\n");
        return 198;
    }
    // 3. to 6.
    std::string full;
    if (word == ".") {
        full = ".";
    } else if (const char *b = builtin_unabbrev(word.c_str())) {
        full = b;
    } else {
        // Reached only when no built-in matched, so a built-in takes precedence over this table,
        // and the table over the ado-path.
        for (const old_command &o : OLD_COMMANDS)
            if (cmd_abbrev_match(word.c_str(), o.name, o.min)) {
                full = o.name;
                break;
            }
    }
    if (full.empty()) {
        char path[PATH_BUF_SIZE];
        if (!adopath_find(word.c_str(), "ado", 1, path)) {
            err_print("command " + word + " not found as either built-in or ado-file\n");
            return 111;
        }
        // Ado-files are looked up by the name as typed, so the word is already the full name.
        full = word;
    }
    // 7.
    ret_set_macro("cmd", full.c_str(), RESULT_VISIBLE);
    return 0;
}

int cmd_type(int)
{
    // 1.
    if (int rc = parse_file_command())
        return rc;
    syntax_ctx *sc = &syntax_global;
    parse_ctx tok{};
    const bool showtabs = opt_switch(&tok, sc, "showtabs", 1, 0) == 1;
    const bool asis = opt_switch(&tok, sc, "asis", 1, 0) == 1;
    // The option is not looked up when asis was given, so giving both leaves kmcl untaken and
    // opt_report_leftover refuses the command.
    const bool kmcl = !asis && opt_switch(&tok, sc, "kmcl", 4, 0) == 1;
    // Likewise starbang is taken only when the kmcl option is absent; together they are refused.
    const bool starbang = (asis || !kmcl) && opt_switch(&tok, sc, "starbang", 4, 0) == 1;
    const int lines = opt_int_arg(&tok, sc, "lines", 5, 0);
    if (int rc = opt_report_leftover(&tok, sc))
        return rc;
    // 2.
    char name[PATH_NAME_SIZE];
    std::snprintf(name, sizeof name, "%s", sc->using_name);
    // Completes the name in place, before the URL test and the opening below use it.
    if (path_prefix_cwd(name))
        return err_report(198);
    // 3. A remote file's links open remotely.
    kmcl_stream *results = interp.results_stream;
    // Saved so that the stream can be put back after the listing. The values 21 and 23 only fill
    // the variables when there is no results stream, and are then never written anywhere.
    const uint8_t korva_kind = results ? results->korva_link_kind : 21;
    const uint8_t kavucmd_kind = results ? results->kavucmd_link_kind : 23;
    if (results && path_is_url(name)) {
        results->korva_link_kind = 22;
        results->kavucmd_link_kind = 24;
    }
    int rc = 0;
    // A window of 7 characters covers the extensions tested below, the longest being .krhlp with
    // 6.
    const std::string ext = extension_of(name, 7);
    if (asis) {
        // starbang turns all off, so only lines starting with "*!" print; without it the whole
        // file is listed.
        rc = type_plain(name, !starbang, showtabs, 0, lines);
    } else if (ext == ".kmcl" || ext == ".KMCL" || kmcl) {
        rc = type_kmcl(name);
    } else if (ext_is(ext, {".krhlp", ".KRHLP", ".hlp", ".HLP"})) {
        // Help files get this directive ahead of their own text; a .kmcl file is written without
        // it.
        disp_kmcl("{k6hlp}\n");
        rc = type_kmcl(name);
    } else {
        rc = type_plain(name, !starbang, showtabs, 0, lines);
    }
    // Every branch above falls through to here. A return placed between the change and this point
    // would leave the remote link kinds set on the stream for later output.
    if (results) {
        results->korva_link_kind = korva_kind;
        results->kavucmd_link_kind = kavucmd_kind;
    }
    return rc;
}
