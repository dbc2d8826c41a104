// The terminal: whether standard input is one, and Ctrl-C as Break. Lines
// are read by the keyboard ring buffer's input pump (kernel/winhost).
#pragma once
#include <string>

// True when standard input is a terminal (an interactive session).
bool console_is_tty();

// The width in columns of the terminal on standard output; 0 when standard
// output is no terminal or reports no size.
int console_columns();

// Installs the Ctrl-C handler that records a Break request.
void console_install_break();

// True when a Break request is waiting; console_take_break also clears it.
bool console_break_pending();
bool console_take_break();

// Records a Break request as Ctrl-C does (used by tests and by the host).
void console_request_break();
