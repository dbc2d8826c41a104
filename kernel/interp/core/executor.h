// The main loop and the command-line executor: every unit of lines (the
// session, do-files, programs, loop bodies, brace blocks) fetches its lines
// with cmd_next_line and runs each with cmd_execute_line.
#pragma once
#include <cstdint>

struct dd_state;

// The kernel's main routine; returns what kernel_shutdown returns.
int kernel_main(int argc, char **argv);

// 0 when a line is ready in the command-line buffer with the global parse
// context at its start; 1 when there is no more input for the caller.
int cmd_next_line(int from_program, int prompt_flag);

// The same for input that is not command language (Kavu lines): every line,
// empty ones and those beginning with "*" included, is handed over; 0 when
// a line is in the command-line buffer, 1 when there is no more input.
int cmd_next_raw_line(int from_program, int prompt_flag);

// The twin of cmd_next_line for the dynamic-document modes: 0, 1, or the
// processor's return code.
int cmd_next_line_dyndoc(void *source, int flag, dd_state *doc);

// Runs the current line: expansion, first word, dispatch, temporaries,
// report. 1 to go on reading, 0 when input is over for the caller. The
// line's code is left in interp.last_rc.
int cmd_execute_line();

// Hash of the current command line: h = h * 31 + byte (32-bit, bytes
// unsigned), the unsigned result modulo 1,997,333,137.
int line_hash();

// Run sysprofile.do and profile.do when they are found.
void profile_run_sys(int have_initial_command);
void profile_run(int have_initial_command);

// The background start-up job of the Java side.
int java_startup_job(int force);

// Drops the dataset variables above the committed variable count.
void cmd_drop_temporaries();
