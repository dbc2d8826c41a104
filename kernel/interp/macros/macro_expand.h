// Macro expansion of command lines: references to local and global macros
// and the special reference forms are replaced in place, before the line
// runs.
#pragma once
#include <cstddef>

// Expands the command line of the global parse context in place and points
// the context at its start. 0, or 920 after the too-long message. Does
// nothing while the execution switch is off.
int mac_expand_line();
// The same over any NUL-terminated line in a buffer of L bytes.
int mac_expand_buffer(char *line);

// Replaces line[start, end) with the value the stored name denotes. 1 after
// a replacement, 920 when the line would become too long, 9710 when no work
// buffer is free.
int mac_global_value(char *line, size_t start, size_t end, const char *name);

// Increments ("+") or decrements ("-") a macro holding a number; out
// (M bytes) receives the new text (prefix mode), the old one (postfix) or
// "" (none). 0, 111 for an undefined macro, 109 for a value that is not a
// number, 950 when the store is out of memory.
enum mac_incr_mode { MAC_INCR_NONE, MAC_INCR_PREFIX, MAC_INCR_POSTFIX };
int mac_incr_value(const char *stored_name, char sign, char *out, mac_incr_mode mode);

// Index one past the end of the reference or name at line[p], or -1 when
// none: for "`" and "{" the index of the matching closer.
long mac_ref_end(const char *line, size_t p, bool special);

// Prints the too-long message of a line expansion; 920.
int mac_report_too_long();

// Evaluates an expression text for observation 1 into out (cap bytes):
// numbers by numfmt with blanks removed, strings cut at cap - 1. 0 or the
// code after the message.
int mac_eval_text(const char *text, const char *num_format, char *out, size_t cap);
// "`=exp'": the same with "%18.0g"; any failure gives "".
void mac_eval_exp(const char *text, char *out, size_t cap);
