// The terminal device: the Results stream's device on this host. Each
// rendered line becomes text on standard output; styles show as ANSI
// colours and line drawing as box characters only when standard output is
// a terminal, otherwise the text is plain (line drawing in ASCII), which is
// also what text logs receive.
#pragma once
#include <cstdint>
#include <string>

struct kmcl_stream;

// The text of a rendered line: plain (line drawing as ASCII) or, for a
// terminal, with ANSI styles and box-drawing characters.
std::string kmcl_line_plain(const uint8_t *line);
std::string kmcl_line_ansi(const uint8_t *line);

// The device state of the terminal.
struct kmcl_terminal_state {
    int tty = -1;            // standard output is a terminal (-1 until checked)
    std::string shown;       // plain text of the unfinished line already shown
};
extern kmcl_terminal_state kmcl_terminal;

// The host's keyboard, set by the host at its start: get_key shows the
// prompt and waits for one key (0 for none). The Results stream asks it at
// a --more-- pause; with no keyboard hooked the output goes on at once.
struct terminal_hooks {
    int (*get_key)(const char *prompt, int consume) = nullptr;
};
extern terminal_hooks terminal_hook;

int32_t kmcl_terminal_device(void *data, const void *line, int32_t event);

// Creates the Results stream on standard output (line width from linesize,
// page length from pagesize, "more" from the more setting, underline
// capable) and makes it results_stream and current_stream. 0, or 909 when
// the stream cannot be made. A second call does nothing.
int kmcl_terminal_init();
// Flushes and frees the Results stream (current_stream is cleared when it
// pointed to it).
void kmcl_terminal_shutdown();
