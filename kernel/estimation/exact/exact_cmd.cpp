// The _exact_msa command: the options, the reading of the observations, the
// enumeration of exact_engine.cpp and the output dataset with its r()
// results.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_vars.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/exact/exact_enum.h"
#include "kernel/estimation/exact/exact_store.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/output/text/disp.h"

namespace {

// Names given as options are read into buffers of this length plus one for the closing NUL.
constexpr int EXACT_NAME_MAX = 128;

// Variables are numbered from 1 while the type array counts from 0, hence var - 1. The variable
// must be numeric; exact_read checks that before its first call.
double exact_value(int var, int64_t obs)
{
    const dsa_store *s = dsa_sys.cur;
    return dsa_cell_number(s->typ[var - 1], dsa_cell_at(s, var, static_cast<uint64_t>(obs)));
}

// The flush shows the note at once, ahead of an enumeration that may run long.
void exact_note(const std::string &kmcl)
{
    disp_kmcl_at(1, kmcl);
    disp_flush();
}

// The memory limit from the memory() number: values below the default,
// negative or missing ones leave the default; values beyond the range of
// an unsigned 64-bit integer are capped.
uint64_t exact_memory_limit(double v)
{
    // Written as !(v >= 0) so that a NaN takes the default too. Missing values are huge positive
    // numbers, so they must be caught here, before the cap below would turn them into UINT64_MAX.
    if (!(v >= 0) || exact_missing(v)) return EXACT_MEMORY_DEFAULT;
    // As a double the constant rounds to 2^64, so this branch takes the values whose cast to
    // uint64_t would be undefined. The largest double below it, 2^64 - 2048, still converts
    // exactly.
    if (v >= 18446744073709551615.0) return UINT64_MAX;
    const uint64_t n = static_cast<uint64_t>(v);
    return std::max<uint64_t>(n, EXACT_MEMORY_DEFAULT);
}

// An option naming one variable of the dataset (an abbreviation will do):
// its number in *var (0 when the option is absent); 0 or the lookup's code
// after its message.
int exact_var_option(parse_ctx *tok, syntax_ctx *sc, const char *name, int min, int *var)
{
    char text[EXACT_NAME_MAX + 1] = {};
    *var = 0;
    opt_string_arg(tok, sc, name, min, text, sizeof text, 1);
    if (!text[0]) return 0;
    // A negative result is the failure code with its sign reversed; the caller gets it back as a
    // positive code and *var stays 0.
    const int v = varname_lookup(text, 1, false, dsa_sys.mirror.nam, static_cast<int>(dsa_sys.mirror.K));
    if (v < 0) return -v;
    *var = v;
    return 0;
}

// Reads the included observations of the in range. 0, 109, 401, 2000 or
// the Break flag.
int exact_read(syntax_ctx *sc, int group_var, int exposure_var, exact_data *d)
{
    // The first variable of the list is the outcome and the rest are covariates, so a list y x1 x2
    // gives k = 2.
    const int k = sc->var_count - 1;
    d->k = k;
    d->has_group = group_var != 0;
    d->has_exposure = exposure_var != 0;
    const dsa_store *s = dsa_sys.cur;
    for (int v = 0; v < sc->var_count; ++v)
        if (!storage_type_is_numeric(s->typ[sc->varlist[v] - 1])) return err_report(109);
    for (int v : {group_var, exposure_var})
        if (v && !storage_type_is_numeric(s->typ[v - 1])) return err_report(109);
    for (int64_t i = sc->first; i <= sc->last; ++i) {
        if (interp_poll_break()) return interp_break_flag();
        // The condition is tested before the weight, so a fractional weight on an excluded
        // observation does not end the run with 401. A missing result is not 0 and therefore keeps
        // the observation.
        if (sc->has_if && expr_eval_obs(sc, sc->if_expr, i) == 0) continue;
        double w = 1;
        if (sc->has_weight) {
            w = expr_eval_obs(sc, sc->exp_expr, i);
            // Weights must be whole because exact_extend counts successes from 0 up to the weight.
            // A missing weight is let through here and left to the later passes.
            if (!exact_missing(w) && w != std::trunc(w)) return err_report(401);
        }
        // The vectors grow together, so index j means the same observation in each of them. An
        // absent exposure or group variable is stored as 0 to keep the lengths equal, and x gets k
        // values per observation, the layout exact_data::row() relies on.
        d->obs.push_back(i);
        d->y.push_back(exact_value(sc->varlist[0], i));
        d->w.push_back(w);
        d->a.push_back(exposure_var ? exact_value(exposure_var, i) : 0);
        d->g.push_back(group_var ? exact_value(group_var, i) : 0);
        for (int l = 0; l < k; ++l) d->x.push_back(exact_value(sc->varlist[l + 1], i));
    }
    // An empty sample has to stop here: with n = 0, exact_output would take exact_table_of(-1),
    // the table of the initial state.
    if (d->n() == 0) return err_report(2000);
    return 0;
}

// A 1 x n matrix of r() with row name r1 and the given column names.
int exact_store_row(const char *name, const std::vector<double> &vals, const std::vector<std::string> &cols)
{
    matst.matrix_class = MAT_CLASS_R;
    const int32_t n = static_cast<int32_t>(vals.size());
    if (!mat_store(name, MAT_FULL, vals.data(), n, 0, 0, 0, n - 1)) return err_report(950);
    ms_stripe *rs = ms_create_for_matrix(name, MAT_CLASS_R, 0, 1);
    if (!rs) return err_report(950);
    if (int rc = ms_append(rs, nullptr, 0, "", "r1")) return rc;
    ms_stripe *cs = ms_create_for_matrix(name, MAT_CLASS_R, 1, n);
    if (!cs) return err_report(950);
    // Names are appended in the order of the values, so cols must match vals in length and order.
    for (const std::string &c : cols)
        if (int rc = ms_append(cs, nullptr, 0, "", c.c_str())) return rc;
    return 0;
}

// Writes the states of a bucket tree as observations, in the order of the
// enumeration's walk: a node, its greater-key subtree, its other subtree.
void exact_write_tree(const exact_node *root, uint64_t *obs, double mult, std::vector<const exact_node *> *stack)
{
    dsa_store *s = dsa_sys.cur;
    stack->clear();
    if (root) stack->push_back(root);
    while (!stack->empty()) {
        const exact_node *n = stack->back();
        stack->pop_back();
        // The counter runs on across the calls for the different buckets, so the rows are numbered
        // 1, 2, 3 and so on without gaps over the whole table.
        const uint64_t r = ++*obs;
        // A nonzero mult turns a scaled frequency back into a count, rounded to the nearest whole
        // number: 3 * 2^-1022 times 2^1022 gives 3. Zero writes the frequency as it is. Variable 1
        // holds the frequency, covariate l goes to variable l + 2.
        dsa_put_double(s, 1, r, mult != 0 ? std::floor(mult * n->freq + 0.5) : n->freq);
        for (int l = 0; l < exact_set.n_cov; ++l) dsa_put_double(s, l + 2, r, n->stats[l]);
        if (n->le) stack->push_back(n->le);
        if (n->gt) stack->push_back(n->gt);
    }
}

// Replaces the dataset with the last generation and stores r(). Everything
// that can refuse the result is checked before the dataset is cleared.
int exact_output(const exact_data &d, exact_ctx *ctx, const std::vector<std::string> &names, const char *fname)
{
    const int last = exact_table_of(d.n() - 1);
    const exact_table &t = exact_set.tables[last];
    // The observed state.
    const double g = exact_set.n_groups >= 1 ? ctx->g_sy.back() : 0;
    // The key must be built as exact_extend builds it, from the group sum and the absolute
    // statistics, or the search would miss the state. With g = 4 and yx = (3, -2) it is 4 + 3 + 2
    // = 9.
    double key = g;
    for (double v : ctx->yx) key += std::fabs(v);
    int rc = 0;
    const exact_node *observed = exact_state_find(ctx->yx.data(), g, key, last, &rc);
    if (!observed) return rc ? rc : 498;
    for (int32_t u = 0; u < t.n_used; ++u)
        if (!t.bucket[t.used_list[u]]) return 498;
    // The new names must be free in the dataset being built: the covariates.
    std::vector<char> table(names.size() * DSA_NAME_SLOT + 1, '\0');
    // The covariate names are laid out in fixed slots, like the name table of a dataset, so that a
    // clash with f() is found while the old dataset still exists.
    for (size_t i = 0; i < names.size(); ++i)
        std::snprintf(table.data() + i * DSA_NAME_SLOT, DSA_NAME_SLOT, "%s", names[i].c_str());
    const int r = varname_lookup(fname, 0, false, table.data(), static_cast<int>(names.size()));
    if (r < 0) return -r;

    const bool poisson = exact_set.poisson != 0;
    // Logistic frequencies start from 2^-1022, so 2^1022 restores the counts. Once a frequency has
    // passed 1, the product could reach 2^1023, where missing values begin; mult is then 0 and the
    // scaled values are kept. Poisson frequencies carry no such scale.
    const double mult = poisson || ctx->max_freq > 1 ? 0 : 1 / EXACT_SMALLEST;
    const double r_n = mult != 0 ? std::floor(mult * observed->freq + 0.5) : observed->freq;
    const int64_t states = exact_table_count(last);

    // The old data are gone from here on. If adding the observations or a variable fails, the
    // dataset is cleared again so that no half-built one remains.
    dataset_clear(0);
    dsa_store *s = dsa_sys.cur;
    if (int r = dsa_add_obs(s, states, 1)) {
        char line[320];
        std::snprintf(line, sizeof line,
                      "{error}{p}could not allocate memory for\n%lld enumerations; see\n"
                      "{help exlogistic##enumerations:exlogistic} for information on memory usage{p_end}\n",
                      static_cast<long long>(states));
        err_print_kmcl(line);
        disp_flush();
        dataset_clear(0);
        return r;
    }
    // The order of creation fixes the variable numbers exact_write_tree writes to: f() first, then
    // the covariates.
    if (int r = varname_check_new(fname, ST_DOUBLE)) {
        dataset_clear(0);
        return r;
    }
    for (const std::string &n : names) {
        if (int r = varname_check_new(n.c_str(), ST_DOUBLE)) {
            dataset_clear(0);
            return r;
        }
    }
    s = dsa_sys.cur;
    interp.committed_vars = static_cast<int32_t>(s->K);
    uint64_t obs = 0;
    std::vector<const exact_node *> stack;
    for (int32_t u = 0; u < t.n_used; ++u) exact_write_tree(t.bucket[t.used_list[u]], &obs, mult, &stack);

    ret_clear();
    if (int r = exact_store_row("yx", ctx->yx, names)) return r;
    if (exact_set.n_groups > 1) {
        std::vector<std::string> gn;
        for (int i = 0; i < exact_set.n_groups; ++i) gn.push_back("g" + std::to_string(i));
        if (int r = exact_store_row("gsy", ctx->g_sy, gn)) return r;
        if (int r = exact_store_row("gn", ctx->g_n, gn)) return r;
    }
    // Stored only when the frequencies were left scaled; multiplying them and r(n) by it gives the
    // counts.
    if (!poisson && mult == 0) ret_set_scalar("scale", 1 / EXACT_SMALLEST, RESULT_VISIBLE);
    ret_set_scalar("n", r_n, RESULT_VISIBLE);
    ret_set_scalar("N", ctx->sum_w, RESULT_VISIBLE);
    ret_set_scalar("sy", ctx->sum_wy, RESULT_VISIBLE);
    data_changed_advance();
    return 0;
}

// Options and the run; the caller cleans up and prints the final messages.
int exact_run(exact_ctx *ctx)
{
    parse_ctx *pc = &interp.parse;
    syntax_ctx *sc = &syntax_global;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->weights_allowed = WEIGHT_FW;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(pc, sc)) return rc;
    wgt_note_assumed(sc, WEIGHT_FW);

