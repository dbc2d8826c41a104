// Putting a text the user typed or chose (a cell's new value, a file name)
// into a command line that the kernel runs as if typed. The line goes
// through macro expansion and the tokenizer, so the text must reach the
// command as itself: no `$` or `` ` `` may start a macro reference, no `"`
// may end the string early, and no line end may start a second command.
#pragma once
#include <string>
#include <string_view>

// The text as one string token: between plain double quotes when it holds
// no `"`, else between compound quotes (`"…"'); `\` goes before each `$` and
// `` ` ``, and carriage returns and line feeds become blanks.
std::string cmd_quote_text(std::string_view text);

// The same escapes without the quotes, for a command that takes the rest of
// its line as the text (notes OWNER : TEXT), where quotes would be kept.
std::string cmd_escape_text(std::string_view text);

// A path as one string token, always between compound quotes, so that a
// name holding `"` stays whole. A path with a backquote, `$`, a line end or
// the closing compound quote `"'`
// cannot be written so that it survives every command that re-reads it:
// the answer is 198 and `out` is left empty; else 0.
int cmd_quote_path(std::string_view path, std::string &out);

// 1 when the path is one that cmd_quote_path refuses.
int cmd_path_unquotable(std::string_view path);
