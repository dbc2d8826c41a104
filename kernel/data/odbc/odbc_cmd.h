// The odbc command: the front end that binds the driver manager, makes the
// environment and connection handles and runs one subcommand; the common
// connection steps; the tests that tell which kind of driver answers.
#pragma once
#include <string>

#include "kernel/data/odbc/odbc_api.h"

// The separator set with which the subcommand word and the words of the
// odbc subcommands are read.
extern const char ODBC_SEP[];

// The data source checks before a connection: need_given (exec, sqlfile)
// wants dsn() or connectionstring() in this command; otherwise a data
// source name remembered from an earlier command serves. 0, or 198 after
// the message.
int odbc_check_source(bool gave_dsn, bool gave_conn, bool need_given);

// The connection text for the parameters: the connection text as given
// (";" added when it lacks one) or "DSN=" with the data source name, then
// "UID=" and "PWD=" while the text stays below 10,559 bytes. Values that
// hold ";", "=", "{" or "}" are put in braces with "}" doubled.
std::string odbc_connection_text(const odbc_conn_params &p);

// Fills user and password from the remembered ones when the command gave
// none, and remembers those it gave for the same connection.
void odbc_take_credentials(odbc_conn_params *p);

// Connects hdbc with the connection text (SQLDriverConnect or its wide
// form, with no parent window and the completion of the parameters) and
// allocates the statement handle; 0, or 682 after the diagnostics with the
// connection closed. The texts holding the password are wiped afterwards.
int odbc_open(odbc_conn *c, const std::string &text);
// The two halves of odbc_open: the connection (0, or 682 after the
// diagnostics with the connection closed) and the statement handle (0, or
// 682 after the diagnostics with the handle freed and the connection
// closed).
int odbc_driver_connect(odbc_conn *c, const std::string &text);
int odbc_open_stmt(odbc_conn *c);
// A value of a connection text: in braces with "}" doubled when it holds
// ";", "=", "{" or "}".
std::string odbc_conn_value(const std::string &v);
// odbc_take_credentials, odbc_connection_text and odbc_open.
int odbc_connect(odbc_conn *c);

// The driver-kind tests (SQLGetInfo through the ANSI entry point).
bool odbc_is_dbase_excel(const odbc_conn &c);
bool odbc_is_access(const odbc_conn &c);
bool odbc_is_sqlserver(const odbc_conn &c);
bool odbc_is_oracle_db2(const odbc_conn &c);
bool odbc_is_monetdb(const odbc_conn &c);

// A word read with ODBC_SEP at the parse position, its leading quote
// removed; quoted is set for a quoted word.
std::string odbc_next_word(bool *quoted = nullptr);
