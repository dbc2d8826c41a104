// The settings a unit of lines (a do-file, a run file, an ado-file, a
// program) keeps to itself: saved when the unit starts and put back when it
// ends, so that a change made inside lasts until the unit returns. The
// do-file runner keeps one record per running unit; an included file shares
// its caller's record and so its caller's settings. Settings outside this
// record (linesize, level, type, varabbrev, dp and the others) persist.
#pragma once
#include <cstdint>
#include <string>

#include "kernel/expr/unicode/ustr_convert.h"

struct unit_settings {
    int32_t more_setting = 1;   // as set more stores it: 0 on, 1 off, or an old pause value
    uint8_t more = 0;           // the pause switch of the Results stream
    int32_t rng_kind = 1;       // set rng
    uint8_t buildfvinfo = 1, coeftabresults = 1, expr_revar = 0, fvtrack = 0, emptycells = 1;
    uint8_t marginscmd = 0;
    // The texts of set prefix and the four margins variable lists; the
    // unit works on its own copies of them.
    std::string prefix, marginsatvars, marginsdxvars, marginsmvars, marginsrevars;
    char function_locale[FUNCTION_LOCALE_MAX + 1] = {};  // set locale_functions
};

// Saves the settings into out; 0, or 909 when the texts cannot be copied.
int unit_settings_save(unit_settings *out);
// Puts saved settings back (the saved texts are moved back, saved keeps
// none of them); a changed pause switch is passed to the Results stream.
void unit_settings_restore(unit_settings *saved);
