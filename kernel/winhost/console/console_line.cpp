// The console line reader over the keyboard ring buffer, and the do-file
// path through the do-file command reader.
#include "kernel/winhost/console/console_line.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/dialogs/objects/dlg_open.h"
#include "kernel/docs/dyndoc_reader.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/line_refusal.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/textfile_reader.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/log/log_records.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/programs/store/dofile_reader.h"
#include "kernel/programs/store/program_lookup.h"
#include "kernel/winhost/window/app_link.h"
#include "kernel/winhost/window/ui_busy.h"
#include "kernel/winhost/console/batch_mode.h"
#include "kernel/winhost/console/cmdwin_keys.h"
#include "kernel/winhost/console/kbd_ring.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/clock.h"

line_reader_state line_reader;

namespace {

// The busy notice goes out once a command has run this long, the ready
// notice this long after the prompt (when nothing more is queued).
constexpr uint32_t BUSY_DELAY_MS = 50;
constexpr uint32_t READY_DELAY_MS = 100;

// Function-key texts wait here while their characters are consumed: 304
// bytes with the terminator, so a longer text is cut at 303 bytes.
constexpr size_t PENDING_MAX = 303;

int read_reader(void *self, int *status)
{
    return textfile_getc(static_cast<textfile_reader *>(self), status);
}

// The ready timer starts when no further input is queued (an empty queue
// or a single byte).
void start_ready_timer_if_idle()
{
    if (!line_reader.ready_timer && kbd_ring_count() <= 1) {
        line_reader.ready_timer = 1;
        line_reader.ready_since = plat_clock_ms();
    }
}

// A command begins: a ready notice still due from the prompt is stale (it
// would follow the busy notice and show the windows ready while the
// command runs, when the line came within 50 ms of the prompt).
void start_busy_timer()
{
    line_reader.ready_timer = 0;
    if (!line_reader.busy_timer) {
        line_reader.busy_timer = 1;
        line_reader.busy_since = plat_clock_ms();
    }
}

void housekeeping(uint8_t *saved_more)
{
    if (dsa_sys.cur)
        dsa_trim(dsa_sys.cur);
    line_reader.busy_timer = 0;
    start_ready_timer_if_idle();
    // The title shows S_FN, the name of the dataset in memory.
    window_title_prompt();
    window_title_update(1);
    host_review_command_done(interp.last_rc);
    gui_refresh_after_command();
    dlg_on_dotprompt();
    *saved_more = interp.more;
    interp.more = 0;
    if (interp.results_stream)
        interp.results_stream->more_enabled = *saved_more ? 1 : 0;
    cmdwin.history_pos = 0;
    cmdwin.saved_line.clear();
}

// The end of standard input at the prompt: the session ends as
// `exit, clear` would.
int end_of_session()
{
    disp_newline();
    interp.cmdline[0] = '\0';
    interp.shutdown = 1;
    return 0;
}

}  // namespace

void line_input_prompt_again()
{
    // Only at the wait for a typed line, before a key of it was taken.
    kmcl_stream *results = interp.results_stream;
    if (!results || !results->prompt_broken || !line_reader.awaiting_keys || line_reader.length > 0)
        return;
    results->prompt_broken = 0;
    echo_command_line(1);
    results->prompt_open = 1;
}

void line_input_run_timers()
{
    uint32_t now = plat_clock_ms();
    if (line_reader.busy_timer && now - line_reader.busy_since >= BUSY_DELAY_MS) {
        line_reader.busy_timer = 0;
        ui_busy_notify(1);
    }
    if (line_reader.ready_timer && now - line_reader.ready_since >= READY_DELAY_MS) {
        line_reader.ready_timer = 0;
        ui_busy_notify(0);
    }
}

int line_input_timer_wait(int timeout_ms)
{
    const uint32_t now = plat_clock_ms();
    auto left = [now](uint32_t since, uint32_t period) {
        const uint32_t gone = now - since;
        return gone >= period ? 0 : (int)(period - gone);
    };
    if (line_reader.busy_timer)
        timeout_ms = std::min(timeout_ms, left(line_reader.busy_since, BUSY_DELAY_MS));
    if (line_reader.ready_timer)
        timeout_ms = std::min(timeout_ms, left(line_reader.ready_since, READY_DELAY_MS));
    return timeout_ms;
}

void win_set_busy_timers(int busy)
{
    if (busy) {
        start_busy_timer();
        return;
    }
    line_reader.busy_timer = 0;
    start_ready_timer_if_idle();
}

namespace {

// The last typed line was refused: its report is followed by the blank line
// that follows a line's output.
bool refused_last = false;

}  // namespace

