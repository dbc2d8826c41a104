// The reference tables of the expression builder: the operators, built-in
// functions, subscripts, parameter forms and c() values it lists, and the
// notes on stored estimation results it shows beside their values. Each
// table is one text file of the base resource folder ("exp_NAME.tbl"),
// found along the ado-path and read at its first use; a line is three
// fields separated by tabs, and lines that begin with "#" are comments.
#pragma once
#include <string>
#include <vector>

// One row of an operator, function, subscript, parameter or c() table.
struct exp_ref_row {
    std::string list_name;    // shown in the item list (may end in a blank)
    std::string templ;        // inserted, and shown before the description
    std::string description;
};

// One row of a stored-result note table.
struct exp_result_doc_row {
    std::string command;      // e(cmd), or a heading that matches only itself
    std::string name;         // the result's name
    std::string description;
};

enum exp_ref_table_id : int {
    EXP_TBL_PARAMETERS = 0,
    EXP_TBL_ARITHMETIC,
    EXP_TBL_LOGICAL,
    EXP_TBL_RELATIONAL,
    EXP_TBL_STRING_OPS,
    EXP_TBL_TIMESERIES,
    EXP_TBL_DATE,
    EXP_TBL_MATH,
    EXP_TBL_MATRIX,
    EXP_TBL_PROGRAMMING,
    EXP_TBL_RANDOM,
    EXP_TBL_TIMESPAN,
    EXP_TBL_DIST_FIRST,                       // the twenty distributions, Beta first
    EXP_TBL_DIST_LAST = EXP_TBL_DIST_FIRST + 19,
    EXP_TBL_STRING,
    EXP_TBL_TRIG,
    EXP_TBL_SUBSCRIPTS,
    EXP_TBL_C_FIRST,                          // the seventeen c() tables
    EXP_TBL_C_LAST = EXP_TBL_C_FIRST + 16,
    EXP_TBL_COUNT
};

enum exp_doc_table_id : int {
    EXP_DOC_ESCALARS = 0,
    EXP_DOC_EMACROS = 1,
    EXP_DOC_EMATRICES = 2,
};

// The file name of a table ("exp_date.tbl" ...); null outside the range.
const char *exp_ref_table_file(int id);
const char *exp_doc_table_file(int id);

// The rows of a table, read at first use; empty when the file cannot be
// found or read (a row missing a field, or with an empty list name or
// template, ends the table, as does the end of the file).
const std::vector<exp_ref_row> &exp_ref_table(int id);
const std::vector<exp_result_doc_row> &exp_doc_table(int id);

// The description of the first row whose command and result name both
// equal the texts exactly; null when none.
const char *exp_doc_lookup(int id, const char *command, const char *name);

// Forgets the tables read, so that the next use reads the files again
// (after the ado-path changed, and in tests).
void exp_ref_tables_reset();

// Parses the text of a table file into rows (exposed for tests).
std::vector<exp_ref_row> exp_ref_parse(const std::string &text);
std::vector<exp_result_doc_row> exp_doc_parse(const std::string &text);
