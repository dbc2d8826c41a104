// Dialog-language arguments as text.
#include "kernel/dialogs/dlg_arg_text.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/data/store/char_store.h"
#include "kernel/interp/parse/char_name.h"
#include "kernel/dialogs/dlg_find_object.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/interp/settings/l10n_texts.h"

namespace {

// Blank, quotes, colon, semicolon, comma, equals sign and braces.
constexpr char SEP_NAME[] = " \"'`:;,={}";
constexpr int KIND_MAX = 128;
constexpr int SRET_MACRO_KIND = 30;
constexpr double DLG_MISSING = 0x1p1023;   // the system missing value "."

bool resources_loaded = false;

char *put(char *out, const char *text)
{
    std::snprintf(out, DLG_TEXT_SIZE, "%s", text ? text : "");
    return out;
}

// A token with its opening quote removed.
const char *unquoted(const char *token)
{
    if (token[0] == '`' && token[1] == '"')
        return token + 2;
    return token[0] == '"' ? token + 1 : token;
}

char *result_reference(const char *text, char *out)
{
    const char *close = std::strchr(text + 2, ')');
    const std::string name(text + 2, close ? (size_t)(close - text - 2) : std::strlen(text + 2));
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
        while (*tok_next(&count, SEP_NAME))
            ++words;
    }
    std::string kind = "dlg";
    if (words >= 2) {
        kind = tok_next(pc, SEP_NAME);
        if (kind.size() > (size_t)KIND_MAX)
            kind.resize(KIND_MAX);
    }
    const std::string key = unquoted(tok_next(pc, " "));
    // The interface texts along the ado-path are read once, before the
    // first lookup, so that the first lookup already finds them.
    if (!resources_loaded) {
        resources_loaded = true;
        ui_resources_load();
    }
    l10n_text(kind.c_str(), key.c_str(), out, DLG_TEXT_SIZE);
    return out;
}

}  // namespace

bool dlg_is_result_ref(const char *text)
{
    const size_t n = text ? std::strlen(text) : 0;
    return n >= 4 && std::strchr("cers", text[0]) && text[1] == '(' && text[n - 1] == ')';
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
    const std::string first = tok_next(&pc, SEP_NAME);
    if (first == "resource")
        return resource_text(&pc, out);
    if (first == "global") {
        const std::string name = tok_next(&pc, TOK_SEP_COMMAND);
        return put(out, name.empty() ? "" : mac_value(name.c_str()));
    }
    if (first == "char") {
        char owner[CHAR_NAME_FIELD], name[CHAR_NAME_FIELD];
        if (char_parse_name(&pc, owner, name, 0, 0) == 0)
            char_get_copy(owner, name, out, DLG_TEXT_SIZE);
        return out;
    }
    if (first == "class") {
        // A double member gives its value, a string member its text.
        cls_item *it = cls_follow_quiet(dlg_find_object(tok_next(&pc, SEP_NAME)));
        if (cls_kind_of(it) == CLS_DOUBLE) {
            const double x = cls_get_double(it);
            if (x < DLG_MISSING)
                std::snprintf(out, DLG_TEXT_SIZE, "%g", x);
        } else if (cls_kind_of(it) == CLS_STRING) {
            put(out, cls_get_string(it));
        }
        return out;
    }
    if (first == "literal")
        return put(out, unquoted(tok_next(&pc, TOK_SEP_COMMAND)));
    return put(out, text);
}
