// The dynamic-panel instrument commands _xtzv, _xta2, _xtzw and _xtwhw:
// the GMM estimator's program hands them its instrument structure as word
// lists in local macros, and each command walks panels 1..imax, builds the
// panel's instrument matrix Z_i and adds products of Z_i with data columns
// into named matrices.
//
// Layout the callers keep: data sorted by panel; the long panel id holds
// 1..imax ascending; the observation of period t is the panel's first one
// plus t - 1. Observations outside 1.._N read as missing and out of the
// sample (their id as 2147483647), so a layout that does not hold cannot
// make a command read outside the data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/matrix/store/mat_store.h"

constexpr int XTABOND_NAME_SIZE = 129;  // 128 bytes and the NUL
constexpr int32_t XTABOND_NO_ID = 2147483647;

struct xtabond_state {
    // _xta2
    char a2_name[XTABOND_NAME_SIZE] = {};
    matrix_handle a2;
    uint8_t a2_created = 0;
    // _xtwhw
    char wt_name[XTABOND_NAME_SIZE] = {}, hw_name[XTABOND_NAME_SIZE] = {}, ww_name[XTABOND_NAME_SIZE] = {},
         zh_name[XTABOND_NAME_SIZE] = {};
    matrix_handle wt, hw, ww, zh;
    uint8_t wt_created = 0, hw_created = 0, ww_created = 0, zh_created = 0;
    // _xtzv
    char zv_name[XTABOND_NAME_SIZE] = {};
    matrix_handle zv;
    uint8_t zv_created = 0;
    // _xtzw
    char a_name[XTABOND_NAME_SIZE] = {}, zw_name[XTABOND_NAME_SIZE] = {}, zy_name[XTABOND_NAME_SIZE] = {};
    // the instrument matrix and the scratch matrices
    char zimat_name[XTABOND_NAME_SIZE] = {};
    char zit_name[XTABOND_NAME_SIZE] = {}, hz_name[XTABOND_NAME_SIZE] = {}, hzt_name[XTABOND_NAME_SIZE] = {};
    matrix_handle zi, zit, hzt, hz, a, zw, zy;
    int32_t touse = 0, ivar = 0, tvar = 0;
    // the decoded lists
    std::vector<int32_t> inst_vars;   // instmac
    std::vector<int32_t> ind_vars;    // indmac
    std::vector<int32_t> lag_periods; // timac
    std::vector<int32_t> lag_lags;    // lvmac
    std::vector<int32_t> lag_vars;    // zivars
    std::vector<int32_t> w_vars;      // wvmac
    int32_t imax = 0, tmin = 0, tmax = 0, lags = 0;
    uint64_t panel_start = 0;
    int32_t n = 0, nW = 0, R = 0;
    int32_t panel_id = 0;
    int32_t instwords = 0, indwords = 0, wwords = 0, zwords = 0;
    // "_" followed by the macro names given in the options
    char zivars_mac[130] = {}, timac_mac[130] = {}, lvmac_mac[130] = {}, instmac_mac[130] = {},
         wvmac_mac[130] = {}, indmac_mac[130] = {};
    uint8_t zw_created = 0, a_created = 0, zimat_created = 0, zy_created = 0, hz_created = 0, zit_created = 0,
            hzt_created = 0;
};


// The state of the running command.
extern xtabond_state *xtabond_cur;

// Option parsing shared by the four commands; 0 or 198/109.
int xtabond_parse_macros();
int xtabond_parse_wmacros();
// The data variable: time-series operators into temporaries. 0 or a code.
int xtabond_parse_line();
int xtabond_data_var();
// Decoding of the instrument and W-variable lists; 0, 298, 908, 909 or the
// variable lookup's code.
int xtabond_load_instruments();
int xtabond_load_wvars();
void xtabond_free_lists();
// Moves the panel start to the first observation of panel id d. 0, 298 or
// the Break code.
int xtabond_find_panel(uint64_t *start, int32_t ivar, int32_t d);
// The numeric cell; "." for an observation outside the data.
inline double xtabond_value(int32_t var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    if (obs < 1 || static_cast<uint64_t>(obs) > dsa_nobs(s)) return 0x1p1023;
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}
// Whether the observation is in the sample (touse = 1).
inline bool xtabond_in_sample(int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    if (obs < 1 || static_cast<uint64_t>(obs) > dsa_nobs(s)) return false;
    return dsa_get_byte(s, xtabond_cur->touse, static_cast<uint64_t>(obs)) == 1;
}
// The cell as a non-negative integer; 2147483647 for a missing, negative or
// too large value and for an observation outside the data.
inline int32_t xt_get_int_value(int32_t var, int64_t obs)
{
    const double v = xtabond_value(var, obs);
    if (!(v < 2147483647.0) || v < 0) return XTABOND_NO_ID;
    return static_cast<int32_t>(v);
}
// "internal xtabond error: <text>" in the error style; 298.
int xtabond_internal(const char *text);
// Per panel: Break poll, the panel's id, its first observation and Z_i.
int xtabond_next_panel(int32_t d);
// Creates a zeroed global full matrix and sets *created. 0 or its code.
int xtabond_create(matrix_handle *h, const char *name, int32_t rows, int32_t cols, uint8_t *created);
// Takes every handle of the call again (creation may move the store); 198
// when one of them no longer has its shape (a name given twice).
int xtabond_refresh_handles();
// Drops the matrix when the flag is set.
void xtabond_drop_if(const char *name, uint8_t created);

// Z_i of the current panel; 0 or 298.
int xtabond_build_zi();
// y = G x for m values (G: 1 on the diagonal, -1/2 beside it).
void xtabond_hweight(const double *x, int32_t m, double *y);