int wait_command_line(int64_t capacity, int from_file, int blank_line, int show_prompt)
{
    // A refusal belongs to the line just read: none is left from an
    // earlier read (one that a command's own prompt made).
    line_refusal_take();
    log_report_failures();
    // 1. The prompt; after a hidden line only when it must be shown or the
    // line's output ended the prompt's line. While a typed line is awaited
    // the prompt stays open at the end of the Results: output that comes
    // meanwhile starts a line of its own.
    kmcl_stream *results = interp.results_stream;
    const bool owed = results && results->prompt_broken;
    if (show_prompt && line_input.dd_showcommand && line_input.dd_showprompt &&
        (!line_input.line_hidden || line_input.line_hidden_shows_prompt || owed)) {
        if (results)
            results->prompt_open = results->prompt_broken = 0;
        echo_command_line(blank_line && ((interp.cmdline && interp.cmdline[0] != '\0') || refused_last));
        if (results && !from_file)
            results->prompt_open = 1;
    }
    line_input.line_hidden_shows_prompt = 0;
    refused_last = false;

    // 2. A command of the running do-file. In an unattended batch run the
    // first do-file read is the outermost one, whose progress is counted.
    if (from_file) {
        if (ksettings.batch_noninteractive && !dofile_progress.outermost) {
            struct stat st {};
            int64_t bytes = fstat(interp.file_reader->descriptor, &st) == 0 ? (int64_t)st.st_size : 0;
            dofile_progress_begin(interp.file_reader, bytes);
        }
        dofile_source source;
        source.read = read_reader;
        source.self = interp.file_reader;
        source.echo = 1;
        uint8_t quiet = interp.quiet_level;
        if (!line_input.dd_showcommand)
            interp.quiet_level = 5;
        int end = 0;
        int n = dofile_gui_read(interp.cmdline, &source, capacity, interp.delimit_mode, &end);
        interp.quiet_level = quiet;
        if (source.fault == 1000) {
            // A command longer than the line buffer fails as such: nothing
            // of it runs, and the do-file stops with its code as at any
            // failed command.
            line_refuse(1004);
            return 0;
        }
        if (end)
            interp.end_of_input = 1;
        return n;
    }

    // 3. A typed line.
    line_input.line_hidden = 0;
    // Keys beyond the line's room make the line one that is refused whole.
    bool too_long = false;
    line_reader.dest = interp.cmdline;
    line_reader.length = 0;
    line_reader.max_length = capacity - 1;
    line_reader.dest[0] = '\0';

    uint8_t saved_more = 0;
    housekeeping(&saved_more);
    // A main window minimised at the prompt asks for the user's attention,
    // its title showing so, until the first byte of input comes; that byte
    // stays queued for the line. The windows have been brought up to date
    // first, so that the user who comes back sees the command's end. A
    // terminal has no window to minimise.
    if (!ksettings.batch_mode && app_link.main_needs_attention && app_link.main_needs_attention())
        kbd_get_char(l10n_ui_ex(0, "LBL_WINDOW_MAIN_NEEDS_ATTENTION"), 0);

    std::string pending;
    size_t pending_pos = 0;
    auto next_key = [&]() -> int {
        if (pending_pos < pending.size())
            return (unsigned char)pending[pending_pos++];
        pending.clear();
        pending_pos = 0;
        return kbd_key_code();
    };

    line_reader.awaiting_keys = 1;
    int key = next_key();
    if (key == 255) {
        line_input.line_hidden = 1;
        key = next_key();
    }
    for (;; key = next_key()) {
        // Without the queue's storage there is no input at all.
        if (key == 0 && (!kbd_ring.storage || (kbd_ring.input_ended && kbd_ring_count() == 0)) &&
            pending_pos >= pending.size()) {
            line_reader.awaiting_keys = 0;
            interp.more = saved_more;
            return end_of_session();
        }
        if (key == 10) {
            line_reader.awaiting_keys = 0;
            char *line = line_reader.dest;
            line[line_reader.length] = '\0';
            if (kbd_ring.line_too_long) {
                kbd_ring.line_too_long = 0;
                too_long = true;
            }
            if (too_long) {
                // Nothing of it runs, and it is not kept for review: the
                // executor reports it as a failed line.
                line[0] = '\0';
                line_reader.length = 0;
                line_refuse(1004);
                refused_last = true;
            }
            if (!line_input.line_hidden && line_reader.length > 0)
                history_push(line);
            uint8_t saved_style = interp.output_level;
            // The line is a command of its own, typed or handed over by a
            // window: its echo and its output count toward a page afresh.
            kmcl_more_restart(results);
            if (line_input.line_hidden) {
                // The prompt stays open for the hidden line's output, if any.
                if (line_input.line_hidden_shows_prompt)
                    disp_newline();
            } else {
                // The echo follows the prompt; when output came while the
                // line was awaited, the prompt is shown again first.
                if (results && results->prompt_broken && line_input.dd_showcommand && line_input.dd_showprompt) {
                    results->prompt_broken = 0;
                    echo_command_line(1);
                }
                if (results)
                    results->prompt_open = 0;
                if (line_input.dd_showcommand) {
                    interp.output_level = 4;
                    disp_text(line);
                    disp_newline();
                }
            }
            kmcl_more_restart(results);
            interp.output_level = saved_style;
            interp.more = saved_more;
            start_busy_timer();
            return (int)line_reader.length;
        }
        if (key == 0 || key == 255 || (key >= 328 && key <= 341) || key == 370 || key == 371)
            continue;
        if (key >= 351 && key <= 360) {
            char name[8];
            std::snprintf(name, sizeof name, "F%d", key - 350);
            const char *value = mac_value(name);
            pending.clear();
            pending_pos = 0;
            if (value) {
                pending = value;
                if (pending.size() > PENDING_MAX)
                    pending.resize(PENDING_MAX);
                if (!pending.empty() && pending.back() == ';')
                    pending.back() = '\n';
            }
            continue;
        }
        if (key < 255) {
            if (line_reader.length < line_reader.max_length)
                line_reader.dest[line_reader.length++] = (char)key;
            else
                too_long = true;
            continue;
        }
    }
}

