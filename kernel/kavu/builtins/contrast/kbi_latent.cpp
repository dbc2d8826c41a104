// The latent-variable name list that the varlist parser reads (_lvset(),
// _lvadd(), _lvlist(), _lvnlevels(), _lverrmsg()), varlists with latent
// variables expanded (_lvparse(), _lvexpand()), and the stripe-element
// rewriters (_msparse(): omit and base marks, dropped factor parts, refused
// factors; _kr_ms_unab(): full variable names in one element). Results that
// are return codes are real scalars holding 0 or the code of the first
// failure (its message printed unless output is suppressed); argument
// faults set the error word.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/data/store/varname.h"
#include "kernel/kavu/builtins/contrast/contrast_engine.h"
#include "kernel/kavu/builtins/kbi_args.h"
#include "kernel/kavu/vm/kv_builtin_families.h"
#include "kernel/kavu/vm/kv_builtins.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fv_latent.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/stripe/ms_parse.h"
#include "kernel/matrix/stripe/ms_text.h"

namespace {

constexpr int TEXT_CAP = 32768;   // the stripe-text size limit of one element

int check_common(const KavuValue *v)
{
    if (int rc = kbi_need_value(v)) return rc;
    return kbi_need_array(v);
}

int check_vector(const KavuValue *v, bool string)
{
    if (int rc = check_common(v)) return rc;
    if (v->rows != 1 && v->cols != 1 && v->rows * v->cols != 0) return 3201;
    return string ? kbi_need_string(v) : kbi_need_real(v);
}

int check_real_scalar(const KavuValue *v)
{
    if (int rc = check_common(v)) return rc;
    if (int rc = kbi_need_scalar(v)) return rc;
    return kbi_need_real(v);
}

double scalar_of(const KavuValue *v) { return kv_real(const_cast<KavuValue *>(v))[0]; }

std::string string_at(const KavuValue *v, int64_t i)
{
    const void *s = static_cast<void *const *>(v->data)[i];
    return std::string(kv_str_bytes(s), static_cast<size_t>(kv_str_len(s)));
}

// Adds the names with their levels (element i truncated when it lies
// strictly between 0 and missing, else 0); the first failure stops.
int lv_add_names(const KavuValue *names, const KavuValue *levels)
{
    const int64_t n = names->rows * names->cols;
    const int64_t nl = levels ? levels->rows * levels->cols : 0;
    for (int64_t i = 0; i < n; ++i) {
        int level = 0;
        if (i < nl) {
            const double x = kv_real(const_cast<KavuValue *>(levels))[i];
            if (x > 0 && !kbi_missing(x)) level = x >= 2147483647.0 ? 2147483647 : static_cast<int>(x);
        }
        if (int rc = latent_name_add(string_at(names, i).c_str(), level)) return rc;
    }
    return 0;
}

void kbi_lvset(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lvset()";
    const KavuValue *names = n >= 1 ? kv_arg(n, 1) : nullptr;
    const KavuValue *levels = n == 3 ? kv_arg(n, 2) : nullptr;
    const KavuValue *mode = n >= 2 ? kv_arg(n, n) : nullptr;
    if (names)
        if (int rc = check_vector(names, true)) return kbi_fail(rc);
    if (levels)
        if (int rc = check_vector(levels, false)) return kbi_fail(rc);
    if (mode)
        if (int rc = check_real_scalar(mode)) return kbi_fail(rc);
    uint8_t m = 1;
    if (mode) {
        const double x = scalar_of(mode);
        m = x == 0 ? 0 : x == 2 ? 2 : 1;
    }
    latent_names.count = 0;
    latent_names.names.clear();
    latent_names.level_counts.clear();
    latent_names.mode = m;
    int rc = 0;
    if (!latent_names.allocated || latent_names.capacity != ksettings.maxvar) {
        rc = latent_names_reset();
        latent_names.mode = m;
    }
    if (rc == 0 && names) rc = lv_add_names(names, levels);
    kbi_return_real(n, rc);
}

void kbi_lvadd(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lvadd()";
    const KavuValue *names = kv_arg(n, 1);
    const KavuValue *levels = n >= 2 ? kv_arg(n, 2) : nullptr;
    if (int rc = check_vector(names, true)) return kbi_fail(rc);
    if (levels)
        if (int rc = check_vector(levels, false)) return kbi_fail(rc);
    int rc = 0;
    if (!latent_names.allocated) {
        const uint8_t m = latent_names.mode;
        rc = latent_names_reset();
        latent_names.mode = m;
    }
    if (rc == 0) rc = lv_add_names(names, levels);
    kbi_return_real(n, rc);
}

void kbi_lvlist(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lvlist()";
    const int count = latent_names.count;
    KavuValue *r = kv_new_matrix(KV_STRING, 1, static_cast<uint64_t>(count));
    if (!r) return;
    const char *table = latent_names_table();
    for (int i = 0; i < count && table; ++i) {
        const char *s = table + static_cast<size_t>(i) * FV_LATENT_NAME_SLOT;
        if (kv_str_set(static_cast<void **>(r->data), i, s, static_cast<int32_t>(std::strlen(s)))) {
            kv_free_value(r);
            return kbi_fail(3900);
        }
    }
    kv_builtin_return(n, r);
}

void kbi_lvnlevels(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lvnlevels()";
    const int count = latent_names.count;
    KavuValue *r = kv_new_matrix(KV_REAL, 1, static_cast<uint64_t>(count));
    if (!r) return;
    for (int i = 0; i < count; ++i)
        kv_real(r)[i] = static_cast<size_t>(i) < latent_names.level_counts.size()
                            ? latent_names.level_counts[static_cast<size_t>(i)]
                            : 0;
    kv_builtin_return(n, r);
}

// Without its argument the flag stays as it is, as with a missing value.
void kbi_lverrmsg(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lverrmsg()";
    if (n >= 1) {
        const KavuValue *v = kv_arg(n, 1);
        if (int rc = check_real_scalar(v)) return kbi_fail(rc);
        const double x = scalar_of(v);
        if (!kbi_missing(x)) latent_names.long_message = x != 0 ? 1 : 0;
    }
    kbi_return_empty(n);
}

// ---- varlists with latent variables ----------------------------------------------------

// A varlist parsed with latent variables allowed; the context and its list
// are released when it goes.
struct lv_parse {
    syntax_ctx ctx{};
    bool ready = false;
    std::string text;
    ~lv_parse()
    {
        if (ready) {
            fvlist_reset_slot(&ctx, 0);
            syntax_ctx_free(&ctx);
        }
    }
};

int lv_parse_text(lv_parse &lp, const std::string &text, bool quiet)
{
    if (syntax_ctx_init(&lp.ctx)) return 950;
    lp.ready = true;
    syntax_ctx &c = lp.ctx;
    c.fv_setting = 1;
    c.fv_latent = 1;
    c.tsops_setting = SYNTAX_ALLOWED;
    c.varlist_setting = SYNTAX_ALLOWED;
    c.if_setting = SYNTAX_NOT_ALLOWED;
    c.in_setting = SYNTAX_NOT_ALLOWED;
    c.weight_setting = SYNTAX_NOT_ALLOWED;
    c.using_setting = SYNTAX_NOT_ALLOWED;
    c.exp_setting = SYNTAX_NOT_ALLOWED;
    c.by_setting = SYNTAX_NOT_ALLOWED;
    c.options_setting = SYNTAX_ALLOWED;
    lp.text = text;
    parse_ctx pc{};
    parse_ctx_point(&pc, lp.text.data());
    const uint8_t saved = interp.quiet_level;
    if (quiet) interp.quiet_level = 5;
    int rc = syntax_parse(&pc, &c);
    if (rc == 0) rc = opt_report_leftover(&pc, &c);
    interp.quiet_level = saved;
    return rc;
}

bool factor_latent(const fv_fvar *f) { return f->latent != 0; }

bool iterm_latent(const fv_iterm *it)
{
    if (it->nlatent > 0) return true;
    for (int j = 0; j < it->nfactor; ++j)
        if (factor_latent(it->fvar[j])) return true;
    return false;
}

struct lv_texts {
    std::vector<std::string> plain;
    std::vector<std::string> latent, observed;
};

// The texts of the parsed terms: plain terms, and latent terms with their
// latent and observed parts; interactions count one entry per cell under
// term tracking.
int lv_term_texts(const fvlist *fv, lv_texts *out)
{
    std::string a, b;
    for (int t = 0; fv && t < fv->n_terms; ++t) {
        const fv_term *term = fv->terms[t];
        a.clear();
        b.clear();
        fv_text ta{&a, TEXT_CAP}, tb{&b, TEXT_CAP};
        switch (term->kind) {
        case FVT_VAR:
        case FVT_FACTOR:
        case FVT_LATENT: {
            if (int rc = fvterm_text(term, &a, TEXT_CAP)) return rc;
            const bool latent = term->kind == FVT_LATENT ||
                                (term->kind == FVT_FACTOR && factor_latent(static_cast<const fv_fvar *>(term->record)));
            if (latent) {
                out->latent.push_back(a);
                out->observed.push_back("");
            } else {
                out->plain.push_back(a);
            }
            break;
        }
        case FVT_ITERM: {
            const auto *it = static_cast<const fv_iterm *>(term->record);
            const bool latent = iterm_latent(it);
            if (fv_term_tracking() && it->nrows > 0 && it->levels) {
                for (int r = 0; r < it->nrows; ++r) {
                    a.clear();
                    b.clear();
                    if (latent) {
                        if (int rc = fvterm_kavu_name(it, r, 1, ta)) return rc;
                        if (int rc = fvterm_kavu_name(it, r, 0, tb)) return rc;
                        out->latent.push_back(a);
                        out->observed.push_back(b);
                    } else {
                        if (int rc = iterm_cell_name(it, r, false, false, ta)) return rc;
                        out->plain.push_back(a);
                    }
                }
            } else if (latent) {
                if (int rc = fvterm_kavu_levels(it, 1, ta)) return rc;
                if (int rc = fvterm_kavu_levels(it, 0, tb)) return rc;
                out->latent.push_back(a);
                out->observed.push_back(b);
            } else {
                if (int rc = fvterm_text(term, &a, TEXT_CAP)) return rc;
                out->plain.push_back(a);
            }
            break;
        }
        default: break;
        }
    }
    return 0;
}

// The texts of the design columns of a list whose columns are made.
int lv_column_texts(const fvlist *fv, lv_texts *out)
{
    std::string a, b;
    for (int j = 0; j < fv->n_ivars; ++j) {
        const fv_ivar *col = fv->ivars[j];
        if (!col || !col->term) continue;
        a.clear();
        b.clear();
        fv_text ta{&a, TEXT_CAP}, tb{&b, TEXT_CAP};
        const fv_term *term = col->term;
        bool latent = term->kind == FVT_LATENT;
        if (term->kind == FVT_FACTOR) latent = factor_latent(static_cast<const fv_fvar *>(term->record));
        if (term->kind == FVT_ITERM && iterm_latent(static_cast<const fv_iterm *>(term->record))) {
            const auto *it = static_cast<const fv_iterm *>(term->record);
            if (int rc = fvterm_kavu_name(it, col->level, 1, ta)) return rc;
            if (int rc = fvterm_kavu_name(it, col->level, 0, tb)) return rc;
            out->latent.push_back(a);
            out->observed.push_back(b);
            continue;
        }
        if (int rc = fvcol_name(col, &a, TEXT_CAP, false, false)) return rc;
        if (latent) {
            out->latent.push_back(a);
            out->observed.push_back("");
        } else if (!a.empty()) {
            out->plain.push_back(a);
        }
    }
    return 0;
}

// Replaces v by a string matrix of the texts: one row, or two rows (the
// latent parts over the observed parts).
bool put_strings(KavuValue *v, const std::vector<std::string> &row1, const std::vector<std::string> *row2)
{
    const int64_t n = static_cast<int64_t>(row1.size());
    const int64_t rows = row2 ? 2 : 1;
    if (contrast_value_shape(v, KV_STRING, rows, n)) return true;
    auto **el = static_cast<void **>(v->data);
    for (int64_t j = 0; j < n; ++j) {
        const std::string &a = row1[static_cast<size_t>(j)];
        if (kv_str_set(el, j, a.c_str(), static_cast<int32_t>(a.size()))) return true;
        if (row2) {
            const std::string &b = (*row2)[static_cast<size_t>(j)];
            if (kv_str_set(el, n + j, b.c_str(), static_cast<int32_t>(b.size()))) return true;
        }
    }
    return false;
}

// Checks of the text, the noisily flag and the outputs (all different
// values): the error word's code or 0.
int lv_check(int32_t n, int32_t first_out, const KavuValue *noisily, int32_t text_args)
{
    for (int32_t k = 1; k <= text_args; ++k) {
        const KavuValue *v = kv_arg(n, k);
        if (int rc = check_common(v)) return rc;
        if (int rc = kbi_need_scalar(v)) return rc;
        if (int rc = kbi_need_string(v)) return rc;
    }
    if (noisily)
        if (int rc = check_real_scalar(noisily)) return rc;
    for (int32_t k = first_out; k <= n; ++k)
        if (int rc = check_common(kv_arg(n, k))) return rc;
    for (int32_t a = 1; a <= n; ++a)
        for (int32_t b = a + 1; b <= n; ++b)
            if (kv_arg(n, a) == kv_arg(n, b)) return 3900;
    return 0;
}

void kbi_lvparse(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lvparse()";
    const KavuValue *noisily = n == 4 ? kv_arg(n, 2) : nullptr;
    if (int rc = lv_check(n, n - 1, noisily, 1)) return kbi_fail(rc);
    KavuValue *plain = kv_arg(n, n - 1), *pairs = kv_arg(n, n);
    lv_parse lp;
    const bool quiet = noisily && scalar_of(noisily) == 0;
    int rc = lv_parse_text(lp, string_at(kv_arg(n, 1), 0), quiet);
    lv_texts texts;
    if (rc == 0) rc = lv_term_texts(lp.ctx.fvlist, &texts);
    if (rc == 0 && (put_strings(plain, texts.plain, nullptr) || put_strings(pairs, texts.latent, &texts.observed)))
        return kbi_fail(3900);
    kbi_return_real(n, rc);
}

// The names of the factor variables without a latent part: per listed level
// "value.name", else i., bn. or "#b." with the name.
// listed[k]: factor k was given an explicit level list.
std::vector<std::string> factor_names(const fvlist *fv, const std::vector<uint8_t> &listed)
{
    std::vector<std::string> out;
    for (int k = 0; fv && k < fv->n_fvars; ++k) {
        const fv_fvar *f = fv->fvars[k];
        if (factor_latent(f)) continue;
        const std::string name = fv_record_name(f);
        if (listed[static_cast<size_t>(k)] && f->levels) {
            for (int i = 0; i < f->nlevels; ++i) out.push_back(std::to_string(f->levels[i]) + "." + name);
        } else if (f->base_rule == FVR_NONE_GIVEN) {
            out.push_back("i." + name);
        } else if (f->base_rule == FVR_NOBASE) {
            out.push_back("bn." + name);
        } else {
            out.push_back(std::to_string(f->base_level) + "b." + name);
        }
    }
    return out;
}

void kbi_lvexpand(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_lvexpand()";
    const KavuValue *noisily = n == 6 ? kv_arg(n, 3) : nullptr;
    if (int rc = lv_check(n, n - 2, noisily, 2)) return kbi_fail(rc);
    KavuValue *fnames = kv_arg(n, n - 2), *plain = kv_arg(n, n - 1), *pairs = kv_arg(n, n);
    const std::string sample = text_trim(string_at(kv_arg(n, 2), 0));
    std::string sample_var;
    if (sample.size() >= 258) return kbi_fail(3500);
    if (!sample.empty()) {
        const int count = dsa_sys.cur ? static_cast<int>(dsa_sys.cur->K) : 0;
        const int v = varname_lookup(sample.c_str(), 11, !interp.varabbrev, dsa_sys.mirror.nam, count);
        if (v < 1 || v > count) return kbi_fail(3500);
        sample_var = dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
    }
    lv_parse lp;
    const bool quiet = noisily && scalar_of(noisily) == 0;
    int rc = lv_parse_text(lp, string_at(kv_arg(n, 1), 0), quiet);
    fvlist *fv = lp.ctx.fvlist;
    if (rc == 0 && !sample_var.empty()) {
        // The sample variable restricts the sample as an if condition would.
        std::string cond = sample_var;
        parse_ctx pc{};
        parse_ctx_point(&pc, cond.data());
        rc = expr_compile(&pc, lp.ctx.if_expr, SYNTAX_EXP_NUMERIC, 0, 0, nullptr, 0);
        if (rc == 0) {
            lp.ctx.if_expr->stop_gives_zero = 1;
            lp.ctx.has_if = 1;
        }
    }
    lv_texts texts;
    std::vector<std::string> fnames_text;
    std::vector<uint8_t> listed;
    for (int k = 0; rc == 0 && fv && k < fv->n_fvars; ++k) listed.push_back(fv->fvars[k]->levels_fixed ? 1 : 0);
    if (rc == 0) {
        if (!fv || fv->state < 2) {
            rc = fv ? err_report(172) : 0;
        } else {
            const uint8_t saved = interp.quiet_level;
            if (quiet) interp.quiet_level = 5;
            lp.ctx.first = 1;
            lp.ctx.last = static_cast<int64_t>(dsa_sys.mirror.N);
            rc = fvlist_build_levels(&lp.ctx, fv, true);
            if (rc == 0) rc = fvlist_finish(fv);
            interp.quiet_level = saved;
        }
    }
    if (rc == 0 && fv) {
        fnames_text = factor_names(fv, listed);
        rc = lv_column_texts(fv, &texts);
    }
    if (rc == 0 && (put_strings(fnames, fnames_text, nullptr) || put_strings(plain, texts.plain, nullptr) ||
                    put_strings(pairs, texts.latent, &texts.observed)))
        return kbi_fail(3900);
    kbi_return_real(n, rc);
}

// ---- stripe elements ------------------------------------------------------------------

int grammar_version() { return interp.version >= 1499 ? interp.version : 1499; }

// Output suppressed while the guard lives (quiet).
struct output_guard {
    uint8_t saved;
    bool on;
    explicit output_guard(bool quiet) : saved(interp.quiet_level), on(quiet)
    {
        if (on) interp.quiet_level = 5;
    }
    ~output_guard()
    {
        if (on) interp.quiet_level = saved;
    }
};

int mark_code(double m)
{
    if (kbi_missing(m) || m == 0) return 0;
    if (m > 1) return 2;
    if (m > 0) return 1;
    if (m < -1) return -2;
    return -1;
}

void apply_marks(ms_eldesc *ed, int code)
{
    switch (code) {
    case -1:
        ed->omit = 0;
        for (int k = 0; k < ed->nfacs; ++k) ed->facs[k].base = 0;
        break;
    case -2:
        ed->omit = 0;
        for (int k = 0; k < ed->nfacs; ++k) ed->facs[k].base = 2;
        break;
    case 1: ed->omit = 1; break;
    case 2:
        ed->omit = 1;
        for (int k = 0; k < ed->nfacs; ++k) ed->facs[k].base = 1;
        break;
    default: break;
    }
}

// The last d factor parts dropped; with none left and no other part the
// element becomes "_cons".
void drop_last_factors(ms_eldesc *ed, int d)
{
    if (d <= 0 || ed->nfacs < d) return;
    ed->nfacs -= d;
    for (int k = ed->nfacs; k < MS_PARTS; ++k) ed->atbar[k] = 0;
    if (ed->nfacs > 0) ed->atbar[ed->nfacs - 1] = 0;
    const int others = ed->nvars + ed->nLvars + ed->nfuncs;
    if (ed->nfacs == 0 && others == 0) {
        const uint8_t omit = ed->omit;
        char eq[MS_EQ_MAX + 1];
        std::memcpy(eq, ed->eq, sizeof eq);
        ms_desc_clear(ed);
        std::memcpy(ed->eq, eq, sizeof eq);
        ed->type = MS_TT_simple;
        ed->nvars = 1;
        ms_part_reset(&ed->vars[0]);
        std::snprintf(ed->vars[0].name, sizeof ed->vars[0].name, "_cons");
        ed->omit = omit;
        return;
    }
    if (ed->type != MS_TT_interaction && ed->type != MS_TT_product) return;
    if (ed->nfacs == 1 && others == 0) ed->type = MS_TT_factor;
    else if (ed->nfacs == 0 && ed->nvars == 1 && ed->nLvars == 0 && ed->nfuncs == 0)
        ed->type = MS_TT_simple;
    else if (ed->nfacs == 0 && ed->nLvars == 1 && ed->nvars == 0 && ed->nfuncs == 0)
        ed->type = MS_TT_latent;
    ed->has_atbar = 0;
    for (int k = 0; k + 1 < ed->nfacs; ++k)
        if (ed->atbar[k]) ed->has_atbar = 1;
}

void kbi_msparse(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_msparse()";
    KavuValue *el = kv_arg(n, 1);
    if (int rc = check_common(el)) return kbi_fail(rc);
    if (int rc = kbi_need_string(el)) return kbi_fail(rc);
    double opt[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t k = 2; k <= n; ++k) {
        const KavuValue *v = kv_arg(n, k);
        if (int rc = check_real_scalar(v)) return kbi_fail(rc);
        opt[k - 1] = scalar_of(v);
    }
    const int code = mark_code(opt[1]);
    const bool noisily = n >= 3 && opt[2] != 0;
    const bool refuse = opt[3] != 0;
    const int drop = opt[4] >= 1 && !kbi_missing(opt[4]) && opt[4] < 2147483647.0 ? static_cast<int>(opt[4]) : 0;
    const bool long_form = opt[5] > 0 && !kbi_missing(opt[5]);
    ms_desc_scope scope;
    if (!scope.p) return kbi_fail(3900);
    std::vector<char> buf(TEXT_CAP);
    int first_rc = 0;
    output_guard guard(!noisily);
    for (int64_t i = 0, m = el->rows * el->cols; i < m; ++i) {
        const std::string text = string_at(el, i);
        parse_ctx local{};
        int rc = ms_desc_parse(&local, scope.p, text.c_str(), grammar_version(), noisily ? 0 : 1, 0, 1);
        if (rc == 0) {
            apply_marks(scope.p, code);
            drop_last_factors(scope.p, drop);
            if (refuse) {
                const int t = scope.p->type;
                const int which = t == MS_TT_factor ? 6102
                                  : t == MS_TT_interaction || t == MS_TT_function || t == MS_TT_product ? 6103
                                                                                                          : 0;
                if (which) rc = noisily ? err_report(which) : 101;
            }
        }
        if (rc == 0) {
            buf[0] = '\0';
            rc = ms_desc_format(scope.p, long_form ? 4 : 3, 0, buf.data(), static_cast<int64_t>(buf.size()));
            if (rc == 0 && buf[0] &&
                kv_str_set(static_cast<void **>(el->data), i, buf.data(), static_cast<int32_t>(std::strlen(buf.data()))))
                return kbi_fail(3900);
        }
        if (rc && !first_rc) first_rc = rc;
    }
    kbi_return_real(n, first_rc);
}

// The full name of a variable a name abbreviates; its code on failure.
int full_name(char *name, size_t cap, bool noisily)
{
    if (!name[0]) return 0;
    const int count = dsa_sys.cur ? static_cast<int>(dsa_sys.cur->K) : 0;
    const int found = varname_lookup(name, noisily ? 1 : 11, !interp.varabbrev, dsa_sys.mirror.nam, count);
    if (found < 0) return -found;
    if (found < 1 || found > count) return 111;
    std::snprintf(name, cap, "%s", dsa_sys.mirror.nam + static_cast<size_t>(found - 1) * DSA_NAME_SLOT);
    return 0;
}

void kbi_kr_ms_unab(int32_t n, int32_t)
{
    kv_vm.running_builtin = "_kr_ms_unab()";
    KavuValue *el = kv_arg(n, 1);
    if (int rc = check_common(el)) return kbi_fail(rc);
    if (int rc = kbi_need_scalar(el)) return kbi_fail(rc);
    if (int rc = kbi_need_string(el)) return kbi_fail(rc);
    bool noisily = true;
    if (n >= 2) {
        const KavuValue *v = kv_arg(n, 2);
        if (int rc = check_real_scalar(v)) return kbi_fail(rc);
        noisily = scalar_of(v) != 0;
    }
    ms_desc_scope scope;
    if (!scope.p) return kbi_fail(3900);
    output_guard guard(!noisily);
    const std::string text = string_at(el, 0);
    parse_ctx local{};
    int rc = ms_desc_parse(&local, scope.p, text.c_str(), grammar_version(), noisily ? 0 : 1, 2, 1);
    ms_eldesc *s = scope.p;
    for (int k = 0; k < s->nvars && !rc; ++k) rc = full_name(s->vars[k].name, sizeof s->vars[k].name, noisily);
    for (int k = 0; k < s->nfacs && !rc; ++k) rc = full_name(s->facs[k].name, sizeof s->facs[k].name, noisily);
    for (int k = 0; k < s->nLvars && !rc; ++k)
        for (int j = 0; j < s->Lvars[k].nidvars && j < MS_PARTS && !rc; ++j)
            rc = full_name(s->Lvars[k].idname[j], sizeof s->Lvars[k].idname[j], noisily);
    if (rc == 0) {
        std::vector<char> buf(TEXT_CAP);
        buf[0] = '\0';
        rc = ms_desc_format(s, 2, 0, buf.data(), static_cast<int64_t>(buf.size()));
        if (rc == 0 &&
            kv_str_set(static_cast<void **>(el->data), 0, buf.data(), static_cast<int32_t>(std::strlen(buf.data()))))
            return kbi_fail(3900);
    }
    kbi_return_real(n, rc);
}

}  // namespace

const KavuBuiltinImpl kbi_family_latent[] = {
    {"_lvset", kbi_lvset, 0, 3},
    {"_lvadd", kbi_lvadd, 1, 2},
    {"_lvlist", kbi_lvlist, 0, 0},
    {"_lvnlevels", kbi_lvnlevels, 0, 0},
    {"_lverrmsg", kbi_lverrmsg, 0, 1},
    {"_lvparse", kbi_lvparse, 3, 4},
    {"_lvexpand", kbi_lvexpand, 5, 6},
    {"_msparse", kbi_msparse, 1, 6},
    {"_kr_ms_unab", kbi_kr_ms_unab, 1, 2},
    {nullptr, nullptr},
};
