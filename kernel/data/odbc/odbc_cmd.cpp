// The odbc front end, odbc _setauth, the connection steps and the
// driver-kind tests.
#include "kernel/data/odbc/odbc_cmd.h"

#include <cstring>
#include <new>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/odbc/odbc_diag.h"
#include "kernel/data/odbc/odbc_info.h"
#include "kernel/data/odbc/odbc_subcmds.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/std_syntax.h"

// The comma is in the set, so it arrives as a word of its own and the subcommands can test for it.
// The dot and the underscore are not, so "dbo.orders" and "_setauth" are read as one word.
const char ODBC_SEP[] = " \"'`~:;,<>/?!@|#$%^&*()-+=[]{}";

namespace {

constexpr int MSG_NOT_ALLOWED = 25;  // "%s not allowed"

// A subcommand: its name, the shortest form, whether it takes a work
// buffer, and its handler.
struct odbc_subcommand {
    const char *name;
    size_t min;
    bool workbuf;
    // work is null for a subcommand whose workbuf is false, and the adapters of those rows ignore
    // it.
    int (*run)(odbc_conn *c, char *work);
};

// These adapters give the handlers one signature, so that the table can hold them and cmd_odbc can
// call them alike.
int run_list(odbc_conn *c, char *) { return odbc_list(c); }
int run_query(odbc_conn *c, char *) { return odbc_query(c); }
int run_describe(odbc_conn *c, char *) { return odbc_describe(c); }
int run_load(odbc_conn *c, char *work) { return odbc_load(c, work); }
int run_insert(odbc_conn *c, char *work) { return odbc_insert(c, work); }
int run_exec(odbc_conn *c, char *work) { return odbc_exec(c, work); }
int run_sqlfile(odbc_conn *c, char *work) { return odbc_sqlfile(c, work); }
int run_setauth(odbc_conn *, char *) { return odbc_setauth(); }

// The shortest forms keep abbreviations apart: "li" is list and "lo" is load, while "l" matches
// neither. The minimum of 8 for "_setauth" is its full length, so it cannot be shortened.
const odbc_subcommand SUBCOMMANDS[] = {
    {"list", 2, false, run_list},       {"query", 1, false, run_query},   {"describe", 3, false, run_describe},
    {"load", 2, true, run_load},        {"insert", 2, true, run_insert},  {"exec", 3, true, run_exec},
    {"sqlfile", 3, true, run_sqlfile},  {"_setauth", 8, true, run_setauth},
};

// The subcommand the word names (letter by letter, at least the shortest
// form, at most the whole name), or null.
const odbc_subcommand *find_subcommand(const std::string &word)
{
    for (const odbc_subcommand &s : SUBCOMMANDS) {
        const size_t n = std::strlen(s.name);
        if (word.size() >= s.min && word.size() <= n && std::strncmp(word.c_str(), s.name, word.size()) == 0)
            return &s;
    }
    return nullptr;
}

// ANSI entry points under odbcdriver ansi, or under default below version 14.
bool ansi_mode()
{
    // A setting of 1 forces ANSI and 2 forces the wide entry points; otherwise the interpreter
    // version decides, so 1300 gives ANSI and 1400 gives wide.
    const int setting = perm_settings.odbcdriver;
    return setting == 1 || (setting != 2 && interp.version < 1400);
}

// A connection-text value: as it is, or in braces with "}" doubled when it
// holds a character that would end or extend the key.
}  // namespace

std::string odbc_conn_value(const std::string &v)
{
    // For example "a}b;c" becomes "{a}}b;c}". An opening brace inside the value is not doubled.
    if (v.find_first_of(";={}") == std::string::npos) return v;
    std::string out = "{";
    for (char ch : v) {
        out += ch;
        if (ch == '}') out += '}';
    }
    return out + "}";
}

