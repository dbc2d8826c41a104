// Efficiency, library and import settings.
#include "kernel/interp/settings/settings_library.h"
#include "kernel/interp/settings/settings_hooks.h"

#include <cstring>
#include <string>

#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"

bool klib_index_stale = true;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;
constexpr size_t KAVULIBS_MAX = 32350;

// The host family the window layer records: smalldlg works only on the old
// consumer family of Windows (platform identifier 1), maxdb everywhere
// else. This host is never of that family.
constexpr int HOST_PLATFORM_ID = 2;

// A number in [low, high] with permanently; stored in field, recorded
// under "set_w"/word.
int set_numeric(const char *word, int32_t *field, int low, int high)
{
    int32_t n = 0;
    if (int rc = set_number(&n))
        return rc;
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    if (int rc = int_range_check(word, n, low, high))
        return rc;
    // The address of the field tells maxdb apart from the other settings; for those the dialog
    // hook is not asked.
    if (field == &perm_settings.maxdb && settings_dialogs_loaded()) {
        interp.output_level = LEVEL_ERROR;
        disp_text("all dialogs must be cleared before using -set maxdb-; type -discard-");
        disp_newline();
        return 110;
    }
    *field = n;
    // The field already holds the new value here, so a failed record returns its code while the
    // session keeps the change.
    if (permanent) {
        if (int rc = set_record_int(word, n))
            return rc;
        set_pref_recorded_msg(word);
    }
    return 0;
}

// One of the keywords (compared in full); the stored value is values[i].
int set_keyword(const char *word, int32_t *field, const char *const *words, const int *values, int count,
                const char *expected)
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int i = 0;
    // Ends with i equal to count when nothing matches, an empty token included; the test below
    // must therefore come before values[i] is read.
    while (i < count && std::strcmp(tok, words[i]) != 0)
        ++i;
    if (i == count)
        return err_found_where_expected(tok, true, expected, false);
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    *field = values[i];
    if (permanent) {
        if (int rc = set_record_int(word, values[i]))
            return rc;
        set_pref_recorded_msg(word);
    }
    return 0;
}

// Returns 0, so a line with a setting that has no effect here still counts as successful.
int irrelevant_note(const char *word)
{
    interp.output_level = LEVEL_TEXT;
    disp_text("(-set ");
    disp_text(word);
    disp_text("- irrelevant in this version of Korva)");
    disp_newline();
    return 0;
}

}  // namespace

// This value lives in ado.adosize, while the other numeric settings here are fields of
// perm_settings.
int set_adosize() { return set_numeric("adosize", &ado.adosize, 10, 10000); }
int set_maxiter() { return set_numeric("maxiter", &perm_settings.maxiter, 0, 16000); }
int set_kavucache() { return set_numeric("kavucache", &perm_settings.kavucache, 10, 5000); }

int set_maxdb()
{
    if (HOST_PLATFORM_ID == 1)
        return irrelevant_note("maxdb");
    return set_numeric("maxdb", &perm_settings.maxdb, 5, 500);
}

int set_odbcdriver()
{
    // words and values are paired by position, so "unicode" at index 1 stores 2. A new keyword
    // needs an entry in both arrays and a higher count in the call.
    static const char *const words[] = {"ansi", "unicode", "default"};
    static const int values[] = {1, 2, 3};
    return set_keyword("odbcdriver", &perm_settings.odbcdriver, words, values, 3,
                       "{cmd:unicode}, {cmd:ansi}, or {cmd:default}");
}

int set_importcase()
{
    // The codes start at 0 here, so 0 means "preserve" and not an unset value.
    static const char *const words[] = {"preserve", "lower", "upper", "cmddefault"};
    static const int values[] = {0, 1, 2, 3};
    return set_keyword("importcase", &perm_settings.importcase, words, values, 4,
                       "{cmd:preserve}, {cmd:lower}, {cmd:upper} or {cmd:cmddefault}");
}

int set_kavulibs()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    if (*tok != '"')
        return err_report(198);
    // Takes its own copy without the leading quote, because the next tok_next call refills
    // interp.parse.token.
    std::string text = tok + 1;
    tok_next(&interp.parse, SET_SEP_FULL);
    // Anything after the quoted list is refused, so this setting takes no permanently option.
    if (interp.parse.token[0] != '\0')
        return err_report(198);
    text = text_trim(text);
    // The length is measured after trimming, and the limit itself is refused: 32349 bytes is the
    // longest list kept.
    if (text.size() >= KAVULIBS_MAX)
        return err_report(198);
    // An empty or all-blank list asks for a rebuild through the hook and does not assign
    // setv.kavulibs here; without the hook the call just returns 0.
    if (text.empty())
        return settings_kavu_library_index();
    setv.kavulibs = text;
    return 0;
}

int set_smalldlg()
{
    // HOST_PLATFORM_ID is 2, so the note is given before the argument is read, whatever it says.
    if (HOST_PLATFORM_ID != 1)
        return irrelevant_note("smalldlg");
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*tok)
        return err_msg_arg("on or off", 26, 100);
    uint8_t flag;
    if (std::strcmp(tok, "on") == 0)
        flag = 1;
    else if (std::strcmp(tok, "off") == 0)
        flag = 0;
    else
        return err_found_where_expected(tok, true, "on or off", false);
    return set_keep_value("smalldlg", &perm_settings.smalldlg, flag);
}
