// decode: labelled numbers to strings.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/commands.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/vlab.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Builds a string variable from the value-label texts of one numeric variable. The source, its
// label set and the options are checked first, so a refusal there makes no variable. The longest
// label and maxlength() then fix the storage type before varname_check_new adds the variable. A
// single pass over the in range writes one text per observation. An observation that the if
// condition rejects, or whose value has no entry in the set, gets an empty string.
constexpr int LABEL_MAX = 32000;
constexpr int OLD_LABEL_MAX = 244;   // versions before 13
constexpr int NAME_OPTION_SIZE = 129;

// A value that may carry a label: an integer or one of .a to .z.
bool labelable(double x)
{
    // Plain missing has code 0 and is turned away here; .a to .z have codes from 1 up and can own
    // an entry in the set.
    if (double_is_missing(x)) return double_missing_code(x) > 0;
    return x == std::floor(x) && std::fabs(x) <= 2147483620.0;
}

}  // namespace

int cmd_decode(int)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    if (sc->var_count > 1) return err_report(103);
    const int source = sc->varlist[0];
    dsa_store *s = dsa_sys.cur;
    if (!storage_type_is_numeric(s->typ[source - 1])) return err_report(108);
    const std::string source_name = dsa_slot(s->nam, (uint32_t)(source - 1));
    // A copy, not a slot pointer: the name is needed again after varname_check_new, past the point
    // where the store is fetched afresh.
    const std::string set_name = dsa_slot(s->lbl, (uint32_t)(source - 1));
    if (set_name.empty()) return err_name_msg(6, source_name.c_str());
    if (!vlab_find(set_name.c_str())) {
        err_print("value label " + set_name + " not found\n");
        return 111;
    }

    parse_ctx tok{};
    char newname[NAME_OPTION_SIZE] = {};
    opt_string_arg(&tok, sc, "generate", 1, newname, sizeof newname, 1);
    const int maxlength = opt_int_arg(&tok, sc, "maxlength", 4, LABEL_MAX);
    if (int rc = opt_report_leftover(&tok, sc)) return rc;
    if (int rc = int_range_check("maxlength", maxlength, 1, LABEL_MAX)) return rc;
    if (newname[0] == '\0') return err_report(198);

    // The lower bound of 1 gives a set whose texts are all empty a width of 1, since a string type
    // needs at least one byte.
    const int longest = std::clamp(vlab_max_text_len(vlab_find(set_name.c_str())), 1, LABEL_MAX);
    const int width = std::min(longest, maxlength);
    // A longest label of 12 with maxlength(5) gives width 5 and so str5; a width above ST_STR_MAX
    // becomes strL.
    const storage_type type = width <= ST_STR_MAX ? (storage_type)width : (storage_type)ST_STRL;
    if (int rc = varname_check_new(newname, type)) return rc;
    s = dsa_sys.cur;
    // The new variable is the last one, so its number equals the variable count.
    const int target = (int)s->K;
    interp.committed_vars = target;
    data_changed_var(target);
    char varlab[VARLAB_BUF_SIZE];
    if (var_label_get(source, varlab)[0] != '\0') var_label_set(target, varlab, nullptr);

    const int64_t N = (int64_t)dsa_nobs(s);
    if (type != ST_STRL) {
        for (int64_t i = 1; i < sc->first; ++i) dsa_put_str(s, target, (uint64_t)i, "");
        for (int64_t i = sc->last + 1; i <= N; ++i) dsa_put_str(s, target, (uint64_t)i, "");
    }
    // The cut does not narrow the variable: under version 12 a longest label of 300 still makes a
    // str300, filled with texts cut at 244.
    const int cut = interp.version < 1300 ? std::min(width, OLD_LABEL_MAX) : width;
    std::vector<char> text((size_t)LABEL_MAX + 1);
    // One pointer can serve the whole loop because nothing in it edits the set.
    const vlab_set *set = vlab_find(set_name.c_str());
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return interp.break_flag;
        text[0] = '\0';
        if (!sc->has_if || expr_eval_obs(sc, sc->if_expr, i) != 0) {
            const double x = expr_cell_number(source, i);
            if (labelable(x) && vlab_text(set, x, text.data(), cut, (int)text.size()) < 0)
                text[0] = '\0';
        }
        // The length counts the closing NUL: "abc" is passed as 4.
        if (int rc = dsa_put_str_any(s, target, (uint64_t)i, 130, (int64_t)std::strlen(text.data()) + 1, text.data()))
            return rc;
    }
    return 0;
}
