#include "kernel/interp/core/host_services.h"

#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "platform/clock.h"

line_input_state line_input;
host_services host;

namespace {

// No console: the input has ended, and the line is empty.
int no_console(int64_t capacity)
{
    if (interp.cmdline && capacity > 0)
        interp.cmdline[0] = '\0';
    interp.end_of_input = 1;
    return 0;
}

}  // namespace

int host_read_line(int64_t capacity, int from_file, int directive_mode, int blank_line)
{
    // The host hands its console to the executor; every other reader of a
    // typed line takes the same one.
    if (line_hook.read_console)
        return line_hook.read_console(capacity, from_file, directive_mode, blank_line);
    return no_console(capacity);
}

int host_read_document_line(int64_t capacity, int from_file, int blank_line, int show_prompt,
                            const dd_prompt_state *doc)
{
    if (host.read_document_line)
        return host.read_document_line(capacity, from_file, blank_line, show_prompt, doc);
    return no_console(capacity);
}

void host_push_key(unsigned char c)
{
    if (host.push_key)
        host.push_key(c);
}

void host_push_text(const char *text)
{
    if (host.push_text)
        host.push_text(text);
}

int64_t host_keys_waiting() { return host.keys_waiting ? host.keys_waiting() : 0; }

void host_set_title(const char *title)
{
    if (host.set_title)
        host.set_title(title);
}

void host_attach_keys(char *storage, int32_t capacity)
{
    if (host.attach_keys)
        host.attach_keys(storage, capacity);
}

void host_detach_keys(const char *storage)
{
    if (host.detach_keys)
        host.detach_keys(storage);
}

void host_beep()
{
    if (host.beep)
        host.beep();
}

int host_sleep(uint32_t ms)
{
    if (host.sleep)
        return host.sleep(ms);
    if (!interp.break_flag)
        plat_sleep_ms((int)ms);
    return interp.break_flag;
}

bool host_batch_log_failure(int fd, int err)
{
    return host.batch_log_failure && host.batch_log_failure(fd, err);
}

void host_submit_command(const char *text)
{
    if (host.submit_command)
        host.submit_command(text);
}

int host_documents_may_close() { return host.documents_may_close ? host.documents_may_close() : 1; }

namespace {
// A line went to the Review pane and its command has not yet been reported
// as finished: only that line gets the next prompt's return code, never an
// older one when the user only pressed Enter.
bool review_line_pending = false;
// The line of the command running at the prompt, as the Review pane gets
// it (empty while none, or while a hidden line runs); a line a command
// pushes to the history while it runs is not that line.
std::string running_line;
}  // namespace

void host_review_push(const char *text)
{
    if (running_line.empty() && text)
        running_line = text;
    if (host.review_push && text && *text) {
        host.review_push(text);
        review_line_pending = true;
    }
}

void host_review_command_done(int rc)
{
    running_line.clear();
    if (!review_line_pending)
        return;
    review_line_pending = false;
    if (host.review_command_done)
        host.review_command_done(rc);
}

const std::string &host_review_running_line() { return running_line; }

void host_review_set_capacity(int n)
{
    if (host.review_set_capacity)
        host.review_set_capacity(n);
}

void host_window_flags_changed()
{
    if (host.window_flags_changed)
        host.window_flags_changed();
}

void host_main_title(const char *name)
{
    if (host.main_title)
        host.main_title(name);
}
