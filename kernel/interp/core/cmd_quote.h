// Putting a text from outside (a cell's new value, a label, a sheet name, a
// file name) into a command line that the kernel runs as if typed. The line
// passes the keyboard ring, the line reader, macro expansion and the
// tokenizer, so the text must reach the command as itself: no `$` or
// backquote may start a macro reference, no backslash may undo an escape,
// no quote may end the string early, no line end may start a second
// command and no control byte may act as a key.
//
// The expander turns `\$` and "\`" into the bare character; a backslash
// right before one of them, before another backslash (which collapses
// below version 9) or at the end is written as the expression reference
// "`=char(92)'", whose one-byte replacement the expander passes over.
// Control bytes and byte 255, which the ring and the line reader would
// take as keys or line ends, are written as "`=char(N)'" too, so the
// typed line holds none of them and the command still gets them exactly.
// (Lines under version 3.1 and before are expanded by the old rules, which
// delete every backquote, compound quotes among them; they are not
// served.)
//
// Every function answers 0, or 198 when the text cannot be carried whole;
// out is then empty and nothing may be submitted (the answer may not be
// ignored). The callers say so: a message box on the desktop, an error
// message in the kernel.
#pragma once
#include <string>
#include <string_view>

// The refusal messages of the desktop's boxes and of start-up.
extern const char CMD_TEXT_REFUSED[];
extern const char CMD_PATH_REFUSED[];

// The text escaped, without quotes, for a command that takes the rest of
// its line as the text and keeps it between compound quotes (notes OWNER :
// TEXT). What precedes it in the line must not end in a backslash. 198 for
// a NUL byte or compound quotes that do not pair up (see cmd_quote_text).
[[nodiscard]] int cmd_escape_text(std::string_view text, std::string &out);

// The text as one string token: between plain double quotes when it holds
// no `"`, else between compound quotes. Compound quotes nest, so a text
// with a double quote is refused (198) when its own open marks (backquote
// and double quote) and close marks (double quote and apostrophe) do not
// pair up or it ends in a backquote; also for a NUL byte.
[[nodiscard]] int cmd_quote_text(std::string_view text, std::string &out);

// The text as one string token for a reader that takes its text as it is,
// without the line reader or macro expansion (the argument of a Viewer
// page, which the page's command parses directly): the quotes of
// cmd_quote_text around the text unchanged, since an escape would arrive
// as itself there. Refused (198) as cmd_quote_text refuses.
[[nodiscard]] int cmd_quote_literal(std::string_view text, std::string &out);

// The text as string tokens separated by blanks, for a command that joins
// adjacent strings into one (label define): the one token of
// cmd_quote_text when it takes the text, else the runs without double
// quotes and backquotes each quoted, each double quote as `"""' and each
// backquote as "\`". 198 only for a NUL byte.
[[nodiscard]] int cmd_quote_pieces(std::string_view text, std::string &out);

// A path as one string token, always between compound quotes. Commands
// such as graph use and sembuilder read their line again through macro
// expansion (under version 8, where a double backslash collapses), so a
// path with a backquote, `$`, two backslashes in a row, a control byte (a
// line end among them), byte 255 or the closing compound quote `"'` is
// refused (198); a NUL byte too.
[[nodiscard]] int cmd_quote_path(std::string_view path, std::string &out);

// 1 when the path is one that cmd_quote_path refuses, else 0.
int cmd_path_unquotable(std::string_view path);
