// The estimators' set-up checks and their rules; see est_rules.h.
#include "kernel/estimation/rules/est_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/gen_promote.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/estimation/ml/mlk_context.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/matrix/xpx/xpx_accum.h"
#include "kernel/matrix/xpx/xpx_kernels.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/fv/fvlist.h"
#include "kernel/matrix/store/mat_store.h"
#include "kernel/matrix/matfn/mat_sweep.h"
#include "kernel/matrix/stripe/ms_build.h"
#include "kernel/matrix/stripe/ms_find.h"
#include "kernel/matrix/stripe/ms_fvresolve.h"
#include "kernel/matrix/stripe/ms_object.h"
#include "kernel/matrix/stripe/ms_types.h"
#include "kernel/interp/parse/syn_columns.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/parse/tsop.h"
#include "kernel/matrix/xaccum/xaccum_opts.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;
constexpr int EST_KIND = 5, STRIPE_KIND = 49;
constexpr double MISS = 0x1p1023;

int text(const std::string &s)
{
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    return disp_text(s.c_str());
}

std::string trimmed_g(double v)
{
    char buf[DISPLAY_BUFFER_SIZE];
    std::string s = dfmt_number_to(buf, "%9.0g", v);
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

std::string condition(const char *name, const char *op, double value)
{
    return std::string(name) + " " + op + " " + trimmed_g(value);
}

// Whether the context works on factor-variable design columns.
bool design_mode(const syntax_ctx *ctx) { return ctx->virtual_columns && ctx->fvlist; }

// Column j of the varlist (1 = first covariate) with its operator; in
// design mode the design column's name.
std::string column_name(const syntax_ctx *ctx, int j)
{
    if (design_mode(ctx)) {
        std::string name;
        if (j >= 0 && j < ctx->fvlist->n_ivars) fvcol_name(ctx->fvlist->ivars[j], &name, mac_capacity(), false, false);
        return name;
    }
    int v = ctx->varlist[j];
    std::string s;
    if (ctx->var_refs && ctx->var_refs[j].op) {
        s = std::string(ts_op_text(ctx->var_refs[j].op, false)) + ".";
        v = ctx->var_refs[j].var;
    }
    if (v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K)) s += dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT;
    return s;
}

// Takes column j out of the varlist, the later ones moving up.
void varlist_remove(syntax_ctx *ctx, int j)
{
    for (int i = j; i + 1 < ctx->var_count; ++i) {
        ctx->varlist[i] = ctx->varlist[i + 1];
        if (ctx->var_refs) ctx->var_refs[i] = ctx->var_refs[i + 1];
    }
    --ctx->var_count;
}

bool poll(int64_t i)
{
    if ((i & 4095) == 0) win_poll(winpoll.pollrate[0]);
    return interp.break_flag != 0;
}

rule_record *rules_rows(int32_t *count)
{
    int32_t attr = 0;
    void *p = nobj_find("rules", EST_KIND, &attr);
    if (count) *count = p ? attr : 0;
    return static_cast<rule_record *>(p);
}

void rules_set_count(int32_t n)
{
    if (void *p = nobj_find_payload("rules", EST_KIND)) nobj_record(p)->attribute = n;
}

void rules_drop()
{
    if (void *p = nobj_find_payload("rules", EST_KIND)) nobj_free(p);
    ms_drop("rules_stripe", STRIPE_KIND, 0);
}

int rules_create(int32_t rows)
{
    void *p = nobj_alloc("rules", EST_KIND, 0, static_cast<uint64_t>(rows > 0 ? rows : 1) * sizeof(rule_record));
    if (!p) return 950;
    nobj_record(p)->short1 = 17;
    nobj_record(p)->short2 = -1;
    if (!ms_create("rules_stripe", STRIPE_KIND, rows > 0 ? rows : 1)) return 950;
    return 0;
}

// ---- perfect prediction ---------------------------------------------------------------------

int set_aside(syntax_ctx *ctx, int j, float b, int64_t *count)
{
    dsa_store *s = dsa_sys.cur;
    const int mv = touse.touse_outcome_var, ev = touse.touse_var;
    *count = 0;
    for (int64_t o = ctx->first; o <= ctx->last; ++o) {
        if (poll(o)) return interp.break_flag;
        if (dsa_get_double(s, mv, static_cast<uint64_t>(o)) == 0) continue;
        const float x = static_cast<float>(syn_value_ts(ctx, j, o));
        if (x == b) continue;
        dsa_put_double(s, mv, static_cast<uint64_t>(o), 0.0);
        if (ev >= 1 && ev != mv) dsa_put_byte(s, ev, static_cast<uint64_t>(o), 0);
        ++*count;
    }
    // The sample count follows the marker: the cross-product kernels take
    // a count equal to the in range for a sample without gaps and read
    // every observation of it.
    ctx->obs_count -= *count;
    return 0;
}

