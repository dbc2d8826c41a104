// Varlists from Kavu: _kr_varlist() checks texts as varlists, _kr_ivarlist()
// names the design columns of a factor-variable list, _kr_unab() expands
// abbreviations, wildcards and ranges (against the dataset or a list of
// names), and kr_tsrevar() and _kr_tsrevar() turn operated names such as
// L.gnp into variables, reusing the temporaries made before.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/results/esample_drop.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/builtins/strings/kbi_strings.h"
#include "kernel/kavu/compiler/kvc_dataset_names.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/kavu/vm/kv_view.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/interp/parse/fv/fvlist_parse.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

// Turns texts handed over from Kavu into parsed lists, design-column names or variable numbers.
// The list builtins share the one parse context syntax_global, whose list is gone after
// release_list(), so anything needed from it is copied out as strings first. The tsrevar pair
// works without that list: it parses each text as an operator and a variable, looks for a marked
// temporary and otherwise makes and marks one. New temporaries are provisional until
// interp.committed_vars is raised, and the strict form drops them again when a text fails.
constexpr double MISSING = 0x1p1023;
// Display threshold at which nothing shows, error messages included.
constexpr uint8_t QUIET_ALL = 5;

int64_t nobs() { return dsa_sys.cur ? static_cast<int64_t>(dsa_nobs(dsa_sys.cur)) : 0; }

