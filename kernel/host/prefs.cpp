// The desktop's entries to the settings its windows keep.
#include "include/korva/host/prefs.h"

#include "kernel/graphics/translators/tr_settings.h"
#include "kernel/interp/core/win_prefs.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/gui_prefs.h"
#include "kernel/interp/settings/proxy_prefs.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/output/text/utf8_text.h"
#include "kernel/winhost/window/win_prefs_save.h"

// Connects the windows to settings that live in two places: values in kernel globals, which take
// effect in memory, and kept texts reached through winpref_get and winpref_set. Several setters
// change only the global, so keeping the value is a separate step. host_pref_set_compact_varlist
// and host_pref_reset_window_settings change both, and the two must stay in agreement.
win_prefs_hooks &host_pref_save_hooks() { return win_prefs_host; }

char *host_pref_get(const char *section, const char *name, const char *dflt, char *out, int size)
{
    return winpref_get(section, name, dflt, out, size);
}

bool host_pref_set(const char *section, const char *name, const char *text) { return winpref_set(section, name, text); }

const std::string &host_pref_active_set() { return winpref.active_set; }

int32_t host_pref_scrollback() { return setv.scrollbufsize; }

void host_pref_set_scrollback(int32_t bytes) { setv.scrollbufsize = bytes; }

int host_pref_dockable() { return gui_prefs.dockable; }

// The value is narrowed to a byte without being reduced to 0 or 1, so it must lie between 0 and
// 255; 256 would be stored as 0.
void host_pref_set_dockable(int dockable) { gui_prefs.dockable = (uint8_t)dockable; }

uint32_t host_pref_review_entries() { return perm_settings.reventries; }

host_update_prefs host_pref_update()
{
    return {perm_settings.update_query, perm_settings.update_prompt, perm_settings.update_interval};
}

void host_pref_set_update(const host_update_prefs &prefs)
{
    // query and prompt are reduced to 0 or 1, while the interval below is stored as given.
    perm_settings.update_query = prefs.query ? 1 : 0;
    perm_settings.update_prompt = prefs.prompt ? 1 : 0;
    perm_settings.update_interval = prefs.interval;
}

// Returns a copy, so editing it changes nothing until it is handed back through
// host_pref_set_proxy, which replaces the whole state.
proxy_prefs_state host_pref_proxy() { return proxy_prefs; }

void host_pref_set_proxy(const proxy_prefs_state &prefs) { proxy_prefs = prefs; }

int host_pref_compact_varlist() { return set_shared.compactvarlist != 0; }

void host_pref_set_compact_varlist(int compact)
{
    // The global and the kept text are set from the same test, so a compact of 5 gives 1 in both.
    set_shared.compactvarlist = compact ? 1 : 0;
    winpref_set("set_w", "compactvarlist", compact ? "1" : "0");
}

void host_pref_reset_window_settings()
{
    // These are the defaults in memory; the winpref_set calls below write the same values as
    // texts. A default changed in one group must be changed in the other, or the kept setting
    // would disagree with the one in use.
    perm_settings.autotabgraphs = 0;
    set_shared.compactvarlist = 1;
    perm_settings.adobe_close = 1;
    perm_settings.adobe_newwin = 1;
    winpref_set("set_w", "autotabgraphs", "0");
    winpref_set("set_w", "compactvarlist", "1");
    winpref_set("set_w", "adobe_close", "1");
    winpref_set("set_w", "adobe_newwin", "1");
    // The translator and graph export settings come back to their defaults
    // with the other preferences.
    prefs_reset_all();
}

int host_pref_fast_scroll() { return perm_settings.fastscroll != 0; }

int32_t host_pref_refresh_rate() { return perm_settings.result_refresh_rate; }

int host_pref_char_alignment() { return perm_settings.usecharalignment != 0; }

int host_pref_double_buffer() { return gui_prefs.doublebuffer != 0; }

int host_pref_float_results() { return gui_prefs.floatresults != 0; }
int host_pref_import_case() { return perm_settings.importcase; }

// The test against 0 comes before the narrowing, so an on of 256 is stored as 1; a bare cast would
// make it 0.
void host_pref_set_xptheme(int on) { setv.xptheme = (uint8_t)(on != 0); }

// Each begin needs its host_pref_batch_end, also on the paths where a window gives up early.
void host_pref_batch_begin() { winpref_batch_begin(); }

void host_pref_batch_end() { winpref_batch_end(); }

// This is the live state and not a copy, so an assignment through it takes effect at once and
// nothing is written to the kept settings.
gui_prefs_state &host_pref_windows() { return gui_prefs; }

// Sets the name in memory, cut to at most 128 bytes. If a two-byte character takes up bytes 128
// and 129, the name ends after byte 127 rather than in the middle of it.
void host_pref_set_active_set(const std::string &name)
{
    // The set's keys hold whole characters only.
    winpref.active_set = name.substr(0, (size_t)ustr_whole_prefix(name.data(), (int64_t)name.size(), 128));
}
int host_pref_docking_guides() { return gui_prefs.dockingguides; }
