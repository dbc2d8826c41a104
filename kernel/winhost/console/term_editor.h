// The terminal's line editor (libedit): the Command window of a session on
// a terminal. It exists only while a line is being typed; Enter hands the
// line to the keyboard ring buffer, and the command-window keys (history,
// Tab, Escape, function keys) are bound to the editor's callbacks.
#pragma once
#include <string>

// True when standard input and output are both terminals, so that typed
// lines come through the editor, and the terminal's window is not larger
// than the editor works in (a larger one is read as the terminal gives its
// lines, with no cost that grows with the window).
bool term_editor_usable();
// Reads one line with the prompt. 1 a line was typed (in line), 2 the line
// was already queued by a command-window key (a function-key text ending in
// ";"), 0 Break during the edit (the line is dropped), -1 end of input.
int term_editor_read_line(const char *prompt, std::string &line);
// Reads one key from a terminal on standard input for a single-key wait
// (the "more" pause, a question answered by a key): the key acts as it is
// pressed, without Enter, and only its own bytes are taken from the
// terminal, so that what is typed after it stays there for the next read.
// The prompt, when given, is drawn first from the first column. 1 a key was
// read (its bytes in key: one character, or the whole escape sequence of a
// special key), 0 Break during the wait, -1 end of input or no terminal.
int term_editor_read_key(const char *prompt, std::string &key);
// True while a line is being edited (the Command window exists).
bool term_editor_editing();
// The edited text, and replacing it (the caret goes to its end).
std::string term_editor_get_text();
void term_editor_set_text(const char *text);
// Inserts text at the caret.
void term_editor_insert(const char *text);
// The caret position in bytes.
int term_editor_caret();
// Asks the edit in progress to end once the current key is handled; the
// line has been queued already.
void term_editor_request_submit();
// Gives the terminal back (end of the session).
void term_editor_shutdown();
