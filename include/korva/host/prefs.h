// The settings the desktop's windows keep and show: the stored preferences
// by section and name, the settings its preference pages change, and the
// hooks through which the kernel has the desktop save what its windows
// know.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The window-preference flags of section "set_w" and the folders the
// window layer keeps. The pane flags are the only copy of those settings: the set
// handlers write them, c() and query read them.
struct gui_prefs_state {
    int32_t copyresultsasemf = 1;
    uint8_t doublebuffer = 1;   // on unless the settings file holds a number for it
    uint8_t floatwindows = 0;
    uint8_t locksplitters = 0;
    uint8_t floatresults = 0;
    uint8_t dockingguides = 1;
    uint8_t dockable = 1;
    uint8_t pinnable = 1;
    int32_t dock_undockable = 0;
    std::string start_dir;      // the current folder at start-up
    std::string current_dir;    // the current folder as the layer last saw it
};

// Bytes the proxy password field holds.
constexpr size_t PROXY_PW_MAX = 79;

// The HTTP proxy preferences that the network commands and the Java bridge
// use, set from the stored preferences at start-up and by set.
struct proxy_prefs_state {
    bool use_proxy = false;      // "usehttpproxy" is exactly "yes"
    int32_t port = 8080;         // "httpproxyport"
    std::string host;            // "httpproxyhost"
    bool use_auth = false;       // "usehttpproxyauth" is exactly "yes"
    std::string user;            // "httpproxyuser"
    std::string password;        // the password in use (decoded); never shown
    bool send_port = false;      // "httpsendport" is exactly "yes"
};

// Saving the window layer's preferences: the kernel writes its own parts
// and has the desktop write what its windows know through these hooks.
struct win_prefs_hooks {
    // The main placement by its normal rectangle, the maximised flag, the
    // floating Results record and the window-preference flags.
    void (*save_placement)() = nullptr;
    // The fonts of the text windows and of the Command window.
    void (*save_fonts)() = nullptr;
    // The line gap, scheme number and custom schemes of both text windows.
    void (*save_text_windows)() = nullptr;
};

// The table the kernel calls when it saves the preferences, for the
// desktop to install its handlers in.
win_prefs_hooks &host_pref_save_hooks();

// Reads section/name of the stored preferences into out (at most size - 1
// bytes and a NUL) and returns out; when the value cannot be read, copies
// dflt and returns out, or with a null dflt returns null.
char *host_pref_get(const char *section, const char *name, const char *dflt, char *out, int size);
// Stores section/name; false when the settings file could not be written.
bool host_pref_set(const char *section, const char *name, const char *text);
// The name of the preference set in use ("" for the default one).
const std::string &host_pref_active_set();

// The Results' scroll-back buffer in bytes (set scrollbufsize); a new size
// takes effect at the next start.
int32_t host_pref_scrollback();
void host_pref_set_scrollback(int32_t bytes);
// Windows may dock (the general preference).
int host_pref_dockable();
void host_pref_set_dockable(int dockable);
// The most lines the Review pane keeps (set reventries).
uint32_t host_pref_review_entries();

// The update check: whether it runs, whether it asks first, and every how
// many days.
struct host_update_prefs {
    int query = 0;
    int prompt = 1;
    int32_t interval = 7;
};
host_update_prefs host_pref_update();
void host_pref_set_update(const host_update_prefs &prefs);

// The proxy preferences in use, and replaced.
proxy_prefs_state host_pref_proxy();
void host_pref_set_proxy(const proxy_prefs_state &prefs);

// Variable lists the desktop writes are compacted (set compactvarlist),
// and the setting changed (and stored) from a window.
int host_pref_compact_varlist();
void host_pref_set_compact_varlist(int compact);

// The window settings a built-in arrangement puts back (autotabgraphs off;
// compactvarlist, adobe_close and adobe_newwin on): taken at once, so that
// the session and c() follow, and stored in section "set_w".
void host_pref_reset_window_settings();

// The Results window's output settings: fast scrolling (whole lines added
// while the view follows the end, counted and shown in one repaint a
// frame) and its frames a second.
int host_pref_fast_scroll();
int32_t host_pref_refresh_rate();
// The text windows draw a character per cell where a run's width differs
// from its characters' (set charalignment).
int host_pref_char_alignment();
// The text windows paint off screen first.
int host_pref_double_buffer();
// The Results window floats beside the main window.
int host_pref_float_results();
// The case of the variable names that import commands make (set
// importcase).
int host_pref_import_case();
// The themed look of the windows is in use (set xptheme).
void host_pref_set_xptheme(int on);
// Stores the host_pref_set calls between the two in one rewrite of the
// settings file.
void host_pref_batch_begin();
void host_pref_batch_end();
// The window-preference flags and folders, for the windows to read and
// change.
gui_prefs_state &host_pref_windows();
// Makes name the preference set in use ("" the default one; the whole
// characters of its first 128 bytes are kept).
void host_pref_set_active_set(const std::string &name);
// Docked windows show guides while they are dragged (the general
// preference).
int host_pref_docking_guides();
