// The name-list form of the Kavu dataset built-ins: see the header.
#include "kernel/kavu/builtins/bridge/kbi_namelist.h"

#include <cstring>
#include <string>

#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/kavu/builtins/bridge/kbi_datasel.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"

namespace {

// The slot whose lists the matrix-language values hold: the parser's
// clean-up of slot 0 leaves them.
constexpr int KAVU_SLOT = FV_SLOT_KAVU;

int64_t nobs() { return dsa_sys.cur ? static_cast<int64_t>(dsa_nobs(dsa_sys.cur)) : 0; }

// The elements joined with one blank; false (error word 3598, nothing
// printed) when the text reaches the buffer size the variable limit gives.
bool join(const KavuValue *j, std::string *out)
{
    // With maxvar 5000 the cap is 129 * 5000 + 200 = 645200 bytes, and a text that would reach it
    // is refused, so the longest accepted has 645199.
    const size_t cap = 129 * static_cast<size_t>(ksettings.maxvar) + 200;
    out->clear();
    for (int64_t k = 0; k < j->cols; ++k) {
        const kbi_text t = kbi_text_at(j, k);
        // Measured on a terminated copy, so an element ends at its first zero byte, if it has one,
        // and the append below takes just that part.
        const size_t n = std::strlen(std::string(t.p, static_cast<size_t>(t.n)).c_str());
        if (out->size() + (k ? 1 : 0) + n >= cap) {
            kv_vm.error_word = 3598;
            return false;
        }
        if (k) *out += ' ';
        out->append(t.p, n);
    }
    return true;
}

// Decides how the columns are read later: true keeps the parsed list and computes values through
// it, false reduces it to plain variable indexes.
bool has_operators(const fvlist *fv)
{
    return fv->n_factor_terms > 0 || fv->n_iterms > 0 || fv->has_tsop || fv->n_omitted_variable_terms > 0 ||
           fv->has_slash || fv->n_latent_terms > 0;
}

// Makes variable k the context's if-condition; false after the compiler's
// message.
bool select_as_condition(syntax_ctx *ctx, int k)
{
    if (syntax_ctx_ensure(ctx)) return false;
    // Names lie in slots of fixed width and k counts from 1, so variable 3 starts at 2 *
    // DSA_NAME_SLOT. The parse context points into this copy, which therefore has to live until
    // expr_compile is done.
    std::string name = dsa_sys.mirror.nam + static_cast<size_t>(k - 1) * DSA_NAME_SLOT;
    parse_ctx pc{};
    parse_ctx_point(&pc, name.data());
    if (expr_compile(&pc, ctx->if_expr, 0, 0, 0, nullptr, 0)) return false;
    ctx->if_expr->stop_gives_zero = 1;
    ctx->has_if = 1;
    return true;
}

// Releases first and sets the error word last, so the code given is the one that stands whatever
// the release does. Returning false lets callers leave with it in one statement.
bool fail(int code)
{
    kbi_names_release();
    kv_vm.error_word = code;
    return false;
}

}  // namespace

// A non-null fv means operated columns held by the list; otherwise vars holds the variable
// indexes. The other members make the same choice.
int64_t kbi_names::cols() const { return fv ? fv->n_ivars : static_cast<int64_t>(vars.size()); }

double kbi_names::value(int c, int64_t obs) const
{
    return fv ? fvlist_column_value(fv, c, obs) : kbi_cell_number(dsa_sys.cur, vars[static_cast<size_t>(c)],
                                                                  static_cast<uint64_t>(obs));
}

// string_mode counts only for plain variables. Operated columns are read as numbers in either
// mode, and the first missing one settles the answer.
bool kbi_names::obs_has_missing(bool string_mode, int64_t obs) const
{
    if (!fv) return kbi_obs_has_missing(string_mode, vars, static_cast<uint64_t>(obs));
    for (int c = 0; c < fv->n_ivars; ++c)
        if (kbi_missing(fvlist_column_value(fv, c, obs))) return true;
    return false;
}

// code 0 keeps every observation and -1 keeps those with no missing value in the chosen columns.
// Otherwise code is the index of a selection variable, and an observation stays when its cell is
// not 0.
bool kbi_names::obs_kept(bool string_mode, int64_t obs) const
{
    if (code == 0) return true;
    if (code == -1) return !obs_has_missing(string_mode, obs);
    return kbi_cell_number(dsa_sys.cur, code, static_cast<uint64_t>(obs)) != 0.0;
}

