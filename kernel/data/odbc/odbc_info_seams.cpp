// The kernel record that stands for the class instance __ODBC_INFO.
#include "kernel/data/odbc/odbc_info_seams.h"

odbc_info_record odbc_info;

void odbc_info_ensure() { odbc_info.exists = true; }

void odbc_info_set_message(const std::string &text)
{
    odbc_info_ensure();
    odbc_info.ODBC_ERR_MSG = text;
}

void odbc_info_reset(std::vector<std::string> *member) { member->clear(); }
