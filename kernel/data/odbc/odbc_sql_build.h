// The SQL texts odbc insert sends: CREATE TABLE with the column types each
// kind of driver takes, DELETE FROM, the INSERT with parameter markers and
// the literal values of the statement-per-row form.
#pragma once
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"

// The driver kinds that change the column types.
struct odbc_driver_kinds {
    bool dbase_excel = false;
    bool sqlserver = false;
    bool oracle_db2 = false;
    bool access = false;
};

// One variable to send: its number, storage type, column name, and for a
// strL variable whether a value in the range is binary.
struct odbc_insert_column {
    int var = 0;
    storage_type type = 0;
    std::string name;
    bool binary = false;
};

// The words of an as() text: runs of characters between blanks and the
// punctuation of the command's separator set.
std::vector<std::string> odbc_split_names(const std::string &text);
// The column names: the as() names in order, then the variables' own names
// for the variables beyond them (extra names are dropped).
std::vector<std::string> odbc_column_names(const std::vector<std::string> &as_names,
                                           const std::vector<std::string> &var_names);

// The column type of a variable for the driver kind (ansi: the mode).
std::string odbc_sql_coltype(storage_type type, bool binary, const odbc_driver_kinds &kinds, bool ansi);
std::string odbc_sql_create(const std::string &table, const std::vector<odbc_insert_column> &cols,
                            const odbc_driver_kinds &kinds, bool ansi);
std::string odbc_sql_delete(const std::string &table);
std::string odbc_sql_collist(const std::vector<odbc_insert_column> &cols);
// "INSERT INTO table (columns) VALUES (markers)" with the given marker
// texts (one "?" each for the parameterised form).
std::string odbc_sql_insert(const std::string &table, const std::vector<odbc_insert_column> &cols,
                            const std::vector<std::string> &values);

// Literals of the statement-per-row form: a number with twenty decimals,
// or with 17 significant digits when that text would not read back as the
// same double; a whole number; a text between single quotes with single
// quotes doubled.
std::string odbc_sql_number(double x, bool quoted);
std::string odbc_sql_integer(long x, bool quoted);
std::string odbc_sql_string(const std::string &text);

// A table name pasted into SQL as the user gave it: false when it holds a
// ";", a NUL or a line end, which would end or split the statement.
bool odbc_bare_name_ok(const std::string &name);
// A table name as a quoted identifier: between double quotes, with a double
// quote inside written twice.
std::string odbc_quoted_name(const std::string &name);
