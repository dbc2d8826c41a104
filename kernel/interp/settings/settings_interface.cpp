// Interface and output settings.
#include "kernel/interp/settings/settings_interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/kmcl/kmcl_stream.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/win_prefs.h"

settings_interface_state settings_iface;
gui_prefs_state gui_prefs;

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

int on_or_off_required() { return err_msg_arg("on or off", 26, 100); }

// "on" 1, "off" 0, anything else -1.
int on_off_word(const char *tok)
{
    if (std::strcmp(tok, "on") == 0)
        return 1;
    if (std::strcmp(tok, "off") == 0)
        return 0;
    return -1;
}

void text_line(const std::string &text)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    disp_kmcl((text + "\n").c_str());
}

// The on/off family: word, optional early store, options with
// permanently, store, record. The main frame is reached only when it
// exists, and never on the terminal host.
int set_flag_family(const char *word, uint8_t *field, bool store_early)
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int v = on_off_word(tok);
    if (v < 0)
        return on_or_off_required();
    if (store_early)
        *field = (uint8_t)v;
    return set_keep_value(word, field, v);
}

// floatwindows and floatresults: always recorded and acknowledged; the
// rest of the line is ignored.
int set_float(const char *word, uint8_t *field)
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*tok)
        return err_msg_arg("float or nofloat", 26, 100);
    int v = on_off_word(tok);
    if (v < 0)
        return on_or_off_required();
    *field = (uint8_t)v;
    if (int rc = set_record_int(word, v))
        return rc;
    set_pref_recorded_msg(word);
    return 0;
}

// A scheme name: at most 32 characters, none of the punctuation below,
// beginning with a letter or an underscore.
int scheme_name_check(const char *name)
{
    static const char punct[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
    int64_t chars = ustr_len(name, (int64_t)std::strlen(name));
    if (chars > 32)
        return err_name_msg(1, name);
    unsigned char c0 = (unsigned char)name[0];
    bool bad = !(c0 == '_' || (c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z') || c0 >= 0x80);
    for (const char *p = name; *p && !bad; ++p)
        if (std::strchr(punct, *p))
            bad = true;
    if (bad)
        return err_nothing_found_name(name);
    return 0;
}

}  // namespace

int set_more()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*tok)
        return on_or_off_required();
    int32_t value;
    int v = on_off_word(tok);
    if (v == 1) {
        value = 0;
    } else if (v == 0) {
        value = 1;
    } else {
        if (int_text_check(tok) != 0)
            return on_or_off_required();
        long long n = std::strtoll(tok, nullptr, 10);
        if (n > 30000)
            n = 30001;
        if (int rc = int_range_check("more", (int)n, 0, 30000))
            return rc;
        value = (int32_t)n;
    }
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    if (permanent && value > 1) {
        interp.output_level = LEVEL_ERROR;
        disp_text("old syntax -set more #- may not be combined with permanent option");
        disp_newline();
        return 198;
    }
    if (value != settings_iface.more) {
        settings_iface.more = value;
        interp.more = value != 1;
        if (interp.results_stream)
            interp.results_stream->more_enabled = interp.more;
    }
    if (permanent) {
        if (int rc = set_record_int("more", value))
            return rc;
        text_line("({cmd:set more} preference recorded)");
    }
    return 0;
}

int set_usecharalignment()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*tok) {
        text_line(perm_settings.usecharalignment ? "({cmd:usecharalignment} is currently on)"
                                                 : "({cmd:usecharalignment} is currently off)");
        return on_or_off_required();
    }
    interp.parse.pushed_back = 1;
    return set_flag_family("usecharalignment", &perm_settings.usecharalignment, false);
}

int set_xptheme()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int v = on_off_word(tok);
    if (v < 0)
        return on_or_off_required();
    setv.xptheme = (uint8_t)v;
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    if (!permanent)
        return err_msg_arg("permanently option", 26, 100);
    if (int rc = set_record_int("xptheme", v))
        return rc;
    text_line("({cmd:set xptheme} preference recorded; restart required to take effect)");
    return 0;
}

int set_autotabgraphs() { return set_flag_family("autotabgraphs", &perm_settings.autotabgraphs, true); }
namespace {

// The main window takes these at once, once the flag is stored (also when
// the rest of the line is then refused).
int set_window_flag(const char *word, uint8_t *field)
{
    const uint8_t was = *field;
    const int rc = set_flag_family(word, field, true);
    if (*field != was)
        host_window_flags_changed();
    return rc;
}

}  // namespace

int set_pinnable() { return set_window_flag("pinnable", &gui_prefs.pinnable); }
int set_dockable() { return set_flag_family("dockable", &gui_prefs.dockable, true); }
int set_dockingguides() { return set_window_flag("dockingguides", &gui_prefs.dockingguides); }
int set_locksplitters() { return set_window_flag("locksplitters", &gui_prefs.locksplitters); }
int set_doublebuffer() { return set_flag_family("doublebuffer", &gui_prefs.doublebuffer, true); }
int set_adobe_close() { return set_flag_family("adobe_close", &perm_settings.adobe_close, true); }
int set_adobe_newwin() { return set_flag_family("adobe_newwin", &perm_settings.adobe_newwin, true); }
int set_floatwindows() { return set_float("floatwindows", &gui_prefs.floatwindows); }
int set_floatresults() { return set_float("floatresults", &gui_prefs.floatresults); }

