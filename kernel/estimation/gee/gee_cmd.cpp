// _GEEBT: one pass of the GEE sums over the panels of the data in memory.
//
//   _GEEBT [varlist], mui(var) N(var) by(var) wvar(var) depv(var)
//       xx(name) xy(name) b1(name) R(name) n(#) [score(vars) robust fwt
//       phi(scalar) t(var)]
//
// Panels are runs of equal by() values in the current order; the calling
// program restricts and sorts the data first. Without phi() the pass
// returns xx = sum w D*'R^-1 D* and xy = sum w D*'R^-1 z*; with phi() it
// adds the Pearson scale to the scalar and returns the bread in xx and the
// meat in xy (and scores into score()'s first variable).
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/gee/gee_state.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/interp/parse/tsrevar.h"
#include "kernel/output/text/disp.h"

const char GEE_RINV_NAME[] = "12rinv";
const char GEE_C_NAME[] = "0";

int32_t gee_link_code(const char *w)
{
    static const char *const words[] = {"log", "logit", "recip", "probit", nullptr, "cloglog", "nbinom", "power",
                                        "opower"};
    for (int i = 0; i < 9; ++i)
        if (words[i] && std::strcmp(w, words[i]) == 0) return i + 1;
    return GEE_LINK_IDENTITY;
}

int32_t gee_family_code(const char *w)
{
    static const char *const words[] = {"poiss", "binom", "gamma", "gauss", "nbinom", "igauss"};
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(w, words[i]) == 0) return i + 1;
    return 0;
}

int32_t gee_corr_code(const char *w)
{
    static const char *const words[] = {"indep", "exchan", "statm", "arm", "nonst", "unstr", "fixed"};
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(w, words[i]) == 0) return i + 1;
    return GEE_CORR_OTHER;
}

int gee_require_numeric(const int32_t *vars, int count)
{
    const dsa_store *ds = dsa_sys.cur;
    for (int i = 0; i < count; ++i)
        if (vars[i] > 0 && !storage_type_is_numeric(ds->typ[vars[i] - 1])) return err_report(109);
    return 0;
}

namespace {

parse_ctx *tok() { return &interp.parse; }

// An option naming exactly one variable: its number, else 0.
int32_t gee_one_var(syntax_ctx *sc, const char *name)
{
    std::vector<int32_t> v;
    const int got = opt_varlist_arg(tok(), sc, name, static_cast<int>(std::strlen(name)), &v, 0);
    return got == 1 ? v[0] : 0;
}

void gee_macro_text(const char *name, char *dst)
{
    const char *val = mac_value(name);
    std::snprintf(dst, GEE_TEXT_SIZE, "%s", val ? val : "");
}

double gee_macro_number(const char *text)
{
    double x = 0;
    if (!text[0] || std::sscanf(text, "%lf", &x) != 1) return 0;
    return x;
}

// Finds a matrix of the global class and tests its shape (0 accepts any
// size): 111 after "matrix NAME not found", 503 for a wrong shape.
int mat_require_dims(const char *name, matrix_handle *h, int32_t rows, int32_t cols)
{
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_lookup(name, h)) {
        err_print(std::string("matrix ") + name + " not found\n");
        return 111;
    }
    if ((rows && h->rows != rows) || (cols && h->cols != cols)) return err_report(503);
    return 0;
}

void gee_drop_kernel_matrix(const char *name)
{
    nobj_free(nobj_find_payload(name, MAT_CLASS_GLOBAL));
}

