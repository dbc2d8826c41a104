// _GEEUC: the raw statistics of the working correlation from the current
// residuals, accumulated over the panels and stored under a().
//
//   _GEEUC resid weight, a(name) ty(word) l(var) by(var) b(#) n(#)
//       [t(var) fixsing]
//
// Exchangeable: one scalar of the panels' averaged (or weighted) pair
// products; stationary and autoregressive: a 1 x n row of lag sums;
// nonstationary and unstructured: an n x n symmetric matrix of pair sums
// over the time slots of t(), rescaled by the pair weights kept in the
// kernel matrix "1MOBS".
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/commands.h"
#include "kernel/estimation/gee/gee_state.h"
#include "kernel/estimation/results/scalars.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/parse/parse_engine.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/interp/parse/std_syntax.h"
#include "kernel/interp/core/break_poll.h"

namespace {

// Name of the scratch matrix that cmd_geeuc creates, geeuc_panel fills and geeuc_pass divides by.
// cmd_geeuc frees it once the pass has ended.
const char GEEUC_MOBS_NAME[] = "1MOBS";

// Working state of one run. P and q are borrowed from vectors local to cmd_geeuc, so the state
// must not outlive that call. mode picks the shape of the result: 0 a scalar, 1 a row of lag sums,
// 2 a slot-by-slot matrix. W has two roles: in mode 0 it is the result itself, in mode 2 the sum
// of the panel weights used for rescaling.
struct geeuc_state {
    int32_t r_var = 0, w_var = 0, l_var = 0, by_var = 0, t_var = 0;
    int32_t b = -1, n = -1, corr = 0, mode = 0;
    double *P = nullptr;
    matrix_handle mobs;
    double *q = nullptr;
    char a_name[GEE_TEXT_SIZE] = {};
    char ty_word[GEE_TEXT_SIZE] = {};
    matrix_handle out;
    double W = 0;
    uint8_t fixsing = 0;
    int64_t stride = 0;
};

// Variables are numbered from 1, while the store's type array starts at 0, hence v - 1.
inline double geeuc_cell(const dsa_store *s, int v, int64_t obs)
{
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

// Gives 0 unless the option names exactly one variable, so callers can treat 0 as absent; an
// option listing two variables also reads as absent.
int32_t geeuc_one_var(syntax_ctx *sc, const char *name)
{
    std::vector<int32_t> v;
    const int got = opt_varlist_arg(&interp.parse, sc, name, static_cast<int>(std::strlen(name)), &v, 0);
    return got == 1 ? v[0] : 0;
}

// The time slot of an observation, 0-based; -1 when outside 1..n.
int32_t geeuc_slot(const geeuc_state *u, const dsa_store *s, int64_t o)
{
    const double t = geeuc_cell(s, u->t_var, o);
    // The range test comes first and is written so that NaN fails it, which keeps the later cast
    // within int32_t. With n = 4, a time of 4 gives slot 3, while 0, 5 and 2.5 all give -1.
    if (!(t >= 1 && t <= u->n) || t != std::floor(t)) return -1;
    return static_cast<int32_t>(t) - 1;
}

// Clears just what the mode accumulates into; it needs mode, n, stride and, in mode 2, an already
// created mobs, so it runs after those are set and before geeuc_pass.
void geeuc_reset(geeuc_state *u)
{
    const int32_t n = u->n;
    if (u->mode == 1) {
        for (int32_t h = 0; h < n; ++h) u->P[h] = 0;
        return;
    }
    u->W = 0;
    if (u->mode == 2) {
        for (int32_t a = 0; a < n; ++a)
            for (int32_t c = 0; c < n; ++c) {
                u->P[a * u->stride + c] = 0;
                mat_put_el(&u->mobs, a, c, 0.0);
            }
    }
}

// Adds one panel, the rows first..last inclusive, to the running sums. A nonzero return, from
// Break or a bad time slot, ends the pass before anything is stored under a().
int geeuc_panel(geeuc_state *u, int64_t first, int64_t last)
{
    if (interp_poll_break(winpoll.pollrate[1])) return interp.break_flag;
    const dsa_store *s = dsa_sys.cur;
    const int64_t ni = last - first + 1;
    // The panel's weight is taken from its first row alone, so the weight variable has to be
    // constant within a panel.
    const double w = geeuc_cell(s, u->w_var, first);
    auto r = [&](int64_t pos) { return geeuc_cell(s, u->r_var, first + pos); };
    if (u->mode == 1) {
        // Lags run to b but never past the last of the n columns: b = 5 with n = 4 stops at lag 3.
        // Columns above b keep the zeros of geeuc_reset.
        const int32_t top = u->b < u->n - 1 ? u->b : u->n - 1;
        for (int32_t h = 0; h <= top; ++h) {
            // A panel of ni rows has no pairs at lag ni or beyond. Stopping here also keeps ni - h
            // above zero in the divisor below.
            if (h >= ni) break;
            double S = 0;
            // Lag h pairs rows h positions apart, not h units of t(), so the rows must already
            // stand in time order within the panel. Residuals 1, 2, 3 give 2*1 + 3*2 = 8 at lag 1.
            for (int64_t m = h; m < ni; ++m) S += r(m) * r(m - h);
            if (u->fixsing)
                u->P[h] += w * S;
            else
                u->P[h] += S / (ni * w - h * w);
        }
    } else if (u->mode == 2) {
        const int32_t n = u->n;
        u->W += w;
        // Slots this panel does not observe must hold 0, not the residual of an earlier panel,
        // because the product step runs over all n slots.
        for (int32_t a = 0; a < n; ++a) u->q[a] = 0;
        for (int64_t o = first; o <= last; ++o) {
            const int32_t a = geeuc_slot(u, s, o);
            if (a < 0) return 9651;
            u->q[a] = geeuc_cell(s, u->r_var, o);
            // Running o2 only up to o visits each pair of rows once, the row with itself included,
            // so mobs gathers for each pair of slots the total weight of the panels that observe
            // both.
            for (int64_t o2 = first; o2 <= o; ++o2) {
                const int32_t c = geeuc_slot(u, s, o2);
                if (c < 0) return 9651;
                mat_put_el(&u->mobs, a, c, mat_el(&u->mobs, a, c) + w);
            }
        }
        // Done only after the whole panel has been read into q. The lower triangle is enough,
        // since geeuc_pass reads no other part of P.
        for (int32_t a = 0; a < n; ++a)
            for (int32_t c = 0; c <= a; ++c) u->P[a * u->stride + c] += w * u->q[a] * u->q[c];
    } else if (ni >= 2) {
        double T = 0;
        for (int64_t m = 1; m < ni; ++m) {
            const double rm = r(m);
            for (int64_t m2 = 0; m2 < m; ++m2) T += rm * r(m2);
        }
        if (u->fixsing)
            u->W += w * T;
        else
            u->W += 2 * T / (ni * (ni - 1));
    }
    return 0;
}

// Walks the data panel by panel, then stores the result. A panel is a run of neighbouring rows
// with equal by() values, so the data must be sorted by that variable; a value that returns later
// would start a new panel. With no rows the loop is skipped and zeros are stored.
int geeuc_pass(geeuc_state *u)
{
    const dsa_store *ds = dsa_sys.cur;
    const int64_t N = static_cast<int64_t>(dsa_nobs(ds));
    int64_t first = 1;
    while (first <= N) {
        const double id = geeuc_cell(ds, u->by_var, first);
        int64_t last = first;
        while (last < N && geeuc_cell(ds, u->by_var, last + 1) == id) ++last;
        if (int rc = geeuc_panel(u, first, last)) return rc;
        first = last + 1;
    }
    const int32_t n = u->n;
    if (u->mode == 1) {
        if (int rc = mat_create_global(&u->out, u->a_name, MAT_FULL, 1, n)) return rc;
        for (int32_t h = 0; h < n; ++h) mat_put_el(&u->out, 0, h, u->P[h]);
    } else if (u->mode == 2) {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        mat_lookup(GEEUC_MOBS_NAME, &u->mobs);
        if (u->W != 0)
            for (int32_t a = 0; a < n; ++a)
                for (int32_t c = 0; c <= a; ++c) {
                    double m = mat_el(&u->mobs, a, c);
                    // A pair of slots that no panel observed has a zero sum and a zero weight;
                    // dividing by 1 leaves it at 0 instead of 0/0.
                    if (m == 0) m = 1;
                    double &x = u->P[a * u->stride + c];
                    // Scales each sum up to what all the panels' weight would give. With two
                    // panels of weight 1, a pair seen in only one of them has m = 1, so a sum of
                    // 0.5 becomes 0.5 * 2 / 1 = 1.
                    x = x * u->W / m;
                }
        if (int rc = mat_create_global(&u->out, u->a_name, MAT_SYMMETRIC, n, n)) return rc;
        for (int32_t a = 0; a < n; ++a)
            for (int32_t c = 0; c <= a; ++c) mat_put_el(&u->out, a, c, u->P[a * u->stride + c]);
    } else {
        if (int rc = scalar_define_num(u->a_name, u->W)) return rc;
    }
    return 0;
}

}  // namespace

int cmd_geeuc(int)
{
    syntax_ctx *sc = &syntax_global;
    parse_ctx *tok = &interp.parse;
    if (int rc = syntax_ctx_ensure(sc)) return rc;
    sc->varlist_setting = SYNTAX_ALLOWED;
    sc->varlist_existing = 1;
    sc->if_setting = SYNTAX_NOT_ALLOWED;
    sc->in_setting = SYNTAX_NOT_ALLOWED;
    sc->options_setting = SYNTAX_ALLOWED;
    if (int rc = syntax_parse(tok, sc)) return rc;
    const int nv = sc->has_varlist ? sc->var_count : 0;
    if (nv < 2) return err_report(102);
    if (nv > 2) return err_report(103);
    geeuc_state u;
    u.r_var = sc->varlist[0];
    u.w_var = sc->varlist[1];
    const int ms = setting_matsize();
    opt_string_arg(tok, sc, "a", 1, u.a_name, GEE_TEXT_SIZE, 1);
    if (!u.a_name[0]) return err_report(198);
    opt_string_arg(tok, sc, "ty", 2, u.ty_word, GEE_TEXT_SIZE, 1);
    if (!u.ty_word[0]) return err_report(198);
    u.t_var = geeuc_one_var(sc, "t");
    u.l_var = geeuc_one_var(sc, "l");
    if (!u.l_var) return err_report(198);
    u.by_var = geeuc_one_var(sc, "by");
    if (!u.by_var) return err_report(198);
    // A missing b() or n() comes back as -1, which lies outside the ranges checked next. The upper
    // limit ms also keeps n within the rows and columns allocated for P.
    u.b = opt_int_arg(tok, sc, "b", 1, -1);
    if (int rc = int_range_check("b", u.b, 0, ms)) return rc;
    u.n = opt_int_arg(tok, sc, "n", 1, -1);
    if (int rc = int_range_check("n", u.n, 1, ms)) return rc;
    u.fixsing = static_cast<uint8_t>(opt_switch(tok, sc, "fixsing", 7, 0) == 1);
    if (int rc = opt_report_leftover(tok, sc)) return rc;

    u.corr = gee_corr_code(u.ty_word);
    switch (u.corr) {
    case GEE_CORR_EXCHAN: u.mode = 0; break;
    case GEE_CORR_STATM:
    case GEE_CORR_ARM: u.mode = 1; break;
    case GEE_CORR_NONST:
    case GEE_CORR_UNSTR:
        u.mode = 2;
        // Only the matrix forms place residuals by time, so t() is required here and optional for
        // the others.
        if (!u.t_var) return err_report(198);
        break;
    // A correlation type with nothing to accumulate ends successfully, and a() is not created.
    default: return 0;
    }
    // The store takes any text as a name: one that no command could name
    // again (the kernel's own pair weights among them) is refused here.
    if (int rc = mat_name_check(u.a_name, true)) return rc;
    // t() is listed only when the mode will read it.
    const int32_t read[] = {u.r_var, u.w_var, u.by_var, u.mode == 2 ? u.t_var : 0};
    if (int rc = gee_require_numeric(read, 4)) return rc;
    u.stride = ms;
    std::vector<double> P, q;
    try {
        if (u.mode == 1) P.assign(static_cast<size_t>(ms), 0.0);
        if (u.mode == 2) {
            P.assign(static_cast<size_t>(ms) * static_cast<size_t>(ms), 0.0);
            q.assign(static_cast<size_t>(ms), 0.0);
        }
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // The pointers are taken after the last assign, which could move the vectors' storage.
    u.P = P.data();
    u.q = q.data();
    if (u.mode == 2) {
        matst.matrix_class = MAT_CLASS_GLOBAL;
        if (!mat_create(&u.mobs, GEEUC_MOBS_NAME, MAT_SYMMETRIC, u.n, u.n)) return 950;
    }
    geeuc_reset(&u);
    const int rc = geeuc_pass(&u);
    // Runs whatever the pass returned, so the scratch matrix does not stay behind after a Break or
    // a bad time value.
    if (u.mode == 2) nobj_free(nobj_find_payload(GEEUC_MOBS_NAME, MAT_CLASS_GLOBAL));
    return rc;
}
