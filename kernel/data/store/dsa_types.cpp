// Storage-type widths and type names.
#include "kernel/data/store/dsa_types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/names.h"

// Translates storage-type codes to record widths and names, and names back to codes. Old numeric
// codes share width and name with the current ones, but a name gives only the current code:
// ST_OLD_INT becomes "int", which reads back as ST_INT.
int storage_type_width(storage_type t)
{
    // A string's code is its width, so str10 takes 10 bytes.
    if (t >= 1 && t <= ST_STR_MAX) return t;
    switch (t) {
    case ST_STRL:
    case ST_FILEPOS:
    case ST_DOUBLE:
    case ST_OLD_DOUBLE: return 8;
    case ST_FLOAT:
    case ST_LONG:
    case ST_OLD_FLOAT:
    case ST_OLD_LONG: return 4;
    case ST_INT:
    case ST_OLD_INT: return 2;
    case ST_BYTE:
    case ST_OLD_BYTE: return 1;
    default: return 0;
    }
}

storage_type storage_type_code(const char *name)
{
    if (!name) return 0;
    static const struct { const char *word; storage_type code; } words[] = {
        {"float", ST_FLOAT}, {"double", ST_DOUBLE}, {"int", ST_INT},
        {"long", ST_LONG},   {"byte", ST_BYTE},     {"strL", ST_STRL},
    };
    // "strL" has to match here, before the "str" prefix test treats its "L" as a number.
    for (const auto &w : words)
        if (std::strcmp(name, w.word) == 0) return w.code;
    if (std::strncmp(name, "str", 3) != 0) return 0;
    const char *num = name + 3;
    if (int_text_check(num) != 0) return 0;
    // The literal may carry leading blanks and a sign; strtol reads both.
    char *end = nullptr;
    long n = std::strtol(num, &end, 10);
    // Checked before narrowing to 16 bits, where 65537 would turn into 1.
    if (n < 1 || n > ST_STR_MAX) return 0;
    return static_cast<storage_type>(n);
}

const char *storage_type_name(storage_type t)
{
    // The next str# call overwrites this text, so copy it to keep it.
    static char buf[16];
    switch (t) {
    case ST_DOUBLE: case ST_OLD_DOUBLE: return "double";
    case ST_FLOAT: case ST_OLD_FLOAT: return "float";
    case ST_LONG: case ST_OLD_LONG: return "long";
    case ST_INT: case ST_OLD_INT: return "int";
    case ST_BYTE: case ST_OLD_BYTE: return "byte";
    case ST_STRL: case ST_FILEPOS: return "strL";
    default:
        std::snprintf(buf, sizeof buf, "str%d", static_cast<int>(t));
        return buf;
    }
}
