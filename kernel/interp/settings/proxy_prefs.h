// The HTTP proxy preferences: the values of section "Network" that the
// network commands and the Java bridge use, set from the preferences at
// start-up and by set.
#pragma once
#include <cstdint>
#include <string>

struct proxy_prefs_state {
    bool use_proxy = false;      // "usehttpproxy" is exactly "yes"
    int32_t port = 8080;         // "httpproxyport"
    std::string host;            // "httpproxyhost"
    bool use_auth = false;       // "usehttpproxyauth" is exactly "yes"
    std::string user;            // "httpproxyuser"
    std::string password;        // the password in use (decoded); never shown
    bool send_port = false;      // "httpsendport" is exactly "yes"
};

extern proxy_prefs_state proxy_prefs;

// Reads the seven proxy values of section "Network".
void proxy_settings();
// The stored proxy password is read by proxy_pw_decode
// (kernel/interp/settings/set_cmd_proxypw.h).
