// Commands that set local macros from generated names or from arguments:
// tempvar, tempname, tempfile, args and gettoken.
#pragma once

// tempvar and tempname (arg 1: temporary names) and tempfile (arg 0:
// temporary file names): each name on the line becomes a local holding a
// new name. The Break code at the end.
int cmd_tempname(int arg);
// args: locals 1, 2, ... copied into the named locals. The Break code.
int cmd_args(int arg);
// gettoken emname1 [emname2] : emname3 [, parse() quotes qed() match() bind bindcurly]
int cmd_gettoken(int arg);
