// The _predict command: its syntax and options, the choice of the
// statistic by the class of the last estimation, the equation, the offset,
// the perfect-prediction rules of the yes/no-outcome fits, the set-up of the
// prediction context and the dispatch to the engine of the class; then the
// observations outside the `in` range, the label and the note of missing
// values generated.
#include "kernel/estimation/predict/predict_cmd.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/data/genrep/generate_cmd.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/vlab.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/results/eq_lookup.h"
#include "kernel/data/store/est_state.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/estimation/predict/predict_ctx.h"
#include "kernel/estimation/predict/predict_models.h"
#include "kernel/matrix/eresults/reg_results.h"
#include "kernel/estimation/rules/est_rules.h"
#include "kernel/estimation/table/est_table.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"

namespace {

// Fills one new variable with a statistic computed from the last estimation. cmd_predict parses
// the command and allocates work arrays sized by matsize; predict_main puts them in a predict_ctx,
// which the option helpers fill in and the engines then work from. Options are consumed as they
// are looked up, so every lookup has to come before the leftover check, and a helper that skips
// one leaves it to be reported there. Failures travel back as nonzero codes, and the observations
// outside the range are set to missing only after the engine has succeeded.
constexpr double MISS = 0x1p1023;
constexpr int EST_KIND = 5;
constexpr int STRIPE_KIND = 49;
constexpr uint8_t LEVEL_TEXT = 1;

parse_ctx *tok() { return &interp.parse; }

// kind matters only for PREDICT_PR; a statistic not listed gives an empty label.
const char *label_of(int32_t stat, int32_t kind)
{
    switch (stat) {
    case PREDICT_XB: return "Linear prediction";
    case PREDICT_RESIDUALS: return "Residuals";
    case PREDICT_STDP: return "S.E. of the prediction";
    case PREDICT_STDR: return "S.E. of the residual";
    case PREDICT_HAT: return "Leverage";
    case PREDICT_RSTANDARD: return "Standardized residuals";
    case PREDICT_COOKSD: return "Cook's D";
    case PREDICT_PR: return kind == 5 ? "Relative hazard" : "Probability of positive outcome";
    case PREDICT_RSTUDENT: return "Studentized residuals";
    case PREDICT_STDF: return "S.E. of the forecast";
    case PREDICT_STDDP: return "S.E. of equation difference";
    default: return "";
    }
}

// One statistic option of a class's list.
struct stat_opt {
    const char *name;
    int min;
    int32_t code;
};

constexpr stat_opt STAT_XB = {"xb", 2, PREDICT_XB};
constexpr stat_opt STAT_STDP = {"stdp", 4, PREDICT_STDP};
constexpr stat_opt STAT_RESID = {"residuals", 1, PREDICT_RESIDUALS};
constexpr stat_opt STAT_STDF = {"stdf", 4, PREDICT_STDF};
constexpr stat_opt STAT_STDR = {"stdr", 4, PREDICT_STDR};
constexpr stat_opt STAT_RSTANDARD = {"rstandard", 3, PREDICT_RSTANDARD};
constexpr stat_opt STAT_RSTUDENT = {"rstudent", 3, PREDICT_RSTUDENT};
constexpr stat_opt STAT_COOKSD = {"cooksd", 1, PREDICT_COOKSD};
constexpr stat_opt STAT_HAT = {"hat", 1, PREDICT_HAT};

// The first option of the list that is present decides; the others stay
// unconsumed for the leftover check. -1 when none is present.
int32_t find_stat(std::initializer_list<stat_opt> list)
{
    syntax_ctx *syn = &syntax_global;
    // Precedence follows the list, not the order typed: with both xb and stdp given, a list that
    // starts with STAT_XB consumes xb and leaves stdp over.
    for (const stat_opt &o : list) {
        if (o.code == PREDICT_XB && opt_find(tok(), syn, "index", 1, false)) return PREDICT_XB;
        if (opt_find(tok(), syn, o.name, o.min, false)) return o.code;
    }
    return -1;
}

// The perfect-prediction rules of the last _logit or _probit fit whose
// covariates still exist; a dropped covariate's rule is announced and
// left out.
int build_rules(predict_ctx *ctx)
{
    ctx->rule_count = 0;
    int32_t n = 0;
    const auto *rows = static_cast<const rule_record *>(nobj_find("rules", EST_KIND, &n));
    const ms_stripe *st = ms_find_stripe("rules_stripe", STRIPE_KIND);
    // A fit that stored no rules is no error: the count stays 0.
    if (!rows || !st) return 0;
    // ctx->rules has matsize entries, allocated by cmd_predict, and each row adds at most one
    // rule, so this bound keeps the writes below inside the array.
    if (n > ksettings.matsize) return err_report(908);
    for (int i = 0; i < n; ++i) {
        const rule_record &r = rows[i];
        if (r.kind == RULE_COLLINEAR) continue;
        char name[1400];
        // Row i of the rules and element i of the stripe belong together, so the index must not be
        // shifted when rows are skipped.
        if (int rc = ms_element_varname(st, i, name)) return err_report(rc);
        const int v = varname_find_exact(name);
        if (v > 0) {
            predict_rule &p = ctx->rules[ctx->rule_count++];
            p.value = r.value;
            p.var = v;
            p.kind = r.kind;
            p.outcome = r.outcome;
        } else {
            std::string note = std::string("(note: ") + "assuming " + name + " == " + dfmt_number("%9.0g", r.value, 0) + ")\n";
            if (int rc = disp_text_at(LEVEL_TEXT, note)) return rc;
        }
    }
    return 0;
}

// Resolves one equation of the text: a 0-based equation, or the base-outcome
// mark; prints the not-found message and gives 303.
int resolve_eq(const std::string &text, int32_t *out)
{
    parse_ctx local{};
    const int q = eq_index_colnames(&local, text.c_str());
    if (q == EQ_NOT_FOUND) return err_equation_not_found(text.c_str());
    *out = q;
    return 0;
}

// The equation text of outcome() or equation(): the first equation is the
// text up to the first comma, resolved first (its not-found message and
// 303); then a comma without stddp, or stddp without one, is invalid syntax
// (198), and with stddp the text after the comma is the second equation.
template <class Resolve>
int split_equations(predict_ctx *ctx, const std::string &text, const Resolve &resolve)
{
    const size_t comma = text.find(',');
    if (int rc = resolve(comma == std::string::npos ? text : text.substr(0, comma), &ctx->eq1)) return rc;
    // ctx->statistic must already be settled here, as it decides whether a comma is required. With
    // stddp, "a,b" gives eq1 from a and eq2 from b. The callers' default text "#1" has no comma,
    // so stddp without an explicit pair ends in 198.
    const bool stddp = ctx->statistic == PREDICT_STDDP;
    if (stddp != (comma != std::string::npos)) return err_report(198);
    if (stddp) return resolve(text.substr(comma + 1), &ctx->eq2);
    return 0;
}

}  // namespace

