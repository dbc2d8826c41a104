// odbc load: one query against a data source (a whole table or any SQL
// text) becomes the dataset in memory.
#include "kernel/data/odbc/odbc_load.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/load_hold.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/odbc/odbc_cmd.h"
#include "kernel/data/odbc/odbc_diag.h"
#include "kernel/data/odbc/odbc_split.h"
#include "kernel/data/odbc/odbc_sql_build.h"
#include "kernel/data/odbc/odbc_subcmds.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"

namespace {

bool is_stop_word(const char *t)
{
    return !*t || std::strcmp(t, "with") == 0 || std::strcmp(t, "using") == 0 || std::strcmp(t, "if") == 0 ||
           std::strcmp(t, "in") == 0 || std::strcmp(t, "%") == 0 || std::strcmp(t, ",") == 0;
}

// Step 2: the words before the first stop word are the extvarlist; the
// parse position is left at the stop word.
void scan_extvarlist(odbc_load_options *o)
{
    parse_ctx &pc = interp.parse;
    const char *start = pc.position ? pc.position : "";
    int words = 0;
    for (;;) {
        const char *t = tok_next(&pc, SYNTAX_SEP_STD);
        if (t[0] != '"' && is_stop_word(t)) {
            if (*t) tok_push_back(&pc);
            break;
        }
        ++words;
    }
    o->has_varlist = words > 0;
    const char *stop = pc.position ? pc.position : start;
    o->varlist.assign(start, static_cast<size_t>(stop - start));
    o->rest = stop;
}

// Parses the text from the stop word on: no varlist, in numbers past the
// last observation allowed, if compiled only when asked (once the
// variables exist).
int parse_rest(const std::string &rest, bool compile_if)
{
    static std::vector<char> line;
    line.assign(rest.begin(), rest.end());
    line.push_back('\0');
    parse_ctx local{};
    parse_ctx_point(&local, line.data());
    syntax_ctx *sx = &syntax_global;
    syntax_ctx_reset(sx);
    sx->varlist_setting = SYNTAX_NOT_ALLOWED;
    sx->if_setting = compile_if ? SYNTAX_ALLOWED : SYNTAX_IF_NOT_COMPILED;
    sx->in_setting = SYNTAX_IN_ALLOWED_WIDE;
    sx->options_setting = SYNTAX_ALLOWED;
    return syntax_parse(&local, sx);
}

int load_options(odbc_load_options *o, char *work, std::string *table, std::string *sql, bool *multi)
{
    syntax_ctx *sx = &syntax_global;
    parse_ctx tok{};
    const bool clear = opt_switch(&tok, sx, "clear", 5, 0) != 0;
    const bool replace = !clear && opt_switch(&tok, sx, "replace", 7, 0) != 0;
    o->clear_or_replace = clear || replace;
    if (!o->clear_or_replace && data_changed_count()) return err_report(4);
    char tbuf[ODBC_TABLE_MAX + 1];
    if (!opt_string_arg(&tok, sx, "table", 1, tbuf, sizeof tbuf, 1)) return 9710;
    const int table_option = interp.opt_last_matched;
    if (!opt_string_arg(&tok, sx, "exec", 1, work, static_cast<int>(mac_capacity()), 1 << 30)) return 9710;
    *table = tbuf;
    *sql = work;
    if (!table->empty() && !sql->empty()) {
        odbc_error("table() and exec() are mutually exclusive\n");
        return 198;
    }
    if (table->empty() && sql->empty()) {
        odbc_error("table() or exec() is required\n");
        return 198;
    }
    bool gave_dsn = false, gave_conn = false;
    if (int rc = odbc_source_options(&tok, sx, &gave_dsn, &gave_conn)) return rc;
    if (int rc = odbc_check_source(gave_dsn, gave_conn, false)) return rc;
    o->lowercase = opt_switch(&tok, sx, "lowercase", 3, 0) != 0;
    o->noquote = opt_switch(&tok, sx, "noquote", 3, 0) != 0;
    o->sqlshow = opt_switch(&tok, sx, "sqlshow", 3, 0) != 0;
    o->allstring = opt_switch(&tok, sx, "allstring", 6, 0) != 0;
    o->datestring = opt_switch(&tok, sx, "datestring", 7, 0) != 0;
    *multi = opt_switch(&tok, sx, "multistatement", 6, 0) != 0;
    o->bigintasdouble = opt_switch(&tok, sx, "bigintasdouble", 5, 0) != 0;
    if (*multi && sql->empty()) {
        odbc_error("must specify exec() with multistatement\n");
        return 198;
    }
    // A bare table name may not end the statement.
    if (o->noquote && table_option && !odbc_bare_name_ok(*table)) sx->option_flags[table_option - 1] = OPT_SEEN;
    if (int rc = odbc_dialog_option(&tok, sx, &odbc_sess.params)) return rc;
    return opt_report_leftover(&tok, sx);
}

// A value came longer than the column size the driver reported, so its
// buffer held only part of it. A table is read again with every text and
// binary value fetched in pieces; a statement of the user's own is not run
// a second time, so its load fails instead of keeping a cut value.
int load_again_long(odbc_conn *c, odbc_load_options *o, const std::string &table, const std::string &sql)
{
    dataset_clear(0);
    if (table.empty()) {
        odbc_error("values of " + o->cut_var + " are longer than the column size the driver reports\n");
        return 683;
    }
    odbc_sess.api.SQLFreeStmt(c->hstmt, SQL_CLOSE);
    odbc_exec_direct(c->hstmt, sql, odbc_sess.ansi);
    if (!odbc_ok(odbc_sess.last_rc)) {
        odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
        return 682;
    }
    o->read_long = true;
    o->long_data = false;
    const int rc = odbc_load_result(c, o);
    return rc == ODBC_LOAD_VALUE_CUT ? 683 : rc;
}

int load_run(odbc_conn *c, char *work)
{
    // 1. An empty dataset to start from.
    opt_clear_precheck(&interp.parse);
    if (dsa_sys.mirror.K != 0 || dsa_sys.mirror.N != 0) return err_report(18);
    odbc_load_options o;
    scan_extvarlist(&o);
    if (int rc = parse_rest(o.rest, false)) return rc;
    o.has_if_in = syntax_global.has_if || syntax_global.has_in;
    std::string table, sql;
    bool multi = false;
    if (int rc = load_options(&o, work, &table, &sql, &multi)) return rc;

    if (int rc = odbc_connect(c)) return rc;
    if (!table.empty()) sql = "SELECT * FROM " + (o.noquote ? table : odbc_quoted_name(table));
    if (o.sqlshow) odbc_text(sql + "\n");
    int rc = 0;
    if (multi) {
        rc = odbc_split_statements(c, sql);
    } else {
        odbc_exec_direct(c->hstmt, sql, odbc_sess.ansi);
    }
    if (rc == 0 && !odbc_ok(odbc_sess.last_rc)) {
        odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
        rc = 682;
    }
    if (rc == 0) rc = odbc_load_result(c, &o);
    if (rc == ODBC_LOAD_VALUE_CUT) rc = load_again_long(c, &o, table, sql);
    odbc_close(c);
    return rc;
}

}  // namespace

int odbc_load(odbc_conn *c, char *work)
{
    // Given clear, the data in memory are held aside: a load that fails,
    // from the statement's error to Break or memory midway, leaves them.
    load_hold hold;
    if (int rc = load_hold_begin(&interp.parse, &hold)) return rc;
    int rc = load_hold_end(&hold, load_run(c, work));
    // The variables made stay, also those of a load that stopped.
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    return rc;
}
