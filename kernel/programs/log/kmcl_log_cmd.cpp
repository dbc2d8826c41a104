// The log and cmdlog commands. A log is opened as a file of the file layer,
// attached to one of the Results stream's log sets while it is on, and
// detached and closed again; a named log also lives in the named-object
// store while its file is open.
#include "kernel/programs/log/kmcl_log_cmd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/dates/date_names.h"
#include "kernel/programs/commands.h"
#include "kernel/programs/log/log_translate.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/parse/using_name.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/log/kmcl_log.h"
#include "kernel/output/log/log_records.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/settings/startup_prefs.h"

namespace {

constexpr int LEVEL_TEXT = 1;
constexpr int LEVEL_ERROR = 3;
// Separators of the name after query and close: "<" and ">" belong to the
// name so that "<unnamed>" is one word.
const char SEP_LOG_NAME[] = " \\\"'`~:;,/?!@|#$%^&*()-+=[]{}";

// r() results of the log commands go to the r() store of the estimation
// subsystem; ret_clear empties it.
void ret_macro(const char *name, const char *value)
{
    ret_set_macro(name, value, -1);
}

// Pane 1 shows the unnamed log and pane 2 the command log; the close commands set the text to
// empty. Named logs have no pane.
void status_pane(int pane, const std::string &text)
{
    logs.pane[pane] = text;
}

std::string kind_word(const log_record &r)
{
    return r.kmcl ? "kmcl" : "text";
}

// The caller's output level is put back afterwards, so a note printed here does not change how
// later output is treated.
void print_kmcl(const std::string &text, int level)
{
    uint8_t saved = interp.output_level;
    interp.output_level = (uint8_t)level;
    disp_kmcl(text.c_str());
    interp.output_level = saved;
}

// Leaves output_level at the error level on return, so a caller that goes on with other output has
// to save and restore it.
void print_error(const std::string &kmcl)
{
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    disp_kmcl(kmcl.c_str());
}

void clock_now(int *y, int *mo, int *d, int *h, int *mi, int *s)
{
    // A clock function installed in logs.now takes the place of the system's local time.
    if (logs.now) {
        logs.now(y, mo, d, h, mi, s);
        return;
    }
    std::time_t t = std::time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    *y = tm.tm_year + 1900;
    *mo = tm.tm_mon + 1;
    *d = tm.tm_mday;
    *h = tm.tm_hour;
    *mi = tm.tm_min;
    *s = tm.tm_sec;
}

// The status block of a log: mode -1 a rule first, 1 a rule last, 0 none;
// no word for a query.
void log_show_status(const log_record &r, const char *word, int mode)
{
    // Quiet level 3 or more, or a log opened with nomsg, drops the whole block. The r() values are
    // set elsewhere and are not affected.
    if (interp.quiet_level >= 3 || r.nomsg)
        return;
    uint8_t saved = interp.output_level;
    interp.output_level = LEVEL_TEXT;
    std::string out;
    if (mode == -1) {
        disp_set_style();
        out += "{.-}\n";
    }
    out += "{txt}      name:  {res}" + kmcl_escape(r.name) + "\n";
    out += "{txt}       log:  {res}" + kmcl_escape(r.filename);
    if (!word)
        out += std::string(", ") + (r.on ? "on" : "off");
    out += "\n";
    out += "{txt}  log type:  {res}" + kind_word(r) + "\n";
    if (word) {
        int len = (int)std::strlen(word);
        // The word is padded on the left to seven characters so that the colons line up: "opened"
        // gets one blank and "resumed" none.
        out += std::string(len < 7 ? (size_t)(7 - len) : 0, ' ');
        int y, mo, d, h, mi, s;
        clock_now(&y, &mo, &d, &h, &mi, &s);
        char date[64];
        date_dmy_text(date, mo, d, y);
        char time[32];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", h, mi, s);
        out += std::string("{txt}") + word + " on:  {res}" + date + ", " + time + "\n";
    }
    if (mode == 1)
        out += "{txt}{.-}\n";
    disp_kmcl(out.c_str());
    interp.output_level = saved;
}

void log_set_returns(const log_record &r, int number, bool with_name)
{
    // A descriptor of 0 marks a closed log throughout these commands, and a closed log leaves r()
    // as it is.
    if (r.fd == 0)
        return;
    // Number 0 gives plain names such as r(filename); number 2 gives r(filename2).
    std::string suffix = number > 0 ? std::to_string(number) : std::string();
    ret_macro(("filename" + suffix).c_str(), r.filename);
    ret_macro(("status" + suffix).c_str(), r.on ? "on" : "off");
    ret_macro(("type" + suffix).c_str(), r.kmcl ? "kmcl" : "text");
    if (with_name)
        ret_macro(("name" + suffix).c_str(), r.name);
}

void cmdlog_set_returns()
{
    const cmdlog_state &c = logs.cmdlog;
    if (c.fd == 0)
        return;
    ret_macro("filename", c.filename);
    ret_macro("status", c.on ? "on" : "off");
    ret_macro("type", "text");
}

// Writes a named log's copy back into its object.
void log_record_store(const log_record &r)
{
    // The record is copied byte for byte, so log_record must not gain members that own memory. A
    // name that is not in the store is passed over without a message.
    if (void *p = nobj_find_payload(r.name, NOBJ_NAMED_LOG))
        std::memcpy(p, &r, sizeof r);
}

bool is_unnamed(const log_record &r)
{
    // The test is by address, so it holds only for a reference to the global record itself; a copy
    // of it would be treated as a named log.
    return &r == &logs.unnamed;
}

// Attaches or detaches a log's descriptor; 1 when the set refused.
int attach(const log_record &r, int how)
{
    // Without a Results stream there is no set to join, which counts as a refusal.
    if (!interp.results_stream)
        return 1;
    // Pending output is flushed before the set changes, so that text printed while a log was
    // attached still reaches it and text printed before an attach stays out.
    kmcl_flush(interp.results_stream);
    return r.kmcl ? kmcl_log_attach(r.fd, how) : kmcl_text_log_attach(interp.results_stream, r.fd, how);
}

// The name check of name() and the name words; 0, or 198 after the message.
int log_name_check(const char *name)
{
    return name_check(name, true) ? 198 : 0;
}

// Finds the log a name word addresses: the unnamed record for an empty
// word (and for "<unnamed>" where allowed), else a copy of a named log.
// 0; 111 or 198 after the message.
int find_log(const char *word, bool unnamed_word_ok, log_record **out, log_record *copy)
{
    if (word[0] == '\0' || (unnamed_word_ok && std::strcmp(word, "<unnamed>") == 0)) {
        *out = &logs.unnamed;
        return 0;
    }
    // The name is checked before the lookup, so a malformed name gives 198 and a well-formed but
    // unknown one gives 111.
    if (int rc = log_name_check(word))
        return rc;
    void *p = nobj_find_payload(word, NOBJ_NAMED_LOG);
    if (!p) {
        print_error("{err}log " + kmcl_escape(word) + " not found\n");
        return 111;
    }
    // The caller works on a copy: changes to a named log last only once log_record_store() writes
    // them back.
    std::memcpy(copy, p, sizeof *copy);
    *out = copy;
    return 0;
}

// Reads the optional name word and checks that nothing follows it.
int read_name_word(std::string *word, bool unnamed_sep)
{
    const char *t = tok_next(&interp.parse, unnamed_sep ? SEP_LOG_NAME : TOK_SEP_COMMAND);
    *word = t;
    // A quoted word comes with its opening quote still on, and names are matched without it.
    if (word->size() >= 1 && (*word)[0] == '"')
        word->erase(0, 1);
    if (tok_next(&interp.parse, TOK_SEP_COMMAND)[0] != '\0')
        return err_report(198);
    return 0;
}

// The set a log of this format would join has no room: checked before a
// replace removes the old file, so that a refused log leaves it as it was.
bool set_full(bool kmcl)
{
    kmcl_stream *s = interp.results_stream;
    if (!s)
        return false;
    // A locked stream takes no log of either format.
    if (s->logs_locked)
        return true;
    // The two formats have separate sets with room for LOGSET_MAX logs each, so a full text set
    // does not block a kmcl log.
    return (kmcl ? s->kmcl_logs.count : s->text_logs.count) >= LOGSET_MAX;
}

void refuse_set()
{
    print_error("{err}kmcl refused log request -- log not opened\n");
}

enum open_how { OPEN_NEW, OPEN_REPLACE, OPEN_APPEND };

// Opens a file for a log or the command log; the descriptor or minus the
// file layer's code (its message printed). The path is made absolute and
// "~" expanded into path.
int open_file(char *path, open_how how)
{
    // path is changed in place, and the callers of this function record the result as the log's
    // file name.
    path_make_absolute(path, LOG_FILENAME_SIZE);
    path_expand_home(path, 1, LOG_FILENAME_SIZE);
    int flags = FOPEN_WRITE | FOPEN_TEXT | FOPEN_NO_URL;
    // Replacing adds a flag to the write mode, while appending swaps the write flag for the append
    // flag.
    if (how == OPEN_REPLACE)
        flags |= FOPEN_REPLACE;
    else if (how == OPEN_APPEND)
        flags = FOPEN_APPEND | FOPEN_TEXT | FOPEN_NO_URL;
    char name[LOG_FILENAME_SIZE];
    std::snprintf(name, sizeof name, "%s", path);
    return file_open(name, flags);
}

// log using / cmdlog using: the using element and the options through the
// standard syntax, after the word "using" given back.
int parse_using()
{
    // log_cmd() has already consumed the word "using". Going back to the start of that token lets
    // the standard syntax read it as its own element.
    interp.parse.position = interp.parse.token_start ? interp.parse.token_start : interp.parse.position;
    interp.parse.pushed_back = 0;
    return syntax_parse_options(&interp.parse, SYNTAX_REQUIRED);
}

// Finishes a command begun in log_open(), which has read the shared options. An already open
// command log gives 604. The record is filled only after the file has opened, so a failed open
// leaves it closed.
int cmdlog_open(parse_ctx *tok, open_how how, bool retvals)
{
    if (int rc = opt_report_leftover(tok, &syntax_global))
        return rc;
    // The default extension has to be settled before using_name is copied into path.
    path_default_ext(&syntax_global, "txt");
    cmdlog_state &c = logs.cmdlog;
    if (c.fd != 0)
        return err_report(604);
    char path[LOG_FILENAME_SIZE];
    std::snprintf(path, sizeof path, "%s", syntax_global.using_name);
    int fd = open_file(path, how);
    if (fd < 0)
        return -fd;
    c.fd = fd;
    std::snprintf(c.filename, sizeof c.filename, "%s", path);
    c.on = 1;
    c.write_ok = 1;
    status_pane(2, "cmdlog on");
    print_kmcl("{txt}(cmdlog " + kmcl_escape(c.filename) + " opened)\n", LEVEL_TEXT);
    if (retvals)
        cmdlog_set_returns();
    return 0;
}

// Settles the target and the format, opens the file, attaches it to the stream and, for a named
// log, stores the record. A failure after the open undoes the steps before it, so an error leaves
// neither an open file nor an attached log. A target that is already open gives 604.
int log_open(int cmdlog_flag)
{
    if (int rc = parse_using())
        return rc;
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    // On by default; when switched off, the r() values from before the command are left alone.
    int retvals = opt_switch(&tok, sc, "retvals", 7, 1);
    if (retvals)
        ret_clear();
    open_how how = OPEN_NEW;
    int replace = opt_switch(&tok, sc, "replace", 7, 0);
    int append = opt_switch(&tok, sc, "append", 6, 0);
    // replace wins when both options are given.
    if (replace == 1)
        how = OPEN_REPLACE;
    else if (append == 1)
        how = OPEN_APPEND;

    if (cmdlog_flag)
        return cmdlog_open(&tok, how, retvals != 0);
    // The proc option is looked up only under version below 7, where switching it off turns log
    // using into cmdlog using.
    if (interp.version < 700 && opt_switch(&tok, sc, "proc", 1, 1) == 0)
        return cmdlog_open(&tok, how, retvals != 0);

    // The format: the setting decides which option is looked at first.
    const bool type_text = log_type_is_text();
    bool kmcl = !type_text, explicit_format = false;
    const char *first = type_text ? "kmcl" : "text";
    const char *second = type_text ? "text" : "kmcl";
    // -1 means the option is absent, and only then is the other one looked up.
    int v = opt_switch(&tok, sc, first, 1, -1);
    const char *which = first;
    if (v < 0) {
        v = opt_switch(&tok, sc, second, 1, -1);
        which = second;
    }
    if (v >= 0) {
        bool says_text = std::strcmp(which, "text") == 0;
        // A negated option selects the other format: text with v at 0 gives kmcl, and kmcl with v
        // at 0 gives text.
        kmcl = says_text ? v == 0 : v == 1;
        explicit_format = true;
    }

    // A named log is built in this local record and copied into the store once it is attached.
    // Without a name r stays on the global record, which is then filled directly.
    log_record named;
    log_record *r = &logs.unnamed;
    char name[LOG_NAME_SIZE];
    if (!opt_string_arg_raw(&tok, sc, "name", 4, name, sizeof name))
        return 909;
    if (name[0]) {
        if (int rc = log_name_check(name))
            return rc;
        std::snprintf(named.name, sizeof named.name, "%s", name);
        r = &named;
    }
    uint8_t nomsg = opt_switch(&tok, sc, "nomsg", 5, 0) == 1;
    if (int rc = opt_report_leftover(&tok, sc))
        return rc;

    // The extension follows the format settled so far, so for a bare name the check below confirms
    // that format.
    path_default_ext(sc, kmcl ? "kmcl" : "log");

    // log_open
    if ((r == &logs.unnamed && r->fd != 0) || (r != &logs.unnamed && nobj_find_payload(r->name, NOBJ_NAMED_LOG)))
        return err_report(604);
    char path[LOG_FILENAME_SIZE];
    std::snprintf(path, sizeof path, "%s", sc->using_name);
    path_make_absolute(path, sizeof path);
    // Without a format option the extension decides: with kmcl as the setting, run.log becomes a
    // text log. An extension other than log or kmcl keeps the setting's format.
    if (!explicit_format) {
        const char *dot = std::strrchr(path, '.');
        if (dot) {
            std::string ext = dot + 1;
            for (char &ch : ext)
                ch = (char)std::tolower((unsigned char)ch);
            if (ext == "log")
                kmcl = false;
            else if (ext == "kmcl")
                kmcl = true;
        }
    }
    // Only a replace needs this early check; in the other modes attach() can refuse after the open
    // without old content being lost.
    if (how == OPEN_REPLACE && set_full(kmcl)) {
        refuse_set();
        return 603;
    }
    int fd = open_file(path, how);
    if (fd < 0)
        return -fd;

    // attach() takes the descriptor and the format from the record, so these fields have to be set
    // before it is called.
    r->fd = fd;
    r->kmcl = kmcl ? 1 : 0;
    r->on = 1;
    r->nomsg = nomsg;
    std::snprintf(r->filename, sizeof r->filename, "%s", path);
    // A refusal puts the record back to closed. For the unnamed log this is the global record, and
    // a descriptor left in it would make later commands take the log for open.
    if (attach(*r, LOG_ATTACH)) {
        file_close(fd);
        r->fd = 0;
        r->kmcl = 0;
        r->on = 0;
        refuse_set();
        return 603;
    }
    if (r != &logs.unnamed) {
        if (!nobj_alloc_copy(r->name, NOBJ_NAMED_LOG, 0, r, sizeof *r)) {
            // The stream has to let go of the descriptor before the file is closed, or later
            // output would go to a dead or reused one.
            attach(*r, LOG_DETACH_NOFLUSH);
            file_close(fd);
            r->fd = 0;
            r->on = 0;
            return 950;
        }
    } else {
        status_pane(1, "log on (" + kind_word(*r) + ")");
    }
    // Printed after the attach, so the block is also written to the new log.
    log_show_status(*r, "opened", -1);
    if (retvals)
        log_set_returns(*r, 0, true);
    return 0;
}

// Takes the global record or a copy of a named one, not the stored payload, which is freed at the
// end. The closing block is printed while the log is still attached, so that it lands in the file;
// the detach comes next and only then the close. A log that is not open gives 606.
int log_close_record(log_record &r)
{
    if (r.fd == 0)
        return err_report(606);
    log_show_status(r, "closed", 1);
    // A paused log has already left its set.
    if (r.on)
        attach(r, LOG_DETACH);
    if (is_unnamed(r))
        status_pane(1, "");
    file_close(r.fd);
    r.fd = 0;
    r.kmcl = 0;
    r.on = 0;
    if (!is_unnamed(r))
        nobj_free(nobj_find_payload(r.name, NOBJ_NAMED_LOG));
    return 0;
}

// Pausing detaches the log but keeps its file open, so that resuming carries on in the same file.
// Asking for the state the log is already in prints a note and still returns 0 with r() set.
int log_switch(log_record &r, bool on)
{
    if (r.fd == 0)
        return err_report(606);
    if (!on) {
        if (r.on) {
            // The paused block goes out before the detach, and the resumed block after the attach,
            // so that both reach the file.
            log_show_status(r, "paused", 1);
            r.on = 0;
            attach(r, LOG_DETACH);
        } else {
            print_kmcl("{txt}(log already off)\n", LEVEL_TEXT);
        }
    } else {
        if (!r.on) {
            r.on = 1;
            attach(r, LOG_ATTACH);
            log_show_status(r, "resumed", -1);
        } else {
            print_kmcl("{txt}(log already on)\n", LEVEL_TEXT);
        }
    }
    // For a named log r is a copy, and its new on flag has to be written back for later commands
    // to see it.
    if (is_unnamed(r))
        status_pane(1, std::string(r.on ? "log on (" : "log off (") + kind_word(r) + ")");
    else
        log_record_store(r);
    log_set_returns(r, 0, true);
    return 0;
}

// Nothing is attached or detached here: the command log stays open and only its on flag and pane
// change. With none open the result is 607.
int cmdlog_switch(bool on)
{
    cmdlog_state &c = logs.cmdlog;
    if (c.fd == 0)
        return err_report(607);
    if (!on) {
        if (c.on) {
            print_kmcl("{txt}(cmdlog " + kmcl_escape(c.filename) + " paused)\n", LEVEL_TEXT);
            c.on = 0;
            status_pane(2, "cmdlog off");
        } else {
            print_kmcl("{txt}(cmdlog already off)\n", LEVEL_TEXT);
        }
    } else {
        if (!c.on) {
            c.on = 1;
            status_pane(2, "cmdlog on");
            print_kmcl("{txt}(cmdlog " + kmcl_escape(c.filename) + " resumed)\n", LEVEL_TEXT);
        } else {
            print_kmcl("{txt}(cmdlog already on)\n", LEVEL_TEXT);
        }
    }
    cmdlog_set_returns();
    return 0;
}

int cmdlog_close()
{
    cmdlog_state &c = logs.cmdlog;
    if (c.fd == 0)
        return err_report(607);
    // The message comes first because it reads the file name from the record that is about to be
    // closed.
    print_kmcl("{txt}(cmdlog " + kmcl_escape(c.filename) + " closed)\n", LEVEL_TEXT);
    file_close(c.fd);
    status_pane(2, "");
    c.fd = 0;
    c.on = 0;
    return 0;
}

void cmdlog_query()
{
    const cmdlog_state &c = logs.cmdlog;
    if (c.fd == 0) {
        print_kmcl("{txt}(closed)\n", LEVEL_TEXT);
        return;
    }
    print_kmcl(std::string("{txt}    cmdlog:  {res}") + kmcl_escape(c.filename) + "{txt}, " + (c.on ? "on" : "off") + "\n",
               LEVEL_TEXT);
    cmdlog_set_returns();
}

// Number 0 serves a query for a single log and keeps the r() names plain; log_query_all() passes
// numbers from 1 up.
void query_one(const log_record &r, int number)
{
    if (r.fd == 0) {
        print_kmcl("{txt}(closed)\n", LEVEL_TEXT);
        return;
    }
    log_show_status(r, nullptr, 0);
    log_set_returns(r, number, true);
}

// The unnamed log comes first but takes a number only when open. With it open and two named logs,
// the suffixes run from 1 to 3 and r(numlogs) is 3; with it closed, the named logs get 1 and 2.
int log_query_all()
{
    int listed = 0;
    if (logs.unnamed.fd != 0) {
        query_one(logs.unnamed, ++listed);
    } else {
        print_kmcl("{txt}(closed)\n", LEVEL_TEXT);
    }
    bool any_before = true;
    for (nobj_rec *n = nobj_tables.kind_heads[NOBJ_NAMED_LOG]; n; n = n->kind_next) {
        log_record r;
        std::memcpy(&r, nobj_payload(n), sizeof r);
        if (any_before)
            print_kmcl("\n", LEVEL_TEXT);
        query_one(r, ++listed);
        any_before = true;
    }
    // With nothing listed, r(numlogs) is left unset.
    if (listed)
        ret_set_scalar("numlogs", listed, RESULT_VISIBLE);
    return 0;
}

// Under version below 7, log off/on/close/query address the command log
// when no unnamed log is open and a command log is.
bool old_cmdlog_redirect()
{
    return interp.version < 700 && logs.unnamed.fd == 0 && logs.cmdlog.fd != 0;
}

}  // namespace

