// What every connecting odbc subcommand shares: the driver diagnostics, the
// user(), password() and dialog() options, the boxed listing of one fetched
// row, and the small output helpers of the odbc commands.
#pragma once
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/odbc/odbc_api.h"
#include "kernel/data/odbc/odbc_columns.h"

struct parse_ctx;
struct syntax_ctx;

// Prints what the driver reported about the last failed call on the handle
// (SQL_HANDLE_DBC or SQL_HANDLE_STMT) in the error style, leaves the last
// ODBC return code in r(sqlerror) and slot 1 of the legacy results, and
// the last message in ODBC_ERR_MSG of __ODBC_INFO.
void odbc_diagnostics(SQLSMALLINT handle_type, SQLHANDLE handle);

// Reads user(), password() and dialog() into the parameters; 0 or 198.
int odbc_dialog_option(parse_ctx *tok, syntax_ctx *sx, odbc_conn_params *p);

// Lists the current row of the compacted table (entries 1 to n_columns)
// as a box; row_count is advanced. name_width is the width of the name
// column.
void odbc_show_table(const std::vector<odbc_record_ptr> &table, int64_t *row_count, int name_width,
                     int n_columns);

// ---- output --------------------------------------------------------------------------------

// Plain text (braces shown as typed) and raw KMCL in the text style; plain
// text in the error style.
void odbc_text(const std::string &text);
void odbc_kmcl(const std::string &kmcl);
void odbc_error(const std::string &text);
// Display columns of a name: bytes in ANSI mode, display width otherwise.
int64_t odbc_width(const std::string &text, bool ansi);
// Blanks that bring a text of the given width to column col (none when it
// is that wide or wider).
std::string odbc_pad(int64_t width, int64_t col);
// A clickable KMCL link that runs before, the value as one string token,
// and after, and shows text, with the text's braces escaped. A click types
// the command, so the value goes through the command quoting (a $ or a
// backquote in a name must not start a macro reference). When the value
// holds a double quote, a brace, a colon or a line end (which would break
// the directive), or cannot be quoted, only the escaped text.
std::string odbc_link(const std::string &before, const std::string &value, const std::string &after,
                      const std::string &text);
