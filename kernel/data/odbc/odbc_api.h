// The ODBC driver manager as the odbc command sees it: the table of its 36
// entry points, bound once per session from the library loaded at run time
// (libodbc.so.2 of unixODBC, or the file KORVA_ODBC_LIB names), the
// session's connection parameters and remembered credentials, the per-command
// handles, and thin calls that pick the ANSI or the wide (UTF-16) entry point
// by the command's mode and record every SQLRETURN in odbc_sess.last_rc.
//
// The types and constants are those of the driver manager's own headers; no
// function of the library is linked, every call goes through the table.
#pragma once
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdint>
#include <string>

static_assert(sizeof(SQLWCHAR) == 2, "wide ODBC calls take 2-byte UTF-16 units");

// The entry points in the order they are bound.
#define ODBC_ENTRY_POINTS(X)                                                                         \
    X(SQLDataSources) X(SQLDriverConnect) X(SQLDescribeCol) X(SQLGetInfo) X(SQLTables) X(SQLColumns) \
    X(SQLExecDirect) X(SQLColAttribute) X(SQLPrepare) X(SQLDataSourcesW) X(SQLDriverConnectW)        \
    X(SQLDescribeColW) X(SQLGetInfoW) X(SQLTablesW) X(SQLColumnsW) X(SQLExecDirectW)                 \
    X(SQLColAttributeW) X(SQLPrepareW) X(SQLDisconnect) X(SQLAllocHandle) X(SQLFreeHandle)          \
    X(SQLFreeStmt) X(SQLBindCol) X(SQLGetData) X(SQLBindParameter) X(SQLFetch) X(SQLSetEnvAttr)      \
    X(SQLSetConnectAttr) X(SQLSetStmtAttr) X(SQLNumResultCols) X(SQLGetDiagRec) X(SQLError)          \
    X(SQLCloseCursor) X(SQLBrowseConnect) X(SQLEndTran) X(SQLExecute)

struct odbc_api_table {
#define ODBC_API_SLOT(name) decltype(&::name) name = nullptr;
    ODBC_ENTRY_POINTS(ODBC_API_SLOT)
#undef ODBC_API_SLOT
};

constexpr int ODBC_ENTRY_COUNT = 36;
constexpr int ODBC_COLUMNS_MAX = 2047;      // result columns and variables one command serves
constexpr size_t ODBC_DSN_MAX = 5287;       // dsn() and the remembered data source name
constexpr size_t ODBC_CONNSTR_MAX = 5285;   // connectionstring()
constexpr size_t ODBC_AUTH_MAX = 245;       // user() and password()
constexpr size_t ODBC_SETAUTH_MAX = 30;     // the words of odbc _setauth
constexpr size_t ODBC_CONNTEXT_LIMIT = 10559;  // a connection text stays below this many bytes
constexpr size_t ODBC_TABLE_MAX = 128;      // table()

// The handles of one command: environment and connection from the front
// end, the statement handle from the subcommand once it is connected.
struct odbc_conn {
    SQLHENV henv = SQL_NULL_HENV;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
};

// The connection parameters that stay from one odbc command to the next.
struct odbc_conn_params {
    std::string dsn;        // data source name, kept for later commands
    bool dsn_file = false;  // dsn is a file data source rewritten by query ("NAME;DBQ=path;")
    std::string connstr;    // connectionstring() of this command
    std::string user;       // user name of this command
    std::string password;   // password of this command; cleared once the connection is tried
    int16_t completion = SQL_DRIVER_NOPROMPT;
};

// A remembered user name or password with the connection it was given for:
// an empty scope (odbc _setauth) serves every connection.
struct odbc_remembered {
    std::string value;
    std::string scope;
};

struct odbc_session {
    void *library = nullptr;    // the loaded driver manager
    bool bound = false;         // every entry point was found
    std::string library_name;   // the file loaded, as the messages name it
    odbc_api_table api;
    bool started = false;       // the first odbc command of the session has run
    odbc_conn_params params;
    odbc_remembered auth_user, auth_password;
    bool resources_loaded = false;  // odbc list loaded the interface text files
    bool ansi = false;          // this command calls the ANSI entry points
    SQLRETURN last_rc = SQL_SUCCESS;
};
extern odbc_session odbc_sess;

// Loads the driver manager and binds the table; 0, or 680 after its
// message. A binding that stopped at a missing entry point keeps the
// library loaded and the table unbound.
int odbc_bind_functions();
// Forgets the binding and unloads the library (the session's end).
void odbc_library_release();

// Records r as the last ODBC return code and returns it.
SQLRETURN odbc_rc(SQLRETURN r);
// SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
inline bool odbc_ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// ---- text between UTF-8 and the wide calls ---------------------------------

// UTF-16 of a UTF-8 text, cut to at most max_units units at a character
// boundary; a text that cannot be converted gives the empty text.
std::u16string odbc_to_wide(const std::string &s, size_t max_units = SIZE_MAX);
// UTF-8 of units UTF-16 units (negative: up to the first 0), cut to at most
// max_bytes bytes at a character boundary.
std::string odbc_from_wide(const SQLWCHAR *w, int64_t units, size_t max_bytes = SIZE_MAX);
// The text cut to at most n bytes without splitting a UTF-8 character.
std::string odbc_cut_utf8(const std::string &s, size_t n);
// The bytes of a NUL-terminated text in a bound buffer, bounded by its size.
std::string odbc_buffer_text(const char *buf, size_t size);

// ---- calls by mode ---------------------------------------------------------

SQLRETURN odbc_alloc_stmt(odbc_conn *c);
void odbc_free_stmt(odbc_conn *c);
// Frees the statement handle (when there is one) and closes the connection.
void odbc_close(odbc_conn *c);
SQLRETURN odbc_exec_direct(SQLHSTMT h, const std::string &sql, bool ansi);
SQLRETURN odbc_prepare(SQLHSTMT h, const std::string &sql, bool ansi);
SQLRETURN odbc_close_cursor(SQLHSTMT h);
SQLRETURN odbc_num_cols(SQLHSTMT h, SQLSMALLINT *n);
SQLRETURN odbc_fetch(SQLHSTMT h);
// A result column's name (UTF-8, at most name_max bytes), SQL type and size.
SQLRETURN odbc_describe_col(SQLHSTMT h, int col, bool ansi, size_t name_max, std::string *name,
                            SQLSMALLINT *type, SQLULEN *size);
// A text of SQLGetInfo through the ANSI entry point into a buffer of 5,300
// bytes; false when the call fails.
bool odbc_info_text(SQLHDBC h, SQLUSMALLINT type, std::string *out);
