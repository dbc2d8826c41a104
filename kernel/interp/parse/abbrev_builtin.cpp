// abbrev(s, n) of the expression language: see the header.
#include "kernel/interp/parse/abbrev_builtin.h"

#include <cmath>
#include <cstring>

#include "kernel/expr/strings/str_handlers.h"
#include "kernel/expr/vm/expr_ops.h"
#include "kernel/interp/parse/varlist_parse.h"

namespace {

constexpr double MISS = 0x1p1023;
constexpr int SCRATCH = 2048;   // the scratch copy: 2,047 bytes and a NUL

strval new_text(int k, const char *t) { return strval_make(k, STRVAL_TEXT, static_cast<int64_t>(std::strlen(t)) + 1, t); }

}  // namespace

strval bif_abbrev(int k, strval s, double n)
{
    char text[SCRATCH];
    strval_copy_n(text, s, SCRATCH);
    size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') text[--len] = 0;
    const char *t = text;
    while (*t == ' ') ++t;
    if (!(n < MISS)) return new_text(k, t);
    double w = std::floor(n + 0.5);
    if (w > 2147483647.0) w = 2147483647.0;
    if (w < -2147483647.0) w = -2147483647.0;
    // The abbreviation is built in a process-wide buffer: copied at once.
    return new_text(k, ts_varname_lookup(t, static_cast<int>(w)));
}

namespace {

strval abbrev_value(int k, const strval *s, const double *n) { return bif_abbrev(k, s[0], n[0]); }

}  // namespace

void abbrev_fn_install()
{
    expr_builtin_register(OP_abbrev, h_str<1, 1, abbrev_value>);
}
