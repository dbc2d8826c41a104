// The kavu command and the statement driver: see the header.
#include "kernel/kavu/compiler/kavu_cmd.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/alloc_refusal.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/core/run_nesting.h"
#include "kernel/interp/settings/settings_library.h"
#include "kernel/kavu/compiler/klib_list.h"
#include "kernel/kavu/commands.h"
#include "kernel/kavu/compiler/kv_autoload.h"
#include "kernel/kavu/compiler/kvc_compile.h"
#include "kernel/kavu/compiler/kvc_lexer.h"
#include "kernel/kavu/vm/kv_run.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/break_poll.h"

kavu_driver_state kavu_drv;

// Only the two block forms read further lines; a statement after a colon
// has none, and input typed meanwhile reaches the command prompt.
bool kavu_at_prompt() { return kavu_drv.mode == 2 || kavu_drv.mode == 4; }

namespace {

constexpr uint8_t LEVEL_TEXT = 1, LEVEL_ERROR = 3;
constexpr uint8_t QUIET_PREFIX = 3;
constexpr int READ_OK = 0, READ_END = 1, READ_NONE = 2;

bool first_word_is(const std::string &text, const char *word)
{
    size_t p = text.find_first_not_of(" \t");
    if (p == std::string::npos) return false;
    const size_t n = std::strlen(word);
    if (text.compare(p, n, word) != 0) return false;
    return p + n == text.size() || text[p + n] == ' ' || text[p + n] == '\t';
}

bool blank(const std::string &t) { return t.find_first_not_of(" \t") == std::string::npos; }

// The code of the last line whose macros could not be expanded (its
// message printed), 0 after a line that was read whole.
int expand_failed = 0;

// Reads the next input line with the given prompt into *line.
bool read_raw(const char *prompt, std::string *line)
{
    const char *saved = line_input.prompt;
    line_input.prompt = prompt;
    const int none = cmd_next_raw_line(1, 0);
    line_input.prompt = saved;
    // A line too long for the buffer fails as a statement does.
    if (const int refused = line_refusal_take()) {
        expand_failed = err_report(refused);
        return false;
    }
    if (none) return false;
    // Kavu lines see the macros as command lines do: a block inside a loop
    // reads the loop's current value.
    expand_failed = mac_expand_line();
    if (expand_failed) return false;
    *line = interp.cmdline ? interp.cmdline : "";
    return true;
}

bool continuation_reader(const char *prompt, std::string *line) { return read_raw(prompt, line); }

int read_line(std::string *line)
{
    if (!read_raw(": ", line)) return READ_NONE;
    return first_word_is(*line, "end") ? READ_END : READ_OK;
}

void skip_to_end()
{
    if (!interp.from_program && !interp.file_reader) return;
    const uint8_t quiet = interp.quiet_level;
    const bool dofile = !interp.from_program;
    if (dofile) interp.quiet_level = 5;
    int count = 0;
    std::string line;
    for (;;) {
        const int r = read_line(&line);
        if (r != READ_OK) break;
        ++count;
    }
    interp.quiet_level = quiet;
    if (dofile) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%d line%s skipped)\n", count, count == 1 ? "" : "s");
        disp_text_at(LEVEL_ERROR, buf);
    }
}

void raise_generation()
{
    if (kv_generation < 2147483646)
        ++kv_generation;
    else
        kv_reset_code_ptrs();
}

bool banner_shown() { return interp.quiet_level < QUIET_PREFIX && !interp.from_program; }

// Runs a command of the command language by name with the given argument
// text, the way the dispatcher runs a typed one.
int run_command(const char *word, const std::string &args)
{
    const run_nest_level nest;
    if (nest.rc)
        return nest.rc;
    const kavu_driver_state saved = kavu_drv;
    const int32_t level = kv_stmt_level;
    --kv_stmt_level;
    std::vector<char> buf(args.begin(), args.end());
    buf.push_back('\0');
    std::snprintf(interp.command_word, sizeof interp.command_word, "%s", word);
    parse_ctx_point(&interp.parse, buf.data());
    const int rc = cmd_dispatch_builtin();
    cmd_drop_temporaries();
    kavu_drv = saved;
    kv_stmt_level = level;
    return rc;
}

// The form's work after a failure returned to the driver: the message of
// an input failure was printed by the lexer.
int statement_form(const std::string &text, bool colon)
{
    if (!interp.exec_switch) return 0;
    kavu_drv.continuation = !colon;
    kvc_ctl.continuation = !colon;
    kvc_ctl.in_block = false;
    kavu_drv.in_block = false;
    const int rc = kavu_statement(text, false, false);
    if (rc && colon && kvc_ctl.input_failed) disp_text_at(LEVEL_ERROR, "<istmt> incomplete\n");
    return rc;
}

struct mode_scope {
    mode_scope() { ++kavu_mode.depth; }
    ~mode_scope() { --kavu_mode.depth; }
};

