// The _svy command: its syntax, the sample, and the results in r(); see
// svy_cmd.h (the variance passes are in svy_variance.cpp).
#include "kernel/estimation/vce/svy_cmd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/estimation/commands.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/vce/svy_design.h"
#include "kernel/expr/vm/expr_eval.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Numbers from here up count as missing. Tests written as !(x < MISS) turn away a NaN as well.
constexpr double MISS = 0x1p1023;

int refuse(const char *text)
{
    err_print(std::string(text) + "\n");
    return 198;
}

// A temporary double variable; 0 or the creation's code.
int temp_double(int *out)
{
    // A negative return carries the error code with its sign turned; a variable number is
    // positive.
    const int v = varname_error_pending(ST_DOUBLE, true);
    if (v < 0) return -v;
    *out = v;
    return 0;
}

// One pass decides which observations belong to the sample and adds up totals, counts and weights
// by subpopulation. The order of the tests matters: a bad weight or subpopulation number is an
// error only for an observation that got past the tests before it, while a missing value just
// drops the observation.
int mark_sample(svy_work *w)
{
    syntax_ctx *ctx = w->ctx;
    dsa_store *ds = dsa_sys.cur;
    const int64_t Nd = static_cast<int64_t>(dsa_nobs(ds));
    const int64_t first = std::max<int64_t>(ctx->first, 1), last = std::min<int64_t>(ctx->last, Nd);
    const int S = w->S;
    const int nv = static_cast<int>(w->vars.size());
    std::vector<double> y(static_cast<size_t>(nv));
    int64_t rows = 0;
    double pop = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (interp_poll_break(winpoll.pollrate[0])) return 1;
        // 1. The if condition.
        if (ctx->has_if && expr_eval_obs(ctx, ctx->if_expr, i) == 0.0) continue;
        // 2. The weight.
        double wt = 1.0, wraw = 1.0;
        if (w->wkind) {
            wraw = expr_eval_obs(ctx, ctx->exp_expr, i);
            if (w->jknife) {
                // Written as !(wraw <= 1) so that a missing value or a NaN is an error here too,
                // where the other weights skip the observation.
                if (wraw < 0 || !(wraw <= 1)) {
                    err_print("invalid jackknife weight detected\n");
                    return 459;
                }
            } else {
                if (wraw < 0 && w->wkind != WEIGHT_IW) return err_report(402);
                if (!(wraw < MISS)) continue;
                // Under the jackknife this is not reached: wt stays 1, so the totals are
                // unweighted, and the raw weight is only stored for the variance pass.
                wt = wraw;
            }
        }
        // 3. The design variables.
        if (!svy_value_present(w->strata, i, true) || !svy_value_present(w->psu, i, true) ||
            !svy_value_present(w->fpc, i, false))
            continue;
        // 4. The subpopulation.
        int s = 1;
        if (w->by) {
            const double b = expr_cell_number(w->by, i);
            if (!(b < MISS)) continue;
            // Only whole numbers from 0 to S are accepted. A 0 keeps the observation in the sample
            // and in the index but in no subpopulation, so it enters no total.
            if (b < 0 || b != std::floor(b) || b > S) return err_report(198);
            s = static_cast<int>(b);
        }
        // 5. The variables.
        bool ok = true;
        // All variables are read before any is added, so a missing value in the last one leaves
        // the totals of the first ones untouched.
        for (int j = 0; j < nv && ok; ++j) {
            y[j] = expr_cell_number(w->vars[j], i);
            ok = y[j] < MISS;
        }
        if (!ok) continue;
        // 6. Into the totals and the index.
        if (s >= 1) {
            // The S subpopulations of a variable lie next to each other: with an S of 3,
            // subpopulation 2 of the second variable (j of 1) goes to entry 1 + 3 * 1 = 4.
            for (int j = 0; j < nv; ++j) w->T[(s - 1) + S * j] += wt * y[j];
            w->n_s[s - 1] += 1;
            w->W_s[s - 1] += wt;
        }
        // The index is packed, so row and observation differ: if observations 2 and 5 are the
        // first kept, rows 1 and 2 hold 2 and 5. The weight below is stored at the observation
        // itself and must be looked up by svy_row_obs, not by row.
        dsa_put_int_as_double(ds, w->index_var, static_cast<uint64_t>(++rows), i);
        if (w->wkind) {
            pop += wt;
            dsa_put_double(ds, w->weight_var, static_cast<uint64_t>(i), wraw);
        }
    }
    w->N = rows;
    // Without weights, or with jackknife weights, the population size is the number of sample
    // rows.
    w->N_pop = w->wkind && !w->jknife ? pop : static_cast<double>(rows);
    w->N_sub = static_cast<int64_t>(w->n_s[0]);
    w->N_subpop = w->W_s[0];
    return 0;
}

