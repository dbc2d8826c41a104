// Splitting SQL text into statements: a ";" ends a statement unless it
// lies inside a '…' or "…" string (a doubled quote stays inside; a quote
// directly after a backslash neither opens nor closes one), inside a
// "-- …" comment running to the line end, or inside a "/* … */" comment.
// Statements keep their comments and are never cut.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "kernel/data/odbc/odbc_api.h"

class odbc_sql_splitter {
public:
    // Reads more text; every statement it completes, with its ";", is
    // appended to out.
    void feed(const char *text, size_t n, std::vector<std::string> *out);
    // What followed the last ";".
    const std::string &rest() const { return current_; }

private:
    enum class where { code, single_quote, double_quote, line_comment, block_comment };
    where state_ = where::code;
    char prev_ = 0;   // the character before, within the current state
    std::string current_;
};

// True when the text holds nothing but blanks, line ends and comments.
bool odbc_sql_is_empty(const std::string &text);

// Runs the statements of an exec() text of odbc load with multistatement on
// the statement handle, in order: a piece of five bytes or fewer ends the
// run; a failing statement prints the diagnostics and gives 682. 0 when at
// least one statement ran (odbc_sess.last_rc holds its result); 198 after
// a message when none did.
int odbc_split_statements(odbc_conn *c, const std::string &text);
