// The command-line executor: fetching lines (cmd_next_line) and running
// them (cmd_execute_line) at every level, with the report of the return
// code at the top level and in do-files.
#include "kernel/interp/core/executor.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "kernel/interp/core/alloc_refusal.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/c_locale.h"
#include "platform/clock.h"

line_hooks line_hook = {};

namespace {

// The by prefix's loop state is reset at the start of every line: no group
// running, and the current group counts as the last one.
void by_loop_reset()
{
    interp.by_phase = 0;
    interp.by_last_group = 1;
}

// Points the global parse context at the start of the command-line buffer.
void point_at_line()
{
    parse_ctx_point(&interp.parse, interp.cmdline);
}

// Copies line index of the running program into the command-line buffer
// with its indentation byte replaced by a blank.
void copy_program_line(const void *payload, int index)
{
    const char *line = line_hook.program_line ? line_hook.program_line(payload, index) : nullptr;
    if (!line) {
        interp.cmdline[0] = '\0';
        return;
    }
    // The indentation byte may be 0, so the text is measured after it.
    size_t n = 1 + std::strlen(line + 1);
    if (n >= interp.line_cap)
        n = interp.line_cap - 1;
    std::memcpy(interp.cmdline, line, n);
    interp.cmdline[n] = '\0';
    interp.cmdline[0] = ' ';
}

// Step 3 of the line readers: a line that is empty or whose first non-blank
// character is "*" is a comment; otherwise the parse context is pointed at
// the start of the buffer.
bool accept_line()
{
    const char *p = interp.cmdline;
    while (*p == ' ')
        ++p;
    if (*p == '\0' || *p == '*')
        return false;
    point_at_line();
    return true;
}

void trace_line(int expanded)
{
    if (line_hook.trace_line)
        line_hook.trace_line(expanded);
}

// Reads a console line; at the end of input when there is no console.
void read_console(int directive_mode, int prompt_flag)
{
    if (line_hook.read_console)
        line_hook.read_console((int64_t)interp.line_cap, 1, directive_mode, prompt_flag);
    else
        interp.end_of_input = 1;
}

int expand_line()
{
    return line_hook.expand_line ? alloc_guarded(line_hook.expand_line) : 0;
}

// Source: the running program. 0 a line is ready (maybe a comment), 1 no
// more lines.
int next_program_line()
{
    if (!interp.running_program) {
        int32_t count = 0;
        void *p = line_hook.find_program ? line_hook.find_program(&count) : nullptr;
        if (!p)
            return 1;
        interp.running_program = p;
        interp.line_count = count;
    }
    if (interp.line_index >= interp.line_count)
        return 1;
    copy_program_line(interp.running_program, interp.line_index);
    if (interp.trace)
        trace_line(0);
    ++interp.line_index;
    return 0;
}

}  // namespace

namespace {

int refused_rc = 0;

}  // namespace

void line_refuse(int rc) { refused_rc = rc; }

int line_refusal() { return refused_rc; }

int line_refusal_take()
{
    const int rc = refused_rc;
    refused_rc = 0;
    return rc;
}

namespace {

// A line that the interface runs at once (cmd_exec_for_gui) runs with the
// message pump stopped, so nobody can type the lines that a command of it
// asks for (a program body after "program NAME", say): the console has no
// more input for it, rather than a wait that nothing ends.
bool no_typed_lines() { return interp.gui_command && !interp.file_reader; }

}  // namespace

int line_hash()
{
    uint32_t h = 0;
    for (const unsigned char *p = (const unsigned char *)interp.cmdline; *p; ++p)
        h = h * 31u + *p;
    return (int)(h % 1997333137u);
}

int cmd_next_line(int from_program, int prompt_flag)
{
    for (;;) {
        if (interp.shutdown)
            return 1;
        if (from_program && interp.from_program) {
            if (next_program_line())
                return 1;
        } else {
            if (interp.file_reader && interp.break_flag)
                return 1;
            if (no_typed_lines())
                return 1;
            uint8_t busy = interp.busy;
            interp.busy = 0;
            read_console(0, prompt_flag);
            while (interp.busy)
                win_pump_pending(0);
            interp.busy = busy;
            if (interp.end_of_input || interp.shutdown)
                return 1;
            // A refused line is a line of its own, which fails.
            if (line_refusal())
                return 0;
        }
        if (accept_line())
            return 0;
    }
}

int cmd_next_block_line()
{
    const int32_t seen = interp.break_flag;
    if (!seen || !interp.file_reader)
        return cmd_next_line(1, 0);
    interp.break_flag = 0;
    const int end = cmd_next_line(1, 0);
    if (interp.break_flag)
        return 1;
    interp.break_flag = seen;
    return end;
}

int cmd_next_raw_line(int from_program, int prompt_flag)
{
    if (interp.shutdown)
        return 1;
    if (from_program && interp.from_program)
        return next_program_line();
    if (interp.file_reader && interp.break_flag)
        return 1;
    if (no_typed_lines())
        return 1;
    uint8_t busy = interp.busy;
    interp.busy = 0;
    read_console(1, prompt_flag);
    while (interp.busy)
        win_pump_pending(0);
    interp.busy = busy;
    // A raw line that was refused reads as empty, its code left for the
    // caller (line_refusal_take).
    return interp.end_of_input || interp.shutdown ? 1 : 0;
}

