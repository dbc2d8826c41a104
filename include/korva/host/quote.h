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

// The text as one string token (between plain double quotes, or compound
// quotes when it holds a double quote): 0, or 198 when it cannot be carried
// whole, out then empty and nothing to be submitted.
[[nodiscard]] int host_quote_text(std::string_view text, std::string &out);
