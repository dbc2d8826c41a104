// Start-up reading of the permanent settings.
#include "kernel/interp/settings/startup_prefs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/flow/ado_autoload.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/settings/settings_interface.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/win_prefs.h"
#include "platform/secret_store.h"

perm_settings_state perm_settings;

namespace {

// The rule for a number: a stored numeric text replaces the value.
template <class T> void number(const char *name, T &target)
{
    std::vector<char> buf(5287);
    if (!winpref_get("set_w", name, nullptr, buf.data(), (int)buf.size()))
        return;
    if (num_text_check(buf.data(), nullptr) != 0)
        return;
    target = (T)num_text_integer(buf.data());
}

// A flag whose set handler records the word on or off (fvlabel): the word
// as well as a number.
void on_off_flag(const char *name, uint8_t &target)
{
    char buf[8];
    if (winpref_get("set_w", name, nullptr, buf, (int)sizeof buf)) {
        if (std::strcmp(buf, "on") == 0) {
            target = 1;
            return;
        }
        if (std::strcmp(buf, "off") == 0) {
            target = 0;
            return;
        }
    }
    number(name, target);
}

template <size_t N> void text(const char *name, char (&field)[N], const char *dflt)
{
    winpref_get("set_w", name, dflt, field, (int)N);
}

bool u64(const char *name, unsigned long long &out)
{
    char buf[64];
    if (!winpref_get("set_w", name, nullptr, buf, sizeof buf))
        return false;
    return std::sscanf(buf, "%llu", &out) == 1;
}

// The FRED key is a credential: it lives in the secrets file. A key left in
// the general settings file by an older build is moved there at once and
// removed from the settings file; when it cannot be moved it stays unused.
void fredkey_load(perm_settings_state &p)
{
    std::string key;
    if (secret_get("fredkey", key) != 0) {
        std::vector<char> buf(5287);
        if (!winpref_get("set_w", "fredkey", nullptr, buf.data(), (int)buf.size()))
            return;
        key = buf.data();
        if (secret_set("fredkey", key) != 0)
            return;
        winpref_delete("set_w", "fredkey");
    }
    std::snprintf(p.fredkey, sizeof p.fredkey, "%s", key.c_str());
}

}  // namespace

void prefs_load_early()
{
    perm_settings_state &p = perm_settings;
    // The ado-file cache reads its own limit.
    number("adosize", ado.adosize);
    number("kavucache", p.kavucache);
    number("kavufavor", p.kavufavor);
    number("kavustrict", p.kavustrict);
    number("kavukofirst", p.kavukofirst);
    // The file layer reads its own settings.
    number("checksum", file_layer.checksum);
    number("moveunlink", file_layer.moveunlink);
    // A recorded decimal point goes straight to the number formatter.
    number("dp", numfmt.dp_comma);
    numfmt.dp_comma = numfmt.dp_comma ? 1 : 0;
    number("logtype", p.logtype);
    number("maxiter", p.maxiter);
    // "more" holds what set more stores (0 on, 1 off, or an old pause
    // value); the Results stream pauses whenever it is not 1.
    number("more", settings_iface.more);
    interp.more = settings_iface.more != 1;
    number("netdebug", interp.netdebug);
    number("fastscroll", p.fastscroll);
    number("maxdb", p.maxdb);
    number("mapsymbols", interp.mapsymbols);
    number("printcolor", p.printcolor);
    number("copycolor", p.copycolor);
    number("rmsg", interp.rmsg);
    number("reventries", p.reventries);
    // The Review pane, when there is one, re-reads its rows at that length.
    host_review_set_capacity(p.reventries > 2147483647u ? 2147483647 : (int)p.reventries);
    number("result_refresh_rate", p.result_refresh_rate);
    char ann[5300];
    winpref_get("Announcements", "never-show-status", "", ann, sizeof ann);
    p.announcements = std::strcmp(ann, "true") == 0 ? 0 : 1;
    number("autotabgraphs", p.autotabgraphs);
    number("linestyleend", p.linestyleend);
    number("emftype", p.emftype);
    number("adobe_close", p.adobe_close);
    number("adobe_newwin", p.adobe_newwin);
    number("searchdefault", p.searchdefault);
    number("varabbrev", interp.varabbrev);
    number("emptycells", p.emptycells);
    text("showbaselevels", p.showbaselevels, "");
    text("showemptycells", p.showemptycells, "");
    text("showomitted", p.showomitted, "");
    text("lstretch", p.lstretch, "");
    number("fvwrap", p.fvwrap);
    number("fvwrapon", p.fvwrapon);
    number("fvtrack", p.fvtrack);
    on_off_flag("fvlabel", p.fvlabel);
    text("cformat", p.cformat, "");
    text("pformat", p.pformat, "");
    text("sformat", p.sformat, "");
    number("timeout1", p.timeout1);
    number("timeout2", p.timeout2);
    number("traceindent", p.traceindent);
    number("traceexpand", interp.traceexpand);
    number("tracenumber", p.tracenumber);
    number("tracesep", p.tracesep);
    number("type", p.type);
    if (p.type != -10 && p.type != -9)
        p.type = -9;
    text("haverdir", p.haverdir, "");
    fredkey_load(p);
    number("update_query", p.update_query);
    number("update_interval", p.update_interval);
    number("update_prompt", p.update_prompt);
    number("odbcdriver", p.odbcdriver);
    number("importcase", p.importcase);
    text("scheme", p.scheme, "s2color");
    number("usecharalignment", p.usecharalignment);
}

void prefs_load_settings()
{
    perm_settings_state &p = perm_settings;
    char buf[129];
    double level = 0;
    winpref_get("set_w", "cilevel", "95", buf, sizeof buf);
    if (level_parse(&level, buf, false) == 0) {
        p.cilevel = level;
        mac_store("S_level", buf);
    }
    winpref_get("set_w", "credlevel", "95", buf, sizeof buf);
    if (clevel_parse(&level, buf, false) == 0)
        p.credlevel = level;
    dsa_store *s = dsa_sys.cur;
    if (!s)
        return;
    // Refusals are silent here, a stored niceness out of range included:
    // the store's messages are off meanwhile.
    int noisy = s->noisy;
    dsa_set_noisy(s, 0);
    if (!p.niceness_once) {
        int32_t nice = -1;
        number("niceness", nice);
        if (nice != -1)
            dsa_set_niceness(s, (uint64_t)nice);
    }
    unsigned long long v = 0;
    // A segment size the store refuses ends the memory settings here.
    bool refused = !p.segmentsize_once && u64("segmentsize", v) && v != 0 &&
                   dsa_set_segment_size(v) == 913;
    if (!refused) {
        // A stored 1 means "not set".
        if (!p.max_memory_once && u64("max_memory", v) && v != 1)
            dsa_set_memory_max(s, v);
        if (!p.min_memory_once && u64("min_memory", v) && v != 1)
            dsa_set_memory_min(s, v);
    }
    dsa_set_noisy(s, noisy);
}