int block_form(bool colon)
{
    if (!interp.exec_switch) {
        skip_to_end();
        return 0;
    }
    const mode_scope in_mode;
    const bool banner = banner_shown();
    if (banner) disp_kmcl_at(LEVEL_TEXT, "{hline 49} kavu (type {cmd:end} to exit) {hline}\n");
    kavu_drv.continuation = kvc_ctl.continuation = true;
    kavu_drv.in_block = kvc_ctl.in_block = true;
    bool after_statement = false;
    for (;;) {
        std::string line;
        int r = READ_OK;
        do {
            if (after_statement && interp.quiet_level <= LEVEL_TEXT) disp_text_at(LEVEL_TEXT, "\n");
            after_statement = false;
            r = read_line(&line);
        } while (r == READ_OK && blank(line));
        if (r == READ_END) {
            if (banner) disp_kmcl_at(LEVEL_TEXT, "{hline}\n");
            return 0;
        }
        if (r == READ_NONE && expand_failed) {
            // A line too long once expanded fails as a statement does.
            const int rc = expand_failed;
            expand_failed = 0;
            if (colon) {
                skip_to_end();
                if (banner) disp_kmcl_at(LEVEL_TEXT, "{hline}\n");
                return rc;
            }
            char buf[64];
            std::snprintf(buf, sizeof buf, "{search r(%d):r(%d);}\n", rc, rc);
            disp_kmcl_at(LEVEL_TEXT, buf);
            after_statement = true;
            continue;
        }
        if (r == READ_NONE && interp.break_flag && interp.file_reader) {
            // A Break taken after the last statement ended stops the
            // file's reading: the block ends with it, not as a file that
            // lacks its end.
            if (banner) disp_kmcl_at(LEVEL_TEXT, "{hline}\n");
            return 1;
        }
        if (r == READ_NONE) {
            if (colon) skip_to_end();
            if (banner) disp_kmcl_at(LEVEL_TEXT, "{hline}\n");
            disp_text_at(LEVEL_ERROR, "unexpected end of file (end statement missing)\n");
            return 612;
        }
        const int rc = kavu_statement(line, colon, colon && banner);
        after_statement = true;
        if (kvc_ctl.block_ended) {
            kvc_ctl.block_ended = false;
            if (banner) disp_kmcl_at(LEVEL_TEXT, "{hline}\n");
            return 0;
        }
        if (rc == 0) continue;
        if (kvc_ctl.input_failed) {
            // The input itself failed: the block ends.
            if (colon) skip_to_end();
            if (banner) disp_kmcl_at(LEVEL_TEXT, "{hline}\n");
            return rc;
        }
        if (colon) return rc;
        if (rc == 1) disp_kmcl_at(LEVEL_ERROR, "{hline 2}Break{hline 2}\n");
        char buf[64];
        std::snprintf(buf, sizeof buf, "{search r(%d):r(%d);}\n", rc, rc);
        disp_kmcl_at(LEVEL_TEXT, buf);
        // The Break has been reported; like the command prompt, the mode goes
        // on without it (else the next statement's compile would stop at once).
        interp.break_flag = 0;
    }
}

}  // namespace

kavu_mode_state kavu_mode;

int kavu_prep_command(const std::string &text, bool skip_first_word, bool skip_on_error, bool rule_on_error)
{
    interp.break_flag = 0;
    std::string rest = text;
    size_t p = rest.find_first_not_of(" \t");
    rest = p == std::string::npos ? "" : rest.substr(p);
    if (skip_first_word) {
        const size_t e = rest[0] == '#' ? 1 : rest.find_first_of(" \t");
        rest = e == std::string::npos ? "" : rest.substr(e);
        p = rest.find_first_not_of(" \t");
        rest = p == std::string::npos ? "" : rest.substr(p);
    }
    // The command word ends at a blank or at the comma of its options
    // ("kavu describe, all"); the comma stays with the arguments.
    const size_t e = rest.find_first_of(" \t,");
    const std::string word = rest.substr(0, e);
    std::string args = e == std::string::npos ? "" : rest.substr(rest[e] == ',' ? e : e + 1);
    struct row {
        const char *word;
        size_t min;
        const char *runs;
    };
    static const row rows[] = {
        {"clear", 5, "kavu_clear"},     {"describe", 1, "kavu_describe"}, {"drop", 4, "kavu_drop"},
        {"help", 4, "help"},            {"matuse", 6, "kavu_matuse"},     {"matsave", 7, "kavu_matsave"},
        {"matdescribe", 4, "kavu_matdescribe"}, {"memory", 6, "kavu_memory"}, {"klib", 4, "kavu_klib"},
        {"kosave", 6, "kavu_kosave"},   {"which", 5, "kavu_which"},       {"query", 1, "query"},
        {"rename", 3, "kavu_rename"},   {"set", 3, "set"},                {"korva", 5, "korva"},
    };
    int rc = 0;
    if (word.empty()) return 0;
    const row *found = nullptr;
    for (const row &r : rows)
        if (word.size() >= r.min && word.size() <= std::strlen(r.word) && std::strncmp(r.word, word.c_str(), word.size()) == 0) {
            found = &r;
            break;
        }
    if (!found) {
        disp_text_at(LEVEL_ERROR, "unrecognized kavu preprocessor command\n");
        rc = 199;
    } else if (std::strcmp(found->word, "query") == 0) {
        rc = blank(args) ? run_command("query", "kavu") : err_report(198);
    } else if (std::strcmp(found->word, "set") == 0) {
        const size_t at = args.find_first_not_of(" \t");
        rc = at != std::string::npos && args.compare(at, 4, "kavu") == 0 ? run_command("set", args.substr(at))
                                                                         : err_report(198);
    } else if (std::strcmp(found->word, "korva") == 0) {
        const size_t a = args.find_first_not_of(" \t");
        if (a == std::string::npos) return 0;
        // The command word runs to the first character that cannot be part
        // of a name (kavu: is the word kavu and the argument text ":").
        size_t b = a;
        while (b < args.size() && (std::isalnum(static_cast<unsigned char>(args[b])) || args[b] == '_')) ++b;
        if (b == a) b = args.find_first_of(" \t", a);
        const std::string cmd = args.substr(a, b == std::string::npos ? std::string::npos : b - a);
        rc = run_command(cmd.c_str(), b == std::string::npos ? "" : args.substr(b));
    } else {
        rc = run_command(found->runs, args);
    }
    if (rc) {
        if (skip_on_error) skip_to_end();
        if (rule_on_error) disp_kmcl_at(LEVEL_TEXT, "{hline}\n");
    }
    return rc;
}

