// The console line reader: the next command line into the command-line
// buffer, with the prompt, the echo of the line and trailing blanks removed.
#pragma once
#include <cstdint>

struct console_state {
    int32_t calls = 0;          // calls of console_read_line
    uint8_t tty = 0;            // standard input is a terminal: prompt, no echo
};

extern console_state console;

// Reads the next line into interp.cmdline (at most capacity - 1 bytes) and
// returns its length. from_file asks for the next line of a do-file that the
// interface runs (none on this host); directive_mode goes to the "#"
// directive handler; blank_line asks for an empty line before the prompt
// when the previous line was not empty. At the end of standard input the
// session ends: the shutdown flag is set and an empty line is returned.
int console_read_line(int64_t capacity, int from_file, int directive_mode, int blank_line);
