// What the kernel asks of the host program it runs in: the console line,
// the keyboard ring buffer, the batch log, the Command window and the
// application's link to its open documents. The host fills in the hooks
// (their table is in the desktop's door, include/korva/host/) when it
// registers; each host_ routine below answers as the kernel does without a
// host when its hook is unset (no console, no keyboard, no window, no batch
// log).
//
// The console line's own settings and the state of the last line read are
// kernel state, kept here so that the language, the commands and the
// dynamic-document processor read them without the host.
#pragma once
#include <cstdint>
#include <string>

#include "include/korva/host/host_services.h"

// The settings the console line reads (set dd_showcommand, dd_showprompt,
// beep), the prompt and whether the last line read was a hidden one.
struct line_input_state {
    uint8_t line_hidden = 0;               // the last line began with the byte 255
    uint8_t line_hidden_shows_prompt = 0;  // a hidden line still ends the prompt line
    const char *prompt = ". ";             // shown before a command line (Kavu input shows its own)
    uint8_t dd_showcommand = 1;
    uint8_t dd_showprompt = 1;
    uint8_t beep = 0;
};

extern line_input_state line_input;

extern host_services host;

// The console line (the executor's console reader): the next line into
// interp.cmdline and its length. Without a console the input has ended:
// an empty line, with interp.end_of_input set.
int host_read_line(int64_t capacity, int from_file, int directive_mode, int blank_line);
// The same for a dynamic document's line.
int host_read_document_line(int64_t capacity, int from_file, int blank_line, int show_prompt,
                            const dd_prompt_state *doc);
// Without a keyboard the bytes go nowhere and none is waiting.
void host_push_key(unsigned char c);
void host_push_text(const char *text);
int64_t host_keys_waiting();
// Without a window no title is shown.
void host_set_title(const char *title);
// Without a keyboard the kernel's block holds no queue.
void host_attach_keys(char *storage, int32_t capacity);
void host_detach_keys(const char *storage);
// Without a host nothing sounds.
void host_beep();
// Without a host the wait is a plain sleep; the Break flag.
int host_sleep(uint32_t ms);
// Without a batch run no log is the batch log: false.
bool host_batch_log_failure(int fd, int err);
// Without a Command window nothing is submitted.
void host_submit_command(const char *text);
// Without an interface no document is open: 1.
int host_documents_may_close();
// Without a Review pane the history is only the kernel's own ring.
void host_review_push(const char *text);
void host_review_command_done(int rc);
// The typed or submitted line whose command runs now (the one the Review
// pane got last, until its prompt comes back); empty while none does.
const std::string &host_review_running_line();
void host_review_set_capacity(int n);
// Without a main window there is no caption to set.
void host_main_title(const char *name);
// Without a main window there are no panes to apply the settings to.
void host_window_flags_changed();
