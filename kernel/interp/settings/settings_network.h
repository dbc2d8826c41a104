// Network, search, Java and outside data-service settings. searchdefault,
// the time limits, haverdir and fredkey live in perm_settings
// (kernel/interp/settings/startup_prefs.h), the proxy values in proxy_prefs
// (kernel/winhost/window/win_shell.h), the Java values only in the settings file
// (section "java"); haverdll is kept here for the run.
#pragma once
#include <cstdint>
#include <string>

struct settings_network_state {
    std::string haverdll;   // full path of the vendor's database library, not saved
};
extern settings_network_state settings_net;


int set_searchdefault();
int set_timeout1();
int set_timeout2();
int set_httpproxyauth();
int set_httpproxyport();
int set_httpproxyhost();
int set_httpproxyuser();
int set_httpproxypw();
int set_httpsendport();

int set_haverdll();
int set_haverdir();
int set_fredkey();

// The next token of a path setting (a quoted text is one token), its
// leading quote skipped. 0, or 198 when it is longer than 5,286 bytes.
int set_path_token(std::string *out);
