// The HTTP proxy preferences, read from section "Network".
#include "kernel/interp/settings/proxy_prefs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/set_cmd_proxypw.h"

proxy_prefs_state proxy_prefs;

namespace {

std::string pref_text(const char *name, const char *dflt, int size)
{
    std::vector<char> buf((size_t)size);
    winpref_get("Network", name, dflt, buf.data(), size);
    return buf.data();
}

}  // namespace

void proxy_settings()
{
    proxy_prefs.use_proxy = pref_text("usehttpproxy", "no", 10) == "yes";
    // The documented default port of a proxy is 8080. A stored port that
    // `set httpproxyport` would refuse (a hand-edited file) is not used:
    // the connection would go to no port a proxy can have.
    proxy_prefs.port = std::atoi(pref_text("httpproxyport", "8080", 7).c_str());
    if (proxy_prefs.port < 1 || proxy_prefs.port > 32000)
        proxy_prefs.port = 8080;
    proxy_prefs.host = pref_text("httpproxyhost", "", 5287);
    proxy_prefs.use_auth = pref_text("usehttpproxyauth", "no", 10) == "yes";
    proxy_prefs.user = pref_text("httpproxyuser", "", 5287);
    if (proxy_pw_decode(pref_text("httpproxypw", "", 65536).c_str()) != 0)
        proxy_prefs.password.clear();
    proxy_prefs.send_port = pref_text("httpsendport", "no", 10) == "yes";
}