// The counts and extremes of one stretch of observations (plain columns).
struct extremes_slot {
    int64_t n[2] = {0, 0};
    std::vector<float> lo, hi;  // failures at j, successes at m + 1 + j
};

// What a scan of plain columns reads: the marker and the columns in the
// model, each column's record offset and type (or its operator).
struct extremes_scan {
    const syntax_ctx *ctx;
    const dsa_store *s;
    int mv, m;
    std::vector<int> cols;       // the columns in the model, 1..m
    std::vector<uint32_t> off;   // per entry of cols
    std::vector<storage_type> typ;
    std::vector<uint8_t> op;     // read through its time-series operator
    bool all_double = true;      // every column a double read in place
    bool adjacent = false;       // ... columns 1, 2, ... side by side in the record, in order
};

typedef float extremes_v4f __attribute__((vector_size(16)));
typedef double extremes_v4d __attribute__((vector_size(32)));

// Observations first + a .. first + b - 1 into the slot, the records walked
// along their segments: the marker and every column read from the record
// itself (an operator's column through its value). The extremes are kept
// in this call's own copy meanwhile: the slots of the pieces lie side by
// side in memory, and a thread writing into its slot at every observation
// would take the cache lines of its neighbours' away from them.
void extremes_stretch(const extremes_scan &sc, int64_t a, int64_t b, extremes_slot *slot)
{
    if (a >= b) return;
    extremes_slot local;
    local.lo = slot->lo;
    local.hi = slot->hi;
    extremes_slot *p = &local;
    struct put_back {
        extremes_slot *from, *to;
        ~put_back()
        {
            to->n[0] += from->n[0];
            to->n[1] += from->n[1];
            to->lo.swap(from->lo);
            to->hi.swap(from->hi);
        }
    } back{p, slot};
    const dsa_store *st = sc.s;
    const uint32_t m_off = st->off[sc.mv - 1];
    const storage_type m_typ = st->typ[sc.mv - 1];
    const int w = sc.m + 1;
    const size_t nc = sc.cols.size();
    const int64_t base = sc.ctx->first + a;
    // Each marked observation counted into its outcome's group g (marker 2
    // the positive one), then body(rec, g, k) on its record.
    auto each_marked = [&](auto body) {
        dsa_for_cells(st, sc.mv, base, sc.ctx->first + b - 1, [&](const char *cell, int64_t k) {
            const double mark = dsa_cell_number(m_typ, cell);
            if (mark == 0) return;
            const int g = mark == 2 ? 1 : 0;
            ++p->n[g];
            body(cell - m_off, g, k);
        });
    };
    if (sc.all_double && sc.adjacent && m_typ == ST_DOUBLE) {
        // Adjacent doubles: four columns at a time, each lane taking the
        // value exactly as the loop below (x < lo ? x : lo, x > hi ? x : hi).
        const uint32_t off0 = sc.off[0];
        each_marked([&](const char *rec, int g, int64_t) {
            float *lo = p->lo.data() + g * w + 1, *hi = p->hi.data() + g * w + 1;
            const char *x = rec + off0;
            size_t c = 0;
            for (; c + 4 <= nc; c += 4) {
                extremes_v4d v;
                std::memcpy(&v, x + 8 * c, sizeof v);
                const extremes_v4f f = __builtin_convertvector(v, extremes_v4f);
                extremes_v4f l, h;
                std::memcpy(&l, lo + c, sizeof l);
                std::memcpy(&h, hi + c, sizeof h);
                l = f < l ? f : l;
                h = f > h ? f : h;
                std::memcpy(lo + c, &l, sizeof l);
                std::memcpy(hi + c, &h, sizeof h);
            }
            for (; c < nc; ++c) {
                double v;
                std::memcpy(&v, x + 8 * c, sizeof v);
                const float f = static_cast<float>(v);
                lo[c] = f < lo[c] ? f : lo[c];
                hi[c] = f > hi[c] ? f : hi[c];
            }
        });
        return;
    }
    if (sc.all_double && m_typ == ST_DOUBLE) {
        // Doubles only: no conversion by type and no operator.
        const int *cols = sc.cols.data();
        const uint32_t *off = sc.off.data();
        each_marked([&](const char *rec, int g, int64_t) {
            float *lo = p->lo.data() + g * w, *hi = p->hi.data() + g * w;
            for (size_t c = 0; c < nc; ++c) {
                double v;
                std::memcpy(&v, rec + off[c], sizeof v);
                const float x = static_cast<float>(v);
                const int j = cols[c];
                lo[j] = x < lo[j] ? x : lo[j];
                hi[j] = x > hi[j] ? x : hi[j];
            }
        });
        return;
    }
    each_marked([&](const char *rec, int g, int64_t k) {
        float *lo = p->lo.data() + g * w, *hi = p->hi.data() + g * w;
        for (size_t c = 0; c < nc; ++c) {
            const int j = sc.cols[c];
            const float x = static_cast<float>(sc.op[c] ? syntax_var_value(sc.ctx, j, base + k)
                                                        : dsa_cell_number(sc.typ[c], rec + sc.off[c]));
            if (x < lo[j]) lo[j] = x;
            if (x > hi[j]) hi[j] = x;
        }
    });
}

