// The HTTP proxy values of section "Network": read from the settings file
// at start-up (proxy_settings), written by the set handlers, read by c(),
// query and the network clients.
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