    exact_options opt;
    parse_ctx tok{};
    opt.condcons = opt_find(&tok, sc, "condcons", 8, false) != 0;
    char fname[EXACT_NAME_MAX + 1] = {};
    opt_string_arg(&tok, sc, "f", 1, fname, sizeof fname, 1);
    if (!fname[0]) {
        err_print("f() required\n");
        return 198;
    }
    char eps_name[EXACT_NAME_MAX + 1] = {};
    opt_string_arg(&tok, sc, "eps", 3, eps_name, sizeof eps_name, 1);
    if (eps_name[0]) {
        double e = 0;
        // eps() takes the name of a scalar, not a number. Its value must lie in [0, 1), and one
        // below 2^-52, 0 included, is raised to 2^-52.
        if (scalar_get_num(eps_name, &e, false) != 0 || exact_missing(e)) return 111;
        if (e < 0 || e >= 1) {
            err_print("invalid epsilon\n");
            return 198;
        }
        exact_set.eps = std::max(e, EXACT_EPSDOUBLE);
    } else {
        // The default is 2^-26, about 1.5e-8, which makes eps_exponent -26.
        exact_set.eps = std::sqrt(EXACT_EPSDOUBLE);
    }
    exact_set.eps_exponent = std::ilogb(exact_set.eps);
    opt.log = opt_switch(&tok, sc, "log", 3, 1);
    exact_set.poisson = opt_find(&tok, sc, "poisson", 1, false) != 0;
    int exposure_var = 0;
    if (exact_set.poisson) {
        if (int rc = exact_var_option(&tok, sc, "exposure", 6, &exposure_var)) return rc;
    }
    // hashsize() only names a position of the size list for its note: the
    // tables start at the first size and grow with the generations.
    const int hash = opt_int_arg(&tok, sc, "hashsize", 4, 0);
    if (hash != 0) {
        // The cast makes a negative position very large, so it ends at the top of the list: -1
        // becomes 4294967295 and is cut to EXACT_SIZE_TOP.
        const uint64_t pos = std::min<uint64_t>(static_cast<uint32_t>(hash), EXACT_SIZE_TOP);
        exact_note("{p 0 7 2}note: hash table is set to size " + std::to_string(exact_table_sizes[pos]) +
                   "{p_end}\n");
    }
    const int block = opt_int_arg(&tok, sc, "blocksize", 5, INT32_MIN);
    // A size outside 1024 to 32768 is passed over without a message and the current setting stays.
    if (block >= 1024 && block <= 32768) {
        exact_set.block_size = block;
        char line[64];
        std::snprintf(line, sizeof line, "{p 0 7 2}note: memory block size %d{p_end}\n", block);
        exact_note(line);
    }
    double mem[1] = {0};
    if (opt_number_args(&tok, sc, "memory", 3, mem, 1, false) == 1) exact_set.memory_limit = exact_memory_limit(mem[0]);
    std::vector<int32_t> cvars;
    opt_varlist_arg(&tok, sc, "condvars", 8, &cvars, 0);
    for (int32_t v : cvars) {
        int pos = -1;
        // The search starts at 1 to skip the outcome, and positions count covariates from 0: for y
        // x1 x2, condvars(x2) matches at l = 2 and gives 1. A variable that is no covariate ends
        // in 111.
        for (int l = 1; l < sc->var_count; ++l)
            if (sc->varlist[l] == v) {
                pos = l - 1;
                break;
            }
        if (pos < 0) return 111;
        opt.condvars.push_back(pos);
    }
    int group_var = 0;
    if (int rc = exact_var_option(&tok, sc, "group", 5, &group_var)) return rc;
    if (int rc = opt_report_leftover(&tok, sc)) return rc;

    std::vector<std::string> names;
    // The names are copied now because exact_output needs them after it has cleared the dataset
    // they come from.
    for (int l = 1; l < sc->var_count; ++l) names.emplace_back(est_var_name(sc->varlist[l]));
    exact_data d;
    if (int rc = exact_read(sc, group_var, exposure_var, &d)) return rc;
    if (int rc = exact_enumerate(d, ctx, opt)) return rc;
    return exact_output(d, ctx, names, fname);
}

}  // namespace

int cmd_exact_msa(int)
{
    exact_tables_free();
    exact_weight_table_free();
    exact_settings_reset();
    exact_ctx ctx;
    int rc = exact_run(&ctx);
    // Cleanup runs whatever exact_run returned, so its early returns need not release anything
    // themselves.
    exact_cleanup(&ctx);
    exact_final_messages(rc);
    // EXACT_RC_BLOCKS stays distinct until here because exact_final_messages prints an extra line
    // for it; the caller sees the ordinary 909.
    return rc == EXACT_RC_BLOCKS ? 909 : rc;
}
