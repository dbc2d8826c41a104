// odbc list, odbc query and odbc describe: the data sources of the
// machine, the tables of one source and the columns of one table, each
// name a link that runs the next step.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/odbc/odbc_cmd.h"
#include "kernel/data/odbc/odbc_diag.h"
#include "kernel/data/odbc/odbc_info.h"
#include "kernel/data/odbc/odbc_subcmds.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/settings/l10n_texts.h"

namespace {

// Both column constants go to odbc_pad together with the width already printed, so the heading
// passes 16 for "Data Source Name" and the rows pass the measured width of their name.
constexpr int64_t LIST_DRIVER_COLUMN = 35;
constexpr int64_t DESCRIBE_TYPE_COLUMN = 44;
constexpr size_t NAME_BYTES = 128;       // table, schema and column names
constexpr size_t DESCRIBE_NAME_CHARS = 32;
const char *const HLINE = "{hline 79}\n";

// A bound name column: 129 bytes in ANSI mode, 258 in wide mode.
struct name_column {
    // The driver keeps the addresses of buf and indicator from bind until the statement handle is
    // freed or unbound, and writes to them on each fetch. A bound object must therefore stay in
    // place and outlive the last fetch; a copy would not receive any rows.
    std::vector<char> buf;
    SQLLEN indicator = 0;
    bool wide = false;

    // 258 bytes are 129 two-byte units, so both modes hold 128 characters and a terminator.
    explicit name_column(bool w) : buf(w ? 258 : 129, '\0'), wide(w) {}
    SQLRETURN bind(SQLHSTMT h, int col)
    {
        // SQLBindCol takes the buffer length in bytes for wide data too, so buf.size() is right in
        // both modes.
        return odbc_rc(odbc_sess.api.SQLBindCol(h, static_cast<SQLUSMALLINT>(col), wide ? SQL_C_WCHAR : SQL_C_CHAR,
                                                buf.data(), static_cast<SQLLEN>(buf.size()), &indicator));
    }
    std::string text() const
    {
        // For a NULL value the driver sets only the indicator and buf may still hold the previous
        // row's name, so this test has to come before buf is read.
        if (indicator == SQL_NULL_DATA) return std::string();
        if (!wide) return odbc_buffer_text(buf.data(), buf.size());
        // One unit more than the buffer holds (258 / 2 + 1 = 130) keeps a zero at the end even if
        // the driver filled everything, which a scan with length -1 relies on. The copy also gives
        // the units the alignment a char buffer does not promise.
        std::vector<SQLWCHAR> w(buf.size() / 2 + 1, 0);
        std::memcpy(w.data(), buf.data(), buf.size());
        return odbc_from_wide(w.data(), -1, NAME_BYTES - 1);
    }
};

// The diagnostics of a failed statement call, then the handle freed and
// the connection closed; 682.
int statement_failed(odbc_conn *c)
{
    // The diagnostic records belong to the statement handle, so they are read before odbc_close
    // frees it.
    odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
    odbc_close(c);
    return 682;
}

// The closing rule of a listing (unless Break ended it), then the handle
// freed and the connection closed.
int listing_end(odbc_conn *c)
{
    if (!interp.break_flag) odbc_kmcl(HLINE);
    odbc_close(c);
    // Zero after a complete listing; after Break the nonzero flag becomes the return code of the
    // subcommand.
    return interp.break_flag;
}

// An empty text of length 0 or NULL, as SQLTables and SQLColumns take them.
SQLCHAR EMPTY_TEXT[1] = {0};
// ODBC tells a null pointer, which leaves an argument out, from an empty string, which for catalog
// and schema asks for objects that have none. The arrays are not const because the ODBC prototypes
// take plain pointers.
SQLWCHAR EMPTY_WIDE[1] = {0};

}  // namespace

// ---- odbc list ------------------------------------------------------------------------------------