// The string is built from the counted text and then cut at its first NUL, so the five bytes ab,
// NUL, cd become ab. The cut makes size() agree with what the C-string parsers and lookups below
// will see.
std::string c_text(const KavuValue *v, int64_t k)
{
    const kbi_text t = kbi_text_at(v, k);
    std::string s(t.p, static_cast<size_t>(t.n));
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Frees the parsed list's objects and the context's pointer to it.
void release_list() { fvlist_reset_slot(&syntax_global, 0); }

// Parses every text as a varlist into the global context (the first with
// a reset of the list): 0 or the first return code, after its message.
int parse_texts(const KavuValue *texts, bool fv_ok, bool ts_ok)
{
    syntax_ctx *ctx = &syntax_global;
    // The varlist arrays are made by the first command that parses through
    // the shared context, which may not have run yet.
    if (syntax_ctx_ensure(ctx)) return 950;
    // The context outlives this call, so the observation range and the if, in and weight marks are
    // set afresh; values left by an earlier parse would otherwise apply here. Without a dataset
    // the range is 1 to 0.
    ctx->first = 1;
    ctx->last = nobs();
    ctx->has_if = 0;
    ctx->has_in = 0;
    ctx->has_weight = 0;
    ctx->fv_setting = fv_ok ? 1 : 3;
    ctx->tsops_setting = ts_ok ? SYNTAX_ALLOWED : SYNTAX_NOT_ALLOWED;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->varlist_existing = 1;
    // The limit is applied to the number of texts, not to the variables they expand to: a text
    // holding a wildcard counts once.
    if (texts->cols > ksettings.maxvar) {
        err_print("too many variables specified\n");
        return 103;
    }
    // The texts build up one list. With three texts the last argument is 1, 0, 0; passing 1 again
    // would discard the terms of the texts before.
    for (int64_t k = 0; k < texts->cols; ++k) {
        const std::string text = c_text(texts, k);
        parse_ctx pc{};
        if (int rc = fvlist_parse(&pc, ctx, text.c_str(), k == 0 ? 1 : 0)) return rc;
    }
    return 0;
}

// A bad argument aborts the builtin, but a text that does not parse is an ordinary outcome: its
// return code comes back as a real scalar, and 0 means that the texts together form a valid
// varlist. The parsed list itself is thrown away.
void kbi_varlist(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_varlist()";
    const KavuValue *texts = kv_arg(n, 1);
    if (texts->rows != 1) return kbi_fail(3202);
    if (int rc = kbi_need_string(texts)) return kbi_fail(rc);
    bool flags[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        const KavuValue *f = kv_arg(n, 2 + k);
        if (int rc = kbi_need_value(f)) return kbi_fail(rc);
        if (int rc = kbi_need_scalar(f)) return kbi_fail(rc);
        if (int rc = kbi_need_real(f)) return kbi_fail(rc);
        if (int rc = kbi_need_array(f)) return kbi_fail(rc);
        // Any nonzero number, a missing value included, switches the feature on. The first flag
        // admits factor variables, the second time-series operators.
        flags[k] = kv_real(const_cast<KavuValue *>(f))[0] != 0.0;
    }
    const int rc = parse_texts(texts, flags[0], flags[1]);
    release_list();
    kbi_return_real(n, rc);
}

// A parse error aborts with 3598 here, since the result is a string vector with no room for a
// code. Factor variables and time-series operators are both admitted.
void kbi_ivarlist(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_ivarlist()";
    const KavuValue *texts = kv_arg(n, 1);
    if (texts->rows != 1) return kbi_fail(3202);
    if (int rc = kbi_need_string(texts)) return kbi_fail(rc);
    syntax_ctx *ctx = &syntax_global;
    if (parse_texts(texts, true, true)) return kbi_fail(3598);
    fvlist *fv = ctx->fvlist;
    std::vector<std::string> names;
    // When parsing leaves no list, the names stay empty and the result is a 1 by 0 string vector.
    if (fv) {
        if (fv->state < 2) {
            err_report(172);
            return kbi_fail(3598);
        }
        // The levels must be built before the list is finished; the || keeps that order and skips
        // the second step when the first fails. The design columns are read after both have
        // succeeded.
        if (fvlist_build_levels(ctx, fv, true) || fvlist_finish(fv)) return kbi_fail(3598);
        for (int32_t c = 0; c < fv->n_ivars; ++c) {
            std::string name;
            if (fvcol_name(fv->ivars[c], &name, 1024, true, true)) return kbi_fail(3598);
            names.push_back(name);
        }
    }
    KavuValue *r = kv_new_matrix(KV_STRING, 1, names.size());
    if (!r) return;
    for (size_t k = 0; k < names.size(); ++k)
        if (kv_str_set(static_cast<void **>(r->data), static_cast<int64_t>(k), names[k].data(),
                       static_cast<int32_t>(names[k].size()))) {
            kv_free_value(r);
            return kbi_fail(3900);
        }
    // The names now live in the result, so the list they were taken from can go.
    release_list();
    kv_builtin_return(n, r);
}

// ---- _kr_unab ----------------------------------------------------------------------------------

// The names table of a names argument (129-byte slots): 0, or 103/198
// after the kernel's message.
int names_table(const KavuValue *names, std::vector<char> *table, int32_t *count)
{
    const int64_t m = names->rows * names->cols;
    if (m > ksettings.maxvar) {
        err_print("too many variables specified\n");
        return 103;
    }
    // Name k, counted from 0, starts at byte k * DSA_NAME_SLOT, and the fill leaves NULs behind
    // each name. With 129-byte slots the third name starts at byte 258.
    table->assign(static_cast<size_t>(m) * DSA_NAME_SLOT, '\0');
    for (int64_t k = 0; k < m; ++k) {
        const std::string s = c_text(names, k);
        if (s.empty()) {
            err_print("nothing found where name expected\n");
            return 198;
        }
        if (s.find(' ') != std::string::npos || name_check(s.c_str(), false)) {
            err_print("'" + s + "' found where name expected\n");
            return 198;
        }
        std::memcpy(table->data() + static_cast<size_t>(k) * DSA_NAME_SLOT, s.c_str(), s.size() + 1);
    }
    *count = static_cast<int32_t>(m);
    return 0;
}

// Expands text into its terms, against the table when one is given: 0 or
// the first return code.
int unab(const std::string &text, const char *table, int32_t count, std::vector<std::string> *terms)
{
    syntax_ctx *ctx = &syntax_global;
    // The table is a local vector of kbi_unab() and dies with it, while the context lives on. The
    // former pointer and count are put back below on success and failure alike, or a later parse
    // would read freed memory.
    const char *saved_table = ctx->name_table;
    const int32_t saved_count = ctx->name_count;
    ctx->varlist_setting = SYNTAX_ALLOWED;
    ctx->varlist_existing = 1;
    ctx->fv_setting = 1;
    ctx->tsops_setting = SYNTAX_NOT_ALLOWED;
    ctx->if_setting = ctx->in_setting = SYNTAX_NOT_ALLOWED;
    ctx->weight_setting = ctx->using_setting = ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_NOT_ALLOWED;
    if (table) {
        ctx->name_table = table;
        ctx->name_count = count;
    }
    // The parse context points into this writable copy, so the copy has to last until
    // syntax_parse() has returned.
    std::string copy = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, copy.data());
    int rc = syntax_parse(&pc, ctx);
    const fvlist *fv = ctx->fvlist;
    // Factor-variable syntax is admitted by the setting above and refused here, which gives such
    // input its own error 6104.
    if (!rc && fv && fvlist_has_fv_features(fv)) rc = err_report(6104);
    if (!rc && fv) {
        // The range t to t + 1 asks for one term at a time, so a list of three terms yields three
        // strings.
        for (int32_t t = 0; t < fv->n_terms && !rc; ++t) {
            std::string term;
            rc = fvlist_terms_text(fv, &term, t, t + 1);
            if (!rc) terms->push_back(term);
        }
    }
    ctx->name_table = saved_table;
    ctx->name_count = saved_count;
    release_list();
    return rc;
}

