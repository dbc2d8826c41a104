// The odbc subcommands, each run by the front end with the command's
// handles (environment and connection made, statement handle empty) and,
// where it takes one, a work buffer of the interpreter's buffer stack.
#pragma once
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/data/odbc/odbc_api.h"

struct parse_ctx;
struct syntax_ctx;

int odbc_list(odbc_conn *c);
int odbc_query(odbc_conn *c);
int odbc_describe(odbc_conn *c);
int odbc_insert(odbc_conn *c, char *work);
int odbc_load(odbc_conn *c, char *work);
int odbc_exec(odbc_conn *c, char *work);
int odbc_sqlfile(odbc_conn *c, char *work);
int odbc_setauth();

// Reads dsn() into the remembered data source name when given, empties the
// connection text and reads connectionstring() into it. 0, or 9710 when no
// work buffer was free for the lookups.
int odbc_source_options(parse_ctx *tok, syntax_ctx *sx, bool *gave_dsn, bool *gave_conn);

// Parses the rest of the command line with the standard syntax, options
// only, into the global context; 0 or the parser's code.
int odbc_parse_options();
