// The one quoting rule for a text from outside (a typed note, a cell, a
// label, a file name) that goes into a command line the kernel runs as if
// typed: the text reaches the command as itself, or is refused whole
// (kernel/interp/core/cmd_quote.h says how).
#pragma once
#include <string>
#include <string_view>

// The text escaped, without quotes, for a command that takes the rest of
// its line as the text and keeps it between compound quotes (notes OWNER :
// TEXT). 0, or 198 when the text cannot be carried whole (a NUL byte,
// compound quotes that do not pair up): out is then empty and nothing may
// be submitted.
[[nodiscard]] int host_quote_escape_text(std::string_view text, std::string &out);

// The text as one string token: between plain double quotes when it holds
// no double quote, else between compound quotes. 0, or 198 when it cannot
// be carried whole (a NUL byte, compound quotes that do not pair up, a
// final backquote): nothing may then be submitted.
[[nodiscard]] int host_quote_text(std::string_view text, std::string &out);
// The text as one string token for a reader that takes it as it is, with
// no macro expansion (a Viewer page's argument): the quotes of
// host_quote_text around the text unchanged. 0, or 198 where
// host_quote_text refuses; nothing may then be used.
[[nodiscard]] int host_quote_literal(std::string_view text, std::string &out);
// The message that says why a text could not be carried whole.
const char *host_quote_refusal();
// A path as one string token, always between compound quotes, for a
// command that reads its line again through macro expansion: 0, or 198 for
// a path no line carries whole (a backquote, a dollar sign, two
// backslashes in a row, a control byte, the closing compound quote, a NUL
// byte); nothing may then be submitted.
[[nodiscard]] int host_quote_path(std::string_view path, std::string &out);
// The text as string tokens separated by blanks, for a command that joins
// adjacent strings into one (label define): the one token of
// host_quote_text when it takes the text, else the runs without double
// quotes and backquotes each quoted. 198 only for a NUL byte.
[[nodiscard]] int host_quote_pieces(std::string_view text, std::string &out);
// The box's message for a path refused so.
const char *host_quote_path_refused();
// 1 when the path is one the quoting rule refuses to put in a command line
// (a NUL byte, compound quotes that do not pair up), else 0.
int host_quote_path_unquotable(std::string_view path);
