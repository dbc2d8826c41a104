// __ODBC_INFO, the object through which the odbc commands hand their lists
// and the last driver message to dialogs and programs. It is a global
// instance of the class odbc__info once the class programming system is
// built; until then it is this kernel record with the same seven members,
// which cannot be missing or of the wrong kind.
#pragma once
#include <string>
#include <vector>

struct odbc_info_record {
    bool exists = false;
    std::string ODBC_ERR_MSG;                        // the last driver message
    std::vector<std::string> DS, DSDESC, DSLABEL;   // odbc list
    std::vector<std::string> TABLE;                 // odbc query
    std::vector<std::string> VARIABLES, VARLABELS;  // odbc describe
};
extern odbc_info_record odbc_info;

// Makes sure __ODBC_INFO exists (the front end, before every subcommand).
void odbc_info_ensure();
// Sets the string member ODBC_ERR_MSG.
void odbc_info_set_message(const std::string &text);
// Empties an array member before a subcommand adds its elements.
void odbc_info_reset(std::vector<std::string> *member);
