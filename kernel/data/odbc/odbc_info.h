// __ODBC_INFO, the object through which the odbc commands hand their lists
// and the last driver message to dialogs and programs: a global instance
// of the built-in class odbc__info. Its members are ODBC_ERR_MSG (the last
// driver message), DS, DSDESC and DSLABEL (odbc list), TABLE (odbc query),
// VARIABLES and VARLABELS (odbc describe); a member that is missing is
// added when a subcommand fills it. A class-system failure on these paths
// is reported with its standard message and does not change what the
// command returns.
#pragma once
#include <string>

struct cls_item;

// Makes sure __ODBC_INFO exists (the front end, before every subcommand).
void odbc_info_ensure();
// Sets the string member ODBC_ERR_MSG, adding it when missing.
void odbc_info_set_message(const std::string &text);
// The array member name emptied (added when missing) before a subcommand
// adds its elements; null when it cannot be had.
cls_item *odbc_info_reset(const char *name);
// Appends a text to an array member, or sets element i (from 0).
void odbc_info_push(cls_item *array, const std::string &text);
void odbc_info_set(cls_item *array, int i, const std::string &text);
