// The SQL statement splitter of odbc sqlfile: fed whole or in two pieces
// cut anywhere, it must give the same statements, lose or add no byte, and
// end every statement it returns at a ";".
#include <string>
#include <vector>

#include "kernel/data/odbc/odbc_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    odbc_sql_splitter whole;
    std::vector<std::string> a;
    whole.feed(text, size, &a);
    const size_t cut = size ? data[0] % (size + 1) : 0;
    odbc_sql_splitter parts;
    std::vector<std::string> b;
    parts.feed(text, cut, &b);
    parts.feed(text + cut, size - cut, &b);
    if (a != b || whole.rest() != parts.rest()) __builtin_trap();
    std::string joined;
    for (const std::string &s : a) {
        if (s.empty() || s.back() != ';') __builtin_trap();
        joined += s;
    }
    joined += whole.rest();
    if (joined != std::string(text, size)) __builtin_trap();
    odbc_sql_is_empty(whole.rest());
    return 0;
}