int run(svy_work *w)
{
    // 1. The index and the weights.
    if (int rc = temp_double(&w->index_var)) return rc;
    if (w->wkind)
        if (int rc = temp_double(&w->weight_var)) return rc;
    // 2. The sample.
    if (int rc = mark_sample(w)) return rc;
    // An empty sample is no error: the caller sees an N of 0 and stores only that.
    if (w->N == 0) {
        interp.output_level = 1;
        disp_set_style();
        disp_text("no observations\n");
        return 0;
    }
    // 3. Strata, then PSUs.
    if (w->strata || w->psu) {
        // Strata come first in the key list, so the sorted index has each stratum in one run of
        // rows and, within it, each PSU in one run. The sort moves only the index; the data stay
        // in place.
        int32_t keys[3] = {0, 0, 0};
        int n = 0;
        if (w->strata) keys[n++] = w->strata;
        if (w->psu) keys[n++] = w->psu;
        if (int rc = sort_index_by_vars(keys, w->index_var, w->N, 1)) return rc;
    }
    // 4. The meat and the SRS diagonal start at 0.
    const int64_t ms = ksettings.matsize;
    for (int i = 0; i < w->k; ++i) std::fill(w->M + i * ms, w->M + i * ms + w->k, 0.0);
    // 5. The variance.
    if (w->jknife) return svy_var_jknife(w);
    if (w->novariance) return svy_count_design(w);
    // Strata are tested before PSUs, so a design with both goes to svy_var_strata; svy_var_psu
    // gets only designs without strata.
    if (w->strata) return svy_var_strata(w);
    if (w->psu) return svy_var_psu(w);
    return svy_var_obs(w);
}