bool predict_opt_xb()
{
    syntax_ctx *syn = &syntax_global;
    return opt_find(tok(), syn, "index", 1, false) || opt_find(tok(), syn, "xb", 2, false);
}

// chosen says that a statistic option was already found; stddp is then not looked up and stays for
// the leftover check. equation() is read only when outcome() gave no text, and with neither the
// first equation, "#1", is used.
int predict_parse_equation(predict_ctx *ctx, bool chosen)
{
    syntax_ctx *syn = &syntax_global;
    // 1.
    if (!chosen && opt_find(tok(), syn, "stddp", 4, false)) ctx->statistic = PREDICT_STDDP;
    // 2.
    std::vector<char> buf(2675, '\0');
    interp.opt_last_matched = 0;
    opt_string_arg_raw(tok(), syn, "outcome", 1, buf.data(), static_cast<int>(buf.size()));
    if (!buf[0]) opt_string_arg_raw(tok(), syn, "equation", 1, buf.data(), static_cast<int>(buf.size()));
    const std::string text = buf[0] ? std::string(buf.data()) : std::string("#1");
    // 3, 4.
    return split_equations(ctx, text, resolve_eq);
}

// Works like predict_parse_equation, but resolves names against the "_bn" stripe instead of the
// column names, and ends in 301 when that stripe does not exist.
int predict_parse_equation_bn(predict_ctx *ctx, bool chosen)
{
    syntax_ctx *syn = &syntax_global;
    if (!chosen && opt_find(tok(), syn, "stddp", 4, false)) ctx->statistic = PREDICT_STDDP;
    char buf[79] = "";
    interp.opt_last_matched = 0;
    opt_string_arg_raw(tok(), syn, "outcome", 1, buf, sizeof buf);
    if (!buf[0]) opt_string_arg_raw(tok(), syn, "equation", 1, buf, sizeof buf);
    const std::string text = buf[0] ? std::string(buf) : std::string("#1");
    const ms_stripe *bn = ms_find_stripe("_bn", STRIPE_KIND);
    if (!bn) return err_report(301);
    const int32_t neq = bn->nel;
    auto resolve = [bn, neq](const std::string &raw, int32_t *out) {
        const std::string t = text_trim(raw);
        // A number after "#" is checked here against the equation count: with 3 equations "#2"
        // gives 1, while "#0", "#-1" and "#4" are not found. A number too long for strtoll
        // saturates and so fails the range test as well. Text such as "#" alone or "#2x" goes on
        // to the lookup by name.
        if (!t.empty() && t[0] == '#') {
            size_t j = 1;
            if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
            bool digits = j < t.size();
            for (size_t k = j; k < t.size(); ++k) digits = digits && t[k] >= '0' && t[k] <= '9';
            if (digits) {
                const long long n = std::strtoll(t.c_str() + 1, nullptr, 10);
                if (n >= 1 && n <= neq) {
                    *out = static_cast<int32_t>(n - 1);
                    return 0;
                }
                return err_equation_not_found(t.c_str());
            }
        }
        parse_ctx local{};
        // The result of ms_eq_index is judged by q alone, which counts from 1; the starting value
        // of -1 makes an untouched q read as not found.
        int q = -1;
        ms_eq_index(&local, bn, t.c_str(), 1, &q);
        if (q < 1) return err_equation_not_found(t.c_str());
        *out = q - 1;
        return 0;
    };
    return split_equations(ctx, text, resolve);
}

