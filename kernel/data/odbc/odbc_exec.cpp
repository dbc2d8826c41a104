// odbc exec and odbc sqlfile: SQL sent to a data source without loading
// data; result sets are listed row by row as small boxes.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/odbc/odbc_cmd.h"
#include "kernel/data/odbc/odbc_diag.h"
#include "kernel/data/odbc/odbc_split.h"
#include "kernel/data/odbc/odbc_subcmds.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/utilities.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr size_t LISTED_CHARS = 2045;     // the widest value a listing keeps
constexpr size_t NAME_CHARS = 128;
constexpr int SQL_READ_BLOCK = 10573;     // bytes of the SQL file read at a time

// "(" text ")" at the parse position, the text's leading quote removed;
// false when that form is not there.
bool bracketed_text(char *work, std::string *out)
{
    parse_ctx &pc = interp.parse;
    if (std::strcmp(tok_next(&pc, ODBC_SEP), "(") != 0) return false;
    tok_next_bracketed_n(&pc, work, static_cast<long>(mac_capacity()), ODBC_SEP, 0, 0);
    std::string text = work;
    if (!text.empty() && text[0] == '"') text.erase(0, 1);
    if (std::strcmp(tok_next(&pc, ODBC_SEP), ")") != 0) return false;
    *out = text;
    return true;
}

// The options of exec and sqlfile; loud is read for sqlfile.
int exec_options(bool *loud)
{
    if (int rc = odbc_parse_options()) return rc;
    syntax_ctx *sx = &syntax_global;
    parse_ctx tok{};
    bool gave_dsn = false, gave_conn = false;
    if (int rc = odbc_source_options(&tok, sx, &gave_dsn, &gave_conn)) return rc;
    if (int rc = odbc_check_source(gave_dsn, gave_conn, true)) return rc;
    if (int rc = odbc_dialog_option(&tok, sx, &odbc_sess.params)) return rc;
    if (loud) *loud = opt_switch(&tok, sx, "loud", 4, 0) != 0;
    return opt_report_leftover(&tok, sx);
}

bool is_binary_sql(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }
bool is_wide_sql(SQLSMALLINT t) { return t == SQL_WCHAR || t == SQL_WVARCHAR || t == SQL_WLONGVARCHAR; }

// Describes and binds the n result columns and lists every row. sqlfile
// follows that command's rules (the bind result is not examined, wide
// binding for every column that is not binary, the name width in bytes).
// 0 or 683 (after the diagnostics), 909; rows gets the rows listed.
int list_result(odbc_conn *c, int n, bool sqlfile, int64_t *rows)
{
    const bool ansi = odbc_sess.ansi;
    if (n > ODBC_COLUMNS_MAX) return err_report(103);
    std::vector<odbc_record_ptr> table;
    if (!odbc_column_table_new(&table)) return err_report(909);
    int width = 0;
    for (int i = 1; i <= n; ++i) {
        std::string name;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        if (odbc_describe_col(c->hstmt, i, ansi, NAME_CHARS, &name, &type, &size) != SQL_SUCCESS) {
            odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
            return 683;
        }
        // Every column gets the widest buffer the listing shows: a driver
        // may deliver values longer than the size it reports (SQLite keeps
        // any length in a VARCHAR(5)), and a buffer of that size would show
        // a cut value as if it were whole.
        const size_t chars = LISTED_CHARS;
        odbc_record_ptr &r = table[static_cast<size_t>(i)];
        if (!r) r = odbc_text_buffer_new(i, type, chars + 1, ansi);
        if (!r) return err_report(909);
        r->name = name;
        SQLSMALLINT ctype = SQL_C_CHAR;
        size_t length = chars + 1;
        if (is_binary_sql(type)) {
            ctype = SQL_C_BINARY;
            length = chars;
        } else if (!ansi && (sqlfile || is_wide_sql(type))) {
            ctype = SQL_C_WCHAR;
            r->c_type = SQL_C_WCHAR;
        }
        if (!ansi) length *= 2;
        SQLRETURN b = odbc_rc(odbc_sess.api.SQLBindCol(c->hstmt, static_cast<SQLUSMALLINT>(i), ctype, r->data.data(),
                                                       static_cast<SQLLEN>(length), &r->indicator));
        if (!sqlfile && b != SQL_SUCCESS) {
            odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
            return 683;
        }
        const int w = static_cast<int>((sqlfile || ansi) ? name.size() : odbc_width(name, false)) + 1;
        if (w > width) width = w;
    }
    odbc_column_table_compact(&table);
    // Rows until the end; a fetch that fails ends the listing.
    while (odbc_ok(odbc_fetch(c->hstmt))) {
        odbc_show_table(table, rows, width, n);
        odbc_text("\n");
        if (interp_poll_break(winpoll.pollrate[0])) break;
    }
    odbc_sess.api.SQLFreeStmt(c->hstmt, SQL_UNBIND);
    return interp.break_flag;
}