int kavu_statement(const std::string &text, bool skip_on_error, bool rule_on_error)
{
    if (first_word_is(text, "kavu")) return kavu_prep_command(text, true, skip_on_error, rule_on_error);
    if (first_word_is(text, "help")) return kavu_prep_command(text, false, skip_on_error, rule_on_error);
    const size_t p = text.find_first_not_of(" \t");
    if (p != std::string::npos && text[p] == '#') return kavu_prep_command(text, true, skip_on_error, rule_on_error);
    kvc_ctl.reader = continuation_reader;
    std::string line = text;
    for (;;) {
        raise_generation();
        kavu_drv.phase = 1;
        const kvc_result res = kvc_compile(line, kv_stmt_level);
        if (interp.quiet_level <= LEVEL_TEXT) disp_flush();
        if (res == KVC_NOTHING) {
            kavu_drv.phase = 1;
            return 0;
        }
        int rc = 0;
        std::string rest;
        if (res == KVC_FAILED) {
            rc = kvc_ctl.failed ? kvc_ctl.failed : 3000;
        } else {
            rest = kvc_rest_of_line();
            rc = kv_run_statement();
        }
        kv_purge_autoloaded();
        if (rc) {
            // A failed input ends the block itself: it skips and prints
            // the closing rule once, after the skipped-lines note.
            if (skip_on_error && !kvc_ctl.input_failed) skip_to_end();
            if (rule_on_error && !kvc_ctl.input_failed) disp_kmcl_at(LEVEL_TEXT, "{hline}\n");
            if (interp.break_flag) rc = 1;
        }
        if (interp.quiet_level <= LEVEL_TEXT) disp_flush();
        kavu_drv.phase = 1;
        if (rc) return rc;
        if (blank(rest)) return 0;
        if (kvc_ctl.in_block && first_word_is(rest, "end")) {
            kvc_ctl.block_ended = true;
            return 0;
        }
        line = rest;
    }
}

int kavu_command(int)
{
    win_pump_pending(0);
    if (klib_index_stale) klib_index();
    const kavu_driver_state saved = kavu_drv;
    const kvc_lex_control saved_ctl = kvc_ctl;
    const int32_t level = kv_stmt_level;
    ++kv_stmt_level;
    kavu_drv.phase = 1;
    kavu_drv.delimit_mode = interp.delimit_mode;
    interp.delimit_mode = 0;
    // Code an ado-file defines while it is being loaded compiles without
    // strict declarations; the setting is kept otherwise.
    const uint8_t strict = perm_settings.kavustrict;
    const bool loading_ado = ado.nesting > 0;
    if (loading_ado) perm_settings.kavustrict = 0;
    const char *pos = interp.parse.position ? interp.parse.position : "";
    // Memory refused on the way ends the command with 909 here, so that the
    // driver's state below is put back as after any failure.
    const int rc = alloc_guarded([pos] {
        std::string rest = pos;
        const size_t a = rest.find_first_not_of(" \t");
        if (a == std::string::npos) {
            kavu_drv.mode = 2;
            return block_form(false);
        }
        if (rest[a] == ':') {
            const std::string after = rest.substr(a + 1);
            if (blank(after)) {
                kavu_drv.mode = 4;
                return block_form(true);
            }
            kavu_drv.mode = 3;
            return statement_form(after, true);
        }
        kavu_drv.mode = 1;
        return statement_form(rest.substr(a), false);
    });
    interp.delimit_mode = kavu_drv.delimit_mode;
    if (loading_ado) perm_settings.kavustrict = strict;
    kavu_drv = saved;
    kvc_ctl = saved_ctl;
    kv_stmt_level = level;
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    return rc;
}
