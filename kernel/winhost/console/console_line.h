// The kernel's console line reader: it waits at the prompt, assembles one
// command line from the keyboard ring buffer (or takes the next command of
// the running do-file), echoes it, records it in the command history and
// hands lines that begin with "#" to the directive handler.
#pragma once
#include <cstdint>
#include <string>

struct line_input_state {
    int32_t calls = 0;                  // calls of console_read_line
    uint8_t line_hidden = 0;            // the last line began with the byte 255
    uint8_t line_hidden_shows_prompt = 0;  // a hidden line still ends the prompt line
    const char *prompt = ". ";          // shown before a command line (Kavu input shows its own)
    // Settings the line reader reads (set dd_showcommand, dd_showprompt, beep).
    uint8_t dd_showcommand = 1;
    uint8_t dd_showprompt = 1;
    uint8_t beep = 0;
    // The line being built.
    char *dest = nullptr;
    int64_t length = 0;
    int64_t max_length = 0;
    // Busy and ready timers of the interface (start times in milliseconds;
    // running while the flag is set), and the busy state they show.
    uint8_t busy_timer = 0, ready_timer = 0;
    uint32_t busy_since = 0, ready_since = 0;
    uint8_t ui_busy = 0;
    std::string title_dataset;          // the dataset name of the main window's title
};

extern line_input_state line_input;

// The part of a dynamic document's state that the prompt reads.
struct dd_prompt_state {
    uint8_t mode = 0;            // 0, 1 or 2
    uint8_t exec_commands = 0;   // commands are executed
    uint8_t show_prompts = 0;    // prompts are shown
};

// Reads the next command line into interp.cmdline and returns its length.
// from_file asks for the next command of the running do-file; the
// directive mode goes to delimit_cmd as its pass_unknown flag; blank_line
// asks for an empty line before the prompt when the previous line was not
// empty. At the end of standard input the session ends: the shutdown flag
// is set and an empty line is returned.
int console_read_line(int64_t capacity, int from_file, int directive_mode, int blank_line);
// One wait at the prompt.
int wait_command_line(int64_t capacity, int from_file, int blank_line, int show_prompt);
// The variant of the dynamic-document processor.
int wait_command_line_echo(int64_t capacity, int from_file, int blank_line, int show_prompt,
                           const dd_prompt_state *doc);
// Starts (busy true) or stops the busy timer and starts the ready timer.
void win_set_busy_timers(int busy);
// Runs the timers that are due (the host's pump calls it).
void line_input_run_timers();