bool log_type_is_text() { return perm_settings.logtype == 1; }

// Chooses the subcommand from the first word, an empty word meaning query. using and the translate
// group return before r() is cleared here; log_open() depends on that to leave r() alone when
// retvals is switched off.
int log_cmd(int cmdlog_flag)
{
    std::string first = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (first == "using")
        return log_open(cmdlog_flag);

    // Accepts abbreviations of at least min letters: for "translate" with 2, "tr" and "transl"
    // match, while "t" and "translates" do not.
    auto prefix_of = [&](const char *word, size_t min) {
        return first.size() >= min && first.size() <= std::strlen(word) &&
               std::strncmp(first.c_str(), word, first.size()) == 0;
    };
    if (prefix_of("translate", 2))
        return log_translate(1);
    if (first == "texman")
        return log_translate(2);
    if (first == "html")
        return log_translate(3);
    if (first == "webhtml")
        return log_translate(4);

    ret_clear();
    const bool query = first.empty() || first == "query";
    const bool off = prefix_of("off", 2);
    const bool on = first == "on";
    const bool close = prefix_of("close", 1);
    if (!query && !off && !on && !close) {
        print_error("{err}" + kmcl_escape(first.c_str()) + " invalid\n");
        return 198;
    }

    if (cmdlog_flag || old_cmdlog_redirect()) {
        if (query) {
            cmdlog_query();
            return 0;
        }
        if (tok_next(&interp.parse, TOK_SEP_COMMAND)[0] != '\0')
            return err_report(198);
        if (close)
            return cmdlog_close();
        // Query and close have been dealt with, so on being false means off.
        return cmdlog_switch(on);
    }

    std::string word;
    // Query and close read the word with separators that keep "<unnamed>" whole, and the same two
    // allow it in find_log(). On and off do neither.
    if (int rc = read_name_word(&word, query || close))
        return rc;
    // _all is taken here, before find_log() would look for a log of that name.
    if ((query || close) && word == "_all") {
        if (query)
            return log_query_all();
        if (logs.unnamed.fd != 0)
            log_close_record(logs.unnamed);
        // Each pass takes the head of the chain afresh, since closing a log frees its object and a
        // link read from it afterwards would be invalid.
        for (;;) {
            nobj_rec *n = nobj_tables.kind_heads[NOBJ_NAMED_LOG];
            if (!n)
                break;
            log_record r;
            std::memcpy(&r, nobj_payload(n), sizeof r);
            log_close_record(r);
            // log_close_record() returns early for a record whose descriptor is 0 and leaves its
            // object in place. Freeing it here keeps the loop from meeting the same head again.
            if (nobj_tables.kind_heads[NOBJ_NAMED_LOG] == n)
                nobj_free(nobj_payload(n));
        }
        return 0;
    }
    // r may point at copy, so copy has to live until the command is done.
    log_record copy;
    log_record *r = nullptr;
    if (int rc = find_log(word.c_str(), query || close, &r, &copy))
        return rc;
    if (query) {
        query_one(*r, 0);
        return 0;
    }
    if (close)
        return log_close_record(*r);
    return log_switch(*r, on);
}

