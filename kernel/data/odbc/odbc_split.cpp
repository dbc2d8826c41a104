// The SQL statement splitter of odbc sqlfile and of odbc load with
// multistatement.
#include "kernel/data/odbc/odbc_split.h"

#include "kernel/data/odbc/odbc_diag.h"

// Cuts SQL text at the semicolons that end statements and runs the pieces in turn on one statement
// handle. The splitter is a state machine that judges each byte by the current state and the byte
// before it. State, previous byte and unfinished text stay in the object, so a string, comment or
// statement may span two feed() calls. odbc_split_statements feeds the whole text once and then
// adds rest() as the last piece, because a final statement without a ";" never reaches out.
void odbc_sql_splitter::feed(const char *text, size_t n, std::vector<std::string> *out)
{
    for (size_t i = 0; i < n; ++i) {
        const char ch = text[i];
        // Appended before the state is examined, so quotes, comments and the ";" itself stay in
        // the statement.
        current_ += ch;
        const char before = prev_;
        prev_ = ch;
        switch (state_) {
        case where::code:
            if (ch == '\'' && before != '\\') {
                state_ = where::single_quote;
                prev_ = 0;
            } else if (ch == '"' && before != '\\') {
                state_ = where::double_quote;
                prev_ = 0;
            } else if (ch == '-' && before == '-') {
                state_ = where::line_comment;
            } else if (ch == '*' && before == '/') {
                state_ = where::block_comment;
                prev_ = 0;   // the opening "*" does not close the comment
            } else if (ch == ';') {
                out->push_back(current_);
                current_.clear();
                prev_ = 0;
            }
            break;
        case where::single_quote:
            if (ch == '\'' && before != '\\') {
                state_ = where::code;
                prev_ = 0;   // a doubled quote reopens the string at once
            }
            break;
        case where::double_quote:
            if (ch == '"' && before != '\\') {
                state_ = where::code;
                prev_ = 0;
            }
            break;
        case where::line_comment:
            if (ch == '\n' || ch == '\r') {
                state_ = where::code;
                prev_ = 0;
            }
            break;
        case where::block_comment:
            if (ch == '/' && before == '*') {
                state_ = where::code;
                prev_ = 0;
            }
            break;
        }
    }
}

bool odbc_sql_is_empty(const std::string &text)
{
    enum { code, line, block } st = code;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : 0;
        if (st == line) {
            if (ch == '\n' || ch == '\r') st = code;
        } else if (st == block) {
            if (ch == '*' && next == '/') {
                st = code;
                ++i;
            }
        } else if (ch == '-' && next == '-') {
            st = line;
            ++i;
        } else if (ch == '/' && next == '*') {
            st = block;
            ++i;
        } else if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') {
            return false;
        }
    }
    return true;
}

int odbc_split_statements(odbc_conn *c, const std::string &text)
{
    odbc_sql_splitter split;
    std::vector<std::string> pieces;
    split.feed(text.data(), text.size(), &pieces);
    // feed() pushes a piece only after adding its ";", so there is always a character to remove.
    for (std::string &p : pieces) p.pop_back();   // the ";"
    pieces.push_back(split.rest());
    bool ran = false;
    for (size_t k = 0; k < pieces.size(); ++k) {
        std::string piece = pieces[k];
        // Empty pieces between adjacent semicolons vanish.
        if (piece.empty()) continue;
        // After the first statement, trailing blanks and tabs do not count toward the length test:
        // " go   " shrinks to three bytes and ends the run, and longer pieces behind it are not
        // executed either.
        if (ran) {
            while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.pop_back();
        }
        // A blank or a word such as "go" ends the run.
        if (piece.size() <= 5) break;
        // The previous statement's cursor is closed first.
        if (ran) odbc_sess.api.SQLFreeStmt(c->hstmt, SQL_CLOSE);
        SQLRETURN r = odbc_exec_direct(c->hstmt, piece, odbc_sess.ansi);
        // ODBC returns SQL_NO_DATA when a searched UPDATE or DELETE touches no row, so that counts
        // as a run. After a failure the earlier statements have already been executed; nothing
        // here undoes them.
        if (!odbc_ok(r) && r != SQL_NO_DATA) {
            odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
            return 682;
        }
        ran = true;
    }
    if (!ran) {
        odbc_error("exec() holds no SQL statement to run\n");
        return 198;
    }
    return 0;
}