int predict_offset_setup(predict_ctx *ctx)
{
    ctx->offset_var = 0;
    ctx->offset_log = 0;
    // From version 600 on the offset is included unless switched off; under earlier versions it
    // has to be asked for. offset_var stays 0 when it is off or the fit has none.
    const int dflt = interp.version >= 600 ? 1 : 0;
    if (opt_switch(tok(), &syntax_global, "offset", 3, dflt) != 1) return 0;
    char name[256];
    bool exposure = false;
    // The offset is looked up for the chosen equation, so predict_offset_setup has to run after
    // eq1 has been parsed. A negative eq1 is passed as -1.
    if (!est_offset_name(name, &exposure, ctx->eq1 < 0 ? -1 : ctx->eq1)) return 0;
    const int v = predict_var_lookup(name);
    if (v < 0) return -v;
    ctx->offset_var = v;
    ctx->offset_log = exposure ? 1 : 0;
    return 0;
}

// Refuses with 110 a new variable that bears the name of a predictor, since storing predictions
// would then overwrite data the fit reads. Variable numbers count from 1, and names lie in slots
// of VARNAME_SLOT bytes. Stripe elements that yield no variable name are passed over.
int predict_check_newvar(int newvar, const ms_stripe *stripe)
{
    if (!stripe || newvar <= 0) return 0;
    const char *mine = dsa_sys.mirror.nam + static_cast<size_t>(newvar - 1) * VARNAME_SLOT;
    for (int i = 0; i < stripe->nel; ++i) {
        char name[1400];
        if (ms_element_varname(stripe, i, name)) continue;
        if (std::strcmp(name, mine) != 0) continue;
        err_print("invalid new variable name;\n");
        err_print_kmcl(std::string("variable name {bf:") + mine + "}" + " is in the list of predictors\n");
        return 110;
    }
    return 0;
}

