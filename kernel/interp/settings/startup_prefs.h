// Permanent settings read back at start-up from section "set_w".
#pragma once
#include <cstdint>

// Settings that have no other home yet; the set command fills them later.
struct perm_settings_state {
    int32_t kavucache = 2000, logtype = 2, maxiter = 16000, maxdb = 50;
    int32_t printcolor = 0, copycolor = 0, result_refresh_rate = 60, emftype = 2;
    int32_t searchdefault = 3, fvwrap = 1, timeout1 = 30, timeout2 = 180;
    int32_t update_interval = 7, odbcdriver = 2, importcase = 3;
    uint32_t reventries = 5000;
    int16_t type = -9;
    uint8_t kavufavor = 0, kavustrict = 0, kavukofirst = 0;
    uint8_t fastscroll = 1, smalldlg = 0, announcements = 1, autotabgraphs = 0, linestyleend = 1;
    uint8_t adobe_close = 1, adobe_newwin = 1, emptycells = 1, fvwrapon = 0, fvtrack = 1;
    uint8_t fvlabel = 1, traceindent = 1, tracenumber = 0, tracesep = 1, update_query = 0;
    uint8_t update_prompt = 1, usecharalignment = 1;
    char showbaselevels[5] = {}, showemptycells[5] = {}, showomitted[5] = {}, lstretch[5] = {};
    char cformat[57] = {}, pformat[57] = {}, sformat[57] = {};
    char haverdir[5287] = {}, fredkey[5287] = {};
    char scheme[129] = "s2color";
    double cilevel = 95, credlevel = 95;
    uint8_t niceness_once = 0, segmentsize_once = 0, max_memory_once = 0, min_memory_once = 0;
};

extern perm_settings_state perm_settings;

void prefs_load_early();
void prefs_load_settings();
