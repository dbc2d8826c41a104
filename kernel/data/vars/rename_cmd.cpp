// The rename command and the variable-rename worker: the old name may be
// abbreviated or use "~"; the new name must be a valid name, and nothing
// may follow it. The worker carries the variable label, the
// characteristics and the time-series settings over to the new name.
#include "kernel/data/vars/rename_cmd.h"

#include <cstring>
#include <string>

#include "kernel/data/commands.h"
#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/data/vars/var_order_cmds.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/varlist_parse.h"
#include "kernel/data/store/varname.h"

namespace {

constexpr int MSG_NOT_ALLOWED = 25, MSG_REQUIRED = 26;
constexpr int VARLAB_OBJ_KIND = 6;
constexpr int TS_CHAR_BUF = 258;

// Name tokens end at blanks, quotes and every punctuation character except
// the underscore, the period, the tilde and the backslash; the new name's
// tokens end at the tilde too.
const char OLD_NAME_SEPS[] = " \t\"'`!#$%&()*+,-/:;<=>?@[]^{|}";
const char NEW_NAME_SEPS[] = " \t\"'`!#$%&()*+,-/:;<=>?@[]^{|}~";

}  // namespace

int var_rename(int i, const char *new_name)
{
    dsa_store *s = dsa_sys.cur;
    // The new-name checks are those of a new variable: make one and drop it.
    if (int rc = varname_check_new(new_name, ST_BYTE)) return rc;
    data_changed_var(i);
    data_changed_var(static_cast<int>(s->K));

    const std::string old_name = dsa_slot(s->nam, static_cast<uint32_t>(i - 1));
    if (void *label = nobj_find_payload(old_name.c_str(), VARLAB_OBJ_KIND)) nobj_rename(label, new_name);
    while (void *ch = nobj_find_payload(old_name.c_str(), NOBJ_CHAR)) nobj_rename(ch, new_name);

    for (const char *setting : {"_TStvar", "_TSpanel"}) {
        char value[TS_CHAR_BUF];
        char_get_copy("_dta", setting, value, sizeof value);
        if (value[0] && old_name == value) char_set("_dta", setting, new_name);
    }

    dsa_drop_vars_after(s, s->K - 1, 0);
    char *slot = dsa_slot(s->nam, static_cast<uint32_t>(i - 1));
    std::strncpy(slot, new_name, s->nam.size - 1);
    slot[s->nam.size - 1] = '\0';
    data_change_count(VARNAME_CHANGE_COUNTER);
    data_change_counters.rebuild = 1;
    return 0;
}

int cmd_rename(int)
{
    if (interp.by_phase != 0) return err_report(190);
    parse_ctx *pc = &interp.parse;

    const std::string old_name = tok_next(pc, OLD_NAME_SEPS);
    if (old_name.empty()) return err_msg_arg("varname", MSG_REQUIRED, 100);
    const int v = varname_lookup_wild(old_name.c_str());
    if (v < 0) return -v;

    const std::string new_name = tok_next(pc, NEW_NAME_SEPS);
    if (new_name.empty()) return err_msg_arg("varname", MSG_REQUIRED, 100);
    if (name_rule_label(new_name.c_str()) != NAME_OK) return err_name_msg(1, new_name.c_str());

    const std::string extra = tok_next(pc, NEW_NAME_SEPS);
    if (!extra.empty()) return err_msg_arg(extra.c_str(), MSG_NOT_ALLOWED, 101);
    return var_rename(v, new_name.c_str());
}