int predict_main(double *variance, double *row, double *coef, predict_rule *rules)
{
    syntax_ctx *syn = &syntax_global;
    predict_ctx ctx;
    predict_ctx_init(&ctx);
    ctx.variance = variance;
    ctx.row = row;
    ctx.coef = coef;
    ctx.rules = rules;
    ctx.syn = syn;
    ctx.kind = est.est_state;
    // 1.
    int32_t ncols = 0;
    const ms_stripe *colnames = ms_find_stripe("colnames", STRIPE_KIND);
    if (colnames) nobj_find("colnames", STRIPE_KIND, &ncols);
    ctx.columns = ncols;
    char cbuf[129] = "";
    if (!opt_string_arg(tok(), syn, "constant", 3, cbuf, sizeof cbuf, 1)) return 9710;
    if (cbuf[0]) {
        const int v = predict_var_lookup(cbuf);
        if (v < 0) return -v;
        ctx.constant_var = v;
    }
    const bool label = opt_switch(tok(), syn, "label", 3, 1) == 1;
    // 2.
    const int cls = _check_eclass();
    if (cls < 1 || cls > 11) return err_report(301);
    // 3.
    reg_results rec{};
    bool have_rec = false;
    // Loads the regression record and takes the column count from it. have_rec later decides
    // whether predict_load_variance is given the record. Classes 1, 2 and 10 go on without one,
    // while class 5 ends in 301.
    auto take_record = [&]() {
        int32_t k = 0;
        if (!nobj_find("regress", EST_KIND, &k) || !reg_results_get(&rec)) return false;
        have_rec = true;
        ctx.columns = k;
        return true;
    };
    int32_t stat = -1;
    switch (cls) {
    case 1: case 2: case 10:
        stat = find_stat({STAT_XB, STAT_STDP, STAT_RESID, STAT_STDF, STAT_STDR, STAT_RSTANDARD, STAT_RSTUDENT,
                          STAT_COOKSD, STAT_HAT});
        take_record();
        break;
    case 3: {
        stat = find_stat({STAT_XB, STAT_STDP});
        int32_t k = 0;
        // The auxiliary parameters are taken out of the column count: 5 columns with k_aux = 1
        // leave 4.
        if (const auto *fit = static_cast<const mlk_context *>(nobj_find("probit", EST_KIND, &k)))
            ctx.columns -= fit->k_aux;
        if (ctx.kind == 3 || ctx.kind == 4) {
            if (stat < 0) stat = PREDICT_PR;
            ctx.asif = opt_find(tok(), syn, "asif", 1, false) ? 1 : 0;
            // rules is looked up only where it can apply: after asif, or with stdp, it stays
            // unconsumed and reaches the leftover check. The stored rules are still built for
            // stdp.
            if (!ctx.asif && stat != PREDICT_STDP) ctx.use_rules = opt_find(tok(), syn, "rules", 2, false) ? 1 : 0;
            if (!ctx.asif)
                if (int rc = build_rules(&ctx)) return rc;
        } else if (ctx.kind == 5) {
            if (stat < 0) stat = PREDICT_PR;
        }
        break;
    }
    case 4: case 7: {
        stat = find_stat({STAT_XB, STAT_STDP});
        // This value is provisional: predict_parse_equation may replace it with PREDICT_STDDP. The
        // next step copies that back into stat, because the final assignment after the switch
        // works from stat and would otherwise fall back to PREDICT_XB.
        ctx.statistic = stat < 0 ? PREDICT_XB : stat;
        if (int rc = predict_parse_equation(&ctx, stat >= 0)) return rc;
        if (stat < 0 && ctx.statistic == PREDICT_STDDP) stat = PREDICT_STDDP;
        // Comes after the stddp test, so the probability is the default only when no statistic at
        // all was asked for.
        if (stat < 0 && ctx.kind == 10) stat = PREDICT_PR;
        break;
    }
    case 5:
        stat = find_stat({STAT_XB, STAT_RESID});
        if (!take_record()) return err_report(301);
        break;
    case 6:
        stat = find_stat({STAT_XB, STAT_STDP});
        break;
    case 8:
        stat = find_stat({STAT_XB, STAT_STDP, STAT_RESID});
        break;
    case 9: case 11: {
        stat = find_stat({STAT_XB, STAT_STDP, STAT_RESID});
        ctx.statistic = stat < 0 ? PREDICT_XB : stat;
        if (int rc = predict_parse_equation_bn(&ctx, stat >= 0)) return rc;
        if (stat < 0 && ctx.statistic == PREDICT_STDDP) stat = PREDICT_STDDP;
        break;
    }
    default: break;
    }
    ctx.statistic = stat < 0 ? PREDICT_XB : stat;
    // 4, 5.
    if (int rc = predict_offset_setup(&ctx)) return rc;
    // Stands after the last option lookup; an option read below this line would already have been
    // reported as left over.
    if (int rc = opt_report_leftover(tok(), syn)) return rc;
    // 6.
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle b;
    if (!mat_lookup("_b", &b)) return err_report(321);
    if (syn->var_count != 1) return err_report(103);
    const int newvar = syn->varlist[0];
    // 7.
    ctx.label_statistic = ctx.statistic;
    // From here on the context is released on failure as well as on success.
    if (int rc = predict_load_variance(&ctx, have_rec ? &rec : nullptr)) {
        predict_ctx_release(&ctx);
        return rc;
    }
    // 8.
    int rc;
    // Classes 2, 9 and 11 hand their saved fit to an engine of their own. The others first check
    // the new name against the column names, and a clash skips the engine.
    switch (cls) {
    case 2: rc = predict_anova10(newvar, nobj_find_payload("anova", EST_KIND), &ctx); break;
    case 4: case 7:
        rc = predict_check_newvar(newvar, colnames);
        if (!rc) rc = predict_multi(newvar, colnames, &ctx);
        break;
    case 9: rc = predict_manova10(newvar, nobj_find_payload("manova", EST_KIND), &ctx); break;
    case 11: rc = predict_manova(newvar, nobj_find_payload("zmanova", EST_KIND), &ctx); break;
    default:
        rc = predict_check_newvar(newvar, colnames);
        if (!rc) rc = predict_single(newvar, colnames, &ctx);
        break;
    }
    // Released before the error test, so both outcomes pass through it. The stores below still use
    // ctx, and its missing count, kind and label_statistic are read later, so the release has to
    // leave those usable.
    predict_ctx_release(&ctx);
    if (rc) return rc;
    // 9.
    ctx.newvar = newvar;
    const int64_t N = static_cast<int64_t>(dsa_sys.mirror.N);
    // Limits outside the data are pulled in. With N = 10 and a range of 3 to 7, observations 1, 2,
    // 8, 9 and 10 are set to missing and 5 is added to the engine's count. A first beyond N adds
    // N, not more.
    const int64_t first = syn->first < 1 ? 1 : syn->first;
    const int64_t last = syn->last > N || syn->last < 1 ? N : syn->last;
    for (int64_t o = 1; o < first && o <= N; ++o) predict_store(&ctx, o, MISS);
    for (int64_t o = last + 1; o <= N; ++o) predict_store(&ctx, o, MISS);
    ctx.missing += (first - 1 < N ? first - 1 : N) + (N - last > 0 ? N - last : 0);
    // 10.
    data_changed_var(newvar);
    // 11.
    if (label) {
        bool cut = false;
        // label_statistic was copied before the variance was loaded and the engine ran, so the
        // label names the statistic that was asked for even if ctx.statistic changes after that.
        var_label_set(newvar, label_of(ctx.label_statistic, ctx.kind), &cut);
    }
    // 12.
    if (interp.quiet_level < 3) report_missing_generated(static_cast<uint64_t>(ctx.missing), 1);
    return 0;
}

