// set locale_ui and set locale_functions.
#include "kernel/interp/settings/set_cmd_locale.h"

#include <unicode/uloc.h>

#include <cstring>
#include <string>

#include "kernel/expr/unicode/ustr_convert.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/settings/l10n_texts.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

// The name: a comma means none; a leading double quote is skipped; at most
// 199 characters.
std::string read_name()
{
    const char *t = tok_next(&interp.parse, SET_SEP_NUM);
    if (std::strcmp(t, ",") == 0) {
        tok_push_back(&interp.parse);
        return "";
    }
    if (*t == '"')
        ++t;
    return std::string(t).substr(0, 199);
}

int invalid(const std::string &name)
{
    interp.output_level = LEVEL_ERROR;
    disp_set_style();
    // The name is typed text: shown as characters, never as markup.
    disp_kmcl("invalid locale {bf:");
    disp_text_nostyle(name.c_str());
    disp_kmcl("}\n");
    return 198;
}

// Options only; permanently with its default.
int read_perm(int dflt, uint8_t *perm)
{
    if (int rc = set_options_only())
        return rc;
    parse_ctx tok{};
    *perm = (uint8_t)opt_switch(&tok, &syntax_global, "permanently", 4, dflt);
    return opt_report_leftover(&tok, &syntax_global);
}

}  // namespace

int set_locale_valid(const char *name)
{
    const char *iso3 = uloc_getISO3Language(name);
    size_t n = iso3 ? std::strlen(iso3) : 0;
    return n > 0 && n < 80;
}

int set_locale_ui()
{
    std::string name = read_name();
    bool chose_default = false;
    if (name == "default") {
        name = uloc_getDefault();
        chose_default = true;
    }
    uint8_t perm = 0;
    if (int rc = read_perm(1, &perm))
        return rc;
    if (!set_locale_valid(name.c_str()))
        return invalid(name);
    // The locale-ready flag stays down while language and country are
    // worked out again from the new name; the text cache is emptied.
    l10n.locale_ready = false;
    l10n_locale_set(name.c_str());
    if (perm) {
        if (int rc = set_record("localization", "locale_ui", chose_default ? "" : name.c_str()))
            return rc;
        interp.output_level = LEVEL_TEXT;
        disp_set_style();
        disp_kmcl("({cmd:locale_ui} preference recorded; restart required to take effect)\n");
    }
    return 0;
}

int set_locale_functions()
{
    std::string name = read_name();
    uint8_t perm = 0;
    if (int rc = read_perm(0, &perm))
        return rc;
    for (char &c : name)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    bool chose_default = false;
    if (name == "default") {
        name = uloc_getDefault();
        chose_default = true;
    } else if (!set_locale_valid(name.c_str())) {
        return invalid(name);
    }
    if (ustr_copy_locale(name.c_str()) != 0) {
        interp.output_level = LEVEL_ERROR;
        disp_text("failed to update the function locale setting\n");
        return 198;
    }
    if (perm) {
        if (int rc = set_record("icu", "locale_functions", chose_default ? "" : name.c_str()))
            return rc;
        set_pref_recorded_msg("locale_functions");
    }
    return 0;
}