// On success the first argument is overwritten with a row vector of the terms and 0 is returned.
// On a name or parse error it keeps its text and the code is returned. A names vector without
// elements leaves the table empty, so the expansion runs against the dataset as if the argument
// were absent.
void kbi_unab(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_unab()";
    KavuValue *text = kv_arg(n, 1);
    const KavuValue *names = n == 2 ? kv_arg(n, 2) : nullptr;
    if (names) {
        if (names->rows != 1 && names->cols != 1) return kbi_fail(3201);
        if (int rc = kbi_need_string(names)) return kbi_fail(rc);
    }
    if (int rc = kbi_need_scalar(text)) return kbi_fail(rc);
    if (int rc = kbi_need_string(text)) return kbi_fail(rc);
    std::vector<char> table;
    int32_t count = 0;
    int rc = 0;
    if (names && names->rows * names->cols > 0) rc = names_table(names, &table, &count);
    std::vector<std::string> terms;
    if (!rc) rc = unab(c_text(text, 0), table.empty() ? nullptr : table.data(), count, &terms);
    if (!rc) {
        if (kv_value_reshape(text, KV_STRING, 0, 1, terms.size())) return kbi_fail(3900);
        for (size_t k = 0; k < terms.size(); ++k)
            if (kv_str_set(static_cast<void **>(text->data), static_cast<int64_t>(k), terms[k].data(),
                           static_cast<int32_t>(terms[k].size())))
                return kbi_fail(3900);
    }
    kbi_return_real(n, rc);
}

// ---- kr_tsrevar --------------------------------------------------------------------------------

// A new temporary holding op applied to variable v over every observation;
// its number, or 0 when it cannot be made (the dataset then as before).
int make_temporary(int v, const ts_operator &op, const std::string &text)
{
    // The settings first: a declaration that cannot be loaded leaves no
    // half-made variable behind.
    if (ts_load_tsset()) return 0;
    dsa_store *s = dsa_sys.cur;
    const storage_type type = ts_op_storage_type(s->typ[v - 1], &op);
    char name[16];
    temp_name_new(name);
    if (varname_check_new(name, type)) return 0;
    // The new variable stands last, so the current variable count is its number.
    const int t = static_cast<int>(s->K);
    revar_copy_format(t, v);
    for (int64_t o = 1, N = nobs(); o <= N; ++o)
        kv_cell_put_number(s, t, static_cast<uint64_t>(o), ts_op_value(&op, v, o));
    // The mark records the operated name and the range 1 to nobs(), the same key that
    // tsrevar_pass() gives to tsrevar_temp_lookup(), and this makes the temporary reusable. If
    // marking fails, the dataset is cut back to the t - 1 variables before it.
    if (revar_mark(t, "tsrevar", text.c_str(), 1, nobs())) {
        dsa_drop_vars_after(s, static_cast<uint32_t>(t - 1), 0);
        return 0;
    }
    return t;
}

