// Builders of the SQL texts of odbc insert and odbc load.
#include "kernel/data/odbc/odbc_sql_build.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/data/odbc/odbc_cmd.h"

// Turns names, column descriptions and values into SQL text; the functions keep no state and only
// return strings. Names are split out of the as() text and matched to variables by position, and
// the CREATE TABLE and INSERT builders then join them in the order of the column vector. The
// builders paste table names, column names and values exactly as given, so quoting or checking has
// to happen before the call, with the literal and name helpers further down.
std::vector<std::string> odbc_split_names(const std::string &text)
{
    std::vector<std::string> out;
    std::string word;
    for (char ch : text) {
        // strchr also matches the terminating NUL, so a NUL byte in the text separates words too.
        if (std::strchr(ODBC_SEP, ch)) {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

std::vector<std::string> odbc_column_names(const std::vector<std::string> &as_names,
                                           const std::vector<std::string> &var_names)
{
    std::vector<std::string> out;
    // The result has one name per variable: as() names a, b with variables x, y, z give a, b, z.
    for (size_t i = 0; i < var_names.size(); ++i) out.push_back(i < as_names.size() ? as_names[i] : var_names[i]);
    return out;
}

std::string odbc_sql_coltype(storage_type type, bool binary, const odbc_driver_kinds &k, bool ansi)
{
    // The generic type first; each driver kind after it overrides.
    std::string t;
    switch (type) {
    case ST_DOUBLE:
        t = "FLOAT(53)";
        if (k.dbase_excel) t = "REAL";
        // Repeats the generic type so that these kinds win over dbase_excel when both flags are
        // set; access, tested last, wins over all.
        if (k.sqlserver || k.oracle_db2) t = "FLOAT(53)";
        if (k.access) t = "DOUBLE";
        return t;
    case ST_FLOAT:
        return "FLOAT";
    case ST_LONG:
    case ST_INT:
        return "INTEGER";
    case ST_BYTE:
        return "SMALLINT";
    default:
        break;
    }
    if (type == ST_STRL) {
        if (binary) {
            t = "BLOB";
            if (k.sqlserver) t = "VARBINARY(MAX)";
            if (k.oracle_db2) t = "BLOB";
            if (k.access) t = "LONGBINARY";
        } else {
            t = "TEXT";
            if (k.sqlserver) t = "VARCHAR(MAX)";
            if (k.oracle_db2) t = "CLOB";
            if (k.access) t = ansi ? "LONGTEXT" : "LONGBINARY";
        }
        return t;
    }
    // For the remaining types the storage type number is itself the string width, so 20 gives
    // VARCHAR(20). The binary flag plays no part here.
    t = "VARCHAR(" + std::to_string(type) + ")";
    if (k.access && ansi) t = "LONGTEXT";
    return t;
}

std::string odbc_sql_create(const std::string &table, const std::vector<odbc_insert_column> &cols,
                            const odbc_driver_kinds &kinds, bool ansi)
{
    std::string s = "CREATE TABLE " + table + " (";
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) s += ", ";
        s += cols[i].name + " " + odbc_sql_coltype(cols[i].type, cols[i].binary, kinds, ansi);
    }
    return s + ")";
}

std::string odbc_sql_delete(const std::string &table) { return "DELETE FROM " + table; }

std::string odbc_sql_collist(const std::vector<odbc_insert_column> &cols)
{
    std::string s;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) s += ", ";
        s += cols[i].name;
    }
    return s;
}

std::string odbc_sql_insert(const std::string &table, const std::vector<odbc_insert_column> &cols,
                            const std::vector<std::string> &values)
{
    // The column list and the values are joined independently and their counts are not compared,
    // so the caller must pass one value per column.
    std::string s = "INSERT INTO " + table + " (" + odbc_sql_collist(cols) + ") VALUES (";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) s += ", ";
        s += values[i];
    }
    return s + ")";
}

std::string odbc_sql_number(double x, bool quoted)
{
    // The longest text fits: a sign, 309 digits, the point, 20 decimals and the NUL make 332
    // bytes.
    char buf[400];
    // 0.5 becomes 0.5 followed by nineteen zeros and reads back equal. 1e-25 becomes all zeros,
    // reads back as 0 and so takes the 17-digit form, which may carry an exponent.
    std::snprintf(buf, sizeof buf, "%20.20f", x);
    // Twenty decimals lose a value below 1e-20 or one with more digits
    // there: such a value goes with all the digits it needs.
    if (std::strtod(buf, nullptr) != x) std::snprintf(buf, sizeof buf, "%.17g", x);
    std::string s = buf;
    return quoted ? "'" + s + "'" : s;
}

std::string odbc_sql_integer(long x, bool quoted)
{
    const std::string s = std::to_string(x);
    return quoted ? "'" + s + "'" : s;
}

std::string odbc_sql_string(const std::string &text)
{
    std::string s = "'";
    for (char ch : text) {
        s += ch;
        // O'Brien becomes 'O''Brien'; other characters, backslashes included, are copied
        // unchanged.
        if (ch == '\'') s += '\'';
    }
    return s + "'";
}

bool odbc_bare_name_ok(const std::string &name) { return name.find_first_of(";\r\n", 0) == std::string::npos; }

std::string odbc_quoted_name(const std::string &name)
{
    std::string s = "\"";
    for (char ch : name) {
        s += ch;
        // Doubling keeps an inner quote from ending the identifier: a"b becomes "a""b".
        if (ch == '"') s += '"';
    }
    return s + "\"";
}
