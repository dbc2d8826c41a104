// The settings that need no handler Part of their own: plain on/off flags
// (on or off, nothing may follow, never recorded), numbers read inline, and
// the special flags dlgcert and profiling. Each handler stores into the
// value's owner: interp_state, ksettings, the line reader, the poll state,
// setv (kernel/interp/settings/creturn_settings.h), perm_settings, or the few flags
// kept here.
#pragma once
#include <cstdint>

struct settings_bound_state {
    uint8_t bmat = 0;                 // _regress
    uint8_t rssmat = 0;               // _regress
    uint8_t plot = 1;                 // the legacy graph7 command
    uint8_t excelxlsxlargefile = 0;   // the spreadsheet loader
    uint8_t dlgautoload = 0;          // the dialog runtime (debug only)
    uint8_t dd_showresult = 1;        // the dynamic-document driver
    uint8_t dlgcert = 0;              // the dialog runtime
};
extern settings_bound_state settings_bound;

// Plain flags.
int set_beep();
int set_bmat();
int set_debug();
int set_di_g();
int set_dlgautoload();
int set_excelxlsxlargefile();
int set_getsockopt();
int set_guixeqcmd();
int set_graphexttext();
int set_java_debugger();
int set_java_jconsole();
int set_java_http();
int set_loghelp();
int set_plot();
int set_rssmat();
int set_tracecode();
int set_tracetime();
int set_update_oride();   // also reached as regress
int set_dd_showcommand();
int set_dd_showprompt();
int set_dd_showresult();
// Numbers.
int set_pollrate();
int set_polltime();
int set_textsize();
int set_unlinktimeout();
int set_postunlinktimeout();
int set_result_refresh_rate();
int set_seed0();
// Special flags.
int set_dlgcert();