// Parses the names through the shared syntax context and leaves either out->fv or out->vars
// filled. After success with fv set, the list still belongs to the context, so the caller ends
// with kbi_names_release or kbi_names_take. Go by the return value: an early failure leaves out as
// it was.
bool kbi_names_resolve(const KavuValue *j, const KavuValue *sel, kbi_names_user user, kbi_names *out)
{
    syntax_ctx *ctx = &syntax_global;
    // The context's varlist buffers exist only once some command has
    // parsed; a session whose only commands so far read no varlist (insheet,
    // for one) has none yet.
    if (syntax_ctx_ensure(ctx)) return fail(3900);
    const bool view = user == KBI_NAMES_VIEW || user == KBI_NAMES_SVIEW;
    // The settings of the parse: the whole dataset, operators as the
    // built-in allows them, no condition.
    const bool ops_allowed = user != KBI_NAMES_SVIEW;
    // The context is shared with ordinary commands, so each setting the parse depends on is
    // written here; one left over from an earlier command would otherwise apply to this list.
    ctx->first = 1;
    ctx->last = nobs();
    ctx->has_in = 0;
    ctx->has_weight = 0;
    ctx->has_if = 0;
    ctx->tsops_setting = ops_allowed ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->fv_setting = ops_allowed ? 1 : 3;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->varlist_existing = 1;
    ctx->virtual_columns = 0;
    std::string text;
    if (!join(j, &text)) return false;
    parse_ctx pc{};
    if (fvlist_parse(&pc, ctx, text.c_str(), 1)) return fail(3598);
    out->fv = nullptr;
    out->vars.clear();
    out->code = 0;
    // For views the selection is settled before the levels are built, because fvlist_build_levels
    // works from ctx and the condition has to be in place by then. Selecting on variable 4 gives
    // code 4 and makes it the condition; codes 0 and -1 set none.
    if (view && sel) {
        out->code = kbi_var_index(sel, 0, 3);
        if (out->code == -2) {
            // kbi_var_index has left its code in the error word; it is saved before fail runs the
            // release and then set again.
            const int code = kv_vm.error_word;
            return fail(code);
        }
        if (out->code >= 1 && !select_as_condition(ctx, out->code)) return fail(3598);
    }
    fvlist *fv = ctx->fvlist;
    if (fv && has_operators(fv)) {
        if (fv->state < 2) {
            err_report(172);
            return fail(3598);
        }
        if (fvlist_build_levels(ctx, fv, true) || fvlist_finish(fv)) return fail(3598);
        // KBI_NAMES_SDATA gets this far because its parse allows operators, so they are refused
        // here; KBI_NAMES_SVIEW already parsed with them not allowed.
        if (user == KBI_NAMES_SDATA || user == KBI_NAMES_SVIEW) return fail(3598);
        // Operated columns read through the time-series settings.
        if (fv->has_tsop && ts_load_tsset()) return fail(3598);
        out->fv = fv;
    } else {
        // Without terms the count is set to 0, so variables left in varlist by an earlier parse
        // are not copied below.
        if (!fv || fv->n_terms == 0) ctx->var_count = 0;
        if (fv && syn_vars_from_fvlist_checked(ctx, fv)) return fail(3598);
        ctx->fvlist = nullptr;
        ctx->virtual_columns = 0;
        // A copy, so a later parse that refills the context's varlist does not change these names.
        out->vars.assign(ctx->varlist, ctx->varlist + ctx->var_count);
    }
    // Users other than views select here, after the columns are settled; their selection never
    // becomes a condition and so does not affect how levels are built.
    if (!view && sel) {
        out->code = kbi_var_index(sel, 0, 3);
        if (out->code == -2) {
            const int code = kv_vm.error_word;
            return fail(code);
        }
    }
    return true;
}

// Also clears has_if, so that a condition set for a view does not carry over to the next user of
// the context. An fv that was not taken must not be read after this.
void kbi_names_release()
{
    fvlist_reset_slot(&syntax_global, 0);
    syntax_global.virtual_columns = 0;
    syntax_global.has_if = 0;
}

// The list moves to its own slot before the release, which resets slot 0 and would otherwise take
// the list with it. Afterwards out has neither fv nor variables, so its cols() is 0 and the
// returned pointer is the one to use.
fvlist *kbi_names_take(kbi_names *out)
{
    fvlist *fv = out->fv;
    out->fv = nullptr;
    fvlist_move_to_slot(fv, KAVU_SLOT);
    syntax_global.fvlist = nullptr;
    kbi_names_release();
    return fv;
}

namespace {

struct names_kept_ctx {
    const kbi_names *names;
    bool string_mode;
};

// Adapts obs_kept to the plain function and data pointer that kbi_walk_ranges takes.
bool names_kept(int64_t o, const void *data)
{
    const names_kept_ctx &k = *static_cast<const names_kept_ctx *>(data);
    return k.names->obs_kept(k.string_mode, o);
}

}  // namespace

bool kbi_names_obs_walk(const KavuValue *irows, bool string_mode, const kbi_names &names,
                        std::vector<int64_t> *obs)
{
    // Lives on this stack frame, so the pointer to it is good only while the walk runs. With code
    // 0 no test is passed at all, since obs_kept would accept every observation.
    const names_kept_ctx k{&names, string_mode};
    return kbi_walk_ranges(irows, names.code == 0 ? nullptr : names_kept, &k, obs);
}