// One pass over the texts: false at the first failure of the strict form.
bool tsrevar_pass(const KavuValue *texts, bool quiet, double *out)
{
    for (int64_t k = 0; k < texts->cols; ++k) {
        const std::string s = c_text(texts, k);
        ts_operator op;
        int v = 0;
        // Missing is stored first so that the quiet form can go straight on to the next text after
        // a failure. With quiet set, the function therefore never returns false.
        out[k] = MISSING;
        if (kbi_parse_tsop(&op, &v, s.c_str(), !quiet)) {
            if (quiet) continue;
            return false;
        }
        if (!ts_op_is_active(&op)) {
            out[k] = v;
            continue;
        }
        // The key is built from the parsed operator and the stored variable name, not from the
        // caller's spelling, so it depends on the parsed result alone.
        const std::string text = std::string(ts_op_text(&op, true)) + (dsa_sys.mirror.nam +
                                                                      static_cast<size_t>(v - 1) * DSA_NAME_SLOT);
        char found[DSA_NAME_SLOT];
        int t = 0;
        if (tsrevar_temp_lookup(found, text.c_str(), 1, nobs())) {
            t = varname_find_exact(found);
        } else {
            t = make_temporary(v, op, text);
        }
        if (t <= 0) {
            if (quiet) continue;
            return false;
        }
        out[k] = t;
    }
    return true;
}

void tsrevar(int32_t n, bool quiet)
{
    const KavuValue *texts = kv_arg(n, 1);
    if (int rc = kbi_need_value(texts)) return kbi_fail(rc);
    if (int rc = kbi_need_string(texts)) return kbi_fail(rc);
    if (texts->rows != 1) return kbi_fail(3202);
    KavuValue *r = kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(texts->cols));
    if (!r) return;
    const uint8_t saved_quiet = interp.quiet_level;
    if (quiet) interp.quiet_level = QUIET_ALL;
    bool ok = tsrevar_pass(texts, quiet, kv_real(r));
    const int e = varname_find_exact(ESAMPLE_NAME);
    // Results are positions in the dataset, so dropping the estimation-sample variable shifts
    // those behind it. If it is number 5 of 7, variables 6 and 7 become 5 and 6 and the numbers of
    // the first pass are stale; the second pass looks everything up again and can reuse the
    // temporaries just made. When it stands last, nothing shifts and one pass is enough.
    if (ok && e > 0 && static_cast<uint32_t>(e) != dsa_sys.cur->K) {
        esample_var_drop();
        ok = tsrevar_pass(texts, quiet, kv_real(r));
    }
    interp.quiet_level = saved_quiet;
    if (!ok) {
        kv_free_value(r);
        dsa_store *s = dsa_sys.cur;
        // The characteristics are dropped by variable name, and the names are read from the
        // dataset, so this has to come before the variables themselves are cut off.
        for (int v = static_cast<int>(s->K); v > interp.committed_vars; --v)
            char_drop_all(dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT);
        if (static_cast<int32_t>(s->K) > interp.committed_vars)
            dsa_drop_vars_after(s, static_cast<uint32_t>(interp.committed_vars), 0);
        return kbi_fail(3598);
    }
    // Raising the count keeps the new temporaries: a later rollback cuts back to this number and
    // no further.
    interp.committed_vars = static_cast<int32_t>(dsa_sys.cur->K);
    kv_builtin_return(n, r);
}

void kbi_tsrevar(int32_t n, int32_t)
{
    kv_vm.running_builtin = "kr_tsrevar()";
    tsrevar(n, false);
}

void kbi_tsrevar_quiet(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_tsrevar()";
    tsrevar(n, true);
}

}  // namespace

// Each entry gives the Kavu name, the handler and the least and most arguments. The limits must
// match what the handler reads: kbi_unab() fetches its second argument just when n is 2.
const KavuBuiltinImpl kbi_family_varlists[] = {
    {"_kr_varlist", kbi_varlist, 3, 3},
    {"_kr_ivarlist", kbi_ivarlist, 1, 1},
    {"_kr_unab", kbi_unab, 1, 2},
    {"kr_tsrevar", kbi_tsrevar, 1, 1},
    {"_kr_tsrevar", kbi_tsrevar_quiet, 1, 1},
    {nullptr, nullptr},
};