void log_report_failed_writes()
{
    int err = 0;
    // Each call hands over one failed descriptor with its error number, and a negative descriptor
    // ends the loop, so several failures are dealt with in one run.
    for (int fd = kmcl_log_take_failure_errno(&err); fd >= 0; fd = kmcl_log_take_failure_errno(&err)) {
        // The batch log belongs to the batch run, which reports it itself.
        if (host_batch_log_failure(fd, err))
            continue;
        log_record copy;
        log_record *r = nullptr;
        if (logs.unnamed.fd == fd) {
            r = &logs.unnamed;
        } else {
            // A failure is known only by its descriptor, so the stored records are searched for
            // the one that holds it.
            for (nobj_rec *n = nobj_tables.kind_heads[NOBJ_NAMED_LOG]; n; n = n->kind_next) {
                std::memcpy(&copy, nobj_payload(n), sizeof copy);
                if (copy.fd == fd) {
                    r = &copy;
                    break;
                }
            }
        }
        // A descriptor that belongs to no log here, or to one already paused, is passed over
        // without a message.
        if (!r || !r->on)
            continue;
        // The log stops: it leaves its set and is paused; log close
        // still closes its file.
        r->on = 0;
        // The detach comes before the message, so that the message is not sent to the log that has
        // just failed.
        attach(*r, LOG_DETACH_NOFLUSH);
        if (is_unnamed(*r))
            status_pane(1, "log off (" + kind_word(*r) + ")");
        else
            log_record_store(*r);
        // print_error() leaves the error level set, so the level is saved around it.
        uint8_t saved = interp.output_level;
        print_error("{err}error writing to log file " + kmcl_escape(r->filename) + "; log stopped\n");
        interp.output_level = saved;
    }
}

// Closes the unnamed log, the named ones and then the command log without status blocks, r()
// values or pane changes. A second call finds zero descriptors and an empty chain and closes
// nothing.
void log_close_all_quiet()
{
    if (interp.results_stream)
        kmcl_flush(interp.results_stream);
    if (logs.unnamed.fd != 0) {
        if (logs.unnamed.on)
            attach(logs.unnamed, LOG_DETACH);
        file_close(logs.unnamed.fd);
        logs.unnamed.fd = 0;
        logs.unnamed.kmcl = 0;
        logs.unnamed.on = 0;
    }
    for (;;) {
        nobj_rec *n = nobj_tables.kind_heads[NOBJ_NAMED_LOG];
        if (!n)
            break;
        log_record r;
        std::memcpy(&r, nobj_payload(n), sizeof r);
        if (r.on)
            attach(r, LOG_DETACH);
        file_close(r.fd);
        // Freeing the object takes it off the chain, which is what brings the loop to its end.
        nobj_free(nobj_payload(n));
    }
    if (logs.cmdlog.fd != 0) {
        file_close(logs.cmdlog.fd);
        logs.cmdlog.fd = 0;
        logs.cmdlog.on = 0;
    }
}
