#include "kernel/winhost/window/win_prefs_save.h"

#include <cstdio>
#include <string>

#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "kernel/interp/settings/set_cmd_proxypw.h"

win_prefs_hooks win_prefs_host;

bool win_save_network()
{
    const proxy_prefs_state &p = proxy_prefs;
    winpref_set("Network", "usehttpproxy", p.use_proxy ? "yes" : "no");
    winpref_set("Network", "usehttpproxyauth", p.use_auth ? "yes" : "no");
    winpref_set("Network", "httpsendport", p.send_port ? "yes" : "no");
    char port[16];
    std::snprintf(port, sizeof port, "%d", p.port);
    winpref_set("Network", "httpproxyport", port);
    winpref_set("Network", "httpproxyhost", p.host.c_str());
    winpref_set("Network", "httpproxyuser", p.user.c_str());
    // The settings file holds only a reference to the password; without a
    // stored form the previous value stays.
    std::string stored;
    if (proxy_pw_encode(stored) != 0)
        return false;
    winpref_set("Network", "httpproxypw", stored.c_str());
    return true;
}

bool prefs_save_all()
{
    const bool window_layer = win_prefs_host.save_placement != nullptr;
    bool ok = true;
    winpref_batch_begin();
    if (window_layer) {
        // A minimised main window is saved too, placed by its normal
        // rectangle, so that nothing of the session's preferences is lost.
        winpref_set("Overall", "Prefsave", "yes");
        win_prefs_host.save_placement();
        if (win_prefs_host.save_fonts)
            win_prefs_host.save_fonts();
    }
    prefs_translators_save();
    if (window_layer) {
        if (win_prefs_host.save_text_windows)
            win_prefs_host.save_text_windows();
        ok = win_save_network();
    }
    winpref_batch_end();
    return ok;
}
