// The terminal: line input from standard input and Ctrl-C as Break.
#pragma once
#include <string>

// True when standard input is a terminal (an interactive session).
bool console_is_tty();

// Reads one line from standard input without its line end (LF, or CR LF);
// false at the end of input.
bool console_read(std::string &line);

// Installs the Ctrl-C handler that records a Break request.
void console_install_break();

// True when a Break request is waiting; console_take_break also clears it.
bool console_break_pending();
bool console_take_break();

// Records a Break request as Ctrl-C does (used by tests and by the host).
void console_request_break();
