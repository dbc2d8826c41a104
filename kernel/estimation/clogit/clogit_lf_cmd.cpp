// The _clogit_lf command: the conditional logit log likelihood at the
// caller's coefficients beta(), and on request its gradient (grad()),
// minus its Hessian (h()) and each observation's score (score()), written
// into a scalar, two global matrices and a new variable. The covariates
// may be factor variables; the group loops run on several threads.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/clogit/clogit_eval.h"
#include "kernel/estimation/clogit/clogit_groups.h"
#include "kernel/estimation/commands.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/est_post_helpers.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/data/store/varname.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/data/store/dsa_changes.h"

namespace {

// Turns one command line into an lf_request, marks the sample, expands the design columns and
// hands over to evaluate, which builds the group layout, runs the evaluator and stores the
// results. The steps share global state: the syntax context, the sample marker and the current
// dataset, so parsing must precede marking and marking must precede expansion. The score variable
// is created during parsing, whereas the matrices are created only after an evaluation has
// succeeded. The log likelihood scalar is set to missing beforehand and gets its value last.
constexpr double MISSING = 0x1p1023;
// Holds the 32 characters name_check permits at four UTF-8 bytes each, plus the terminating zero:
// 32 * 4 + 1 = 129.
constexpr int NAME_SIZE = 129;

// Variable numbers are 0 when the option is absent. level is 0 for the log likelihood alone, 1
// with first derivatives and 2 with the Hessian; grad is kept apart because score() also needs
// level 1 but asks for no matrix.
struct lf_request {
    int32_t group_var = 0, offset_var = 0, score_var = 0;
    int level = 0;
    bool grad = false, sorted = false;
    char lnf_name[NAME_SIZE] = {}, grad_name[NAME_SIZE] = {}, h_name[NAME_SIZE] = {}, beta_name[NAME_SIZE] = {};
};

parse_ctx *tok() { return &interp.parse; }

// An output name: at most 32 characters, none of the reserved ones, and a
// letter or underscore first. 0 or 198 after its message.
int name_check(const char *name)
{
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte
    // letter counts once.
    int64_t chars = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p)
        if ((*p & 0xC0) != 0x80) ++chars;
    if (chars > 32) return name[0] ? err_name_msg(1, name) : err_nothing_found_name("");
    static const char reserved[] = "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.";
    // Any byte from 0x80 up passes as a letter, which admits names starting with a non-ASCII
    // character. An empty name has c0 = 0 and is refused below.
    const unsigned char c0 = static_cast<unsigned char>(name[0]);
    const bool letter = c0 == '_' || (c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z') || c0 >= 0x80;
    if (!letter || std::strpbrk(name, reserved)) return err_nothing_found_name(name);
    return 0;
}

// Creates the variable at once and fills it with missing, so observations outside the kept groups
// need no later treatment.
int score_option(lf_request *r, syntax_ctx *sc)
{
    char name[NAME_SIZE] = {};
    opt_string_arg(tok(), sc, "score", 2, name, sizeof name, 1);
    if (!name[0]) return 0;
    r->level = 1;
    if (int rc = varname_check_new(name, ST_DOUBLE)) return rc;
    dsa_store *s = dsa_sys.cur;
    // Read after the creation: the new variable is the last one, so its number equals the variable
    // count.
    const int v = static_cast<int>(s->K);
    for (uint64_t o = 1, n = dsa_nobs(s); o <= n; ++o) dsa_put_double(s, v, o, MISSING);
    r->score_var = v;
    return 0;
}

// Stores the outputs the caller named.
int store_outputs(const lf_request *r, int K, double lnf, const double *g, const double *H, int64_t hs)
{
    // With h() or score() but no grad(), the gradient was computed and is not stored.
    if (r->level >= 1 && r->grad) {
        matrix_handle h;
        if (int rc = mat_create_global(&h, r->grad_name, MAT_FULL, 1, K)) return rc;
        for (int j = 0; j < K; ++j) mat_put_el(&h, 0, j, g[j]);
    }
    // Reads the lower triangle only; the strict upper one served as scratch during the evaluation
    // and does not mirror it.
    if (r->level == 2) {
        matrix_handle h;
        if (int rc = mat_create_global(&h, r->h_name, MAT_SYMMETRIC, K, K)) return rc;
        for (int i = 0; i < K; ++i)
            for (int j = 0; j <= i; ++j) mat_put_el(&h, i, j, H[i * hs + j]);
    }
    // Comes last, so if a matrix cannot be created the scalar keeps the missing value it was given
    // before the evaluation.
    if (r->lnf_name[0])
        if (scalar_define_num(r->lnf_name, lnf)) return 950;
    return 0;
}

// The evaluation: arrangement, group set-up, the evaluator and the
// outputs. A negative result: too few observations (printed).
int evaluate(lf_request *r, const matrix_handle *beta, int K)
{
    syntax_ctx *sc = &syntax_global;
    // The matrix size setting, not K, is the row stride of H here, in the evaluator and in
    // store_outputs.
    const size_t ms = static_cast<size_t>(setting_matsize());
    std::vector<double> b, g, H;
    if (int rc = est_work_arrays(&b, &g, &H, 1)) return rc;
    // A missing coefficient evaluates nothing: lnf() keeps its ".".
    for (int i = 0; i < K; ++i) {
        b[static_cast<size_t>(i)] = mat_el(beta, 0, i);
        // Written as a negated comparison so that NaN is caught too. The return of 0 counts as
        // success, yet no matrix is created and a score variable stays missing throughout.
        if (!(b[static_cast<size_t>(i)] < MISSING)) return 0;
    }
    clogit_setup in;
    in.group_var = r->group_var;
    in.y_var = syn_column_var_any(sc, 0);
    in.weight_var = sc->has_weight ? touse.touse_weight_var : 0;
    in.fweights = sc->has_weight && sc->weight_kind == WEIGHT_FW;
    // fit keeps its default of false, so the set-up is not asked to clear a sample marker or
    // report varying covariates.
    in.stable = true;
    in.sorted = r->sorted;
    clogit_layout lay;
    if (int rc = clogit_setup_groups(&in, &lay)) return rc;
    // With neither covariates nor an offset this is already the result, and the evaluator is
    // skipped.
    double lnf = lay.ll0;
    clogit_source src;
    src.K = K;
    src.y_var = in.y_var;
    src.offset_var = r->offset_var;
    // Expanded factor-variable columns are reached through the syntax context; otherwise plain
    // variable numbers suffice, starting at 1 because entry 0 is the outcome.
    if (sc->virtual_columns && sc->fvlist) {
        src.sc = sc;
    } else {
        for (int j = 1; j <= K; ++j) src.vars.push_back(sc->varlist[j]);
    }
    std::vector<double> scores;
    // An offset alone still moves the likelihood away from ll0, so it needs an evaluation even
    // when K is 0.
    if (K >= 1 || r->offset_var) {
        clogit_plan plan;
        if (int rc = clogit_plan_groups(&lay, &plan)) return rc;
        try {
            // One score for each kept position, not for each observation; the vector stays empty
            // when none were requested, and the tests below rely on that.
            if (r->score_var && r->level >= 1) scores.assign(static_cast<size_t>(lay.N), MISSING);
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        if (int rc = clogit_evaluate(&src, &lay, &plan, b.data(), r->level, &lnf, g.data(), H.data(),
                                     static_cast<int64_t>(ms), scores.empty() ? nullptr : scores.data()))
            return rc;
    }
    // Scores are in sorted position order and lay.obs maps each back to its observation. Members
    // of dropped groups have no position and keep the missing value from score_option.
    if (!scores.empty()) {
        dsa_store *s = dsa_sys.cur;
        for (int64_t p = 0; p < lay.N; ++p)
            dsa_put_double(s, r->score_var, static_cast<uint64_t>(lay.obs[static_cast<size_t>(p)]),
                           scores[static_cast<size_t>(p)]);
    }
    return store_outputs(r, K, lnf, g.data(), H.data(), static_cast<int64_t>(ms));
}

}  // namespace

int cmd_clogit_lf(int)
{
    syntax_ctx *sc = &syntax_global;
    lf_request r;
    // 1. Parse.
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_REQUIRED;
    sc->varlist_existing = 1;
    sc->fv_setting = 1;
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->weights_allowed = WEIGHT_FW | WEIGHT_IW;
    sc->weight_setting = SYNTAX_ALLOWED;
    sc->exp_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    sc->by_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok(), sc)) return rc;
    // 2. The group, the offset, the dependent variable.
    std::vector<int32_t> v;
    // strata() is consulted only when group() yields nothing, so group() wins if both are given.
    if (opt_varlist_arg(tok(), sc, "group", 2, &v, 0) < 1) opt_varlist_arg(tok(), sc, "strata", 2, &v, 0);
    if (v.empty()) return err_msg_arg("group", 26, 100);
    r.group_var = v[0];
    v.clear();
    if (opt_varlist_arg(tok(), sc, "offset", 3, &v, 0) > 0) r.offset_var = v[0];
    if (sc->fvlist)
        if (int rc = fvlist_check_depvars(sc->fvlist, true, nullptr, 1)) return rc;
    // 3, 4. The outputs.
    opt_string_arg(tok(), sc, "lnf", 3, r.lnf_name, NAME_SIZE, 1);
    r.sorted = opt_find(tok(), sc, "sorted", 4, false) != 0;
    // The first term is the outcome, so covariates exist only from the second on. Without them
    // beta(), grad(), score() and h() are not looked up here and remain for the leftover check.
    const bool covariates = sc->fvlist ? sc->fvlist->n_terms > 1 : sc->var_count > 1;
    if (covariates) {
        opt_string_arg(tok(), sc, "beta", 4, r.beta_name, NAME_SIZE, 1);
        if (!r.beta_name[0]) return err_invalid("beta()");
        opt_string_arg(tok(), sc, "grad", 4, r.grad_name, NAME_SIZE, 1);
        if (r.grad_name[0]) {
            r.level = 1;
            r.grad = true;
        }
        if (int rc = score_option(&r, sc)) return rc;
        opt_string_arg(tok(), sc, "h", 1, r.h_name, NAME_SIZE, 1);
        // Handled after grad() and score(), which both set level 1, so that neither can lower it
        // again.
        if (r.h_name[0]) r.level = 2;
    }
    // 5.
    const int32_t vars_now = static_cast<int32_t>(dsa_sys.cur->K);
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    // 6. The sample.
    if (int rc = touse_mark(sc, 0, 3, 0, r.group_var, r.offset_var)) {
        // A negative code becomes 2000. Under by, 2000 and 2001 end this call with 0, so a
        // by-group without enough data does not stop the command.
        if (rc < 0) rc = 2000;
        if (interp.by_phase != 0 && (rc == 2000 || rc == 2001)) return 0;
        return rc;
    }
    // 7. Design columns.
    if (int rc = syn_fv_expand(sc, touse.touse_var, touse.touse_weight_var, false)) return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    // Counted after expansion and without the outcome: one factor variable may supply several
    // columns, and beta() must have one entry for each.
    const int K = xpx_column_count(sc) - 1;
    // 8. beta().
    matrix_handle beta;
    // With K = 0 the handle is never filled, and evaluate does not read it because its coefficient
    // loop is empty.
    if (K >= 1) {
        if (int rc = mat_find_checked(r.beta_name, &beta)) return rc;
        if (beta.cols != K) {
            err_print("dimension of beta incorrect\n");
            return 503;
        }
    }
    // 9. The names; lnf() is missing until an evaluation succeeds.
    if (r.lnf_name[0]) {
        if (int rc = name_check(r.lnf_name)) return rc;
        if (scalar_define_num(r.lnf_name, MISSING)) return 950;
    }
    // Checking the matrix names now makes a bad one fail before the evaluation is paid for.
    if (r.level >= 1 && r.grad)
        if (int rc = name_check(r.grad_name)) return rc;
    if (r.level == 2)
        if (int rc = name_check(r.h_name)) return rc;
    // 10, 11.
    wgt_note_assumed(sc, WEIGHT_FW);
    int rc = evaluate(&r, &beta, K);
    // The message was already printed by the group set-up; only the code is translated.
    if (rc < 0) return 2000;
    if (rc) return rc;
    // Reached only after a successful evaluation, so a score variable left by a failed run is not
    // counted as committed here.
    if (r.score_var && r.score_var > interp.committed_vars) interp.committed_vars = r.score_var;
    data_changed_vars_from(vars_now);
    return 0;
}