// The scan of columns 1..m of ctx in the model over the marker mv: each
// column's record offset and type, or its operator. false when refused.
template <class InModel>
bool scan_open(extremes_scan *scan, const syntax_ctx *ctx, int mv, int m, const InModel &in_model)
{
    const dsa_store *s = dsa_sys.cur;
    *scan = extremes_scan{ctx, s, mv, m, {}, {}, {}, {}};
    try {
        for (int j = 1; j <= m; ++j) {
            if (!in_model(j)) continue;
            const int v = ctx->varlist[j];
            scan->cols.push_back(j);
            scan->off.push_back(s->off[v - 1]);
            scan->typ.push_back(s->typ[v - 1]);
            scan->op.push_back(ctx->tsop_count > 0 && ctx->var_refs[j].op ? 1 : 0);
            if (scan->op.back() || s->typ[v - 1] != ST_DOUBLE) scan->all_double = false;
        }
        scan->adjacent = scan->all_double && !scan->cols.empty();
        for (size_t c = 0; scan->adjacent && c < scan->cols.size(); ++c)
            if (scan->cols[c] != static_cast<int>(c) + 1 || scan->off[c] != scan->off[0] + 8 * c) scan->adjacent = false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// pieces empty slots of m columns; false when refused.
bool slots_start(std::vector<extremes_slot> *slots, int64_t pieces, int m)
{
    try {
        slots->assign(static_cast<size_t>(pieces), extremes_slot{});
        for (extremes_slot &p : *slots) {
            p.lo.assign(static_cast<size_t>(2 * (m + 1)), 1e30f);
            p.hi.assign(static_cast<size_t>(2 * (m + 1)), -1e30f);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// The slots' counts and extremes of columns 1..m added into n, lo and hi
// (row stride ms), the slots taken in order.
void slots_merge(const std::vector<extremes_slot> &slots, int m, int ms, int64_t n[2], float *lo, float *hi)
{
    const int w = m + 1;
    for (const extremes_slot &p : slots) {
        n[0] += p.n[0];
        n[1] += p.n[1];
        for (int g = 0; g < 2; ++g)
            for (int j = 1; j <= m; ++j) {
                const size_t from = static_cast<size_t>(g * w + j), at = static_cast<size_t>(g * ms + j);
                if (p.lo[from] < lo[at]) lo[at] = p.lo[from];
                if (p.hi[from] > hi[at]) hi[at] = p.hi[from];
            }
    }
}

// The smallest and largest value (as a float) of columns 1..m among the
// failures (lo/hi[j]) and the successes (lo/hi[ms + j]) of the sample, and
// the count of each outcome. Minima, maxima and counts do not depend on the
// order of the observations, so plain columns are read straight from the
// records, in pieces on several threads whose results are merged; other
// columns (factor-variable designs) are read in one serial pass.
template <class InModel>
int outcome_extremes(const syntax_ctx *ctx, int mv, int m, int ms, const InModel &in_model, int64_t n[2], float *lo,
                     float *hi)
{
    const dsa_store *s = dsa_sys.cur;
    const int64_t nobs = ctx->last - ctx->first + 1;
    if (design_mode(ctx)) {
        for (int64_t o = ctx->first; o <= ctx->last; ++o) {
            if (poll(o)) return interp.break_flag;
            const double mark = dsa_get_double(s, mv, static_cast<uint64_t>(o));
            if (mark == 0) continue;
            const int g = mark == 2 ? 1 : 0;
            ++n[g];
            for (int j = 1; j <= m; ++j) {
                if (!in_model(j)) continue;
                const float x = static_cast<float>(syn_value_ts(ctx, j, o));
                const size_t at = static_cast<size_t>(g * ms + j);
                if (x < lo[at]) lo[at] = x;
                if (x > hi[at]) hi[at] = x;
            }
        }
        return 0;
    }
    if (nobs <= 0) return 0;
    int64_t chunk = nobs;
    bool parallel = false;
    if (par_processors() > 1) {
        par_partition(nobs, par_thresholds.MIN_MARK, &chunk, &parallel);
        parallel = parallel && par.threads > 1;
        if (!parallel) par.threads = par_processors();
    }
    extremes_scan scan;
    const int64_t pieces = parallel ? (nobs + chunk - 1) / chunk : 1;
    std::vector<extremes_slot> slots;
    if (!scan_open(&scan, ctx, mv, m, in_model) || !slots_start(&slots, pieces, m)) return err_report(909);
    if (parallel) {
        struct scan_job {
            const extremes_scan *scan;
            std::vector<extremes_slot> *slots;
        } job{&scan, &slots};
        par_for_chunks(nobs, chunk, par.threads, [](int64_t a, int64_t b, int32_t piece, void *data) {
            const scan_job *jb = static_cast<const scan_job *>(data);
            extremes_stretch(*jb->scan, a, b, &(*jb->slots)[static_cast<size_t>(piece)]);
        }, &job);
        par.threads = par_processors();
    } else {
        // One slot, in stretches that end where the observation number
        // reaches a multiple of 4096: Break is looked at before each.
        for (int64_t a = 0; a < nobs;) {
            if (poll(ctx->first + a)) return interp.break_flag;
            const int64_t o = ctx->first + a;
            int64_t b = a + (4096 - (o & 4095));
            if (b > nobs) b = nobs;
            extremes_stretch(scan, a, b, &slots[0]);
            a = b;
        }
    }
    slots_merge(slots, m, ms, n, lo, hi);
    return parallel ? interp_poll_break(winpoll.pollrate[0]) : 0;
}

// The scan taken while the sample is marked (est_rules_premark_begin): the
// marker hands each run it has marked to the slot of its piece, on the
// piece's thread, so that the records are read once for both.
struct premark_state {
    bool active = false;
    bool used = false;
    touse_run_sink sink{};
    const dsa_store *store = nullptr;
    int64_t first = 0, last = 0;
    int marker = 0;
    int m = 0;
    std::vector<int32_t> vars;  // the varlist scanned, outcome first
    extremes_scan scan;
    std::vector<extremes_slot> slots;
};
premark_state premark;

bool premark_pieces(int64_t count, void *)
{
    const syntax_ctx *ctx = &syntax_global;
    premark_state &p = premark;
    p.store = dsa_sys.cur;
    p.first = ctx->first;
    p.last = ctx->last;
    p.marker = touse.touse_outcome_var;
    p.m = ctx->var_count - 1;
    if (p.marker < 1 || p.store == nullptr) return false;
    try {
        p.vars.assign(ctx->varlist, ctx->varlist + ctx->var_count);
    } catch (const std::bad_alloc &) {
        return false;
    }
    for (int32_t v : p.vars)
        if (v < 1 || v > static_cast<int>(p.store->K)) return false;
    return scan_open(&p.scan, ctx, p.marker, p.m, [](int) { return true; }) && slots_start(&p.slots, count, p.m);
}

void premark_run(int64_t lo, int64_t hi, int32_t piece, void *)
{
    const premark_state &p = premark;
    extremes_stretch(p.scan, lo - p.first, hi + 1 - p.first, &premark.slots[static_cast<size_t>(piece)]);
}

// The first look's counts and extremes from the scan taken while marking,
// when the marker handed over every observation and the varlist, the range
// and the marker are still those it scanned; false when they are not (or
// when it was read already).
bool premark_take(const syntax_ctx *ctx, int m, int ms, int64_t n[2], float *lo, float *hi)
{
    premark_state &p = premark;
    if (!p.active || p.used || !p.sink.covered || design_mode(ctx)) return false;
    p.used = true;
    if (p.store != dsa_sys.cur || p.first != ctx->first || p.last != ctx->last || p.marker != touse.touse_outcome_var ||
        p.m != m || ctx->var_count != static_cast<int>(p.vars.size()))
        return false;
    for (int j = 0; j < ctx->var_count; ++j)
        if (ctx->varlist[j] != p.vars[static_cast<size_t>(j)]) return false;
    slots_merge(p.slots, m, ms, n, lo, hi);
    return true;
}

int perfect_prediction(syntax_ctx *ctx, mlk_context *mctx, bool post)
{
    const int ms = setting_matsize();
    std::vector<float> lo, hi;
    try {
        lo.resize(static_cast<size_t>(2 * ms));
        hi.resize(static_cast<size_t>(2 * ms));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const int mv = touse.touse_outcome_var;
    // A factor-variable list gives its design columns; those marked omitted
    // (base levels, o. marks, earlier perfect predictors) are not in the
    // model and are not looked at.
    const fvlist *fv = design_mode(ctx) ? ctx->fvlist : nullptr;
    auto in_model = [&](int j) { return !fv || !fv->ivars[j]->omitted; };
    for (;;) {
        const int m = xpx_column_count(ctx) - 1;
        if (m < 1 && !mctx->has_cons) return err_report(102);
        for (int i = 0; i < 2 * ms; ++i) lo[static_cast<size_t>(i)] = 1e30f, hi[static_cast<size_t>(i)] = -1e30f;
        int64_t n[2] = {0, 0};
        if (!premark_take(ctx, m, ms, n, lo.data(), hi.data()))
            if (int rc = outcome_extremes(ctx, mv, m, ms, in_model, n, lo.data(), hi.data())) return rc;
        if (n[0] + n[1] == 0) {
            err_report(2000);
            return -2;
        }
        if (n[0] == 0 || n[1] == 0) {
            text("outcome does not vary; remember:\n");
            text(std::string(34, ' ') + "0 = negative outcome,\n");
            text(std::string(8, ' ') + "all other nonmissing values = positive outcome\n");
            return -2;
        }
        bool fired = false;
        for (int j = 1; j <= m && !fired; ++j) {
            if (!in_model(j)) continue;
            const float mn0 = lo[static_cast<size_t>(j)], mx0 = hi[static_cast<size_t>(j)];
            const float mn1 = lo[static_cast<size_t>(ms + j)], mx1 = hi[static_cast<size_t>(ms + j)];
            if (mn0 == mx0 && mn1 == mx1 && mn0 == mn1) continue;  // constant: left to the collinearity step
            rule_record r{};
            float b = 0;
            if (mn0 == mx0 && (mn0 == mn1 || mn0 == mx1)) {
                r.kind = RULE_NE, r.outcome = 1, b = mn0;
            } else if (mn1 == mx1 && (mn1 == mn0 || mn1 == mx0)) {
                r.kind = RULE_NE, r.outcome = 0, b = mn1;
            } else if (mx0 == mn1) {
                r.kind = RULE_GT, r.outcome = 2, b = mx0;
            } else if (mx1 == mn0) {
                r.kind = RULE_LT, r.outcome = 2, b = mx1;
            } else if (mn1 > mx0) {
                const std::string name = column_name(ctx, j);
                text("outcome = " + condition(name.c_str(), ">", mx0) + " predicts data perfectly\n");
                return -2;
            } else if (mn0 > mx1) {
                const std::string name = column_name(ctx, j);
                text("outcome = " + condition(name.c_str(), "<=", mx1) + " predicts data perfectly\n");
                return -2;
            } else {
                continue;
            }
            fired = true;
            r.value = static_cast<double>(b);
            if (int rc = set_aside(ctx, j, b, &r.count)) return rc;
            const std::string name = column_name(ctx, j);
            // A design column stays in the list marked omitted (its note is
            // the rule's, not the collinearity note); a plain covariate
            // leaves the varlist.
            int changed = 1;
            if (fv) {
                changed = 0;
                if (int rc = syn_note_omitted(ctx, j, false, &changed)) return rc;
            } else {
                varlist_remove(ctx, j);
            }
            if (!changed) continue;
            if (post) {
                if (int rc = est_rule_append(r, name.c_str())) return rc;
            }
            est_report_dropped(r, name.c_str());
        }
        if (!fired) return 0;
    }
}

// ---- collinearity and means ---------------------------------------------------------------

int collinearity(syntax_ctx *ctx, mlk_context *mctx, const int32_t *order, bool post, bool binary)
{
    const int ms = setting_matsize();
    std::vector<double> A;
    std::vector<float> mins, maxs;
    try {
        A.assign(static_cast<size_t>(ms) * static_cast<size_t>(ms), 0.0);
        mins.resize(static_cast<size_t>(ms));
        maxs.resize(static_cast<size_t>(ms));
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // With a constant in the model the columns are judged on their
    // deviations from their means: a covariate far from zero (1e7 + x) is
    // then as far from the constant as x is, where the raw cross products
    // would leave its variation below the sweep's tolerance. Without a
    // constant the raw cross products are the model's own. Weights whose
    // total is not positive have no means: the raw products are used.
    const bool cons = mctx->has_cons != 0;
    xaccum_opts opts{};
    opts.reuse_marker = 1;
    opts.fv_getter = 0;
    opts.first_col_mode = binary ? 2 : 1;
    opts.quiet_sumw = 1;
    opts.constant = 1;
    opts.deviations = cons ? 1 : 0;
    if (int rc = xpx_accum_dispatch(ctx, &opts, A.data(), mins.data(), maxs.data())) return rc;
    auto at = [&](int r, int c) -> double & { return A[static_cast<size_t>(r) * static_cast<size_t>(ms) + static_cast<size_t>(c)]; };
    if (opts.deviations && !(at(0, 0) > 0)) {
        opts = xaccum_opts{};
        opts.reuse_marker = 1;
        opts.first_col_mode = binary ? 2 : 1;
        opts.quiet_sumw = 1;
        opts.constant = 1;
        std::fill(A.begin(), A.end(), 0.0);
        if (int rc = xpx_accum_dispatch(ctx, &opts, A.data(), mins.data(), maxs.data())) return rc;
    }
    const bool centred = opts.deviations != 0;
    const double N = at(0, 0), sy = at(0, 1), syy = at(1, 1);
    const double mean = N > 0 ? sy / N : MISS;
    double var = N > 0 ? (centred ? syy / N : syy / N - mean * mean) : -1;
    mctx->est_values[EST_DEP_MEAN] = mean;
    mctx->est_values[EST_DEP_SD] = var >= 0 ? std::sqrt(var) : MISS;
    mctx->est_values[EST_DEP_SUM] = sy;
    mctx->est_values[EST_DEP_REST] = N - sy;
    double nr = std::floor(N + 0.5);
    constexpr double CAP = 1099511627776.0;
    if (nr > CAP) nr = CAP;
    if (nr < -CAP) nr = -CAP;
    mctx->N = static_cast<int64_t>(nr);

    // Design columns: the covariates at 2 .. m+1, the constant after them.
    const bool design = design_mode(ctx);
    // A factor-variable list gives its design columns, its base and omitted
    // columns entering the sweep with a zero diagonal.
    fvlist *fv = design ? ctx->fvlist : nullptr;
    int m = xpx_column_count(ctx) - 1;
    const int last = 1 + m + (cons ? 1 : 0);
    if (cons && centred) {
        // Deviations are orthogonal to the constant. A column whose
        // deviations are no more than the rounding of its mean (relative
        // to its level, 1e-12) is constant in the sample: its row and
        // column are cleared, and the sweep drops it.
        const int c = m + 2;
        for (int j = 1; j <= m + 1; ++j) at(c, j) = at(j, c) = 0.0;
        at(c, 0) = at(0, c) = N;
        at(c, c) = N;
        for (int j = 2; j <= m + 1; ++j) {
            const double mj = at(0, j) / N, ss = at(j, j);
            if (!(ss > 1e-24 * (ss + N * mj * mj)))
                for (int l = 2; l <= last; ++l) at(j, l) = at(l, j) = 0.0;
        }
    } else if (cons) {
        const int c = m + 2;
        for (int j = 0; j <= m + 1; ++j) at(c, j) = at(j, 0), at(j, c) = at(0, j);
        at(c, c) = N;
    }
    const int ncols = m + (cons ? 1 : 0);
    std::vector<double> Xy(static_cast<size_t>(ncols)), sums(static_cast<size_t>(ncols));
    for (int j = 0; j < ncols; ++j) Xy[static_cast<size_t>(j)] = at(1, 2 + j), sums[static_cast<size_t>(j)] = at(0, 2 + j);
    std::vector<int32_t> ord;
    if (order) {
        for (const int32_t *p = order; *p >= 0; ++p)
            if (*p < ncols) ord.push_back(2 + *p);
    } else if (cons) {
        ord.push_back(m + 2);
    }
    ord.push_back(-1);
    if (fv) fvlist_zero_omitted_diagonal(fv, 1, A.data());
    if (ncols > 0)
        if (int rc = mat_invsym_sweep(A.data(), 2, last, ord.data(), -1)) return rc;

    std::vector<double> b(static_cast<size_t>(ncols)), mn(static_cast<size_t>(ncols));
    for (int j = 0; j < ncols; ++j) {
        double s = 0;
        for (int l = 0; l < ncols; ++l) s += at(2 + j, 2 + l) * Xy[static_cast<size_t>(l)];
        b[static_cast<size_t>(j)] = s;
        mn[static_cast<size_t>(j)] = N > 0 ? sums[static_cast<size_t>(j)] / N : MISS;
    }
    // From deviations the constant's coefficient is the mean of the
    // outcome less the covariates' means times their slopes.
    if (cons && centred && ncols > 0) {
        double c = mean;
        for (int j = 0; j + 1 < ncols; ++j) c -= b[static_cast<size_t>(j)] * mn[static_cast<size_t>(j)];
        b[static_cast<size_t>(ncols - 1)] = c;
    }
    // Omitted columns, in design order.
    std::vector<uint8_t> keep(static_cast<size_t>(ncols), 1);
    for (int j = 0; j < ncols; ++j) {
        if (at(2 + j, 2 + j) != 0.0) continue;
        const bool is_cons = cons && j == ncols - 1;
        if (design && !is_cons) {
            // A design column stays in the list marked omitted, which prints
            // its note; base levels and columns omitted already make no rule.
            int changed = 0;
            if (int rc = syn_note_omitted(ctx, 1 + j, true, &changed)) return rc;
            if (!changed) continue;
            const rule_record r{0.0, 0,
                                fvlist_column_freq(ctx->fvlist, 1 + j) == 0 ? RULE_EMPTY_LEVEL : RULE_COLLINEAR, 0};
            if (post)
                if (int rc = est_rule_append(r, column_name(ctx, 1 + j).c_str())) return rc;
            continue;
        }
        keep[static_cast<size_t>(j)] = 0;
        const std::string name = is_cons ? std::string("_cons") : column_name(ctx, 1 + j);
        rule_record r{0.0, 0, RULE_COLLINEAR, 0};
        if (post)
            if (int rc = est_rule_append(r, name.c_str())) return rc;
        est_report_dropped(r, name.c_str());
    }
    std::vector<double> bk, mk;
    int removed = 0;
    for (int j = 0; j < ncols; ++j) {
        if (design && !(cons && j == ncols - 1)) {
            // Design mode keeps every column: an omitted one with b = 0.
            const bool kept = keep[static_cast<size_t>(j)] != 0;
            bk.push_back(kept ? b[static_cast<size_t>(j)] : 0.0);
            mk.push_back(mn[static_cast<size_t>(j)]);
            continue;
        }
        if (keep[static_cast<size_t>(j)]) {
            bk.push_back(b[static_cast<size_t>(j)]);
            mk.push_back(mn[static_cast<size_t>(j)]);
            continue;
        }
        if (cons && j == ncols - 1) mctx->has_cons = 0;
        else varlist_remove(ctx, 1 + j - removed++);
    }
    m = xpx_column_count(ctx) - 1;
    if (!post) return 0;
    const int k = m + (mctx->has_cons ? 1 : 0);
    mctx->k = k;
    mctx->k_x = k - (mctx->has_cons ? 1 : 0);
    const int saved = matst.matrix_class;
    matst.matrix_class = MAT_CLASS_EST;
    ms_drop("colnames", STRIPE_KIND, 0);
    ms_stripe *cn = ms_create("colnames", STRIPE_KIND, k > 0 ? k : 1);
    int rc = 950;
    if (cn && design) {
        rc = syn_stripe_names(ctx, cn, nullptr, 1, m + 1, 1, mctx->has_cons);
        if (!rc) rc = ms_finalize_fv(cn);
    } else if (cn) {
        rc = ms_append_varlist(ctx, cn, nullptr, 1, ctx->var_count, mctx->has_cons);
    }
    if (!rc && k > 0) {
        if (!mat_store("_b", MAT_FULL, bk.data(), k, 0, 0, 0, k - 1)) rc = 950;
        else if (!mat_store("mns", MAT_FULL, mk.data(), k, 0, 0, 0, k - 1)) rc = 950;
    }
    matst.matrix_class = saved;
    if (rc) return rc == 1 ? 1 : 950;
    std::string dep = column_name(ctx, 0);
    if (fv) {
        const int v = syn_column_var(ctx, 0);
        dep = v >= 1 && v <= static_cast<int>(dsa_sys.mirror.K) ? dsa_sys.mirror.nam + static_cast<size_t>(v - 1) * DSA_NAME_SLOT : "";
    }
    std::snprintf(mctx->depvar, sizeof mctx->depvar, "%s", dep.c_str());
    return 0;
}

}  // namespace

touse_run_sink *est_rules_premark_begin(const mlk_context *ctx)
{
    est_rules_premark_end();
    const syntax_ctx *sc = &syntax_global;
    if (!(ctx->model == MODEL_PROBIT || ctx->model == MODEL_LOGIT) || design_mode(sc) || sc->var_count < 1)
        return nullptr;
    premark.active = true;
    premark.sink.run = nullptr;
    premark.sink.data = nullptr;
    premark.sink.covered = 0;
    premark.sink.pieces = premark_pieces;
    premark.sink.piece_run = premark_run;
    return &premark.sink;
}

void est_rules_premark_end()
{
    premark.active = false;
    premark.used = false;
    premark.sink.covered = 0;
    premark.slots.clear();
    premark.vars.clear();
}

int est_report_dropped(const rule_record &rule, const char *name)
{
    switch (rule.kind) {
    case RULE_NE:
        text("note: " + condition(name, "!=", rule.value) + " predicts " + (rule.outcome ? "success" : "failure") +
             " perfectly\n");
        break;
    case RULE_GT:
    case RULE_LT:
        text("note: outcome = " + condition(name, rule.kind == RULE_GT ? ">" : "<", rule.value) +
             " predicts data perfectly except for\n");
        text(std::string(6, ' ') + condition(name, "==", rule.value) + " subsample:\n");
        break;
    case RULE_COLLINEAR:
        return text(std::string("note: ") + name +
                    (interp.version >= 1100 ? " omitted because of collinearity\n" : " dropped because of collinearity\n"));
    case RULE_EMPTY_LEVEL:
        return text(std::string("note: ") + name + " identifies no observations in the sample\n");
    default:
        return interp.break_flag;
    }
    char line[300];
    std::snprintf(line, sizeof line, "%s dropped and %lld obs not used\n", name, static_cast<long long>(rule.count));
    text(std::string(6, ' ') + line);
    return text("\n");
}

int est_rule_append(const rule_record &rule, const char *name)
{
    int32_t n = 0;
    rule_record *rows = rules_rows(&n);
    ms_stripe *st = ms_find_stripe("rules_stripe", STRIPE_KIND);
    if (!rows || !st) return 950;
    if (n >= setting_matsize() || n >= st->n) return err_report(9522);
    rows[n] = rule;
    rules_set_count(n + 1);
    const char *dot = std::strrchr(name, '.');
    const std::string prefix = dot ? std::string(name, static_cast<size_t>(dot - name)) : std::string();
    return ms_append(st, nullptr, 0, prefix.c_str(), dot ? dot + 1 : name) ? 950 : 0;
}

int est_check_rules(uint8_t post, mlk_context *ctx, const int32_t *order, uint8_t blank_line)
{
    syntax_ctx *sc = &syntax_global;
    // 1. The model kind.
    const bool binary = ctx->model == MODEL_PROBIT || ctx->model == MODEL_LOGIT;
    if (ctx->model == 21) ctx->model = MODEL_PROBIT;
    if (ctx->model == 22) ctx->model = MODEL_LOGIT;
    if (ctx->est_flag > 1) ctx->est_flag = 0;
    // 2. matsize.
    if (xpx_column_count(sc) > setting_matsize() - 2) return err_report(908);
    // 3, 4.
    if (blank_line && (interp.by_phase != 0 || ctx->log)) text("\n");
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    if (post) eret_clear(0);
    // 5. Fresh rules.
    rules_drop();
    int rc = rules_create(setting_matsize());
    // 6, 7.
    if (!rc && post && binary) rc = perfect_prediction(sc, ctx, post != 0);
    if (!rc) {
        if (xpx_column_count(sc) > 1 || ctx->has_cons) rc = collinearity(sc, ctx, order, post != 0, ctx->model == MODEL_PROBIT || ctx->model == MODEL_LOGIT);
        else rc = err_report(102);
    }
    // 8.
    ctx->est_flag2 = 1;
    ctx->iterations = 0;
    ctx->weighted = sc->has_weight;
    interp.output_level = LEVEL_TEXT;
    disp_set_style();
    // 9.
    if (rc || interp.break_flag) {
        eret_clear(0);
        return interp.break_flag ? 1 : rc;
    }
    // 10. The rules stay with exactly their rows when the estimator posts.
    int32_t n = 0;
    rule_record *rows = rules_rows(&n);
    std::vector<rule_record> kept;
    std::vector<std::string> prefixes, names;
    if (post && n > 0 && rows) {
        kept.assign(rows, rows + n);
        const ms_stripe *st = ms_find_stripe("rules_stripe", STRIPE_KIND);
        for (int i = 0; i < n; ++i) {
            char pre[1400] = {}, nm[1400] = {};
            if (st) {
                ms_level_prefix(st, i, 0, pre);
                ms_element_varname(st, i, nm);
            }
            prefixes.emplace_back(pre);
            names.emplace_back(nm);
        }
    }
    rules_drop();
    if (kept.empty()) return 0;
    if (rules_create(n)) return 950;
    rule_record *fresh = rules_rows(nullptr);
    ms_stripe *st = ms_find_stripe("rules_stripe", STRIPE_KIND);
    for (int i = 0; i < n; ++i) {
        fresh[i] = kept[static_cast<size_t>(i)];
        if (ms_append(st, nullptr, 0, prefixes[static_cast<size_t>(i)].c_str(), names[static_cast<size_t>(i)].c_str())) return 950;
    }
    rules_set_count(n);
    return 0;
}
