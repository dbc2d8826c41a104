// The format command: sets the display format of variables (format varlist
// %fmt, format %fmt varlist) or, without a format, lists the formats.
#pragma once

// Handler of format.
int cmd_format(int);
