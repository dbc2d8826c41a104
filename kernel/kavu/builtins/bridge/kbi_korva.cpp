// Running command lines from Kavu: korva() and _korva() run one line of the
// command language as if it had been typed (without echo or history),
// kr_macroexpand() and _kr_macroexpand() only expand its macros. The plain
// forms stop the statement with 3598 on a non-zero code; the underscore
// forms return the code.
#include <cstring>

#include "kernel/data/store/dsa_vars.h"
#include "kernel/interp/core/cmd_dispatch.h"
#include "kernel/interp/core/executor.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/macros/macro_expand.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/run_nesting.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"

namespace {

// Display threshold at which nothing shows, error messages included.
constexpr uint8_t QUIET_ALL = 5;

// An optional flag at stack position k of n (absent when k > n): on when
// its value is not 0, a missing value included.
int flag_arg(int32_t n, int32_t k, bool *on)
{
    *on = false;
    if (k > n) return 0;
    const KavuValue *v = kv_arg(n, k);
    if (int rc = kbi_need_value(v)) return rc;
    if (int rc = kbi_need_real(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    if (int rc = kbi_need_plain_view(v)) return rc;
    *on = kbi_scalar_value(v) != 0.0;
    return 0;
}

void advance_generation()
{
    if (kv_generation < 2147483646)
        ++kv_generation;
    else
        kv_generation = 2;
}

// The shared kernel. Returns a refusal code (error word set, nothing run)
// or 0 with the line's code in *rc. cmd is argument k_cmd of n; the flags
// follow it. With execute off the line is only expanded, and the
// expansion is left in the command-line buffer.
int run_line(int32_t n, int32_t k_cmd, bool execute, int *rc)
{
    const KavuValue *cmd = kv_arg(n, k_cmd);
    int bad = kbi_need_value(cmd);
    if (!bad) bad = kbi_need_string(cmd);
    if (!bad) bad = kbi_need_scalar(cmd);
    bool nooutput = false, nomacro = false;
    if (!bad) bad = flag_arg(n, k_cmd + 1, &nooutput);
    if (!bad) bad = flag_arg(n, k_cmd + 2, &nomacro);
    if (bad) {
        kbi_fail(bad);
        return bad;
    }
    const kbi_text t = kbi_text_at(cmd, 0);
    int64_t skip = 0;
    while (skip < t.n && t.p[skip] == ' ') ++skip;
    const char *text = t.p + skip;
    const int64_t len = t.n - skip;
    *rc = 0;
    if (len == 0) {
        if (interp.cmdline) interp.cmdline[0] = '\0';
        return 0;
    }
    if (!interp.cmdline || static_cast<uint64_t>(len) >= interp.line_cap) {
        kbi_fail(3300);
        return 3300;
    }
    std::memcpy(interp.cmdline, text, static_cast<size_t>(len));
    interp.cmdline[len] = '\0';
    if (!nomacro) {
        if (int m = mac_expand_line()) {
            *rc = m;
            return 0;
        }
    }
    if (!execute) return 0;

    // The line is a level of commands running commands: a function that
    // runs itself through korva() ends at the bound with the line's code.
    const run_nest_level level;
    if (level.rc) {
        *rc = level.rc;
        return 0;
    }
    parse_ctx_point(&interp.parse, interp.cmdline);
    const char *word = tok_next(&interp.parse, TOK_SEP_COMMAND);
    std::strncpy(interp.command_word, word, 128);
    interp.command_word[128] = '\0';
    const uint8_t quiet = interp.quiet_level;
    if (nooutput) interp.quiet_level = QUIET_ALL;
    *rc = cmd_dispatch_builtin();
    if (nooutput) interp.quiet_level = quiet;
    cmd_drop_temporaries();
    advance_generation();
    return 0;
}

// The command text is the first argument; flags follow.
void kbi_korva(int32_t n, int32_t)
{
    kv_vm.running_builtin = "korva()";
    int rc = 0;
    if (run_line(n, 1, true, &rc)) return;
    if (rc != 0) return kbi_fail(3598);
    kbi_return_empty(n);
}

void kbi_korva_rc(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_korva()";
    int rc = 0;
    if (run_line(n, 1, true, &rc)) return;
    kbi_return_real(n, static_cast<double>(rc));
}

void kbi_macroexpand(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_macroexpand()";
    int rc = 0;
    if (run_line(n, 1, false, &rc)) return;
    if (rc != 0) return kbi_fail(3598);
    kbi_return_text(n, interp.cmdline ? interp.cmdline : "");
}

void kbi_macroexpand_rc(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_macroexpand()";
    KavuValue *out = kv_arg(n, 1);
    if (int bad = kbi_need_value(out)) return kbi_fail(bad);
    int rc = 0;
    if (run_line(n, 2, false, &rc)) return;
    if (kv_value_reshape(out, KV_STRING, 0, 1, 1)) return;
    if (rc == 0 && interp.cmdline) {
        const size_t len = std::strlen(interp.cmdline);
        if (kv_str_set(static_cast<void **>(out->data), 0, interp.cmdline, static_cast<int32_t>(len)))
            return kbi_fail(3900);
    }
    kbi_return_real(n, static_cast<double>(rc));
}

}  // namespace

const KavuBuiltinImpl kbi_family_korva[] = {
    {"korva", kbi_korva, 1, 3},
    {"_korva", kbi_korva_rc, 1, 3},
    {"kr_macroexpand", kbi_macroexpand, 1, 1},
    {"_kr_macroexpand", kbi_macroexpand_rc, 2, 2},
    {nullptr, nullptr},
};
