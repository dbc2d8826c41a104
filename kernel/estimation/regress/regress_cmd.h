// The built-in command _regress: a least-squares or two-stage
// least-squares fit of its varlist with the options of the user-level
// regression command, its e() results and display, replay without a
// varlist, and the hand-over of the coefficient table to the program
// _ereturn_display.
#pragma once
#include <cstdint>
#include <string>

// The display options of the coefficient-table line; tri-state switches
// hold 1 (given), 0 (given in the "no" form) or 2 (not given).
struct reg_table_opts {
    uint8_t vsquish = 0, coeflegend = 0, selegend = 0, noci = 0, nopvalues = 0;
    uint8_t allbaselevels = 2, baselevels = 2, emptycells = 2, omitted = 2, lstretch = 2;
    std::string cformat, sformat, pformat;
    uint8_t fvlabel = 2;
    uint32_t fvwrap = 0;      // the value of fvwrap() minus 1
    uint8_t fvwrapon = 2;     // 0 word, 1 width, 2 not given
    uint8_t beta = 0, plus = 0;
    std::string eform;        // empty without eform()
    double level = 95;
};

// The command line "_ereturn_display, ..." for the options into *out; 1000
// (no message) when it would reach limit bytes.
int reg_table_cmd(const reg_table_opts &o, int64_t limit, std::string *out);
