// Signed integer texts with thousands separators, right-justified.
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/interp/utilities.h"
#include "kernel/output/numfmt.h"

// The magnitude with a separator between groups of three digits: "," or,
// under the decimal-comma setting, ".".
static std::string grouped(uint64_t v)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(v));
    char sep = numfmt.dp_comma ? '.' : ',';
    std::string out;
    size_t len = std::strlen(digits);
    for (size_t i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

char *int_text_signed_rjust(char *dst, int width, int64_t value)
{
    if (width > 80) width = 80;
    uint64_t mag = value < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string s = (value < 0 ? "-" : "") + grouped(mag);
    int pad = width - static_cast<int>(s.size());
    std::snprintf(dst, 81, "%*s%s", pad > 0 ? pad : 0, "", s.c_str());
    return dst;
}