int cmd_next_line_dyndoc(void *source, int flag, dd_state *doc)
{
    for (;;) {
        if (interp.shutdown)
            return 1;
        if (interp.from_program) {
            if (next_program_line())
                return 1;
        } else {
            if (interp.file_reader && interp.break_flag)
                return 1;
            uint8_t busy = interp.busy;
            interp.busy = 0;
            if (line_hook.dyndoc_line)
                line_hook.dyndoc_line(source, flag, doc);
            while (interp.busy)
                win_pump_pending(0);
            interp.busy = busy;
            if (int rc = line_hook.dyndoc_stop ? line_hook.dyndoc_stop(doc) : 0)
                return rc;
            if (interp.end_of_input)
                return 1;
        }
        if (accept_line())
            return 0;
    }
}

void cmd_drop_temporaries()
{
    if (line_hook.drop_vars_after)
        line_hook.drop_vars_after(interp.committed_vars);
}

namespace {

// The line that tells that Break stopped the command.
void report_break_line()
{
    interp.output_level = 3;
    disp_set_style();
    if (interp.output_level >= interp.quiet_level) {
        if (interp.current_stream)
            interp.current_stream->lines_since_pause = 0;
        disp_text("");
        if (interp.current_stream)
            interp.current_stream->lines_since_pause = 0;
    }
    disp_kmcl("{hline 2}Break{hline 2}\n");
    interp.output_level = 2;
}

// The return code with its search link, "r(rc);".
void report_rc_link(int rc)
{
    disp_set_style();
    char text[64];
    std::snprintf(text, sizeof text, "{search r(%d), local:r(%d);}", rc, rc);
    disp_kmcl(text);
}

}  // namespace

void cmd_report_break()
{
    report_break_line();
    report_rc_link(1);
    disp_newline();
    disp_flush();
}

int cmd_execute_line()
{
    const uint8_t busy = interp.busy;
    interp.busy = 1;
    // Only this line is a rest; the lines it runs in turn (a do-file's)
    // report as their own.
    const bool rest = interp.rest_of_line != 0;
    interp.rest_of_line = 0;

    if (interp.shutdown) {
        interp.quit_request = 1;
        interp.exit_request = 1;
        interp.busy = busy;
        return 0;
    }

    break_clear_for_line();
    interp.exit_request = 0;
    by_loop_reset();
    // Numbers with a point, whatever a library loaded by the last command
    // did to the locale.
    c_locale_hold();

    // The start is known only when rmsg was on as the line began; the
    // report follows the setting as the line ends, so `set rmsg on` reports
    // its own line (with no elapsed time) and `set rmsg off` does not.
    const bool start_known = interp.rmsg != 0;
    const uint32_t start = start_known ? plat_clock_ms() : 0;

    // A refused line runs nothing: its code is its result. Otherwise the
    // macro expansion.
    int rc = interp.from_program ? 0 : line_refusal_take();
    if (rc != 0) {
        err_report(rc);
    } else if (!interp.from_program) {
        if (loop_line_check(&interp.parse)) {
            // A loop is collected as a whole and expanded line by line as it runs.
            interp.line_expanded = 0;
        } else {
            interp.line_expanded = 1;
            rc = expand_line();
        }
    } else if (interp.exec_switch) {
        interp.line_expanded = 1;
        if (interp.trace && interp.traceexpand) {
            int before = line_hash();
            rc = expand_line();
            if (line_hash() != before)
                trace_line(1);
        } else {
            rc = expand_line();
        }
    }

    if (rc == 0) {
        point_at_line();
        const char *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
        std::strncpy(interp.command_word, word, 128);
        interp.command_word[128] = '\0';
        rc = cmd_dispatch_builtin();
        interp.last_rc = rc;
        cmd_drop_temporaries();
        if (interp.exit_request) {
            if (interp.quit_request)
                kernel_shutdown(0);
            else
                interp.exit_request = 0;
            interp.busy = busy;
            return 0;
        }
    } else {
        interp.last_rc = rc;
    }

    // Timing for rmsg: whole seconds and hundredths rounded half up.
    const bool timed = interp.rmsg != 0;
    int seconds = 0, hundredths = 0;
    struct tm now_tm {};
    if (timed) {
        uint32_t elapsed = start_known ? plat_clock_ms() - start : 0;
        std::time_t now = std::time(nullptr);
        localtime_r(&now, &now_tm);
        seconds = (int)(elapsed / 1000);
        hundredths = (int)(((elapsed % 1000) / 5 + 1) / 2);
        if (hundredths == 100) {
            ++seconds;
            hundredths = 0;
        }
    }

    interp.output_level = 2;
    if (interp.from_program || rest) {
        interp.busy = busy;
        return 1;
    }

    // Report.
    if (rc == 1)
        report_break_line();
    if (rc != 0) {
        report_rc_link(rc);
        if (!timed)
            disp_newline();
    } else if (timed) {
        disp_text("r;");
    }
    if (timed) {
        char text[64];
        std::snprintf(text, sizeof text, " t=%d.%02d %d:%02d:%02d\n", seconds, hundredths,
                      now_tm.tm_hour, now_tm.tm_min, now_tm.tm_sec);
        disp_text(text);
        interp.last_elapsed = seconds + hundredths / 100.0;
    }

    interp.busy = busy;
    return 1;
}

int cmd_execute_rest_of_line()
{
    interp.rest_of_line = 1;
    return cmd_execute_line();
}
