// Dialog-language arguments as text and as numbers.
#include "kernel/dialogs/dlg_arg_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/dialogs/actions/dlg_debug.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/missing_values.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/char_name.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/programs/cls/cls_item.h"

const char DLG_SEP_SIGNED[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";

namespace {

// The separators of an object path for a numeric argument: dotted paths
// and subscripts stay whole.
constexpr char SEP_PATH[] = " \\\"'`:;,={}";
constexpr int KIND_MAX = 128;
constexpr uint8_t QUIET_CAPTURE = 5;   // the quiet level of capture: nothing shows
constexpr int SRET_MACRO_KIND = 30;
constexpr double DLG_MISSING = 0x1p1023;   // the system missing value "."

bool resources_loaded = false;

char *put(char *out, const char *text)
{
    std::snprintf(out, DLG_TEXT_SIZE, "%s", text ? text : "");
    return out;
}

// The name of a result reference: from the third character up to the
// first ")" (or the end).
std::string result_name(const char *text)
{
    const char *close = std::strchr(text + 2, ')');
    return std::string(text + 2, close ? (size_t)(close - text - 2) : std::strlen(text + 2));
}

char *result_reference(const char *text, char *out)
{
    const std::string name = result_name(text);
    out[0] = '\0';
    switch (text[0]) {
    case 'c':
        creturn_value_text(name.c_str(), out, DLG_TEXT_SIZE);
        return out;
    case 'e':
        eret_lookup(name.c_str());
        break;
    case 'r':
        ret_lookup(name.c_str());
        break;
    default:
        result_lookup_kinds(name.c_str(), -2, SRET_MACRO_KIND, -2);
        break;
    }
    result_found_text(out, DLG_TEXT_SIZE);
    return out;
}

char *resource_text(parse_ctx *pc, char *out)
{
    // The words after "resource": a kind only when two or more follow.
    int words = 0;
    {
        parse_ctx count = *pc;
        while (*tok_next(&count, DLG_SEP_NAME))
            ++words;
    }
    std::string kind = "dlg";
    if (words >= 2) {
        kind = tok_next(pc, DLG_SEP_NAME);
        if (kind.size() > (size_t)KIND_MAX)
            kind.resize(KIND_MAX);
    }
    const std::string key = dlg_unquoted(tok_next(pc, " "));
    // The interface texts along the ado-path are read once, before the
    // first lookup, so that the first lookup already finds them.
    if (!resources_loaded) {
        resources_loaded = true;
        ui_resources_load();
    }
    l10n_text(kind.c_str(), key.c_str(), out, DLG_TEXT_SIZE);
    return out;
}

// "class name": a double member's value in "%g" (nothing while missing),
// a string member's text, nothing for anything else.
char *class_text(const char *name, char *out)
{
    out[0] = '\0';
    cls_item *it = cls_follow_quiet(dlg_find_object(name));
    if (cls_kind_of(it) == CLS_DOUBLE) {
        const double x = cls_get_double(it);
        if (x < DLG_MISSING)
            std::snprintf(out, DLG_TEXT_SIZE, "%g", x);
    } else if (cls_kind_of(it) == CLS_STRING) {
        put(out, cls_get_string(it));
    }
    return out;
}

// "char owner[name]": the characteristic's text, nothing when there is
// none. A name that does not parse gives nothing too; its message is held
// back, since an argument is evaluated without failing.
char *char_text(parse_ctx *pc, char *out)
{
    out[0] = '\0';
    char owner[CHAR_NAME_FIELD], name[CHAR_NAME_FIELD];
    const uint8_t quiet = interp.quiet_level;
    interp.quiet_level = QUIET_CAPTURE;
    const int rc = char_parse_name(pc, owner, name, 0, 0);
    interp.quiet_level = quiet;
    if (rc == 0)
        char_get_copy(owner, name, out, DLG_TEXT_SIZE);
    return out;
}

// A macro's value: a name beginning with "_" is a local of the current
// program level, any other a global.
char *macro_text(const char *name, char *out)
{
    out[0] = '\0';
    if (name && *name)
        mac_fetch(name, out, DLG_TEXT_SIZE);
    return out;
}

const char *skip_blanks(const char *p)
{
    while (p && *p == ' ')
        ++p;
    return p;
}

// True when text reads as a number (decimal or hexadecimal form, "." or
// ".a" to ".z"); the number in *x.
bool reads_as_number(const char *text, double *x)
{
    return text && *text && !num_text_to_double_opt(text, x, true);
}

}  // namespace

bool dlg_int32_text(const char *text, int32_t *out)
{
    if (!text || !*text || int_text_check(text) != 0)
        return false;
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (errno || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = (int32_t)v;
    return true;
}

bool dlg_is_result_ref(const char *text)
{
    const size_t n = text ? std::strlen(text) : 0;
    return n >= 4 && std::strchr("cers", text[0]) && text[1] == '(' && text[n - 1] == ')';
}

const char *dlg_unquoted(const char *token)
{
    if (!token)
        return "";
    if (token[0] == '`' && token[1] == '"')
        return token + 2;
    return token[0] == '"' ? token + 1 : token;
}

char *dlg_arg_text(const char *text, char *out)
{
    out[0] = '\0';
    if (!text)
        return out;
    if (dlg_is_result_ref(text))
        return result_reference(text, out);
    std::string copy = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, copy.data());
    const std::string first = tok_next(&pc, DLG_SEP_NAME);
    if (first == "resource")
        return resource_text(&pc, out);
    if (first == "global")
        return macro_text(tok_next(&pc, DLG_SEP_FULL), out);
    if (first == "char")
        return char_text(&pc, out);
    if (first == "class")
        return class_text(tok_next(&pc, DLG_SEP_NAME), out);
    if (first == "literal")
        return put(out, dlg_unquoted(tok_next(&pc, DLG_SEP_FULL)));
    return put(out, text);
}

void dlg_arg_value(const char *fallback, char *out)
{
    out[0] = '\0';
    parse_ctx *pc = &interp.parse;
    const char *rest = skip_blanks(pc->position);
    if (!pc->pushed_back && dlg_is_result_ref(rest)) {
        result_reference(rest, out);
        return;
    }
    const std::string first = tok_next(pc, DLG_SEP_FULL);
    if (first == "global") {
        macro_text(tok_next(pc, DLG_SEP_FULL), out);
        return;
    }
    if (first == "char") {
        char_text(pc, out);
        return;
    }
    if (first == "class") {
        class_text(tok_next(pc, DLG_SEP_NAME), out);
        return;
    }
    if (first == "literal") {
        put(out, dlg_unquoted(tok_next(pc, DLG_SEP_FULL)));
        return;
    }
    put(out, dlg_unquoted(fallback));
}

char *dlg_quote_args(char *out)
{
    out[0] = '\0';
    size_t len = 0;
    char value[DLG_TEXT_SIZE];
    for (;;) {
        const char *tok = tok_next(&interp.parse, DLG_SEP_FULL);
        if (!*tok)
            break;
        const std::string word = dlg_unquoted(tok);
        dlg_arg_text(word.c_str(), value);
        const size_t n = std::strlen(value);
        // A word that would not fit is left out; a shorter one later may.
        if (len + 6 + n >= (size_t)DLG_TEXT_SIZE)
            continue;
        if (len)
            out[len++] = ' ';
        out[len++] = '`';
        out[len++] = '"';
        std::memcpy(out + len, value, n);
        len += n;
        out[len++] = '"';
        out[len++] = '\'';
        out[len] = '\0';
    }
    return out;
}

char *dlg_format_string(char *out)
{
    char list[DLG_TEXT_SIZE];
    dlg_quote_args(list);
    if (!loc_format_args(out, DLG_TEXT_SIZE, list) && interp.debug)
        disp_text("Error getting formatted string\n");
    return out;
}

double dlg_arg_double(char *text_out)
{
    text_out[0] = '\0';
    const double missing = DLG_MISSING;
    parse_ctx *pc = &interp.parse;
    const char *rest = skip_blanks(pc->position);
    // A stored result: the letter, "(", the name up to ")"; the position
    // stays where it is.
    if (!pc->pushed_back && rest && rest[0] && rest[1] == '(') {
        const std::string name = result_name(rest);
        double x = missing;
        switch (rest[0]) {
        case 'c': {
            char buf[DLG_TEXT_SIZE];
            if (creturn_value(name.c_str(), buf, (int)sizeof buf, &x) != CRETURN_NUMBER)
                x = missing;
            break;
        }
        case 'e':
            if (eret_lookup(name.c_str()) == RESULT_NUMERIC)
                x = result_found_value();
            break;
        case 'r':
            if (ret_lookup(name.c_str()) == RESULT_NUMERIC)
                x = result_found_value();
            break;
        case 's':
            // s() holds texts only: no numeric scalar is ever found there.
            if (result_lookup_kinds(name.c_str(), -2, SRET_MACRO_KIND, -2) == RESULT_NUMERIC)
                x = result_found_value();
            break;
        default:
            break;
        }
        return x;
    }
    const std::string first = tok_next(pc, DLG_SEP_FULL);
    double x = missing;
    if (first == "global") {
        macro_text(tok_next(pc, DLG_SEP_FULL), text_out);
        if (!reads_as_number(text_out, &x)) {
            text_out[0] = '\0';
            return missing;
        }
        return x;
    }
    if (first == "class") {
        cls_item *it = cls_follow_quiet(dlg_find_object(tok_next(pc, SEP_PATH)));
        if (cls_kind_of(it) == CLS_DOUBLE) {
            x = cls_get_double(it);
            if (x < missing)
                std::snprintf(text_out, DLG_TEXT_SIZE, "%g", x);
            return x;
        }
        if (cls_kind_of(it) == CLS_STRING) {
            put(text_out, cls_get_string(it));
            if (!reads_as_number(text_out, &x)) {
                text_out[0] = '\0';
                return missing;
            }
            return x;
        }
        return missing;
    }
    if (first != "literal" && pc->token_start) {
        // Read again, a signed number staying one token.
        pc->position = pc->token_start;
        pc->pushed_back = 0;
    }
    const char *tok = tok_next(pc, DLG_SEP_SIGNED);
    if (!reads_as_number(tok, &x))
        return missing;
    put(text_out, tok);
    return x;
}

double dlg_eval_double_saved(const char *text, char *text_out)
{
    parse_save saved;
    parse_ctx_save(&interp.parse, &saved);
    std::string copy = text ? text : "";
    parse_ctx_point(&interp.parse, copy.data());
    const double x = dlg_arg_double(text_out);
    parse_ctx_restore(&interp.parse, &saved);
    return x;
}