int alloc_run(svy_work *w)
{
    const int64_t ms = ksettings.matsize;
    // The work vectors have matsize entries and T is indexed up to S times the variables, which is
    // k, so this limit must be tested before anything is filled.
    if (w->S > ms || w->k > ms) return err_report(908);
    std::vector<double> M;
    try {
        M.assign(static_cast<size_t>(ms * ms), 0.0);
        const size_t n = static_cast<size_t>(ms);
        w->T.assign(n, 0.0);
        w->lin.assign(n, 0.0);
        w->st.assign(n, 0.0);
        w->unit.assign(n, 0.0);
        w->srs_d.assign(n, 0.0);
        w->srs_v.assign(n, 0.0);
        w->n_s.assign(static_cast<size_t>(w->S), 0.0);
        w->W_s.assign(static_cast<size_t>(w->S), 0.0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // The matrix belongs to the local vector M and the work record only borrows it. The pointer is
    // cleared after the run because the storage ends with this function.
    w->M = M.data();
    const int rc = run(w);
    w->M = nullptr;
    return rc;
}

// The kinds of the varlist's "/" groups from type().
int read_groups(svy_work *w, const std::vector<int> &starts, const char *type_text, bool has_type)
{
    const int nv = static_cast<int>(w->vars.size());
    const int ngroups = static_cast<int>(starts.size());
    // Without type() all variables are means. The caller refuses "/" without type(), so there is a
    // single group here.
    if (!has_type) {
        w->mean_first = 0;
        w->mean_last = nv - 1;
        return 0;
    }
    if (ngroups > 3) return err_report(198);
    std::vector<std::string> words;
    for (const char *p = type_text; *p;) {
        while (*p == ' ') ++p;
        const char *q = p;
        while (*q && *q != ' ') ++q;
        if (q > p) words.emplace_back(p, q);
        p = q;
    }
    int covered = 0;
    for (int g = 0; g < ngroups; ++g) {
        if (g >= static_cast<int>(words.size())) return err_report(198);
        // A group ends just before the next one starts: with starts of 0 and 2 and five variables,
        // the groups are 0 to 1 and 2 to 4.
        const int a = starts[g], b = (g + 1 < ngroups ? starts[g + 1] : nv) - 1;
        // Only the first letter of a word decides the kind.
        const char c = words[g][0];
        if (c == 'm') {
            w->mean_first = a;
            w->mean_last = b;
        } else if (c == 't') {
            w->total_first = a;
            w->total_last = b;
        } else if (c == 'r') {
            w->ratio_first = a;
            w->ratio_last = b;
        } else {
            return err_report(198);
        }
    }
    // A kind named twice overwrites its earlier range, which shows here as variables left
    // uncovered: two mean groups 0 to 1 and 2 to 4 leave a range of 3 variables out of 5, and the
    // command is refused. A kind not named keeps its last of -1 and counts as empty.
    for (auto [a, b] : {std::pair{w->mean_first, w->mean_last}, std::pair{w->total_first, w->total_last},
                        std::pair{w->ratio_first, w->ratio_last}})
        if (b >= a) covered += b - a + 1;
    if (covered != nv) return err_report(198);
    // Ratio variables are taken in pairs, so their number must be even.
    if (w->ratio_last >= w->ratio_first && (w->ratio_last - w->ratio_first + 1) % 2 != 0) return err_report(198);
    return 0;
}

int body(svy_work *w)
{
    syntax_ctx *ctx = &syntax_global;
    parse_ctx *tok = &interp.parse;
    w->ctx = ctx;
    // 1. The varlist with its "/" groups, and the options.
    ctx->varlist_setting = SYNTAX_REQUIRED;
    ctx->fv_setting = 1;
    ctx->fv_slash = 1;
    ctx->weights_allowed = WEIGHT_PW | WEIGHT_IW;
    ctx->weight_setting = SYNTAX_ALLOWED;
    ctx->exp_setting = SYNTAX_NOT_ALLOWED;
    ctx->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, ctx)) return rc;
    std::vector<int> starts{0};
    bool slashes = false;
    if (fvlist *fv = ctx->fvlist) {
        for (int t = 0; t < fv->n_terms; ++t) {
            const fv_term *term = fv->terms[t];
            // Only plain variables pass: factor terms and time-series operators are refused,
            // because the later passes read the cells by variable number.
            if (term->kind != FVT_VAR) return err_report(101);
            const auto *sv = static_cast<const fv_svar *>(term->record);
            if (sv->has_tsop || sv->var <= 0) return err_report(101);
            w->vars.push_back(sv->var);
            // A "/" after the last term opens no group, since no variable would follow.
            if (fv->slash && fv->slash[t] && t + 1 < fv->n_terms) {
                starts.push_back(static_cast<int>(w->vars.size()));
                slashes = true;
            }
        }
    } else {
        for (int j = 0; j < ctx->var_count; ++j) w->vars.push_back(ctx->varlist[j]);
    }
    w->strata = opt_one_var(tok, ctx, "strata", 3);
    w->psu = opt_one_var(tok, ctx, "psu", 3);
    w->fpc = opt_one_var(tok, ctx, "fpc", 3);
    w->by = opt_one_var(tok, ctx, "by", 2);
    w->novariance = opt_switch(tok, ctx, "novariance", 5, 0) == 1;
    w->jknife = opt_switch(tok, ctx, "jknife", 6, 0) == 1;
    w->S = opt_int_arg(tok, ctx, "nby", 3, 1);
    char type_text[20] = "";
    if (!opt_string_arg(tok, ctx, "type", 1, type_text, sizeof type_text, 1 << 20)) return 9710;
    const bool has_type = type_text[0] != '\0';
    char name[129];
    auto name_opt = [&](const char *opt, int min, std::string *out) -> int {
        if (!opt_string_arg(tok, ctx, opt, min, name, sizeof name, 1)) return 9710;
        *out = name;
        return 0;
    };
    if (int rc = name_opt("b", 1, &w->b_name)) return rc;
    if (int rc = name_opt("variance", 1, &w->v_name)) return rc;
    if (int rc = name_opt("vsrs", 4, &w->vsrs_name)) return rc;
    // With an S of 1 these two options are not read, so they are still unread when
    // opt_report_leftover runs below. The same holds for srssubpop without by() and vsrs().
    if (w->S > 1) {
        if (int rc = name_opt("obs", 3, &w->obs_name)) return rc;
        if (int rc = name_opt("npop", 4, &w->npop_name)) return rc;
    }
    if (w->by && !w->vsrs_name.empty()) w->srssubpop = opt_switch(tok, ctx, "srssubpop", 3, 0) == 1;
    if (w->jknife && w->novariance) return refuse("options jknife and novariance may not be combined");
    if (w->jknife && w->srssubpop) return refuse("options jknife and srssubpop may not be combined");
    if (w->jknife && w->S > 1) return refuse("only nby(1) is allowed with option jknife");
    if (int rc = opt_report_leftover(tok, ctx)) return rc;
    // 2. "/" needs type(); nby() goes with by().
    if (slashes && !has_type) return err_report(198);
    // With by() the number of subpopulations must be at least 1; without it, exactly 1.
    if (w->by ? w->S < 1 : w->S != 1) return err_report(198);
    // 3. The matrix names, and the weights.
    for (std::string *n : {&w->b_name, &w->v_name, &w->obs_name, &w->npop_name})
        if (!n->empty())
            if (int rc = mat_name_check(n->c_str(), true)) return rc;
    if (!w->vsrs_name.empty()) {
        w->vsrs = true;
        // A "*" asks for the variance under simple random sampling without a matrix to store it:
        // vsrs stays true and the name becomes empty. It is handled apart from the other names
        // because "*" would not be a matrix name.
        if (w->vsrs_name == "*") w->vsrs_name.clear();
        else if (int rc = mat_name_check(w->vsrs_name.c_str(), true)) return rc;
    }
    if (ctx->has_weight) wgt_note_assumed(ctx, WEIGHT_PW);
    w->wkind = ctx->has_weight ? ctx->weight_kind : 0;
    // 4. The groups and their kinds.
    if (int rc = read_groups(w, starts, type_text, has_type)) return rc;
    // 5. The jackknife serves means.
    if (w->jknife && w->mean_last < w->mean_first) return refuse("option jknife is allowed only with type(mean)");
    // 6. The work, then the results.
    w->k = w->S * static_cast<int>(w->vars.size());
    // Comes after all the syntax checks, so a refused command does not reach the clearing.
    result_clear_all();
    if (int rc = alloc_run(w)) return rc;
    if (w->N == 0) {
        ret_set_scalar("N", 0.0, RESULT_VISIBLE);
        legacy_result_set(1, 0.0);
        return 0;
    }
    // Each result goes out twice, under its name and in a numbered slot, so the slot numbers are
    // part of the interface and must not shift.
    auto put = [](const char *n, int slot, double v) {
        ret_set_scalar(n, v, RESULT_VISIBLE);
        legacy_result_set(slot, v);
    };
    put("N", 1, static_cast<double>(w->N));
    put("N_strata", 2, static_cast<double>(w->N_strata));
    put("N_psu", 3, static_cast<double>(w->N_psu));
    put("N_pop", 4, w->N_pop);
    if (w->by) {
        put("N_by", 5, static_cast<double>(w->S));
        // N_sub and N_subpop describe the first subpopulation only, so they are given just when it
        // is the only one.
        if (w->S == 1) {
            put("N_sub", 6, static_cast<double>(w->N_sub));
            put("N_subpop", 7, w->N_subpop);
        }
    }
    if (w->have_estimate) {
        put("estimate", 8, w->estimate);
        put("Var", 9, w->Var);
        if (w->vsrs) put("Var_srs", 10, w->Var_srs);
    }
    put("errcode", 11, static_cast<double>(w->errcode));
    return 0;
}

}  // namespace

int64_t svy_row_obs(const svy_work *w, int64_t r) { return dsa_get_double_as_int(dsa_sys.cur, w->index_var, static_cast<uint64_t>(r)); }

int cmd_svy(int)
{
    syntax_ctx *ctx = &syntax_global;
    if (int rc = syntax_ctx_ensure(ctx)) return rc;
    svy_work w;
    const int rc = body(&w);
    // Runs whether or not the command succeeded, since the syntax record is global and shared with
    // the next command.
    fvlist_reset_command_slots(ctx);
    matst.matrix_class = MAT_CLASS_GLOBAL;
    return rc;
}
