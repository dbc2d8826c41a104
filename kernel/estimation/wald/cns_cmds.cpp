// The constraint subcommands of the estimation results: see cns_cmds.h.
#include "kernel/estimation/wald/cns_cmds.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/data/constraint_cmd.h"
#include "kernel/data/store/est_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/estimation/wald/cns_build.h"
#include "kernel/expr/compile/compiled_expr.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/numlist.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/matrix/cmds/matrix_cmd.h"
#include "kernel/matrix/eresults/eclass_check.h"
#include "kernel/matrix/eresults/emat.h"
#include "kernel/matrix/ops/mat_ops.h"
#include "kernel/matrix/store/mat_labels.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_object.h"

namespace {

// Shows the constraints of the current estimation results and builds the matrix "Cns" from a
// matrix name or from numbered constraints. The two command functions check the estimation class
// and pass on to cns_dispcns or cns_makecns, which change the shared estimation and matrix state
// under a cns_state_scope. Numbers lead to stored texts, and cns_apply_text sends each text either
// through the expression compiler or to cns_make. Rows are appended in list order, so an old "Cns"
// has to be removed before a new one is built.
constexpr size_t SCRATCH_RECORD = 645200;

const ms_stripe *colnames_stripe() { return ms_find_stripe("colnames", MAT_EST_STRIPE_KIND); }

// Saves and restores the estimation state, the constraint flag, the
// current matrix class and the parse position around a constraint call.
struct cns_state_scope {
    // The values are captured when the object is constructed, so it must be declared before any of
    // them is changed.
    int32_t state = est.est_state;
    uint8_t flag = est.cns_flag;
    int32_t cls = matst.matrix_class;
    char *position = interp.parse.position;
    ~cns_state_scope()
    {
        // Runs on every way out, error returns included.
        est.est_state = state;
        est.cns_flag = flag;
        matst.matrix_class = cls;
        interp.parse.position = position;
    }
};

}  // namespace

int cns_request_init(cns_request *req)
{
    *req = cns_request{};
    const int eclass = _check_eclass();
    // From 0 to 7, classes 1, 3, 4, 6 and 7 go on. The codes of this function are returned without
    // a message.
    if (eclass == 0 || eclass == 2 || eclass == 5 || eclass > 7) return 9501;
    const ms_stripe *cn = colnames_stripe();
    if (!cn) return 9502;
    // The class stays set on return; cns_dispcns and cns_makecns put it back through their scope.
    matst.matrix_class = MAT_CLASS_EST;
    matrix_handle b;
    if (!mat_lookup("_b", &b)) return 9503;
    req->n_stripe = cn->nel;
    // In class 4 the coefficients are all cells of "_b", while the stripe names one row of it. A 2
    // by 5 matrix gives k = 10 and n_stripe = 5.
    req->k = eclass == 4 ? b.rows * b.cols : cn->nel;
    if (eclass == 4) req->n_stripe = b.cols;
    req->colnames = cn;
    req->eclass = eclass;
    return 0;
}

int cns_dispcns(int32_t state, char *text_buffer)
{
    cns_state_scope saved;
    est.est_state = state;
    est.cns_flag = 0;
    matst.matrix_class = MAT_CLASS_EST;
    int rc = 0;
    // Having no constraints is not an error: the screen form prints nothing and the text form
    // returns r(k) = 0.
    if (nobj_find_payload("Cns", MAT_CLASS_EST)) {
        cns_request req;
        rc = cns_request_init(&req);
        if (rc == 0) {
            req.process = 1;
            // accumulate keeps its default of 1, so the stored rows are loaded, and show_all is 1,
            // so automatic constraints are listed too.
            rc = cns_make(&req, text_buffer, 1);
        }
    } else if (text_buffer) {
        ret_clear();
        ret_set_scalar("k", 0, -1);
    }
    return rc;
}

int cns_from_text(const char *text)
{
    // A new request for each constraint, with process at 0, so the rows are appended without being
    // shown.
    cns_request req;
    if (int rc = cns_request_init(&req)) return rc;
    return cns_apply_text(&req, text);
}

int cns_apply_text(cns_request *request, const char *text)
{
    cns_request &req = *request;
    // The parse context will point into this copy, so it has to live until the context is
    // restored.
    std::string hypothesis = text;
    const int kind = hypothesis_kind(hypothesis.data());
    if (kind == HYP_EMPTY) return 0;
    if (kind == HYP_INVALID) return err_report(198);
    matst.matrix_class = MAT_CLASS_EST;
    // The hypothesis is read from the command line, as when it was typed.
    parse_ctx saved;
    // No return lies between this save and the restore below, so the command line gets its
    // position back after a failure as well.
    parse_ctx_save(&interp.parse, &saved);
    parse_ctx_point(&interp.parse, hypothesis.data());
    int rc;
    if (kind == HYP_EQUATION) {
        std::vector<char> names;
        uint32_t count = 0;
        rc = cns_name_table(req.colnames, &names, &count);
        if (rc == 0) {
            // The request borrows the table, so that variable numbers in the compiled programs
            // resolve to the same slots the compiler was given.
            req.varnames = names.data();
            req.n_varnames = count;
            std::vector<compiled_expr> ce(2);
            rc = expr_compile_equation(&interp.parse, &ce[0], &ce[1], names.data(), (int)count);
            if (rc == 0) rc = test_build_equality(&req, &ce[0], &ce[1]);
            // Both programs are released whether or not compiling or building succeeded.
            expr_free_values(&ce[0]);
            expr_free_values(&ce[1]);
        }
    } else {
        req.hyp_kind = (uint32_t)kind;
        rc = cns_make(&req, nullptr, 1);
    }
    parse_ctx_restore(&interp.parse, &saved);
    return rc;
}

