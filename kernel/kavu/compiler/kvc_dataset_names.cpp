// Dataset variable names for the Kavu dataset interface: see the header.
#include "kernel/kavu/compiler/kvc_dataset_names.h"

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/vm/kv_vm.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// Resolves a name, with or without an operator prefix, against the variable names of the current
// dataset. kbi_parse_tsop cuts the text, looks the name up through kbi_var_lookup first and parses
// the prefix afterwards, so a bad name is reported ahead of a bad operator. With report set, a
// failure also leaves its code in kv_vm.error_word; without it the return value alone tells.
constexpr int32_t KV_ERR_VARIABLE = 3500;
constexpr int32_t KV_ERR_TSOP = 3598;

// Runs the operator parse with its messages held back (the parser's
// quiet flag) when asked.
int parse_operator(ts_operator *op, const char *text, bool report)
{
    const uint8_t saved = interp.varname_internal;
    if (!report) interp.varname_internal = 1;
    const int rc = ts_op_parse(op, text);
    interp.varname_internal = saved;
    return rc;
}

}  // namespace

int kbi_var_lookup(const char *name, bool abbrev, bool report)
{
    const int count = dsa_sys.cur ? static_cast<int>(dsa_sys.cur->K) : 0;
    const bool exact = !(abbrev && interp.varabbrev);
    // With no variables the quiet form stops here, while the reporting form still calls the lookup
    // with a count of 0 so that its message gets printed.
    if (!report && count < 1) return -111;
    const int found = varname_lookup(name, report ? 1 : 11, exact, dsa_sys.mirror.nam, count);
    if (found >= 1 && found <= count) return found;
    if (!report) return found < 0 ? found : -111;
    kv_vm.error_word = KV_ERR_VARIABLE;
    return found < 0 ? found : -111;
}

int kbi_parse_tsop(ts_operator *op, int *var, const char *text, bool report)
{
    std::memset(op, 0, sizeof *op);
    // The last stop counts, so "L.D.x" gives the prefix "L.D" and the name "x".
    const char *dot = std::strrchr(text, '.');
    const std::string prefix = dot ? std::string(text, static_cast<size_t>(dot - text)) : std::string();
    const int v = kbi_var_lookup(dot ? dot + 1 : text, true, report);
    if (v < 0) return report ? KV_ERR_VARIABLE : -v;
    *var = v;
    if (!dot) return 0;
    if (prefix.size() >= static_cast<size_t>(TS_OP_PART_MAX)) {
        if (!report) return 1000;
        err_prefix(text);
        err_print("operator too long\n");
        kv_vm.error_word = KV_ERR_TSOP;
        return KV_ERR_TSOP;
    }
    if (parse_operator(op, prefix.c_str(), report) == 0) return 0;
    // A failed parse may have filled part of the record, so it is emptied again; *var keeps the
    // variable found.
    std::memset(op, 0, sizeof *op);
    if (!report) return 198;
    kv_vm.error_word = KV_ERR_TSOP;
    return KV_ERR_TSOP;
}