void set_counts(double r, double cols)
{
    ret_set_scalar("r", r, RESULT_VISIBLE);
    ret_set_scalar("c", cols, RESULT_VISIBLE);
    legacy_result_set(2, r);
    legacy_result_set(3, cols);
}

}  // namespace

int odbc_exec(odbc_conn *c, char *work)
{
    std::string sql;
    if (!bracketed_text(work, &sql)) {
        odbc_error("Sql command is required.\n");
        return 198;
    }
    if (int rc = exec_options(nullptr)) return rc;
    result_clear_all();
    if (int rc = odbc_connect(c)) return rc;
    if (interp.debug) odbc_text(sql);
    odbc_close_cursor(c->hstmt);
    SQLRETURN r = odbc_exec_direct(c->hstmt, sql, odbc_sess.ansi);
    if (!odbc_ok(r) && r != SQL_NO_DATA) {
        odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
        odbc_close(c);
        return 682;
    }
    odbc_text("\n");
    SQLSMALLINT n = 0;
    odbc_num_cols(c->hstmt, &n);
    if (n < 1) {
        set_counts(0, 0);
        odbc_close(c);
        return 0;
    }
    ret_set_scalar("c", n, RESULT_VISIBLE);
    legacy_result_set(3, n);
    interp.output_level = 1;
    int64_t rows = 0;
    int rc = list_result(c, n, false, &rows);
    if (rc == 0) set_counts(static_cast<double>(rows), n);
    odbc_close(c);
    return rc;
}

int odbc_sqlfile(odbc_conn *c, char *work)
{
    std::string path;
    if (!bracketed_text(work, &path)) {
        odbc_error("Path to SQL file is required.\n");
        return 198;
    }
    bool loud = false;
    if (int rc = exec_options(&loud)) return rc;
    result_clear_all();
    if (int rc = odbc_connect(c)) return rc;
    std::vector<char> name(path.begin(), path.end());
    name.resize(std::max<size_t>(name.size() + 1, PATH_BUF_SIZE), '\0');
    const int fd = file_open(name.data(), FOPEN_UNUSED400 | FOPEN_QUIET);
    if (fd < 0) {
        file_error_msg(path.c_str(), "could not be opened");
        odbc_close(c);
        return 603;
    }
    odbc_sql_splitter split;
    std::vector<char> block(SQL_READ_BLOCK);
    int rc = 0;
    bool done = false;
    while (!done && rc == 0) {
        // Break is asked before every read: a statement without end (a
        // device, a FIFO that sends on) is never waited out.
        const int got = static_cast<int>(file_read_full(fd, block.data(), SQL_READ_BLOCK));
        if (got == -2) {
            rc = 1;
            break;
        }
        if (got <= 0) break;
        std::vector<std::string> statements;
        split.feed(block.data(), static_cast<size_t>(got), &statements);
        for (const std::string &sql : statements) {
            if (interp_poll_break(winpoll.pollrate[0])) {
                rc = interp.break_flag;
                break;
            }
            if (interp.debug) odbc_text(sql + "\n");
            odbc_close_cursor(c->hstmt);
            SQLRETURN r = odbc_exec_direct(c->hstmt, sql, odbc_sess.ansi);
            if (!odbc_ok(r) && r != SQL_NO_DATA) {
                if (!interp.debug) odbc_error(sql + "\n");
                odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
                rc = 682;
                break;
            }
            if (!loud) continue;
            SQLSMALLINT n = 0;
            r = odbc_num_cols(c->hstmt, &n);
            if (!odbc_ok(r) && r != SQL_NO_DATA) {
                // The remaining statements are not run.
                done = true;
                break;
            }
            if (n < 1) continue;
            int64_t rows = 0;
            if ((rc = list_result(c, n, true, &rows)) != 0) break;
        }
    }
    if (rc == 0 && !done && !odbc_sql_is_empty(split.rest()))
        odbc_text("(note: text after the last ; was not run)\n");
    file_close(fd);
    odbc_close(c);
    return rc;
}
