// Setting values that no other subsystem holds in its own state: some
// interface, graphics, trace, Kavu and debug settings and the numerical
// tolerances. The set handlers write them; c(), query and creturn list read
// them. Settings that live with their owners (linesize, more, trace, the
// user version and the others in interp_state, maxvar and matsize in
// ksettings, the permanent settings read at start-up in perm_settings, the
// store's memory settings, the poll intervals in winpoll, the interface
// locale in l10n, the proxy values, the decimal point of the number
// formatter, the set command's shared flags in set_shared, the pane flags
// of the window layer in gui_prefs, the deletion settings of the file
// layer) are read there and have no copy here.
#pragma once
#include <cstdint>
#include <string>

struct setting_values {
    // on/off settings (1 on)
    uint8_t getsockopt = 1, guixeqcmd = 1, java_debugger = 0, java_http = 0;
    uint8_t java_jconsole = 0, loghelp = 0, profiling = 0;
    uint8_t tracecode = 1, tracetime = 0, xptheme = 1;
    uint8_t tracehilite_word = 0; // the highlight pattern was set with its word option

    // numeric settings
    int32_t vxvarpar = 300, textsize = 100, scrollbufsize = 200000;
    int32_t slowrun = 0;
    int32_t tracedepth = 32000;   // stored as an offset from tracedepth_base
    int32_t tracedepth_base = 0;  // program depth at which tracedepth was set

    // settings held as codes
    int32_t charset = 1;          // 1 latin1, else mac

    // text settings (empty when unset)
    std::string curscm, kavulibs;
    std::string marginsatvars, marginsdxvars, marginsmvars, marginsrevars, prefix, tracehilite;

    // numerical tolerances
    double tol_0 = 1e-19, tol_1 = 1e-9, tol_2 = 1e-8;
    int32_t tol_r = 1;

    // run-time facts reported by c()
    uint8_t java_init = 0;        // the Java virtual machine has been started
    uint8_t graph2pdf_windowfont = 0;
};

extern setting_values setv;