int odbc_list(odbc_conn *c)
{
    odbc_info_set_message("");
    bool quoted = false;
    // A quoted empty word also comes back as empty text, so quoted is tested as well and "odbc
    // list" followed by a pair of quotes is refused.
    if (!odbc_next_word(&quoted).empty() || quoted) {
        odbc_error("invalid syntax\n");
        return 198;
    }
    const bool ansi = odbc_sess.ansi;
    odbc_text("\n");
    odbc_text("Data Source Name" + odbc_pad(16, LIST_DRIVER_COLUMN) + "Driver\n");
    odbc_kmcl(HLINE);
    cls_item *ds = odbc_info_reset("DS");
    cls_item *dsdesc = odbc_info_reset("DSDESC");
    cls_item *dslabel = odbc_info_reset("DSLABEL");
    // Entry 0 of the three lists is a placeholder, so entry i of DS, DSDESC and DSLABEL describes
    // the same source for i from 1. Its label says that there are no sources to choose from until
    // the first one is found, when it is replaced by the select-one text.
    odbc_info_push(ds, "");
    odbc_info_push(dsdesc, "");
    odbc_info_push(dslabel, l10n_ui_ex(0, "ODBC_DATA_SOURCES"));
    bool first = true;
    // cmd_odbc makes a new environment handle for each command, so the first SQL_FETCH_NEXT starts
    // at the first data source and no explicit rewind is needed.
    for (;;) {
        std::string name, desc;
        SQLRETURN r;
        SQLSMALLINT l1 = 0, l2 = 0;
        if (ansi) {
            SQLCHAR n[129] = {}, d[256] = {};
            r = odbc_rc(odbc_sess.api.SQLDataSources(c->henv, SQL_FETCH_NEXT, n, sizeof n, &l1, d, sizeof d, &l2));
            name = odbc_buffer_text(reinterpret_cast<char *>(n), sizeof n);
            desc = odbc_buffer_text(reinterpret_cast<char *>(d), sizeof d);
        } else {
            SQLWCHAR n[258] = {}, d[512] = {};
            // SQLDataSourcesW counts its buffer lengths in characters, not bytes, so the element
            // counts 258 and 512 are passed and not sizeof.
            r = odbc_rc(odbc_sess.api.SQLDataSourcesW(c->henv, SQL_FETCH_NEXT, n, 258, &l1, d, 512, &l2));
            // The last units are forced to zero so that the conversions below, which get -1 as
            // length, stop inside the arrays.
            n[257] = d[511] = 0;
            name = odbc_from_wide(n, -1, 128);
            desc = odbc_from_wide(d, -1, 255);
        }
        // The end of the list, or a call that keeps failing: the list ends.
        if (!odbc_ok(r)) break;
        // This runs only if at least one source exists. The result of the load is kept for the
        // session, so a load that returned false is tried again by the next odbc list that finds a
        // source.
        if (first) {
            odbc_info_set(dslabel, 0, l10n_ui_ex(0, "ODBC_SELECT_ONE"));
            if (!odbc_sess.resources_loaded) odbc_sess.resources_loaded = ui_resources_load();
            first = false;
        }
        odbc_kmcl(odbc_link("odbc query ", name, ", dialog(complete)", name));
        // The padding is worked out from the bare name, since the link markup around it takes no
        // room on the screen.
        odbc_text(odbc_pad(odbc_width(name, ansi), LIST_DRIVER_COLUMN));
        odbc_text(desc + "\n");
        odbc_info_push(ds, name);
        odbc_info_push(dsdesc, desc);
        // A source "Sales" with the description "Text Driver" gives the label "Sales -- Text
        // Driver".
        odbc_info_push(dslabel, name + " -- " + desc);
        // Break leaves at once, without the closing rule, and the lists keep what was pushed so
        // far. Nothing needs closing, as this subcommand opens no connection or statement.
        if (interp.break_flag) return interp.break_flag;
    }
    odbc_kmcl(HLINE);
    return 0;
}

