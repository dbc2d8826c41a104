// The syntax command: translates a program's one-line description of its
// arguments into the specification locals of the parse engine; the
// dispatcher then runs parse in syntax mode on the local 0.
#pragma once

// What the dispatcher runs after a successful cmd_syntax: the parse handler
// with the syntax-mode flag set.
int syntax_run_parse();
// The leading anything, name or namelist element, read at the global parse
// position (called by the engine in syntax mode).
int syntax_leading_element();
int parse_balance_check();
int parse_namelist_element();
