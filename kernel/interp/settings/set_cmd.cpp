// The set command's shared conventions and argument readers: the options
// permanently and once, the "preference recorded" line, the frozen-setting
// paragraph, the integer, number and on/off readers, the generic recordable
// on/off setting, and the single settings that need nothing more.
#include "kernel/interp/settings/set_cmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/proxy_prefs.h"

// Reads the arguments of set commands, checks them and stores the values, with helpers that other
// setting handlers share. A handler takes its words from interp.parse with tok_next, then has the
// rest of that line parsed, after which opt_switch finds the options in syntax_global. The value
// is stored once the words and options it reads have passed, and recording under "set_w" follows.
// A non-zero code from a step is passed straight up.
set_shared_state set_shared;

// Tokens end at these characters, so with the numeric set "-5" arrives as one token, while the
// full set splits off the sign.
const char SET_SEP_FULL[] = " \\\"'`~:;,<>/?!@|#$%^&*()-+=[]{}";
const char SET_SEP_NUM[] = " \\\"'`~:;,<>/?!@|#$%^&*()=[]{}";

namespace {

// Values for interp.output_level, set just before text is shown. The threshold of set_output is
// measured against them: after `set output inform` (2) a level 1 line such as "preference
// recorded" is hidden, and a level 3 error still shows.
constexpr uint8_t LEVEL_TEXT = 1;
constexpr uint8_t LEVEL_ERROR = 3;

// "'<token>' found where integer expected" as one line; 198.
int found_integer(const char *token)
{
    char buf[PARSE_TOKEN_SIZE + 64];
    std::snprintf(buf, sizeof buf, err_msg_entry(65), token, "integer");
    err_print(buf);
    return 198;
}

// Parses the rest of the line with the element settings given.
int parse_rest(bool options)
{
    // The global syntax context has to be ready before the parse, since the callers look their
    // options up in it afterwards.
    if (int rc = syntax_ctx_ensure(&syntax_global))
        return rc;
    return syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED, options ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED);
}

// "on" or "off" exactly into flag; the messages of a missing or wrong word.
int read_on_off(parse_ctx *ctx, uint8_t *flag)
{
    const char *t = tok_next(ctx, SET_SEP_FULL);
    if (!*t)
        return err_msg_arg("on or off", 26, 100);
    if (std::strcmp(t, "on") == 0)
        *flag = 1;
    else if (std::strcmp(t, "off") == 0)
        *flag = 0;
    else
        return err_found_where_expected(t, true, "on or off", false);
    return 0;
}

}  // namespace

// ---- conventions ----

int set_rest_empty() { return parse_rest(false); }
int set_options_only() { return parse_rest(true); }

int set_opt_perm_once(uint8_t *permanent, uint8_t *once)
{
    if (int rc = set_options_only())
        return rc;
    // The lookups and the leftover check share this zeroed scratch context. Each known option must
    // be looked up before opt_report_leftover runs, or it would be reported as left over.
    parse_ctx tok{};
    int p = opt_switch(&tok, &syntax_global, "permanently", 4, 0);
    int o = opt_switch(&tok, &syntax_global, "once", 4, 0);
    if (p && o) {
        err_print_kmcl("options {bf:permanent} and {bf:once} may not be combined\n");
        return 198;
    }
    // The outputs are written after this last check, so the caller's variables keep their values
    // on an error.
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    *permanent = (uint8_t)p;
    *once = (uint8_t)o;
    return 0;
}

int set_opt_perm(uint8_t *permanent)
{
    if (int rc = set_options_only())
        return rc;
    parse_ctx tok{};
    int p = opt_switch(&tok, &syntax_global, "permanently", 4, 0);
    if (int rc = opt_report_leftover(&tok, &syntax_global))
        return rc;
    *permanent = (uint8_t)p;
    return 0;
}

void set_pref_recorded_msg(const char *word)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    std::string s = "({cmd:set ";
    s += word;
    s += "} preference recorded)\n";
    disp_kmcl(s.c_str());
}

