// Prefix commands and the nested execution entries. A prefix runs the rest
// of its own line as a command under a changed setting and puts the setting
// back afterwards; the entries run a whole command text handed over by a
// caller (expanded or not, or on behalf of the interface).
#pragma once

// Switches Break processing on (1) or off (0); returns the previous
// setting. A Break requested while off is held and delivered when Break is
// switched on again.
int break_enable(int on);

// Runs a command text with macro expansion, optionally echoed; loop lines
// are refused (198). The caller's parse state is replaced.
int cmd_exec_expanded(const char *text, int echo, int newline_after);
// Runs a command text without macro expansion; the global parse context is
// saved and restored around it (the command-line buffer is not).
int cmd_exec_builtin_string(const char *text);
// Runs a command text for the interface: false when the interpreter is
// busy and nothing ran, else true with the code through rc_out when given.
bool cmd_exec_for_gui(const char *text, int *rc_out, int echo);
// The same for an action that the user started in a dialog: the window
// events are pumped and Break is polled while the command runs, as for a
// typed command, so that Break stops it and the windows stay live; the
// interpreter counts as busy meanwhile (the interface-command flag), so
// that no second command starts.
bool cmd_exec_for_dialog(const char *text, int *rc_out, int echo);
