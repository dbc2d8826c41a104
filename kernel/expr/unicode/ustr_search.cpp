// Unicode built-ins: search, replacement and ICU regular expressions.
// Positions count UTF-16 code units (a character above U+FFFF counts two).
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cmath>

#include "kernel/expr/strings/str_classic.h"
#include "kernel/expr/unicode/uni_layer.h"
#include "kernel/expr/unicode/ustr_funcs.h"

namespace {

// Literal search, replacement and regular expressions run in the uni_ layer on the bytes of the
// values, and the results become numbers or new values here. The regular expression members share
// state: bif_ustrregexm leaves its pattern, text and match in uni.matcher, and bif_ustrregexs
// reads a group from whatever that matcher holds at the time. A group therefore has to be fetched
// after the match it belongs to and before the matcher is used again.
constexpr double MISS = 0x1p1023;

int32_t len32(strval s) { return static_cast<int32_t>(strval_length(s)); }

strval from_layer(int k, strval s, char *b, int32_t n)
{
    if (!b) return str_empty(k, strval_type(s));
    strval r = ustr_layer_result(k, s, b, n, false);
    delete[] b;
    return r;
}

uint32_t regex_flags(double noc) { return noc != 0 ? UNI_REGEX_NOCASE : 0; }

strval regex_replace(int k, strval s, strval re, strval repl, double noc, int all)
{
    int32_t n = -1;
    char *b = uni_regex_replace(strval_data(s), len32(s), strval_data(re), len32(re), strval_data(repl), len32(repl), all,
                                noc != 0, &n);
    return from_layer(k, s, b, n);
}

}  // namespace

double bif_ustrpos(strval s1, strval s2, double n)
{
    const int32_t at = uni_find(strval_data(s1), len32(s1), ustr_int_arg(n), strval_data(s2), len32(s2), 1);
    // A negative answer from the layer becomes 0, the value for not found.
    return at < 0 ? 0 : at;
}

double bif_ustrrpos(strval s1, strval s2, double n)
{
    const int32_t at = uni_find(strval_data(s1), len32(s1), ustr_int_arg(n), strval_data(s2), len32(s2), 2);
    return at < 0 ? 0 : at;
}

strval bif_ustrreplace(int k, strval s1, strval s2, strval s3, double n)
{
    // A missing n replaces all occurrences, and the count is then passed as 0 rather than as the
    // 2147483647 that the number rule would give.
    const int all = n < MISS ? 0 : 1;
    int32_t len = -1;
    char *b = uni_subinstr(strval_data(s1), len32(s1), strval_data(s2), len32(s2), strval_data(s3), len32(s3), all,
                           all ? 0 : ustr_int_arg(n), &len);
    return from_layer(k, s1, b, len);
}

double bif_ustrregexm(strval s, strval re, double noc)
{
    // The order matters: the pattern must be compiled before the text is set, and both must be
    // done before find. Failure of either of the first two gives -1.
    if (uni_regex_compile(strval_data(re), len32(re), regex_flags(noc)) != 0) return -1;
    if (uni_regex_set_text(strval_data(s), len32(s)) != 0) return -1;
    UErrorCode err = U_ZERO_ERROR;
    const bool found = uni.matcher->find(0, err) && U_SUCCESS(err);
    return found ? 1 : 0;
}

strval bif_ustrregexrf(int k, strval s, strval re, strval repl, double noc)
{
    return regex_replace(k, s, re, repl, noc, 0);
}

strval bif_ustrregexra(int k, strval s, strval re, strval repl, double noc)
{
    return regex_replace(k, s, re, repl, noc, 1);
}

strval bif_ustrregexs(int k, double n)
{
    // The range is checked first because converting a double outside the 32-bit range is undefined
    // in C++. Missing and out-of-range values become INT32_MIN, which the next line rejects; -0.5
    // truncates to 0, the whole match.
    const int32_t g = (n < MISS && n > -2147483649.0 && n < 2147483648.0) ? static_cast<int32_t>(std::trunc(n)) : INT32_MIN;
    if (!uni.matcher || g < 0) return strval_take(k);
    UErrorCode err = U_ZERO_ERROR;
    icu::UnicodeString u = uni.matcher->group(g, err);
    // ICU reports an error when there is no current match or the pattern has no such group, and
    // both give the empty string.
    if (U_FAILURE(err)) return strval_take(k);
    int32_t len = -1;
    char *b = uni_to_utf8(u, &len);
    return from_layer(k, nullptr, b, len);
}