int setting_frozen_msg(const char *word)
{
    err_report(791);
    std::string s = "{p 4 4 2}\nYou requested that\n{bf:";
    s += word;
    s += "}\nnot be resettable.  You did this\nby specifying {bf:set} with the {bf:once}\noption.\n{p_end}\n";
    err_print_kmcl(s);
    return 791;
}

int set_record(const char *section, const char *name, const char *text)
{
    return winpref_record(section, name, text);
}

int set_record_int(const char *word, int value)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d", value);
    return set_record("set_w", word, buf);
}

// ---- readers ----

int set_int_arg(int32_t *value, int32_t *result16, int flags)
{
    // *value is filled before the rest of the line, the sign and the 16-bit range are checked, so
    // a caller must look at the return code before using it.
    const char *t = tok_next(&interp.parse, SET_SEP_NUM);
    if (!*t)
        return err_report(198);
    if (int_text_check(t) != 0)
        return found_integer(t);
    long long v = std::strtoll(t, nullptr, 10);
    // strtoll stops at the limits of long long for longer digit strings, so this test catches them
    // as well: 99999999999999999999 is refused just like 2147483648.
    if (v > INT32_MAX || v < INT32_MIN)
        return found_integer(t);
    *value = (int32_t)v;
    if (flags & SET_INT_LAST)
        if (int rc = set_rest_empty())
            return rc;
    // With flags 0 both -3 and 0 give 198 and 5 passes. SET_INT_NEGATIVE lets -3 through but still
    // refuses 0, which needs SET_INT_ZERO.
    if ((v < 0 && !(flags & SET_INT_NEGATIVE)) || (v == 0 && !(flags & SET_INT_ZERO)))
        return err_report(198);
    if (!result16)
        return 0;
    if (!(flags & SET_INT_NO16) && (v < -32768 || v > 32766))
        return err_report(1000);
    *result16 = (int32_t)v;
    return 0;
}

int set_number(int32_t *value)
{
    const char *t = tok_next(&interp.parse, SET_SEP_NUM);
    if (!*t)
        return err_found_where_expected(nullptr, true, "number", false);
    if (int_text_check(t) != 0)
        return err_found_where_expected(t, true, "number", false);
    long long v = std::strtoll(t, nullptr, 10);
    if (v > INT32_MAX || v < INT32_MIN)
        return err_found_where_expected(t, true, "number", false);
    *value = (int32_t)v;
    return 0;
}

int set_on_off(parse_ctx *ctx, uint8_t *flag, uint8_t only)
{
    uint8_t v = 0;
    if (int rc = read_on_off(ctx, &v))
        return rc;
    if (only)
        if (int rc = set_rest_empty())
            return rc;
    *flag = v;
    return 0;
}

int set_flag_permanent(const char *word, uint8_t *flag)
{
    uint8_t v = 0;
    if (int rc = read_on_off(&interp.parse, &v))
        return rc;
    return set_keep_value(word, flag, v);
}

int set_flag_recorded(const char *word, uint8_t *flag)
{
    uint8_t v = 0;
    if (int rc = read_on_off(&interp.parse, &v))
        return rc;
    *flag = v;
    // The flag already has its new value here, so when recording fails the setting still holds for
    // this run although an error code is returned.
    if (int rc = set_record_int(word, v))
        return rc;
    set_pref_recorded_msg(word);
    return 0;
}

// ---- single settings ----

int set_update_interval()
{
    int32_t v = 0;
    if (int rc = set_number(&v))
        return rc;
    if (int rc = int_range_check("update_interval", v, 0, 100))
        return rc;
    perm_settings.update_interval = v;
    if (int rc = set_record_int("update_interval", v))
        return rc;
    set_pref_recorded_msg("update_interval");
    return 0;
}

int set_blockshell()
{
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*t)
        return err_msg_arg("on", 26, 100);
    if (std::strcmp(t, "on") != 0)
        return err_found_where_expected(t, true, "on", false);
    if (int rc = set_rest_empty())
        return rc;
    // One way only: nothing lowers the flag until the program ends.
    ksettings.blockshell = 1;
    return 0;
}