int gee_pass(gee_state *g)
{
    const int32_t p = g->p, n = g->n;
    const bool scale_pass = g->phi_name[0] != 0;
    // The store takes any text as a name: one that no command could name
    // again is refused here.
    if (int rc = mat_name_check(g->xx_name, true)) return rc;
    if (int rc = mat_name_check(g->xy_name, true)) return rc;
    if (int rc = mat_create_global(&g->xx, g->xx_name, MAT_SYMMETRIC, p, p)) return rc;
    if (int rc = mat_create_global(&g->xy, g->xy_name, scale_pass ? MAT_SYMMETRIC : MAT_FULL, p, scale_pass ? p : 1))
        return rc;
    matst.matrix_class = MAT_CLASS_GLOBAL;
    if (!mat_create(&g->rinv, GEE_RINV_NAME, MAT_SYMMETRIC, n, n)) return 950;
    if (!mat_create(&g->cmat, GEE_C_NAME, MAT_FULL, p, n)) return 950;
    // Creation may have moved the store: every handle is taken again.
    mat_lookup(g->xx_name, &g->xx);
    mat_lookup(g->xy_name, &g->xy);
    mat_lookup(GEE_RINV_NAME, &g->rinv);
    mat_lookup(GEE_C_NAME, &g->cmat);
    // xx() and xy() under one name (or a kernel matrix's) leave one matrix
    // of the later shape: the sums would be stored outside it.
    const int32_t xy_cols = scale_pass ? p : 1;
    if (g->xx.rows != p || g->xx.cols != p || g->xy.rows != p || g->xy.cols != xy_cols || g->rinv.rows != n ||
        g->cmat.rows != p || g->cmat.cols != n)
        return err_report(198);
    // Both start at 0, so that a failing check below leaves zeros, not
    // uninitialised cells.
    for (int32_t i = 0; i < p; ++i) {
        for (int32_t j = 0; j < xy_cols; ++j) mat_put_el(&g->xy, i, j, 0.0);
        for (int32_t j = 0; j < p; ++j) mat_put_el(&g->xx, i, j, 0.0);
    }
    if (int rc = mat_require_dims(g->b1_name, &g->b1, 1, p)) return rc;
    if (int rc = mat_require_dims(g->r_name, &g->R, n, n)) return rc;
    for (int32_t c = 0; c < p; ++c) g->b1_row[c] = mat_el(&g->b1, 0, c);
    if (scale_pass)
        if (int rc = scalar_get_num(g->phi_name, &g->scale, true)) return rc;

    const dsa_store *ds = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(ds));
    const storage_type by_type = ds->typ[g->by_var - 1];
    const uint32_t by_off = ds->off[g->by_var - 1];
    auto by_value = [&](int64_t o) { return dsa_cell_number(by_type, dsa_record(ds, static_cast<uint64_t>(o)) + by_off); };
    int rc = 0;
    int64_t first = 1;
    while (first <= N) {
        const double id = by_value(first);
        int64_t last = first;
        while (last < N && by_value(last + 1) == id) ++last;
        if ((rc = gee_fit(g, first, last))) break;
        first = last + 1;
    }
    // The sums so far, also when a panel stopped the pass.
    for (int32_t i = 0; i < p; ++i) {
        for (int32_t j = i; j < p; ++j) mat_put_el(&g->xx, i, j, g->xx_acc[i * p + j]);
        if (scale_pass)
            for (int32_t j = i; j < p; ++j) mat_put_el(&g->xy, i, j, g->xy_acc[i * p + j]);
        else
            mat_put_el(&g->xy, i, 0, g->xy_acc[i]);
    }
    if (rc) return rc;
    if (scale_pass)
        if (int rc2 = scalar_define_num(g->phi_name, g->scale)) return rc2;
    return 0;
}

// The varlist's design columns: factor variables over all observations,
// operated variables into temporaries.
int gee_expand(syntax_ctx *sc)
{
    if (!sc->has_varlist || sc->var_count == 0) {
        if (!sc->fvlist) return 0;
    }
    if (sc->fvlist) {
        int marker = 0;
        if (fvlist_has_fv_features(sc->fvlist)) {
            if (int rc = touse_mark(sc, 0, 3, 0, 0, 0)) return rc < 0 ? err_report(2000) : rc;
            marker = touse.touse_var;
        }
        if (int rc = syn_fv_expand(sc, marker, 0, false)) return rc;
        if (sc->virtual_columns && sc->fvlist) {
            if (sc->fvlist->has_tsop)
                if (int rc = syn_fv_tsop_temps(sc)) return rc;
            return 0;
        }
    }
    if (sc->tsop_count > 0) {
        if (int rc = ts_load_tsset()) return rc;
        if (int rc = syntax_tsop_to_temp(sc)) return rc;
    }
    return 0;
}