// ---- odbc query -----------------------------------------------------------------------------------

int odbc_query(odbc_conn *c)
{
    odbc_info_set_message("");
    odbc_conn_params &p = odbc_sess.params;
    const bool ansi = odbc_sess.ansi;
    bool quoted = false;
    const std::string word = odbc_next_word(&quoted);
    bool conn_mode = false;
    // With no word at all the data source name remembered from an earlier command is used again,
    // and dsn_file with it, so a name already rewritten with its DBQ path still connects to the
    // same file.
    if (word.empty() && !quoted) {
        if (p.dsn.empty()) {
            odbc_error("no DataSourceName specified\n");
            return 198;
        }
    } else if (word == "," && !quoted) {
        // The comma is put back because odbc_parse_options has to find it as the start of the
        // options. Clearing the remembered name keeps it from clashing with connectionstring() in
        // the exclusivity test below.
        tok_push_back(&interp.parse);
        p.dsn.clear();
        p.dsn_file = false;
        conn_mode = true;
    } else if (word.size() > ODBC_DSN_MAX) {
        odbc_error("DataSourceName too long\n");
        return 198;
    } else {
        p.dsn = word;
        p.dsn_file = false;
    }
    // Unlike the data source name, a connection string from an earlier command does not carry
    // over.
    p.connstr.clear();

    if (int rc = odbc_parse_options()) return rc;
    syntax_ctx *sx = &syntax_global;
    parse_ctx tok{};
    const bool verbose = opt_switch(&tok, sx, "verbose", 4, 0) != 0;
    const bool useempty = opt_switch(&tok, sx, "useemptystr", 7, 0) != 0;
    const bool schema = opt_switch(&tok, sx, "schema", 4, 0) != 0;
    {
        std::vector<char> buf(ODBC_CONNSTR_MAX + 1);
        if (!opt_string_arg(&tok, sx, "connectionstring", 4, buf.data(), static_cast<int>(buf.size()), 1))
            return 9710;
        if (buf[0]) p.connstr = buf.data();
        // A connection string may hold a password, so this copy is overwritten before its memory
        // is given back.
        explicit_bzero(buf.data(), buf.size());
    }
    if (int rc = odbc_dialog_option(&tok, sx, &p)) return rc;
    // This comes after the known options have been looked up, because what is still unclaimed at
    // this point is reported as an error.
    if (int rc = opt_report_leftover(&tok, sx)) return rc;
    if (conn_mode && p.connstr.empty()) {
        odbc_error("Must specify either a \"dsn\" or connectionstring()\n");
        return 198;
    }
    if (!p.connstr.empty() && !p.dsn.empty()) {
        odbc_error("\"DataSourceName\" and connectionstring() are mutually exclusive\n");
        return 198;
    }
    // A quoted empty name followed by connectionstring() does not take the comma branch above but
    // connects by string all the same, so the mode is settled again here.
    conn_mode = conn_mode || !p.connstr.empty();

    // The credentials are looked up by data source name or connection string, so both must be
    // final here, and user and password must be filled in before the connection text is built from
    // them.
    odbc_take_credentials(&p);
    {
        std::string text = odbc_connection_text(p);
        // Only the connection half of odbc_open runs here, because the database name is read from
        // hdbc before a statement handle is opened.
        int rc = odbc_driver_connect(c, text);
        explicit_bzero(text.data(), text.size());
        if (rc) return rc;
    }

    // The database (for a file data source: the file).
    std::string database;
    SQLSMALLINT len = 0;
    SQLRETURN r;
    if (ansi) {
        char buf[255] = {};
        r = odbc_rc(odbc_sess.api.SQLGetInfo(c->hdbc, SQL_DATABASE_NAME, buf, sizeof buf, &len));
        database = odbc_buffer_text(buf, sizeof buf);
    } else {
        SQLWCHAR buf[510] = {};
        // SQLGetInfoW counts its buffer in bytes, unlike SQLDataSourcesW in odbc_list, so sizeof
        // buf (1020 for 510 units) is passed.
        r = odbc_rc(odbc_sess.api.SQLGetInfoW(c->hdbc, SQL_DATABASE_NAME, buf, sizeof buf, &len));
        buf[509] = 0;
        database = odbc_from_wide(buf, -1, 254);
    }
    if (!odbc_ok(r)) {
        odbc_diagnostics(SQL_HANDLE_DBC, c->hdbc);
        // No statement handle exists yet, so disconnecting is enough; cmd_odbc frees the
        // connection handle itself.
        odbc_sess.api.SQLDisconnect(c->hdbc);
        return 682;
    }
    // File data sources: later commands connect to the same file.
    if (!conn_mode && !p.dsn_file && (p.dsn == "Excel Files" || p.dsn == "MS Access Database")) {
        // With the file C:\d\a.xls the name "Excel Files" becomes "Excel Files;DBQ=C:\d\a.xls;".
        // This is already connection text, and dsn_file tells odbc_connection_text to use it as it
        // stands; putting it in braces would turn the whole of it into one name.
        p.dsn = p.dsn + ";DBQ=" + odbc_conn_value(database) + ";";
        p.dsn_file = true;
    }
    if (int rc = odbc_open_stmt(c)) return rc;

    const odbc_api_table &api = odbc_sess.api;
    if (odbc_is_dbase_excel(*c)) {
        // The "%" matches every table name, and the null type argument sets no limit on the table
        // type, so verbose and useemptystr have no effect in this branch.
        SQLCHAR pattern[] = "%";
        r = odbc_rc(api.SQLTables(c->hstmt, nullptr, 0, nullptr, 0, pattern, SQL_NTS, nullptr, 0));
    } else {
        const std::string types =
            verbose ? "'ALIAS','NICKNAME','TABLE','TYPED TABLE','TYPED VIEW','VIEW'" : "TABLE";
        // MonetDB gets empty strings in place of null pointers even without the useemptystr
        // option.
        const bool empty = useempty || odbc_is_monetdb(*c);
        if (ansi) {
            std::vector<SQLCHAR> t(types.begin(), types.end());
            // SQL_NTS makes the driver look for a terminator, which the copied characters do not
            // include.
            t.push_back(0);
            SQLCHAR *e = empty ? EMPTY_TEXT : nullptr;
            r = odbc_rc(api.SQLTables(c->hstmt, e, 0, e, 0, e, 0, t.data(), SQL_NTS));
        } else {
            std::u16string t = odbc_to_wide(types);
            SQLWCHAR *e = empty ? EMPTY_WIDE : nullptr;
            r = odbc_rc(api.SQLTablesW(c->hstmt, e, 0, e, 0, e, 0, reinterpret_cast<SQLWCHAR *>(t.data()), SQL_NTS));
        }
    }
    if (!odbc_ok(r)) return statement_failed(c);

    // In the SQLTables result set column 3 is the table name and column 2 its schema. The schema
    // is bound only when asked for, since nothing reads it otherwise.
    name_column table_col(!ansi), schema_col(!ansi);
    table_col.bind(c->hstmt, 3);
    if (schema) schema_col.bind(c->hstmt, 2);

    odbc_text("\n");
    // A connection string is not echoed, because it may contain a password; a fixed word stands in
    // its place.
    odbc_kmcl("DataSource: {result:" + kmcl_escape(conn_mode ? "ConnectionString" : p.dsn) + "}\n");
    odbc_kmcl("Path      : {result:" + kmcl_escape(database) + "}\n");
    odbc_kmcl(HLINE);
    cls_item *tables = odbc_info_reset("TABLE");
    // Rows until the end of the result set; a fetch that fails ends it too.
    while (odbc_ok(odbc_fetch(c->hstmt))) {
        const std::string table = table_col.text();
        // By string no data source name is remembered, so an "odbc desc" link would have nothing
        // to connect to. The names are therefore plain text, and TABLE gets no entries.
        if (conn_mode) {
            odbc_text(table + "\n");
        } else if (schema) {
            const std::string sch = schema_col.text();
            const std::string both = sch + "." + table;
            // A row without a schema shows and links as ".orders", which odbc_describe splits into
            // an empty schema and "orders"; TABLE gets the bare "orders".
            odbc_kmcl(odbc_link("odbc desc ", both, "", both) + "\n");
            odbc_info_push(tables, sch.empty() ? table : both);
        } else {
            odbc_kmcl(odbc_link("odbc desc ", table, "", table) + "\n");
            odbc_info_push(tables, table);
        }
        if (interp.break_flag) break;
    }
    return listing_end(c);
}