int wait_command_line_echo(int64_t capacity, int from_file, int blank_line, int show_prompt,
                           const dd_prompt_state *doc)
{
    if (doc->mode != 0 && doc->mode != 2 && doc->exec_commands) {
        log_report_failures();
        if (show_prompt && doc->show_prompts && line_input.dd_showcommand && line_input.dd_showprompt &&
            (!line_input.line_hidden || line_input.line_hidden_shows_prompt))
            echo_command_line(blank_line && interp.cmdline[0] != '\0');
        line_input.line_hidden_shows_prompt = 0;
        if (from_file) {
            uint8_t quiet = interp.quiet_level;
            if (!line_input.dd_showcommand)
                interp.quiet_level = 5;
            int end = 0;
            int n = dyndoc_read_command(interp.cmdline, interp.file_reader, capacity, interp.delimit_mode, &end);
            interp.quiet_level = quiet;
            if (end)
                interp.end_of_input = 1;
            return n;
        }
        // The typed line as wait_command_line builds it, with the timers
        // started and stopped through win_set_busy_timers.
        win_set_busy_timers(0);
        int n = wait_command_line(capacity, 0, 0, 0);
        win_set_busy_timers(0);
        return n;
    }
    uint8_t quiet = interp.quiet_level;
    interp.quiet_level = 5;
    int n = wait_command_line(capacity, from_file, blank_line, doc->mode);
    interp.quiet_level = quiet;
    return n;
}

int console_read_line(int64_t capacity, int from_file, int directive_mode, int blank_line)
{
    // 1. Every other call polls.
    if (line_reader.calls++ % 2 == 0)
        win_poll_now();
    // 2. and 3.
    uint8_t saved_style = interp.output_level;
    bool file = from_file && interp.file_reader != nullptr;
    interp.output_level = file ? 2 : 4;

    // 4. and 5.
    int n = wait_command_line(capacity, file, blank_line, 1);
    if (!file && !interp.shutdown && !line_input.line_hidden)
        cmdlog_write_line(interp.cmdline);

    // 6. Directives.
    for (;;) {
        if (interp.shutdown || interp.end_of_input)
            break;
        char *p = interp.cmdline;
        while (*p == ' ')
            ++p;
        if (*p != '#')
            break;
        if (delimit_cmd(p, file, directive_mode) != 0)
            break;
        n = wait_command_line(capacity, file, blank_line, 1);
    }

    // 7. and 8.
    interp.output_level = saved_style;
    n = (int)std::strlen(interp.cmdline);
    while (n > 0 && interp.cmdline[n - 1] == ' ')
        interp.cmdline[--n] = '\0';

    // 9. The batch log is current at every prompt, and reported at once
    // when it cannot be written any more.
    if (ksettings.batch_mode && saved_style >= interp.quiet_level && interp.results_stream) {
        kmcl_flush(interp.results_stream);
        batch_log_check();
    }
    return n < 0 ? 0 : n;
}
