// The hidden commands that tune the parallel-size thresholds.
#include "kernel/interp/settings/set_vx_cmd.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/settings_parallel.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/output/text/disp.h"

// Changes the parallel-size thresholds by name, and the separate vxvarpar value, with arguments
// read from interp.parse. A threshold name is resolved by par_threshold_find, and a name it does
// not know ends in the 111 error built here. Values are stored only after all checks have passed,
// so a refused command leaves the old one.
int par_threshold_bad_id(const char *id)
{
    std::string msg = "{bf}";
    msg += id;
    msg += "{sf} invalid VX setting identifier\n";
    interp.output_level = 3;
    disp_set_style();
    disp_kmcl(msg.c_str());
    return 111;
}

int set_par_threshold()
{
    std::string id = tok_next(&interp.parse, SET_SEP_FULL);
    if (id.empty())
        return err_found_where_expected(nullptr, false, "VX setting identifier", false);
    if (id.size() > 128)
        return par_threshold_bad_id(id.c_str());
    const char *num = tok_next(&interp.parse, SET_SEP_FULL);
    int64_t *field;
    // No second token means restore the default, so a missing number is not an error.
    if (!*num) {
        field = par_threshold_find(id.c_str());
        if (!field)
            return par_threshold_bad_id(id.c_str());
        *field = par_threshold_default(id.c_str());
        return 0;
    }
    // The separators split a sign off as a token of its own, so only
    // unsigned digits form a number here.
    long long v = 0;
    if (int_text_check(num) == 0) {
        errno = 0;
        v = std::strtoll(num, nullptr, 10);
        // Overflow and anything above 2147483647 become 0, so 3000000000, 0 and plain text all
        // meet the same error below.
        if (errno || v > INT32_MAX)
            v = 0;
    }
    if ((int32_t)v == 0)
        return err_found_where_expected(num, true, "positive integer", false);
    // Looked up after the number, so when both are wrong the number is reported.
    field = par_threshold_find(id.c_str());
    if (!field)
        return par_threshold_bad_id(id.c_str());
    *field = (int64_t)(int32_t)v;
    return 0;
}

int set_vxvarpar()
{
    int32_t n = 0;
    if (int rc = set_number(&n))
        return rc;
    if (int rc = int_range_check("vxvarpar", n, -1, 120000))
        return rc;
    // Only -1 is replaced; 0 is stored as 0.
    setv.vxvarpar = n == -1 ? VXVARPAR_DEFAULT : n;
    return 0;
}