namespace {

// The key a remembered credential belongs to.
std::string credential_scope(const odbc_conn_params &p)
{
    // The connection string comes first here as it does in odbc_connection_text, so the scope
    // names the source that is really used. The prefixes keep a data source name and a connection
    // string with the same text apart.
    return p.connstr.empty() ? "DSN=" + p.dsn : "CONN=" + p.connstr;
}

// A value given in the command is stored together with its scope. An empty one is filled from the
// store if the stored scope is the same or is empty, which is how odbc_setauth leaves it. A
// password given for "DSN=Sales" is thus reused for Sales but not for "DSN=Stock", where the value
// stays empty.
void take_one(std::string *given, odbc_remembered *kept, const std::string &scope)
{
    if (given->empty()) {
        if (kept->scope.empty() || kept->scope == scope) *given = kept->value;
    } else {
        kept->value = *given;
        kept->scope = scope;
    }
}

template <typename T>
void wipe(std::vector<T> *v)
{
    // explicit_bzero is used because a plain memset on memory that is not read again may be
    // optimized away. The vector keeps its size.
    if (!v->empty()) explicit_bzero(v->data(), v->size() * sizeof(T));
}

void wipe(std::string *s)
{
    // The bytes are overwritten before clear(), which sets the size to 0 and would leave nothing
    // to count by.
    if (!s->empty()) explicit_bzero(s->data(), s->size());
    s->clear();
}

void wipe(std::u16string *s)
{
    if (!s->empty()) explicit_bzero(s->data(), s->size() * sizeof(char16_t));
    s->clear();
}

// The comparison is exact, including case. If the driver does not answer, the result is false and
// the callers go on as for an ordinary driver.
bool server_name_is(const odbc_conn &c, std::initializer_list<const char *> names)
{
    std::string text;
    if (!odbc_info_text(c.hdbc, SQL_SERVER_NAME, &text)) return false;
    for (const char *n : names)
        if (text == n) return true;
    return false;
}

std::string lower_ascii(std::string s)
{
    for (char &ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

}  // namespace

std::string odbc_next_word(bool *quoted)
{
    const char *t = tok_next(&interp.parse, ODBC_SEP);
    // The tokenizer leaves the opening quote on a quoted word, and that is the only sign of
    // quoting. The word is returned as a copy, so odbc_setauth can wipe the parser's token and
    // still hold the password.
    const bool q = t[0] == '"';
    if (quoted) *quoted = q;
    return q ? std::string(t + 1) : std::string(t);
}

int cmd_odbc(int)
{
    // 1. The driver manager, once per session; a binding that stopped at a
    // missing entry point refuses quietly from then on.
    if (!odbc_sess.library) {
        if (int rc = odbc_bind_functions()) return rc;
    } else if (!odbc_sess.bound) {
        return 680;
    }
    odbc_info_ensure();
    // The parameters are reset once per session only; after that they live on between commands,
    // which is what makes a remembered data source name possible.
    if (!odbc_sess.started) {
        odbc_sess.params = odbc_conn_params{};
        odbc_sess.started = true;
    }
    // The word is read before any handle is allocated, so a bare "odbc" can return without
    // cleaning up.
    const std::string word = odbc_next_word();
    if (word.empty()) return err_report(198);

    const odbc_api_table &api = odbc_sess.api;
    odbc_conn c;
    if (!odbc_ok(odbc_rc(api.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c.henv)))) {
        odbc_error("failed to allocate environment handle\n");
        return 682;
    }
    // ODBC requires the version to be set on the environment before a connection handle is
    // allocated from it. The value is an integer passed in the pointer argument itself.
    if (!odbc_ok(odbc_rc(api.SQLSetEnvAttr(c.henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                                           SQL_IS_UINTEGER)))) {
        odbc_error("failed to set the odbc application version to 3.x\n");
        api.SQLFreeHandle(SQL_HANDLE_ENV, c.henv);
        return 682;
    }
    if (!odbc_ok(odbc_rc(api.SQLAllocHandle(SQL_HANDLE_DBC, c.henv, &c.hdbc)))) {
        odbc_error("failed to allocate connection handle\n");
        api.SQLFreeHandle(SQL_HANDLE_ENV, c.henv);
        return 682;
    }
    // This is worked out anew for each command, since the setting and the version can change
    // between commands, and before the handler runs, since the handlers choose their entry points
    // and buffers by it.
    odbc_sess.ansi = ansi_mode();

    int rc;
    const odbc_subcommand *sub = find_subcommand(word);
    if (!sub) {
        rc = err_msg_arg(word.c_str(), MSG_NOT_ALLOWED, 101);
    } else {
        char *work = sub->workbuf ? workbuf_take() : nullptr;
        // work is null both when no buffer is wanted and when none could be had, so sub->workbuf
        // is tested too, and only the second case is an error.
        if (sub->workbuf && !work) {
            rc = 9710;
        } else {
            // Memory the subcommand's texts and buffers could not get ends
            // it here, with its statement handle and connection closed.
            try {
                rc = sub->run(&c, work);
            } catch (const std::bad_alloc &) {
                rc = err_report(909);
                odbc_close(&c);
            }
        }
        workbuf_release(work);
    }
    // Handles are freed child first, because an environment cannot be freed while it still has a
    // connection handle.
    api.SQLFreeHandle(SQL_HANDLE_DBC, c.hdbc);
    api.SQLFreeHandle(SQL_HANDLE_ENV, c.henv);
    return rc;
}

int odbc_setauth()
{
    bool quoted = false;
    std::string user = odbc_next_word(&quoted);
    if (user.size() > ODBC_SETAUTH_MAX) {
        odbc_error("username too long\n");
        return 198;
    }
    // The empty scope makes the stored name serve whichever connection comes next; the password
    // below is stored in the same way.
    odbc_sess.auth_user = {user, std::string()};
    std::string password = odbc_next_word(&quoted);
    // The parser's token still holds the password in clear, so it is wiped as soon as the word has
    // been copied, before the length check can return.
    explicit_bzero(interp.parse.token, sizeof interp.parse.token);
    if (password.size() > ODBC_SETAUTH_MAX) {
        wipe(&password);
        odbc_error("password too long\n");
        return 198;
    }
    // The old password is wiped first, because assigning a new value may free or only partly
    // overwrite its memory.
    wipe(&odbc_sess.auth_password.value);
    odbc_sess.auth_password = {password, std::string()};
    wipe(&password);
    if (!odbc_next_word(&quoted).empty() || quoted) {
        odbc_error("invalid syntax\n");
        return 198;
    }
    return 0;
}

int odbc_check_source(bool gave_dsn, bool gave_conn, bool need_given)
{
    const odbc_conn_params &p = odbc_sess.params;
    const bool none = need_given ? !gave_dsn && !gave_conn : p.dsn.empty() && p.connstr.empty();
    if (none) {
        odbc_error("dsn() or connectionstring() required\n");
        return 198;
    }
    if (gave_dsn && gave_conn) {
        odbc_error("dsn() and connectionstring() are mutually exclusive\n");
        return 198;
    }
    return 0;
}

std::string odbc_connection_text(const odbc_conn_params &p)
{
    std::string text;
    // A connection string takes precedence over the data source name, so a remembered name does no
    // harm when a command gives connectionstring().
    if (!p.connstr.empty()) {
        text = p.connstr;
        if (text.back() != ';') text += ';';
    } else if (p.dsn_file) {
        // Rewritten by odbc query: already "NAME;DBQ=path;".
        text = "DSN=" + p.dsn;
    } else {
        text = "DSN=" + odbc_conn_value(p.dsn) + ";";
    }
    // Empty values add no key, and a pair that would bring the text to the limit is left out whole
    // and not cut. The data source Sales with user ann and password "x;y" gives
    // "DSN=Sales;UID=ann;PWD={x;y};".
    auto add = [&text](const char *key, const std::string &value) {
        if (value.empty()) return;
        std::string part = std::string(key) + "=" + odbc_conn_value(value) + ";";
        if (text.size() + part.size() < ODBC_CONNTEXT_LIMIT) text += part;
        wipe(&part);
    };
    add("UID", p.user);
    add("PWD", p.password);
    return text;
}

void odbc_take_credentials(odbc_conn_params *p)
{
    const std::string scope = credential_scope(*p);
    take_one(&p->user, &odbc_sess.auth_user, scope);
    take_one(&p->password, &odbc_sess.auth_password, scope);
}

int odbc_driver_connect(odbc_conn *c, const std::string &text)
{
    const odbc_api_table &api = odbc_sess.api;
    const SQLUSMALLINT completion = static_cast<SQLUSMALLINT>(odbc_sess.params.completion);
    SQLRETURN r;
    // No window owns a driver's dialog here: a driver that cannot complete
    // the connection without one fails instead of waiting.
    if (odbc_sess.ansi) {
        std::vector<SQLCHAR> in(text.begin(), text.end());
        in.push_back(0);
        // The driver returns the completed connection string here, which may contain the password,
        // so it is wiped along with the input. The size has to fit in SQLSMALLINT, whose largest
        // value is 32767.
        std::vector<SQLCHAR> out(21148, 0);
        SQLSMALLINT len = 0;
        r = odbc_rc(api.SQLDriverConnect(c->hdbc, nullptr, in.data(), SQL_NTS, out.data(),
                                         static_cast<SQLSMALLINT>(out.size()), &len, completion));
        wipe(&in);
        wipe(&out);
    } else {
        std::u16string in = odbc_to_wide(text, 10573);
        // The wide call counts in characters, so 10574 units take the same 21148 bytes as the ANSI
        // buffer.
        std::vector<SQLWCHAR> out(10574, 0);
        r = odbc_rc(api.SQLDriverConnectW(c->hdbc, nullptr, reinterpret_cast<SQLWCHAR *>(in.data()), SQL_NTS,
                                          out.data(), static_cast<SQLSMALLINT>(out.size()), nullptr, completion));
        wipe(&in);
        wipe(&out);
    }
    // The password is dropped from the parameters whether or not the connection succeeded. A later
    // command to the same source gets it back through odbc_take_credentials.
    wipe(&odbc_sess.params.password);
    if (!odbc_ok(r)) {
        // The diagnostics are read before SQLDisconnect, since a further call on the handle
        // discards its records.
        odbc_diagnostics(SQL_HANDLE_DBC, c->hdbc);
        api.SQLDisconnect(c->hdbc);
        return 682;
    }
    return 0;
}

int odbc_open_stmt(odbc_conn *c)
{
    if (!odbc_ok(odbc_alloc_stmt(c))) {
        odbc_diagnostics(SQL_HANDLE_STMT, c->hstmt);
        odbc_close(c);
        return 682;
    }
    return 0;
}

int odbc_open(odbc_conn *c, const std::string &text)
{
    // On failure the connection has already been closed by odbc_driver_connect, so the code is
    // simply passed on.
    if (int rc = odbc_driver_connect(c, text)) return rc;
    return odbc_open_stmt(c);
}

int odbc_connect(odbc_conn *c)
{
    odbc_take_credentials(&odbc_sess.params);
    std::string text = odbc_connection_text(odbc_sess.params);
    // The result is held until the text with the password has been wiped, on success and on
    // failure alike.
    int rc = odbc_open(c, text);
    wipe(&text);
    return rc;
}

bool odbc_is_dbase_excel(const odbc_conn &c) { return server_name_is(c, {"EXCEL", "DBASE"}); }

bool odbc_is_access(const odbc_conn &c) { return server_name_is(c, {"ACCESS"}); }

bool odbc_is_sqlserver(const odbc_conn &c)
{
    std::string text;
    if (!odbc_info_text(c.hdbc, SQL_DRIVER_NAME, &text)) return false;
    // The case of driver file names varies, so the name is lowered first: "SQLSRV32.DLL" is found
    // by "sqlsrv".
    text = lower_ascii(text);
    return text.find("sqlsrv") != std::string::npos || text.find("sqlncli") != std::string::npos;
}

bool odbc_is_oracle_db2(const odbc_conn &c)
{
    std::string text;
    if (!odbc_info_text(c.hdbc, SQL_DRIVER_NAME, &text)) return false;
    return text.find("SQORA") != std::string::npos || text.find("DB2") != std::string::npos;
}

bool odbc_is_monetdb(const odbc_conn &c)
{
    std::string text;
    if (!odbc_info_text(c.hdbc, SQL_DRIVER_NAME, &text)) return false;
    // The whole name has to match here, apart from case, and not just a part of it.
    return lower_ascii(text) == "monetdb";
}

int odbc_parse_options() { return syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED); }

int odbc_source_options(parse_ctx *tok, syntax_ctx *sx, bool *gave_dsn, bool *gave_conn)
{
    odbc_conn_params &p = odbc_sess.params;
    std::vector<char> buf(ODBC_DSN_MAX + 1);
    if (!opt_string_arg(tok, sx, "dsn", 3, buf.data(), static_cast<int>(ODBC_DSN_MAX), 1)) return 9710;
    *gave_dsn = buf[0] != '\0';
    // A name given here replaces the remembered one, and dsn_file is cleared because the new name
    // is a plain one that may need braces. Without dsn() the remembered name and its flag stay as
    // they are.
    if (*gave_dsn) {
        p.dsn = buf.data();
        p.dsn_file = false;
    }
    p.connstr.clear();
    if (!opt_string_arg(tok, sx, "connectionstring", 4, buf.data(), static_cast<int>(ODBC_CONNSTR_MAX + 1), 1))
        return 9710;
    *gave_conn = buf[0] != '\0';
    p.connstr = buf.data();
    explicit_bzero(buf.data(), buf.size());
    return 0;
}
