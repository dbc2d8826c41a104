// The estimation-class test behind _check_eclass, and the e(cmd) post.
#include "kernel/matrix/eresults/eclass_check.h"

#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/matrix/commands.h"

// Several estimation states share a class, and unlisted states give 0. For state 27 the answer
// also depends on set_shared.marginscmd, so it can change while the results stay the same; call it
// again instead of keeping the value.
int _check_eclass()
{
    switch (est.est_state) {
    case 1: case 11: case 12: return 1;
    case 2: return 2;
    case 3: case 4: case 5: case 6: case 8: case 9: case 13: case 14: case 23: return 3;
    case 10: return 4;
    case 15: return 5;
    case 18: return 6;
    case 20: return 8;
    case 25: return 9;
    case 26: return 10;
    // The MANOVA serves as a regression-like class only inside margins.
    case 27: return set_shared.marginscmd ? 7 : 11;
    case 19: case 24: case 28: return 7;
    default: return 0;
    }
}

int cmd_check_eclass(int arg)
{
    (void)arg;
    return _check_eclass();
}

int est_post_cmd(const char *cmd, const char *depvar)
{
    // Null and empty texts are treated alike. With only cmd given, S_E_cmd and e(cmd) are stored
    // and the depvar items keep their earlier values; with neither, the result is 0.
    const bool have_cmd = cmd && cmd[0], have_depvar = depvar && depvar[0];
    int rc = 0;
    if (have_cmd) rc = mac_store("S_E_cmd", cmd);
    if (have_depvar) rc = mac_store("S_E_depv", depvar);
    if (have_cmd) rc = eret_set_macro("cmd", cmd, RESULT_VISIBLE);
    if (have_depvar) rc = eret_set_macro("depvar", depvar, RESULT_VISIBLE);
    return rc;
}
