// Network, search, Java and outside data-service settings.
#include "kernel/interp/settings/settings_network.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/set_cmd_proxypw.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/path_helpers.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "platform/secret_store.h"
#include "platform/fs.h"

// Handlers for one setting word each: they read their arguments from interp.parse, check them, and
// store the value in perm_settings, proxy_prefs or settings_net. The file-local set_timeout,
// set_proxy_flag and set_proxy_text hold the shared sequence, and the public handlers pass them a
// word and the field to fill. Text arguments go through set_path_token, whatever they hold.
// Parsing runs to the end of the line before a field is touched, so a syntax error leaves the old
// value. Each handler returns 0 or an error code.
settings_network_state settings_net;

namespace {

constexpr uint8_t LEVEL_ERROR = 3;
constexpr size_t TEXT_MAX = 5286;   // longest host, user, password or path

// The path separator set: a quoted text is one token.
const char SEP_PATH[] = " \"'`;,<>()=[]{}|";

// The acknowledgement of the proxy settings, printed every time.
void ack(const char *word)
{
    set_pref_recorded_msg(word);
}

// The new limit applies to this run at once; the settings file is written only with the permanent
// option. The range test comes after the options, so a malformed option is reported before a bad
// number. 1 and 32000 are both accepted, 0 is not.
int set_timeout(const char *word, int32_t *field)
{
    int32_t n = 0;
    if (int rc = set_number(&n))
        return rc;
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    if (int rc = int_range_check(word, n, 1, 32000))
        return rc;
    *field = n;
    // Without the option the change is silent. If recording fails, its code is returned, but the
    // field set just above keeps the new value for the run.
    if (permanent) {
        if (int rc = set_record_int(word, n))
            return rc;
        set_pref_recorded_msg(word);
    }
    return 0;
}

int set_proxy_flag(const char *word, bool *field)
{
    uint8_t flag = 0;
    if (int rc = set_on_off(&interp.parse, &flag, 1))
        return rc;
    *field = flag != 0;
    ack(word);
    return 0;
}

// The text is read into a local string and copied to the field only once the rest of the line
// proves empty, so trailing words leave the old host or user in place. An empty text passes and
// clears the field.
int set_proxy_text(const char *word, std::string *field)
{
    std::string text;
    if (int rc = set_path_token(&text))
        return rc;
    if (int rc = set_rest_empty())
        return rc;
    *field = text;
    ack(word);
    return 0;
}

}  // namespace

int set_path_token(std::string *out)
{
    // SEP_PATH includes brackets, commas and both quotes, so a path holding a blank or one of
    // these has to be quoted to arrive as one token. The length is tested after the opening quote
    // is skipped, which is why the quote does not count towards TEXT_MAX.
    const char *tok = tok_next(&interp.parse, SEP_PATH);
    if (*tok == '"')
        ++tok;
    if (std::strlen(tok) > TEXT_MAX)
        return err_report(198);
    *out = tok;
    return 0;
}

int set_searchdefault()
{
    const char *tok = tok_next(&interp.parse, SET_SEP_FULL);
    int32_t v = 0;
    // The words must match exactly, with no abbreviation or capitals. The stored codes are local
    // 1, net 2 and all 3.
    if (std::strcmp(tok, "local") == 0)
        v = 1;
    else if (std::strcmp(tok, "net") == 0)
        v = 2;
    else if (std::strcmp(tok, "all") == 0)
        v = 3;
    else
        return err_found_where_expected(tok, true, "{cmd:local}, {cmd:net}, or {cmd:all}", false);
    return set_keep_value("searchdefault", &perm_settings.searchdefault, v);
}

int set_timeout1() { return set_timeout("timeout1", &perm_settings.timeout1); }
int set_timeout2() { return set_timeout("timeout2", &perm_settings.timeout2); }
int set_httpproxyauth() { return set_proxy_flag("httpproxyauth", &proxy_prefs.use_auth); }
int set_httpsendport() { return set_proxy_flag("httpsendport", &proxy_prefs.send_port); }

