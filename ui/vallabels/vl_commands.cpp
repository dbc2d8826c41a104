// The value-label dialogs' shared texts, checks and command lines.
#include "ui/vallabels/vl_commands.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "include/korva/host/language.h"
#include "include/korva/host/quote.h"
#include "include/korva/host/session.h"

namespace {

// Turns typed values into stored codes and back, orders them for display, and builds the label
// commands as plain strings for the caller to submit. A typed value should pass vl_value_form_ok
// before vl_value_code converts it, as the conversion reports no error of its own. Only label
// texts go through the quoting helper; set names and values enter a command exactly as given.
bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool is_missing_letter(const std::string &v) { return v.size() == 2 && v[0] == '.' && v[1] >= 'a' && v[1] <= 'z'; }

}  // namespace

// A text of nothing but blanks gives an empty string, as both ends meet.
std::string vl_trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && is_space((unsigned char)s[b]))
        ++b;
    while (e > b && is_space((unsigned char)s[e - 1]))
        --e;
    return s.substr(b, e - b);
}


std::string vl_value_text(int32_t code)
{
    // A stored value is a whole 32-bit number, written with all its digits:
    // the editors put this text back into label define, where a general
    // format's 1.235e+08 for 123456789 would have defined another value.
    if (code < HOST_VALLAB_CODE_DOT) return std::to_string(code);
    // Codes from HOST_VALLAB_CODE_DOT upward are missing values. The format has a width of ten, so
    // its padding is trimmed off.
    return vl_trim(host_fmt_number(host_data_vallab_code_value(code), "%10.0g"));
}

bool vl_value_form_ok(const std::string &value)
{
    if (is_missing_letter(value))
        return true;
    if (value.empty())
        return false;
    const int kind = host_lang_number_text(value.c_str(), nullptr);
    return kind == 0 || kind == 1;
}

int32_t vl_value_code(const std::string &value)
{
    if (is_missing_letter(value))
        return HOST_VALLAB_CODE_DOT + (value[1] - 'a' + 1);
    double x = 0;
    const char *exponent = nullptr;
    if (host_lang_number_text(value.c_str(), &exponent) == 1) {
        x = host_lang_hex_number(value.c_str());
    } else {
        std::string text = value;
        // atof knows only e as the exponent letter, so 1d3 is turned into 1e3 and gives 1000. The
        // pointer refers to value, so its offset is applied to the copy.
        if (exponent)
            text[(size_t)(exponent - value.c_str())] = 'e';
        x = std::atof(text.c_str());
    }
    // The integer part, as the set stores it; what lies outside the codes
    // is no stored value.
    x = std::trunc(x);
    // Truncation comes first, so 2147483620.9 still fits. The negated test also catches a NaN,
    // which fails both comparisons.
    if (!(x >= -2147483647.0 && x <= 2147483620.0))
        return HOST_VALLAB_CODE_DOT;
    return (int32_t)x;
}

int vl_value_compare(const std::string &a, const std::string &b)
{
    auto number = [](const std::string &s) -> long long {
        if (host_lang_integer_text(s.c_str()) != 0)
            return INT_MAX;
        // strtoll sets errno on overflow but never clears it, so an old ERANGE would spoil a good
        // number.
        errno = 0;
        long long v = std::strtoll(s.c_str(), nullptr, 10);
        if (errno == ERANGE || v > INT_MAX)
            return v < 0 ? INT_MIN : INT_MAX;
        return v < INT_MIN ? INT_MIN : v;
    };
    const long long x = number(a), y = number(b);
    // Different texts can compare equal: .a and 1.5 both count as 2147483647.
    return x == y ? 0 : (x > y ? 1 : -1);
}

std::string vl_cmd_drop(const std::string &name) { return "label drop " + name; }

std::string vl_cmd_remove(const std::string &name, const std::string &value)
{
    return "label define " + name + " " + value + " \"\", modify";
}

int vl_cmd_value(const std::string &name, const std::string &value, const std::string &text, bool add,
                 std::string *out)
{
    out->clear();
    std::string quoted;
    if (int rc = host_quote_pieces(text, quoted))
        return rc;
    *out = "label define " + name + " " + value + " " + quoted + (add ? ", add" : ", modify");
    return 0;
}

int vl_cmd_define(const std::string &name, const std::vector<std::pair<std::string, std::string>> &rows,
                  bool replace, std::string *out)
{
    out->clear();
    // Built apart from *out, so a text refused in a later row leaves *out empty and not half a
    // command. Rows 0 no and 1 yes for set yn with replace give: label define yn 0 "no" 1 "yes",
    // replace.
    std::string cmd = "label define " + name, quoted;
    for (const auto &[value, text] : rows) {
        if (int rc = host_quote_pieces(text, quoted))
            return rc;
        cmd += " " + value + " " + quoted;
    }
    if (replace)
        cmd += ", replace";
    *out = cmd;
    return 0;
}