int gee_parse(gee_state *g)
{
    syntax_ctx *sc = &syntax_global;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->varlist_existing = 1;
    sc->fv_setting = 1;
    sc->tsops_setting = SYNTAX_ALLOWED;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->weight_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok(), sc)) return rc;

    struct {
        const char *name;
        int32_t *var;
    } const vars[] = {{"mui", &g->mui_var}, {"N", &g->n_var}, {"by", &g->by_var}, {"wvar", &g->w_var},
                      {"depv", &g->y_var}};
    for (const auto &o : vars) {
        *o.var = gee_one_var(sc, o.name);
        if (!*o.var) return err_report(198);
    }
    {
        std::vector<int32_t> v;
        g->score_flag = opt_varlist_arg(tok(), sc, "score", 5, &v, 0);
        if (g->score_flag) g->score_var = v[0];
    }
    g->robust = static_cast<uint8_t>(opt_switch(tok(), sc, "robust", 6, 0) == 1);
    g->fwt = static_cast<uint8_t>(opt_switch(tok(), sc, "fwt", 3, 0) == 1);
    struct {
        const char *name;
        char *dst;
        bool required;
    } const texts[] = {{"phi", g->phi_name, false}, {"xx", g->xx_name, true}, {"xy", g->xy_name, true},
                       {"b1", g->b1_name, true},    {"R", g->r_name, true}};
    for (const auto &o : texts) {
        opt_string_arg(tok(), sc, o.name, static_cast<int>(std::strlen(o.name)), o.dst, GEE_TEXT_SIZE, 1);
        if (o.required && !o.dst[0]) return err_report(198);
    }
    g->n = opt_int_arg(tok(), sc, "n", 1, -1);
    if (int rc = int_range_check("n", g->n, 1, setting_matsize())) return rc;
    g->t_var = gee_one_var(sc, "t");
    if (int rc = opt_report_leftover(tok(), sc)) return rc;
    if (int rc = gee_expand(sc)) return rc;
    g->k = sc->has_varlist || sc->fvlist ? xpx_column_count(sc) : 0;

    gee_macro_text("S_X_link", g->link_word);
    gee_macro_text("S_X_mvar", g->family_word);
    gee_macro_text("S_X_corr", g->corr_word);
    gee_macro_text("S_X_con", g->con_word);
    char num[GEE_TEXT_SIZE];
    gee_macro_text("S_X_nba", num);
    g->k_nb = gee_macro_number(num);
    gee_macro_text("S_X_pow", num);
    g->pw = gee_macro_number(num);
    g->constant = std::strcmp(g->con_word, "0") != 0;
    g->p = g->k + g->constant;
    if (g->p == 0) return err_report(198);
    // The work matrix holds p columns of matsize.
    if (g->p > setting_matsize()) return err_report(908);
    g->link = gee_link_code(g->link_word);
    g->family = gee_family_code(g->family_word);
    if (g->family == 0) return err_report(198);
    g->corr = gee_corr_code(g->corr_word);
    g->need_n = g->family == GEE_FAM_BINOM || g->link == GEE_LINK_LOGIT || g->link == GEE_LINK_PROBIT ||
                g->link == GEE_LINK_CLOGLOG || g->link == GEE_LINK_OPOWER;
    // Every variable the pass reads or writes: the covariates (factor
    // variables are checked by their expansion), N() where it is read, and
    // the score variable of the scale pass.
    std::vector<int32_t> read{g->mui_var, g->by_var, g->w_var, g->y_var, g->t_var};
    if (g->need_n) read.push_back(g->n_var);
    if (g->score_flag && g->phi_name[0]) read.push_back(g->score_var);
    if (!(sc->virtual_columns && sc->fvlist))
        for (int32_t c = 0; c < g->k; ++c) read.push_back(sc->varlist[c]);
    return gee_require_numeric(read.data(), static_cast<int>(read.size()));
}

}  // namespace

int cmd_geebt(int)
{
    gee_state g;
    if (int rc = gee_parse(&g)) return rc;
    const int64_t ms = setting_matsize();
    g.stride = ms;
    std::vector<double> block, rinv_full, small, cells, acc;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> idx, cols;
    syntax_ctx *sc = &syntax_global;
    try {
        block.assign(static_cast<size_t>(ms * (ms + 4)), 0.0);
        cells.assign(static_cast<size_t>(4 * ms), 0.0);
        acc.assign(static_cast<size_t>(2 * g.p * g.p), 0.0);
        if (!(sc->virtual_columns && sc->fvlist))
            for (int32_t c = 0; c < g.k; ++c) cols.push_back(sc->varlist[c]);
        bytes.assign(static_cast<size_t>(2 * g.n), 0);
        rinv_full.assign(static_cast<size_t>(g.n) * static_cast<size_t>(g.n), 0.0);
        small.assign(static_cast<size_t>(2 * ms), 0.0);
        idx.assign(static_cast<size_t>(g.n), 0);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    g.work = block.data();
    g.z = g.work;
    g.v = g.work + ms;
    g.s = g.work + 2 * ms;
    g.q = g.work + 3 * ms;
    g.pattern = bytes.data();
    g.flags = bytes.data() + g.n;
    g.rinv_full = rinv_full.data();
    g.wts = small.data();
    g.b1_row = small.data() + ms;
    g.idx = idx.data();
    g.eta = cells.data();
    g.yv = g.eta + ms;
    g.nv = g.eta + 2 * ms;
    g.wv = g.eta + 3 * ms;
    g.cols = g.k > 0 && !cols.empty() ? cols.data() : nullptr;
    g.xx_acc = acc.data();
    g.xy_acc = acc.data() + g.p * g.p;
    const int rc = gee_pass(&g);
    gee_drop_kernel_matrix(GEE_RINV_NAME);
    gee_drop_kernel_matrix(GEE_C_NAME);
    return rc;
}
