// The desktop's entries to the quoting rule of command lines.
#include "include/korva/host/quote.h"

#include "kernel/interp/core/cmd_quote.h"

int host_quote_escape_text(std::string_view text, std::string &out) { return cmd_escape_text(text, out); }

int host_quote_text(std::string_view text, std::string &out) { return cmd_quote_text(text, out); }
