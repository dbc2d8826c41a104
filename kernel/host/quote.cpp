// The desktop's entries to the quoting rule of command lines.
#include "include/korva/host/quote.h"

#include "kernel/interp/core/cmd_quote.h"

int host_quote_escape_text(std::string_view text, std::string &out) { return cmd_escape_text(text, out); }

int host_quote_text(std::string_view text, std::string &out) { return cmd_quote_text(text, out); }

int host_quote_literal(std::string_view text, std::string &out) { return cmd_quote_literal(text, out); }

const char *host_quote_refusal() { return CMD_TEXT_REFUSED; }

int host_quote_path(std::string_view path, std::string &out) { return cmd_quote_path(path, out); }

int host_quote_pieces(std::string_view text, std::string &out) { return cmd_quote_pieces(text, out); }

const char *host_quote_path_refused() { return CMD_PATH_REFUSED; }
int host_quote_path_unquotable(std::string_view path) { return cmd_path_unquotable(path); }
