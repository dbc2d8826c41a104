// The kernel's console line reader: it waits at the prompt, assembles one
// command line from the keyboard ring buffer (or takes the next command of
// the running do-file), echoes it, records it in the command history and
// hands lines that begin with "#" to the directive handler.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/interp/core/host_services.h"

// The console line's own state; the settings it reads and the hidden-line
// flags are the kernel's line_input (kernel/interp/core/host_services.h).
struct line_reader_state {
    int32_t calls = 0;                  // calls of console_read_line
    // The line being built.
    char *dest = nullptr;
    int64_t length = 0;
    int64_t max_length = 0;
    // Busy and ready timers of the interface (start times in milliseconds;
    // running while the flag is set); they send the busy notice (ui_busy.h).
    uint8_t busy_timer = 0, ready_timer = 0;
    uint32_t busy_since = 0, ready_since = 0;
    // Set while a typed line is awaited (its keys are being read).
    uint8_t awaiting_keys = 0;
};

extern line_reader_state line_reader;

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
// Runs the timers that are due: the kernel's polls while a command runs,
// and the waits for input at the prompt, call it.
void line_input_run_timers();
// The longest a wait may last, at most timeout_ms, so that a running timer
// is run when it is due (0 when one is due now).
int line_input_timer_wait(int timeout_ms);
// After a line that ran while a typed line is awaited (the interface's
// own, through cmd_exec_for_gui) ended the prompt's line: a new prompt.
void line_input_prompt_again();