int set_expr_revar()
{
    // A depth of zero counts as interactive use and gives 101 before the argument is read.
    if (interp.do_depth <= 0) {
        interp.output_level = LEVEL_ERROR;
        if (interp.err_kmcl_header)
            disp_kmcl_header();
        err_print_kmcl("{err}{bf}set expr_revar{sf} not allowed;\n"
                 "interactive use of {bf}set expr_revar{sf} is not allowed\n");
        return 101;
    }
    return set_on_off(&interp.parse, &set_shared.expr_revar, 1);
}

int set_kavufavor()
{
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    uint8_t v;
    if (std::strcmp(t, "space") == 0)
        v = 0;
    else if (std::strcmp(t, "speed") == 0)
        v = 1;
    else
        return err_report(198);
    return set_keep_value("kavufavor", &perm_settings.kavufavor, v);
}

int set_output()
{
    const char *t = tok_next(&interp.parse, SET_SEP_FULL);
    if (!*t)
        return err_report(198);
    char word[8];
    // Copied because parsing the rest of the line goes on in the same context. The 7 characters
    // that fit are enough: the longest word has 6, so "informed" becomes "informe", whose length
    // fails each test below.
    std::snprintf(word, sizeof word, "%s", t);
    if (int rc = set_rest_empty())
        return rc;
    // The words may be cut down to one letter: "p" gives level 0, "inf" 2 and "err" 3.
    size_t n = std::strlen(word);
    // The threshold is the display primitives' quiet level: text below it
    // is not shown.
    if (n >= 1 && std::strncmp(word, "proc", n) == 0 && n <= 4)
        interp.quiet_level = 0;
    else if (n >= 1 && n <= 6 && std::strncmp(word, "inform", n) == 0)
        interp.quiet_level = 2;
    else if (n >= 1 && n <= 5 && std::strncmp(word, "error", n) == 0)
        interp.quiet_level = 3;
    else
        return err_msg_arg(word, 25, 101);
    return 0;
}

int set_httpproxy()
{
    uint8_t v = 0;
    if (int rc = read_on_off(&interp.parse, &v))
        return rc;
    if (v) {
        if (int rc = set_options_only())
            return rc;
        parse_ctx tok{};
        // With no host stored yet init defaults to on, so a plain `set httpproxy on` tries the
        // environment too; a stored host is replaced only when init is typed.
        int init = opt_switch(&tok, &syntax_global, "init", 4, proxy_prefs.host.empty() ? 1 : 0);
        if (int rc = opt_report_leftover(&tok, &syntax_global))
            return rc;
        if (init) {
            // The operating system's proxy setting: on Linux the http_proxy
            // environment variable ("host:port", with or without a scheme).
            const char *env = std::getenv("http_proxy");
            if (!env) env = std::getenv("HTTP_PROXY");
            if (env) {
                std::string s = env;
                size_t scheme = s.find("://");
                if (scheme != std::string::npos) s = s.substr(scheme + 3);
                while (!s.empty() && s.back() == '/') s.pop_back();
                size_t colon = s.find(':');
                // A port `set httpproxyport` would refuse is not taken either.
                const long port = colon != std::string::npos ? std::strtol(s.c_str() + colon + 1, nullptr, 10) : 0;
                // strtol would take "8080/x" as 8080, so int_text_check looks at the whole text
                // behind the colon. Without a colon, or with a port such as 40000, host and port
                // stay as they were.
                if (colon != std::string::npos && colon <= 5286 &&
                    int_text_check(s.substr(colon + 1).c_str()) == 0 && port >= 1 && port <= 32000) {
                    proxy_prefs.host = s.substr(0, colon);
                    proxy_prefs.port = (int32_t)port;
                    interp.output_level = LEVEL_TEXT;
                    disp_text("(httpproxyhost and port obtained from operating system)\n");
                }
            }
        }
    }
    // Follows the on/off word alone, whether or not a host was found above.
    proxy_prefs.use_proxy = v != 0;
    set_pref_recorded_msg("httpproxy");
    return 0;
}
