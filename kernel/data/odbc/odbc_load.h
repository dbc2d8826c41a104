// odbc load inside: the options record, the type mapping and the column
// and row routines that turn a result set into the dataset.
#pragma once
#include <string>
#include <vector>

#include "kernel/data/store/dsa_types.h"
#include "kernel/data/odbc/odbc_api.h"
#include "kernel/data/odbc/odbc_columns.h"

struct odbc_load_options {
    std::string varlist;          // the extvarlist as typed
    std::string rest;             // the line from the extvarlist's stop word on
    bool has_varlist = false;
    bool has_if_in = false;
    bool clear_or_replace = false;
    bool lowercase = false, noquote = false, sqlshow = false, datestring = false, allstring = false,
         bigintasdouble = false;
    bool long_data = false;       // a long column: every value is read with SQLGetData
    bool read_long = false;       // every text and binary value is read in pieces (long-data mode)
    std::string cut_var;          // the variable whose value did not fit its bound buffer
};

// odbc_load_result's answer when a value came longer than the column size
// the driver reported, so that its bound buffer held only part of it; the
// load is then to be read again in long-data mode. Never a return code.
constexpr int ODBC_LOAD_VALUE_CUT = -1;

// Text and binary columns whose reported size is 0 or above this are read
// in pieces (long-data mode) rather than into a buffer of that size.
constexpr SQLULEN ODBC_BOUND_SIZE_MAX = 65536;

// The C type to fetch a column of the SQL type as and the storage type of
// its variable (0: not supported); size may be lowered to 2,045.
storage_type odbc_column_type(SQLSMALLINT sql_type, SQLSMALLINT *c_type, SQLULEN *size,
                              const odbc_load_options &o);

// After the statement ran: the long-data scan, the variables, the second
// parse of if and in, and the fetch loop. 0 or a return code; the
// statement handle is left for the caller to free.
int odbc_load_result(odbc_conn *c, odbc_load_options *o);