int set_linestyleend()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int v;
    if (std::strcmp(tok, "flat") == 0)
        v = 1;
    else if (std::strcmp(tok, "round") == 0)
        v = 0;
    else
        return err_found_where_expected(tok, true, "'flat' or 'round'", false);
    return set_keep_value("linestyleend", &perm_settings.linestyleend, v);
}

int set_consolefontlength()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int v = on_off_word(tok);
    if (v < 0)
        return on_or_off_required();
    interp.use_console_font_length = (uint8_t)v;
    return 0;
}

int set_announcements()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int v = on_off_word(tok);
    if (v < 0)
        return on_or_off_required();
    perm_settings.announcements = (uint8_t)v;
    if (int rc = set_record("Announcements", "never-show-status", v ? "false" : "true"))
        return rc;
    set_pref_recorded_msg("announcements");
    return 0;
}

int set_reventries()
{
    int32_t n = 0;
    if (int rc = set_int_arg(&n, nullptr, SET_INT_NO16))
        return rc;
    if (n < 5 || n > 32000) {
        interp.output_level = LEVEL_ERROR;
        disp_text("-set reventries- must be between 5 and 32000");
        disp_newline();
        return 198;
    }
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    perm_settings.reventries = (uint32_t)n;
    // The Review re-reads its rows at the new length. The line that runs
    // this command gets its own code when it ends, at the next prompt: the
    // code of the line before is no code of it.
    host_review_set_capacity(n);
    if (permanent) {
        if (int rc = set_record_int("reventries", n))
            return rc;
        set_pref_recorded_msg("reventries");
    }
    return 0;
}

int set_scrollbufsize()
{
    int32_t n = 0;
    if (int rc = set_number(&n))
        return rc;
    if (int rc = set_rest_empty())
        return rc;
    if (int rc = int_range_check("scrollbufsize", n, 10000, 2048000))
        return rc;
    // The size counts from the next start, so it is kept in the settings
    // file now; a file that cannot be written is said (the write error, or
    // 699 for a full disk) and the setting stays as it was.
    char text[24];
    std::snprintf(text, sizeof text, "%d", (int)n);
    if (int rc = set_record("global", "scrollbufsize", text))
        return rc;
    setv.scrollbufsize = n;
    text_line("({cmd:set scrollbufsize} will take effect the next time you launch Korva)");
    return 0;
}

int set_scheme()
{
    // A minus sign stays inside the token, so that a name holding one is
    // refused as a name rather than cut short and sought as a file.
    std::string name = tok_next(&interp.parse, SET_SEP_NUM);
    if (name.empty())
        return err_report(198);
    if (int rc = scheme_name_check(name.c_str()))
        return rc;
    // The scheme in force at start-up is built in and has no file, so that
    // setting it again (to leave a scheme chosen earlier, or one recorded
    // permanently) needs none either.
    char path[PATH_BUF_SIZE];
    if (name != "s2color" && !adopath_find(("scheme-" + name).c_str(), "scheme", 1, path) &&
        !adopath_find(name.c_str(), "scheme", 1, path)) {
        interp.output_level = LEVEL_ERROR;
        disp_text(("scheme " + name + " not found").c_str());
        disp_newline();
        return 111;
    }
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    std::snprintf(perm_settings.scheme, sizeof perm_settings.scheme, "%s", name.c_str());
    if (permanent) {
        if (int rc = set_record("set_w", "scheme", perm_settings.scheme))
            return rc;
        set_pref_recorded_msg("scheme");
    }
    return 0;
}

int set_curscm()
{
    static const char seps[] = " \"\\'`:;,={}";
    std::string text = tok_next(&interp.parse, seps);
    if (!text.empty() && text[0] == '"')
        text.erase(0, 1);
    if (text.size() > 128)
        return err_report(198);
    if (int rc = set_rest_empty())
        return rc;
    setv.curscm = text;
    return 0;
}

int set_print_copy_color(const char *word, int32_t *value)
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*tok)
        return err_report(198);
    int v = -1;
    if (std::strlen(tok) >= 4 && std::strncmp("automatic", tok, std::strlen(tok)) == 0)
        v = 0;
    else if (std::strcmp(tok, "asis") == 0)
        v = 1;
    else if (std::strcmp(tok, "gs1") == 0)
        v = 2;
    else if (std::strcmp(tok, "gs2") == 0)
        v = 3;
    else if (std::strcmp(tok, "gs3") == 0)
        v = 4;
    if (v < 0) {
        std::string msg = std::string("invalid ") + word + " value\n    " + word +
                          " may be -automatic-, -asis-, -gs1-, -gs2-, or -gs3-\n";
        interp.output_level = LEVEL_ERROR;
        disp_text(msg.c_str());
        return 198;
    }
    return set_keep_value(word, value, v);
}

int set_printcolor() { return set_print_copy_color("printcolor", &perm_settings.printcolor); }
int set_copycolor() { return set_print_copy_color("copycolor", &perm_settings.copycolor); }