int cmd_predict(int)
{
    syntax_ctx *syn = &syntax_global;
    // 1.
    fvlist_reset_slot(syn, 0);
    if (int rc = syntax_ctx_ensure(syn)) return rc;
    syn->varlist_existing = 0;
    syn->varlist_setting = SYNTAX_REQUIRED;
    syn->if_setting = SYNTAX_ALLOWED;
    syn->in_setting = SYNTAX_ALLOWED;
    syn->options_setting = SYNTAX_ALLOWED;
    syn->weight_setting = SYNTAX_NOT_ALLOWED;
    syn->using_setting = SYNTAX_NOT_ALLOWED;
    syn->exp_setting = SYNTAX_NOT_ALLOWED;
    syn->by_setting = SYNTAX_NOT_ALLOWED;
    if (int rc = syntax_parse(tok(), syn)) return rc;
    // A prediction is a number: a string variable would hold nothing of it.
    for (int i = 0; i < syn->var_count; ++i)
        if (syn->varlist[i] > 0 && !storage_type_is_numeric(dsa_sys.cur->typ[syn->varlist[i] - 1])) {
            fvlist_reset_slot(syn, 0);
            return err_report(109);
        }
    // 2.
    const size_t ms = static_cast<size_t>(ksettings.matsize > 0 ? ksettings.matsize : 1);
    std::vector<double> variance, row, coef;
    std::vector<predict_rule> rules;
    try {
        // The variance is a full square, so memory grows with the square of matsize: 400 needs
        // 160000 doubles. Failure to allocate is caught and becomes 909.
        variance.assign(ms * ms, 0.0);
        row.assign(ms, 0.0);
        coef.assign(ms, 0.0);
        rules.assign(ms, predict_rule{});
    } catch (...) {
        fvlist_reset_slot(syn, 0);
        return err_report(909);
    }
    // predict_main only borrows these pointers; the vectors own the memory and have to outlive the
    // call.
    const int rc = predict_main(variance.data(), row.data(), coef.data(), rules.data());
    fvlist_reset_slot(syn, 0);
    // 3.
    if (rc) return interp.break_flag ? 1 : rc;
    // The error returns above skip this, so the variable count is recorded only after a successful
    // prediction.
    interp.committed_vars = static_cast<int32_t>(dsa_sys.mirror.K);
    return 0;
}
