// Storage-type widths, type names and the missing-value codes of each type.
#include "kernel/data/store/dsa_types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/names.h"

int storage_type_width(storage_type t)
{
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
    for (const auto &w : words)
        if (std::strcmp(name, w.word) == 0) return w.code;
    if (std::strncmp(name, "str", 3) != 0) return 0;
    const char *num = name + 3;
    if (int_text_check(num) != 0) return 0;
    // The literal may carry leading blanks and a sign; strtol reads both.
    char *end = nullptr;
    long n = std::strtol(num, &end, 10);
    if (n < 1 || n > ST_STR_MAX) return 0;
    return static_cast<storage_type>(n);
}

const char *storage_type_name(storage_type t)
{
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

static int clamp_code(int k) { return (k < 0 || k > 26) ? 0 : k; }

double missing_double(int k)
{
    uint64_t b = MV_DOUBLE_BITS + static_cast<uint64_t>(clamp_code(k)) * MV_DOUBLE_STEP;
    double v;
    std::memcpy(&v, &b, 8);
    return v;
}

float missing_float(int k)
{
    uint32_t b = MV_FLOAT_BITS + static_cast<uint32_t>(clamp_code(k)) * MV_FLOAT_STEP;
    float v;
    std::memcpy(&v, &b, 4);
    return v;
}

int32_t missing_long(int k) { return MV_LONG + clamp_code(k); }
int16_t missing_int(int k) { return static_cast<int16_t>(MV_INT + clamp_code(k)); }
int8_t missing_byte(int k) { return static_cast<int8_t>(MV_BYTE + clamp_code(k)); }

int double_missing_code(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return static_cast<int>((b >> 40) & 0xFF);
}

// k above 26 falls back to ".".
static int missing_k(double v)
{
    int k = double_missing_code(v);
    return k > 26 ? 0 : k;
}

int32_t double_missing_to_long(double v) { return MV_LONG + missing_k(v); }
int16_t double_missing_to_int(double v) { return static_cast<int16_t>(MV_INT + missing_k(v)); }
int8_t double_missing_to_byte(double v) { return static_cast<int8_t>(MV_BYTE + missing_k(v)); }