int set_httpproxyport()
{
    int32_t n = 0;
    if (int rc = set_number(&n))
        return rc;
    if (int rc = set_rest_empty())
        return rc;
    if (int rc = int_range_check("httpproxyport", n, 1, 32000))
        return rc;
    proxy_prefs.port = n;
    ack("httpproxyport");
    return 0;
}

int set_httpproxyhost() { return set_proxy_text("httpproxyhost", &proxy_prefs.host); }
int set_httpproxyuser() { return set_proxy_text("httpproxyuser", &proxy_prefs.user); }
// The password is never shown; it is kept between runs only in the secrets
// file, whose password field holds at most 79 bytes: a longer one is refused
// here rather than acknowledged and then lost when the preferences are saved.
int set_httpproxypw()
{
    std::string text;
    if (int rc = set_path_token(&text))
        return rc;
    if (int rc = set_rest_empty())
        return rc;
    // The size is counted in bytes, not characters, so a password with accented UTF-8 letters
    // reaches the limit sooner. On refusal the previous password stays in force.
    if (text.size() > PROXY_PW_MAX) {
        interp.output_level = LEVEL_ERROR;
        disp_text("httpproxypw may not be longer than 79 bytes");
        disp_newline();
        return 198;
    }
    proxy_prefs.password = text;
    ack("httpproxypw");
    return 0;
}

int set_haverdll()
{
    std::string path;
    if (int rc = set_path_token(&path))
        return rc;
    if (int rc = set_rest_empty())
        return rc;
    // The library is loaded from it later: a regular file, asked without
    // waiting.
    if (!plat_regular_readable(path.c_str())) {
        interp.output_level = LEVEL_ERROR;
        disp_text((path + " is not a valid path.").c_str());
        disp_newline();
        disp_text("you must specify the full path and dll name");
        disp_newline();
        // A path that fails the test also drops the library named earlier in the run, so no old
        // path stays behind the error. A syntax error above returns before this and keeps it.
        settings_net.haverdll.clear();
        return 601;
    }
    settings_net.haverdll = path;
    set_pref_recorded_msg("haverdll");
    return 0;
}

int set_haverdir()
{
    std::string path;
    if (int rc = set_path_token(&path))
        return rc;
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    char *dir = perm_settings.haverdir;
    // An empty path skips the directory test and clears the setting; with the permanent option the
    // empty value is recorded too.
    if (!path.empty()) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            interp.output_level = LEVEL_ERROR;
            disp_text((path + " is not a valid path.").c_str());
            disp_newline();
            // A failed test clears the directory for this run, while the value recorded in the
            // settings file is not touched.
            dir[0] = '\0';
            return 601;
        }
    }
    std::snprintf(dir, sizeof perm_settings.haverdir, "%s", path.c_str());
    if (permanent) {
        if (int rc = set_record("set_w", "haverdir", dir))
            return rc;
    }
    set_pref_recorded_msg("haverdir");
    return 0;
}

int set_fredkey()
{
    std::string key;
    if (int rc = set_path_token(&key))
        return rc;
    uint8_t permanent = 0;
    if (int rc = set_opt_perm(&permanent))
        return rc;
    // Blanks around a pasted key are removed before both uses, so the copy for the run and the
    // recorded one start from the same text.
    key = text_trim(key);
    std::snprintf(perm_settings.fredkey, sizeof perm_settings.fredkey, "%s", key.c_str());
    if (permanent) {
        // The key is the user's credential: it goes to the secrets file
        // (mode 0600), never to the general settings file, and is never shown.
        if (secret_set("fredkey", key) != 0) {
            interp.output_level = LEVEL_ERROR;
            disp_text("fredkey could not be recorded");
            disp_newline();
            return 603;
        }
        set_pref_recorded_msg("fredkey");
    }
    return 0;
}