int makecns_from_numbers(const char *list, char *scratch)
{
    const size_t len = std::strlen(list);
    // One word of up to 32 characters that starts with a letter or underscore and passes the name
    // check is taken as a matrix. A list such as "1 3/5" starts with a digit and goes on to the
    // numbers.
    if (len <= 32 && len > 0 && (list[0] == '_' || (list[0] >= 'a' && list[0] <= 'z') || (list[0] >= 'A' && list[0] <= 'Z')) &&
        mat_name_check(list, false) == 0)
        return mat_put_rr_as(list, "Cns");
    int count = 0;
    int32_t values[2000];
    std::string text = list;
    if (int rc = numlist_small_ints(&interp.parse, text.c_str(), &count, values)) return rc;
    for (int i = 0; i < count; ++i) {
        const std::string key = std::to_string(values[i]);
        const char *stored = static_cast<const char *>(nobj_find_payload(key.c_str(), NOBJ_CONSTRAINT));
        // A number without a stored constraint is skipped in silence; the test after the loop
        // catches the case where nothing was built.
        if (!stored) continue;
        std::strncpy(scratch, stored, SCRATCH_RECORD - 1);
        // strncpy writes no terminator when the text fills the buffer, so the last byte is set
        // here.
        scratch[SCRATCH_RECORD - 1] = '\0';
        // Stops at the first failure. Rows of earlier constraints remain in "Cns" until
        // mat_makecns_cmd removes it.
        if (int rc = cns_from_text(scratch)) return rc;
    }
    if (nobj_find_payload("Cns", MAT_CLASS_EST)) return interp.break_flag;
    err_print("constraint ");
    return err_not_found("Cns");
}

int cns_makecns(int32_t state, const char *text)
{
    while (*text == ' ') ++text;
    if (!*text) return 0;
    workbuf_scope scratch(SCRATCH_RECORD);
    if (!scratch.p) return 9710;
    int rc;
    {
        // The inner block makes the scope restore the state before the two assignments after it;
        // otherwise its destructor would overwrite the zeros they set.
        cns_state_scope saved;
        est.est_state = state;
        est.cns_flag = 0;
        std::string list = text;
        while (!list.empty() && list.back() == ' ') list.pop_back();
        rc = makecns_from_numbers(list.c_str(), scratch.p);
    }
    // Leaves the state at zero on return. mat_makecns_cmd therefore keeps its own copy and writes
    // it back.
    est.est_state = 0;
    est.cns_flag = 0;
    return rc;
}

int mat_makecns_cmd()
{
    const int eclass = _check_eclass();
    if (eclass != 6 && eclass != 7) return err_report(301);
    const int32_t state = est.est_state;
    const uint8_t flag = est.cns_flag;
    // cns_make and cns_row_append add below existing rows, so constraints of an earlier call would
    // otherwise stay in the result.
    nobj_free(nobj_find_payload("Cns", MAT_CLASS_EST));
    std::string rest = interp.parse.position ? interp.parse.position : "";
    int rc = cns_makecns(state, rest.c_str());
    // A failure in the middle of the list must not leave a matrix with part of the constraints.
    if (rc) nobj_free(nobj_find_payload("Cns", MAT_CLASS_EST));
    est.est_state = state;
    est.cns_flag = flag;
    interp.parse.position += std::strlen(interp.parse.position);
    return rc;
}

int mat_dispcns_cmd()
{
    if (int rc = syntax_parse_options(&interp.parse, SYNTAX_NOT_ALLOWED)) return rc;
    // The option has to be looked up before the leftovers are reported, so that r is not among
    // them.
    const bool r = opt_find(&interp.parse, &syntax_global, "r", 1, false) != 0;
    if (int rc = opt_report_leftover(&interp.parse, &syntax_global)) return rc;
    if (est.est_state == 0) return err_report(301);
    const int eclass = _check_eclass();
    // State 10 passes here whatever its class; cns_request_init still applies its own class test.
    if (eclass != 6 && eclass != 7 && est.est_state != 10) return err_report(301);
    if (!r) return cns_dispcns(est.est_state, nullptr);
    workbuf_scope record(SCRATCH_RECORD);
    if (!record.p) return 9710;
    // The content of the buffer is not used further on: a pointer that is not null is what selects
    // the text form.
    record.p[0] = '\0';
    return cns_dispcns(est.est_state, record.p);
}
