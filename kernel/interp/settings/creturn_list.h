// The creturn command: `creturn list` shows every c() value of this
// edition as a reference listing, in sections, one line per value with a
// note naming the command that changes it.
#pragma once

// A section head: newline, "{title:<title>}", two newlines, text style.
void creturn_section(const char *title);
// The line of c(name) with an optional note (raw KMCL, from column 54);
// nothing at all when the name is undefined.
void creturn_line(const char *name, const char *note);
