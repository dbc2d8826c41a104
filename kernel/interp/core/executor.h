// The command-line executor: every unit of lines (the session, do-files,
// programs, loop bodies, brace blocks) fetches its lines with cmd_next_line
// and runs each with cmd_execute_line.
#pragma once
#include <cstdint>

struct dd_state;

// What the executor needs of the areas above the core: where lines come
// from and what happens to a line before it runs. Each area sets its part
// when it registers; an empty hook is what the program does without that
// area (no program lines, no console, no expansion).
struct line_hooks {
    // The program interp.program_name names in interp.program_scope (among
    // the visible ones when interp.private_lookup is set), or null;
    // line_count receives its number of lines.
    void *(*find_program)(int32_t *line_count);
    // Line index of a program record, or null.
    const char *(*program_line)(const void *record, int index);
    // The trace of a line (expanded 1: after macro expansion).
    void (*trace_line)(int expanded);
    // Reads a line from the console into the command-line buffer.
    int (*read_console)(int64_t capacity, int from_file, int directive_mode, int blank_line);
    // The dynamic-document processor's next line, and its code when it
    // stops (0 to go on).
    void (*dyndoc_line)(void *source, int flag, dd_state *doc);
    int (*dyndoc_stop)(const dd_state *doc);
    // Macro expansion of the command line; its return code.
    int (*expand_line)();
    // Drops the dataset variables above count.
    void (*drop_vars_after)(int32_t count);
    // A line ran outside the line reader while it awaits a typed line: the
    // reader prompts again when the line's output ended the prompt's line.
    void (*prompt_again)();
};
extern line_hooks line_hook;

// 0 when a line is ready in the command-line buffer with the global parse
// context at its start; 1 when there is no more input for the caller.
int cmd_next_line(int from_program, int prompt_flag);

// The next line of the block being run or passed over, as
// cmd_next_line(1, 0), except that a Break already seen does not end the
// reading of a do-file: the block is read to its close brace, so that its
// lines are not left for the file to run as its own (after a capture took
// the Break). A Break that comes while the line is read ends the input.
int cmd_next_block_line();

// The same for input that is not command language (Kavu lines): every line,
// empty ones and those beginning with "*" included, is handed over; 0 when
// a line is in the command-line buffer, 1 when there is no more input. A
// line refused as too long reads as empty, with its code pending for the
// caller to take (line_refusal_take).
int cmd_next_raw_line(int from_program, int prompt_flag);

// The twin of cmd_next_line for the dynamic-document modes: 0, 1, or the
// processor's return code.
int cmd_next_line_dyndoc(void *source, int flag, dd_state *doc);

// Runs the current line: expansion, first word, dispatch, temporaries,
// report. 1 to go on reading, 0 when input is over for the caller. The
// line's code is left in interp.last_rc.
int cmd_execute_line();

// Runs the current line as the rest of the line being executed (the
// command behind a one-line if): as cmd_execute_line, except that its
// code, and with rmsg its timing, are reported once, by the executor of
// the line it belongs to.
int cmd_execute_rest_of_line();

// Reports a Break as the end of a broken line does: the Break line and
// r(1) with its search link.
void cmd_report_break();

// Hash of the current command line: h = h * 31 + byte (32-bit, bytes
// unsigned), the unsigned result modulo 1,997,333,137.
int line_hash();

// Drops the dataset variables above the committed variable count.
void cmd_drop_temporaries();