// ---- odbc describe --------------------------------------------------------------------------------

namespace {

// One row of the describe listing: the name (32 characters at most, ".."
// after a longer one) padded to column 44, then the type.
void describe_row(const std::string &name, const std::string &type, bool heading, bool ansi)
{
    std::string kept = name;
    if (ustr_len(name.data(), static_cast<int64_t>(name.size())) > static_cast<int64_t>(DESCRIBE_NAME_CHARS)) {
        // The limit counts characters while substr counts bytes, so the byte offset of character
        // 32 is looked up and a multibyte character is not cut in half. A name of 33 characters
        // becomes 32 and "..", 34 in all. An offset that is not positive keeps the whole name.
        int64_t end = ustr_char_offset(name.data(), static_cast<int64_t>(name.size()), DESCRIBE_NAME_CHARS);
        kept = name.substr(0, end > 0 ? static_cast<size_t>(end) : name.size()) + "..";
    }
    if (heading)
        odbc_text(kept);
    else
        odbc_kmcl("{result:" + kmcl_escape(kept) + "}");
    odbc_text(odbc_pad(odbc_width(kept, ansi), DESCRIBE_TYPE_COLUMN) + type);
}

}  // namespace

int odbc_describe(odbc_conn *c)
{
    odbc_info_set_message("");
    odbc_conn_params &p = odbc_sess.params;
    const bool ansi = odbc_sess.ansi;
    bool quoted = false;
    const std::string table_text = odbc_next_word(&quoted);
    // Only unquoted words are refused here, so a table whose name is a comma can be given in
    // quotes.
    if ((table_text.empty() && !quoted) || (table_text == "," && !quoted)) {
        odbc_error("must specify a TableName\n");
        return 198;
    }
    std::string schema, table = table_text;
    // The split is at the first dot, also inside quotes: "dbo.a.b" gives the schema "dbo" and the
    // table "a.b".
    const size_t dot = table_text.find('.');
    const bool has_schema = dot != std::string::npos;
    if (has_schema) {
        schema = table_text.substr(0, dot);
        table = table_text.substr(dot + 1);
    }

    if (int rc = odbc_parse_options()) return rc;
    syntax_ctx *sx = &syntax_global;
    parse_ctx tok{};
    bool gave_dsn = false, gave_conn = false;
    if (int rc = odbc_source_options(&tok, sx, &gave_dsn, &gave_conn)) return rc;
    if (int rc = odbc_dialog_option(&tok, sx, &p)) return rc;
    const bool useempty = opt_switch(&tok, sx, "useemptystr", 7, 0) != 0;
    if (int rc = opt_report_leftover(&tok, sx)) return rc;
    // With false as the last argument a remembered data source name is enough, which lets the
    // "odbc desc" links printed by odbc_query run without dsn().
    if (int rc = odbc_check_source(gave_dsn, gave_conn, false)) return rc;
    const bool conn_mode = gave_conn;
    if (int rc = odbc_connect(c)) return rc;

    const odbc_api_table &api = odbc_sess.api;
    const bool empty = useempty || odbc_is_monetdb(*c);
    SQLRETURN r;
    if (ansi) {
        std::vector<SQLCHAR> s(schema.begin(), schema.end()), t(table.begin(), table.end());
        s.push_back(0);
        t.push_back(0);
        SQLCHAR *e = empty ? EMPTY_TEXT : nullptr;
        // A schema that was given but is empty (".orders") goes to the driver as an empty string,
        // while a missing one goes as e, which is null unless empty strings were chosen. This is
        // why has_schema decides and not schema.empty().
        r = has_schema ? api.SQLColumns(c->hstmt, e, 0, s.data(), SQL_NTS, t.data(), SQL_NTS, e, 0)
                       : api.SQLColumns(c->hstmt, e, 0, e, 0, t.data(), SQL_NTS, e, 0);
    } else {
        std::u16string s = odbc_to_wide(schema, 128), t = odbc_to_wide(table, 128);
        SQLWCHAR *sw = reinterpret_cast<SQLWCHAR *>(s.data()), *tw = reinterpret_cast<SQLWCHAR *>(t.data());
        SQLWCHAR *e = empty ? EMPTY_WIDE : nullptr;
        r = has_schema ? api.SQLColumnsW(c->hstmt, e, 0, sw, SQL_NTS, tw, SQL_NTS, e, 0)
                       : api.SQLColumnsW(c->hstmt, e, 0, e, 0, tw, SQL_NTS, e, 0);
    }
    if (!odbc_ok(odbc_rc(r))) return statement_failed(c);
    // In the SQLColumns result set column 4 is the column name and column 6 the type name. The
    // type is read as ANSI text in both modes, and the driver converts it.
    name_column name_col(!ansi), type_col(false);
    name_col.bind(c->hstmt, 4);
    if (!odbc_ok(type_col.bind(c->hstmt, 6))) return statement_failed(c);

    odbc_text("\n");
    if (conn_mode) {
        odbc_text("DataSource: ConnectionString\n");
        // There is no load link in this mode, because a link made from the table name alone would
        // not carry the connection string.
        odbc_text("Table:      " + table_text + "\n");
    } else {
        const std::string shown = "{result:" + kmcl_escape(p.dsn) + "}";
        if (p.dsn.find("DBQ=") != std::string::npos) {
            // After odbc_query has rewritten the name, only the part before the first ";" is the
            // data source: "Excel Files;DBQ=C:\d\a.xls;" links to "Excel Files".
            const std::string source = p.dsn.substr(0, p.dsn.find(';'));
            odbc_kmcl("DataSource: " + shown + " (" +
                      odbc_link("odbc query ", source, ", dialog(complete)", "query") + ")\n");
        } else {
            odbc_kmcl("DataSource: " + shown + " (" + odbc_link("odbc query ", p.dsn, "", "query") +
                      ")\n");
        }
        odbc_kmcl("Table:      {result:" + kmcl_escape(table_text) + "} (" +
                  odbc_link("odbc load, table(", table_text, ")", "load") + ")\n");
    }
    odbc_kmcl(HLINE);
    describe_row("Variable Name", "Variable Type", true, ansi);
    odbc_text("\n");
    odbc_kmcl(HLINE);
    cls_item *variables = odbc_info_reset("VARIABLES");
    cls_item *varlabels = odbc_info_reset("VARLABELS");
    while (odbc_ok(odbc_fetch(c->hstmt))) {
        const std::string name = name_col.text();
        describe_row(name, type_col.text(), false, ansi);
        odbc_text("\n");
        odbc_info_push(variables, name);
        // The key may not contain blanks, so a column "Unit Price" is pushed as Unit_Price="Unit
        // Price". VARIABLES keeps the name unchanged, and both lists run in row order.
        std::string key = name;
        for (char &ch : key)
            if (ch == ' ') ch = '_';
        odbc_info_push(varlabels, key + "=\"" + name + "\"");
        if (interp.break_flag) break;
    }
    return listing_end(c);
}
