// Column buffer records: one per bound or fetched result column of odbc
// load and of the result listings of odbc exec and odbc sqlfile, held in a
// column table whose entry 0 stays unused (so one table serves at most
// 2,047 columns). A record owns its text or binary buffer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/data/odbc/odbc_api.h"

// What a record holds.
enum odbc_buffer_kind : int32_t {
    ODBC_KIND_INT = 1,        // 32-bit integer
    ODBC_KIND_SBIG = 2,       // signed 64-bit integer
    ODBC_KIND_UBIG = 3,       // unsigned 64-bit integer
    ODBC_KIND_DOUBLE = 4,
    ODBC_KIND_TEXT = 5,       // text buffer
    ODBC_KIND_UNSUPPORTED = 6,
    ODBC_KIND_TIMESTAMP = 7,
    ODBC_KIND_TIME = 8,
    ODBC_KIND_DATE = 9,
    ODBC_KIND_LONG = 10,      // long text or binary buffer
};

struct odbc_column_buffer {
    SQLLEN indicator = 0;     // byte length of the value, or SQL_NULL_DATA
    int32_t kind = 0;
    int32_t column = 0;       // 1-based result column
    SQLSMALLINT c_type = 0;   // C type bound or fetched as (the listings: the SQL type)
    SQLINTEGER int_value = 0;
    double double_value = 0;
    SQLBIGINT sbig_value = 0;
    SQLUBIGINT ubig_value = 0;
    std::vector<char> data;   // the text or binary buffer
    std::string name;         // the column name, UTF-8 (listings)
    DATE_STRUCT date{};
    TIME_STRUCT time{};
    TIMESTAMP_STRUCT timestamp{};
};

using odbc_record_ptr = std::unique_ptr<odbc_column_buffer>;

// 2,048 entries, all empty, index 0 unused; false when out of memory.
bool odbc_column_table_new(std::vector<odbc_record_ptr> *table);
// A record of kind 1 for column with the C type; null when out of memory.
odbc_record_ptr odbc_int_buffer_new(int column, SQLSMALLINT c_type);
// A record of kind 5 whose buffer holds length characters (bytes in ANSI
// mode, UTF-16 units otherwise; at least one); null when out of memory.
odbc_record_ptr odbc_text_buffer_new(int column, SQLSMALLINT c_type, size_t length, bool ansi);
// Moves the records down to close the gaps, in order: entry k (from 1)
// then serves the k-th kept column. Returns the number of records.
int odbc_column_table_compact(std::vector<odbc_record_ptr> *table);
