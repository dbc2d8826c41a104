// Prefix commands (quietly, noisily, capture, varabbrev, novarabbrev,
// nobreak, break) and the nested execution entries. Every prefix reads the
// word after it as a new command word, calls the dispatcher again (so that
// prefixes combine freely), drops the temporary variables and puts its own
// setting back on every path.
#include "kernel/interp/flow/prefix_cmds.h"

#include <cstring>
#include <string>

#include "kernel/interp/commands.h"
#include "kernel/interp/core/alloc_refusal.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_COMMAND = 4;
constexpr uint8_t QUIET_PREFIX = 3;    // results and text hidden, errors shown
constexpr uint8_t QUIET_CAPTURE = 5;   // nothing shows, errors included

// Reads the next token as the command word, cut to 128 bytes; with
// skip_colon one ":" token in front of it is passed over.
void read_command_word(bool skip_colon)
{
    const char *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    if (skip_colon && std::strcmp(word, ":") == 0)
        word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    std::strncpy(interp.command_word, word, 128);
    interp.command_word[128] = '\0';
}

// The rest of the line as a command, then its temporaries go.
int run_rest(bool skip_colon)
{
    read_command_word(skip_colon);
    int rc = cmd_dispatch_builtin();
    cmd_drop_temporaries();
    return rc;
}

void reset_more_count()
{
    if (interp.results_stream)
        interp.results_stream->lines_since_pause = 0;
}

void copy_to_cmdline(const char *text)
{
    size_t n = std::strlen(text);
    if (interp.line_cap == 0 || !interp.cmdline)
        return;
    if (n >= interp.line_cap)
        n = interp.line_cap - 1;
    std::memmove(interp.cmdline, text, n);
    interp.cmdline[n] = '\0';
}

}  // namespace

int quietly(int flag)
{
    const uint8_t q0 = interp.quiet_level;
    uint8_t set = q0;
    if (interp.exec_switch) {
        if (flag) {
            if (interp.quiet_level != QUIET_CAPTURE)
                set = QUIET_PREFIX;
        } else {
            set = interp.version >= 220 ? interp.caller_quiet_level : 0;
        }
        interp.quiet_level = set;
    }
    int rc = run_rest(true);
    // A quiet level the command set itself stays.
    if (interp.quiet_level == set)
        interp.quiet_level = q0;
    return rc;
}

int capture(int flag)
{
    (void)flag;
    const uint8_t q0 = interp.quiet_level;
    interp.quiet_level = QUIET_CAPTURE;
    read_command_word(true);
    int rc = cmd_dispatch_builtin();
    interp.quiet_level = q0;
    cmd_drop_temporaries();
    if (interp.exec_switch) {
        interp.captured_rc = rc;
        interp.pending_break = 0;
        interp.break_flag = 0;
    }
    return 0;
}

int varabbrev(int flag)
{
    const uint8_t old = interp.varabbrev;
    interp.varabbrev = flag ? 0 : 1;
    int rc = run_rest(false);
    interp.varabbrev = old;
    return rc;
}

int nobreak(int flag)
{
    const int previous = break_enable(flag ? 1 : 0);
    int rc = run_rest(false);
    break_enable(previous);
    // A Break held back while the command ran is delivered as it ends: the
    // line ends as broken unless the command failed already.
    if (!flag && previous && rc == 0 && interp.break_flag)
        rc = 1;
    return rc;
}

int break_enable(int on)
{
    on = on ? 1 : 0;
    const int previous = interp.breaks_enabled;
    if (previous == on)
        return previous;
    if (on) {
        interp.break_flag = interp.pending_break;
        interp.pending_break = 0;
        interp.breaks_enabled = 1;
        interp.breaks_held = 0;
    } else {
        interp.pending_break = interp.break_flag;
        interp.break_flag = 0;
        interp.breaks_enabled = 0;
        interp.breaks_held = 1;
    }
    return previous;
}

int cmd_exec_expanded(const char *text, int echo, int newline_after)
{
    // The text may live in the command-line buffer itself.
    std::string line;
    if (int rc = alloc_guarded([&line, text] {
            line = text ? text : "";
            return 0;
        }))
        return rc;
    copy_to_cmdline(line.c_str());
    if (echo) {
        interp.output_level = LEVEL_COMMAND;
        disp_kmcl(". ");
        disp_kmcl(interp.cmdline);
        disp_kmcl("\n");
    }
    parse_ctx_point(&interp.parse, interp.cmdline);
    if (loop_line_check(&interp.parse)) {
        disp_flush();
        disp_kmcl("\n");
        return 198;
    }
    interp.line_expanded = 1;
    int rc = alloc_guarded(mac_expand_line);
    if (rc == 0) {
        parse_ctx_point(&interp.parse, interp.cmdline);
        read_command_word(false);
        reset_more_count();
        rc = cmd_dispatch_builtin();
        cmd_drop_temporaries();
    }
    disp_flush();
    if (newline_after)
        disp_kmcl("\n");
    return rc;
}

int cmd_exec_builtin_string(const char *text)
{
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    const int rc = alloc_guarded([text] {
        const std::string line = text ? text : "";
        copy_to_cmdline(line.c_str());
        parse_ctx_point(&interp.parse, interp.cmdline);
        read_command_word(false);
        reset_more_count();
        const int code = cmd_dispatch_builtin();
        cmd_drop_temporaries();
        return code;
    });
    disp_flush();
    parse_ctx_restore(&interp.parse, &saved);
    return rc;
}

namespace {

bool exec_for_interface(const char *text, int *rc_out, int echo, bool keep_polling)
{
    if (interp.busy || interp.main_busy || interp.gui_command)
        return false;
    // A command of its own: its echo and its output count toward a page
    // afresh (cmd_exec_builtin_string starts the count again after the echo).
    kmcl_more_restart(interp.results_stream);
    if (echo) {
        // The echo stands after the prompt as a typed line's would; the
        // prompt is used up, so the line reader shows a new one afterwards.
        kmcl_stream *results = interp.results_stream;
        const bool after_prompt = results && results->prompt_open;
        if (after_prompt)
            results->prompt_open = 0;
        interp.output_level = LEVEL_COMMAND;
        disp_text(text ? text : "");
        disp_kmcl("\n");
        disp_flush();
        if (after_prompt)
            results->prompt_broken = 1;
    }
    // No message pumping and no Break polling while the command runs,
    // unless the caller keeps them.
    const int32_t rate0 = winpoll.pollrate[0];
    const int32_t rate1 = winpoll.pollrate[1];
    const uint32_t polltime = winpoll.polltime;
    if (!keep_polling) {
        winpoll.pollrate[0] = 100000000;
        winpoll.pollrate[1] = 100000000;
        winpoll.polltime = 100000000;
        winpoll.pump_switch = 1;
    }
    interp.gui_command = 1;

    int rc = cmd_exec_builtin_string(text);
    if (rc_out)
        *rc_out = rc;
    cmd_drop_temporaries();
    disp_flush();

    if (!keep_polling) {
        winpoll.pollrate[0] = rate0;
        winpoll.pollrate[1] = rate1;
        winpoll.polltime = polltime;
        winpoll.pump_switch = 0;
    }
    interp.gui_command = 0;
    if (line_hook.prompt_again)
        line_hook.prompt_again();
    return true;
}

}  // namespace

bool cmd_exec_for_gui(const char *text, int *rc_out, int echo)
{
    return exec_for_interface(text, rc_out, echo, false);
}

bool cmd_exec_for_dialog(const char *text, int *rc_out, int echo)
{
    return exec_for_interface(text, rc_out, echo, true);
}
