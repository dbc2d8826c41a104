// The iterations of the quantile regression with their log; see qreg.h.
//
// Each step: the dual values of the basis rows; the row furthest outside
// its bounds leaves; the direction z = B^-1 e_h; the direction value of
// every observation; the line search, which finds the weighted median of
// the break points without sorting them by keeping the candidates below
// the current pivot in a bounded set S (a tournament tree over its slots
// gives its largest ratio without a scan of the set); the sign changes of
// the crossed observations; the exchange; and the new residuals and
// objective.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/expr/vm/legacy_results.h"
#include "kernel/estimation/qreg/qreg.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_RESULT = 0, LEVEL_TEXT = 1;

int say(uint8_t level, const std::string &s)
{
    interp.output_level = level;
    disp_set_style();
    return disp_text(s.c_str());
}

std::string num(const char *fmt, double x)
{
    char buf[DISPLAY_BUFFER_SIZE];
    return dfmt_number_to(buf, fmt, x);
}

// The record offsets of the fit's temporary variables: each loop finds an
// observation's record once and reads and writes its cells there.
struct cell_offsets {
    uint32_t resid, sign, dir;
};

cell_offsets offsets_of(const qreg_fit_state &f)
{
    const dsa_store *ds = dsa_sys.cur;
    return {ds->off[f.v_resid - 1], ds->off[f.v_sign - 1], ds->off[f.v_dir - 1]};
}

template <typename T>
inline T cell_get(const char *rec, uint32_t off)
{
    T v;
    std::memcpy(&v, rec + off, sizeof v);
    return v;
}
template <typename T>
inline void cell_put(char *rec, uint32_t off, T v)
{
    std::memcpy(rec + off, &v, sizeof v);
}

struct loop_data {
    qreg_fit_state *f;
    const int64_t *list;
    const double *z;     // direction, design numbering
    double t;
    double P;
    std::vector<double> *partial;  // one objective part per piece
    cell_offsets at;
};

// Step 5 for one observation in its record: h = x'z times the weight,
// times the sign t of the step; 0 for a basis observation (sign s 0). x
// has room for y and the covariates: x[1] is y, x[j + 1] covariate j, and
// the constant's column is 1.
inline double direction_value(const qreg_fit_state &f, const char *rec, int64_t o, int32_t s, const double *z, double t,
                              double *x)
{
    if (s == 0) return 0;
    f.rd.columns(rec, o, x, 1, f.m + 2);
    double h = 0;
    if (f.centre.empty())
        for (int j = 1; j <= f.m; ++j) h += x[j + 1] * z[j];
    else
        for (int j = 1; j <= f.m; ++j) h += (x[j + 1] - f.centre[static_cast<size_t>(j)]) * z[j];
    if (f.cons) h += 1.0 * z[f.k];
    if (f.weighted) h *= f.rd.weight(rec);
    return t * h;
}

// Step 5 over the list: every listed observation's direction value is
// stored. Only the first piece polls; after Break every piece skips the
// rest of its observations.
void direction_body(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    auto *d = static_cast<loop_data *>(data);
    const qreg_fit_state &f = *d->f;
    dsa_store *ds = dsa_sys.cur;
    std::vector<double> x(static_cast<size_t>(f.m + 3));
    for (int64_t i = lo; i < hi; ++i) {
        if (interp.break_flag) break;
        const int64_t o = d->list[i];
        char *rec = dsa_record(ds, static_cast<uint64_t>(o));
        const double D = direction_value(f, rec, o, cell_get<int32_t>(rec, d->at.sign), d->z, d->t, x.data());
        cell_put(rec, d->at.dir, D);
        if (piece == 0 && ((i - lo) & 4095) == 0) win_poll(winpoll.pollrate[0]);
    }
}

// Step 12: the residuals move by the step; each piece sums its part of
// the objective.
void residual_body(int64_t lo, int64_t hi, int32_t piece, void *data)
{
    auto *d = static_cast<loop_data *>(data);
    qreg_fit_state &f = *d->f;
    dsa_store *ds = dsa_sys.cur;
    const double psi[3] = {f.q - 1, 0.0, f.q};
    const cell_offsets at = d->at;
    double sum = 0;
    for (int64_t i = lo; i < hi; ++i) {
        const int64_t o = d->list[i];
        char *rec = dsa_record(ds, static_cast<uint64_t>(o));
        const double w = f.weighted ? f.rd.weight(rec) : 1.0;
        double r = cell_get<double>(rec, at.resid);
        r -= d->P * cell_get<double>(rec, at.dir) / w;
        cell_put(rec, at.resid, r);
        const int32_t s = cell_get<int32_t>(rec, at.sign);
        sum += r * psi[s + 1] * w;
    }
    (*d->partial)[static_cast<size_t>(piece)] = sum;
}

// Whether a loop over the n listed observations runs on several threads,
// and then the chunk of each.
bool list_parallel(int64_t n, int64_t *chunk)
{
    bool parallel = false;
    *chunk = n;
    if (par_processors() > 1) par_partition(n, par_thresholds.MIN_QUANT1b, chunk, &parallel);
    return parallel && *chunk > 0;
}

// Runs a loop over the sample list, in parallel when it is worth it.
void run_list(int64_t n, void (*body)(int64_t, int64_t, int32_t, void *), loop_data *d)
{
    int64_t chunk = n;
    const bool parallel = list_parallel(n, &chunk);
    if (!parallel) chunk = n > 0 ? n : 1;
    const int64_t pieces = n > 0 ? (n + chunk - 1) / chunk : 1;
    d->partial->assign(static_cast<size_t>(pieces), 0.0);
    if (n > 0) par_for_chunks(n, chunk, parallel ? par.threads : 1, body, d);
}

}  // namespace

int qreg_lp_iterate(qreg_fit_state &f)
{
    dsa_store *ds = dsa_sys.cur;
    const int64_t N = f.syn->last - f.syn->first + 1;
    std::vector<int64_t> list;
    std::vector<double> ratio;
    // Beside each slot's ratio, its observation and slope (sign and
    // direction value do not change during the search), so that a search's
    // moves never read the records of the observations in the set.
    struct slot_entry {
        double slope;
        int64_t obs;
    };
    std::vector<slot_entry> slot;
    try {
        list.resize(static_cast<size_t>(N > 0 ? N : 1));
        ratio.resize(static_cast<size_t>(N > 0 ? N : 1) + 1);
        slot.resize(static_cast<size_t>(N > 0 ? N : 1) + 1);
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    qreg_ratio_tree tree;
    if (qreg_tree_open(tree, ratio.data(), N > 0 ? N : 1)) return err_report(909);
    const int64_t n = qreg_sample_list(f, list.data());
    const double psi[3] = {f.q - 1, 0.0, f.q};
    std::vector<double> x(static_cast<size_t>(f.m + 3)), z(static_cast<size_t>(f.k + 1)), unit(static_cast<size_t>(f.k + 1));
    std::vector<double> partial;
    double *dual = f.dual.data();
    auto sign_of = [&](int64_t o) { return dsa_get_long(ds, f.v_sign, static_cast<uint64_t>(o)); };

    const cell_offsets at = offsets_of(f);
    int rc = 0;
    int i = 1;
    for (;; ++i) {
        if (i > f.ctx->maxiter) {
            f.ctx->status = 3;
            break;
        }
        // 1. The log line and the trace.
        if (f.ctx->log) {
            char head[80];
            std::snprintf(head, sizeof head, "Iteration %2d: sum of abs. weighted deviations = ", i);
            say(LEVEL_TEXT, head);
            say(LEVEL_RESULT, num("%10.0g", f.ctx->est_values[QREG_OBJECTIVE]));
            if (say(LEVEL_RESULT, "\n")) {
                rc = 1;
                break;
            }
            if (f.ctx->trace) {
                std::vector<double> shown(f.b);
                qreg_unshift(f, shown.data(), nullptr);
                std::string line;
                for (int j = 1; j <= f.k; ++j) {
                    line += (line.empty() ? std::string(12, ' ') : std::string("  ")) + num("%9.0g", shown[static_cast<size_t>(j)]);
                    if (j % 5 == 0 || j == f.k) {
                        say(LEVEL_RESULT, line + "\n");
                        line.clear();
                    }
                }
            }
            disp_flush();
        }
        // 2. Dual values.
        qreg_solve_transposed(f, dual, f.g.data());
        // 3. The leaving row.
        int h = 0;
        double vmax = f.accuracy, th = 1;
        for (int l = 1; l <= f.kb; ++l) {
            const double tl = dual[l] >= 0 ? 1.0 : -1.0;
            const double v = tl > 0 ? dual[l] - (1 - f.q) : -dual[l] - f.q;
            if (v >= vmax) vmax = v, h = l, th = tl;
        }
        if (!h) {
            f.ctx->status = 1;
            break;
        }
        const double t = th, Wh = vmax;
        // 4. The direction.
        for (auto &u : unit) u = 0;
        unit[static_cast<size_t>(h)] = 1;
        qreg_solve(f, h - 1, z.data(), unit.data());
        // 5. Direction values: on threads in a pass of their own, else
        // computed and stored by the line search as it reaches each
        // observation, which saves a pass over the records.
        loop_data ld{&f, list.data(), z.data(), t, 0, &partial, at};
        int64_t chunk = 0;
        const bool fused = !list_parallel(n, &chunk);
        if (!fused) {
            run_list(n, direction_body, &ld);
            if (interp_poll_break(winpoll.pollrate[0])) {
                rc = interp.break_flag;
                break;
            }
        }
        // 6. The line search.
        double P = 1e38, small_ratio = 1e38, T = 0, cP = 0;
        int64_t pivot = 0, small_obs = 0, nS = 0;
        qreg_tree_clear(tree);
        for (int64_t li = 0; li < n; ++li) {
            if ((li & 4095) == 0) {
                if (interp_poll_break(winpoll.pollrate[0])) break;
            }
            const int64_t o = list[static_cast<size_t>(li)];
            char *rec = dsa_record(ds, static_cast<uint64_t>(o));
            const int32_t s = cell_get<int32_t>(rec, at.sign);
            double D;
            if (fused) {
                D = direction_value(f, rec, o, s, z.data(), t, x.data());
                cell_put(rec, at.dir, D);
            } else {
                D = cell_get<double>(rec, at.dir);
            }
            const double c = s * D;
            if (c <= f.accuracy) continue;
            const double r = cell_get<double>(rec, at.resid);
            const double rho = r / D * (f.weighted ? f.rd.weight(rec) : 1.0);
            if (rho > 0 && rho < small_ratio) small_ratio = rho, small_obs = o;
            if (!(rho < P)) continue;
            T += c;
            double Tp = T - cP;
            if (Tp < Wh) {
                ++nS;
                ratio[static_cast<size_t>(nS)] = rho;
                slot[static_cast<size_t>(nS)] = {c, o};
            } else {
                for (;;) {
                    const int64_t j = qreg_tree_top(tree, nS, rho);
                    if (j < 0) {
                        pivot = o, P = rho, cP = c;
                        break;
                    }
                    const int64_t oj = slot[static_cast<size_t>(j)].obs;
                    const double cj = slot[static_cast<size_t>(j)].slope;
                    if (Tp - cj >= Wh) {
                        ratio[static_cast<size_t>(j)] = ratio[static_cast<size_t>(nS)];
                        slot[static_cast<size_t>(j)] = slot[static_cast<size_t>(nS)];
                        qreg_tree_drop_last(tree, nS);
                        --nS;
                        qreg_tree_update(tree, j);
                        Tp -= cj;
                        continue;
                    }
                    pivot = oj, P = ratio[static_cast<size_t>(j)], cP = cj;
                    ratio[static_cast<size_t>(j)] = rho;
                    qreg_tree_update(tree, j);
                    slot[static_cast<size_t>(j)] = {c, o};
                    break;
                }
                T = Tp;
            }
        }
        if (rc) break;
        if (interp.break_flag) {
            rc = interp.break_flag;
            break;
        }
        // 7, 8.
        if (!small_obs) break;
        bool small_step = false;
        if (!pivot) {
            pivot = small_obs;
            P = small_ratio;
            nS = 0;
            small_step = true;
            if (say(LEVEL_RESULT, "(small step)\n")) {
                rc = 1;
                break;
            }
        }
        // 9. The crossed observations change side.
        for (int64_t j = 1; j <= nS; ++j) {
            const int64_t o = slot[static_cast<size_t>(j)].obs;
            const int32_t s = sign_of(o);
            double y, w;
            qreg_obs(f, o, x.data(), &y, &w);
            for (int c = 1; c <= f.k; ++c) f.g[static_cast<size_t>(c)] -= s * w * x[static_cast<size_t>(c)];
            dsa_put_long(ds, f.v_sign, static_cast<uint64_t>(o), -s);
        }
        // 10. The exchange.
        const int64_t leaving = f.bobs[static_cast<size_t>(h)], entering = pivot;
        {
            const int32_t se = sign_of(entering);
            double y, w;
            qreg_obs(f, leaving, x.data(), &y, &w);
            const double pl = psi[static_cast<int>(-t) + 1];
            for (int c = 1; c <= f.k; ++c) f.g[static_cast<size_t>(c)] += pl * w * x[static_cast<size_t>(c)];
            qreg_obs(f, entering, x.data(), &y, &w);
            for (int c = 1; c <= f.k; ++c) f.g[static_cast<size_t>(c)] -= psi[se + 1] * w * x[static_cast<size_t>(c)];
            f.bobs[static_cast<size_t>(h)] = entering;
            dsa_put_double(ds, f.v_dir, static_cast<uint64_t>(leaving), t);
            dsa_put_long(ds, f.v_sign, static_cast<uint64_t>(leaving), static_cast<int32_t>(-t));
            dsa_put_long(ds, f.v_sign, static_cast<uint64_t>(entering), 0);
        }
        // 11. Refactorise from the changed row.
        if (qreg_factor(f, h, 0) < 0) {
            rc = err_report(2001);
            break;
        }
        // 12. Residuals and the objective, the pieces' parts added in order.
        ld.P = P;
        run_list(n, residual_body, &ld);
        double obj = 0;
        for (double part : partial) obj += part;
        f.ctx->est_values[QREG_OBJECTIVE] = obj;
        // 13. The coefficients the trace shows.
        for (int c = 1; c <= f.k; ++c) f.b[static_cast<size_t>(c)] += P * t * z[static_cast<size_t>(c)];
        // 14.
        if (small_step || T - Wh < f.accuracy)
            if (say(LEVEL_TEXT, "note:  alternate solutions exist\n")) {
                rc = 1;
                break;
            }
    }
    // After the loop: the final coefficients fit the basis exactly.
    for (int r = 1; r <= f.kb; ++r) {
        double y, w;
        qreg_obs(f, f.bobs[static_cast<size_t>(r)], x.data(), &y, &w);
        f.work[static_cast<size_t>(r)] = w * y;
    }
    if (f.kb > 0) qreg_solve(f, 0, f.b.data(), f.work.data());
    // The residuals of the final fit, from its coefficients: the basis
    // observations lie on it, and so does every observation whose residual
    // is within a few hundred roundings of the size of its terms (what the
    // arithmetic leaves of a residual that is 0), so that the density window
    // of the results spans them all.
    for (int64_t o = f.syn->first; o <= f.syn->last; ++o) {
        double y, w;
        if (!qreg_obs(f, o, x.data(), &y, &w)) continue;
        double r = y, size = std::fabs(y);
        for (int c = 1; c <= f.k; ++c) {
            const double term = x[static_cast<size_t>(c)] * f.b[static_cast<size_t>(c)];
            r -= term;
            size += std::fabs(term);
        }
        if (std::fabs(r) <= 1024 * DBL_EPSILON * size) r = 0;
        dsa_put_double(ds, f.v_resid, static_cast<uint64_t>(o), r);
    }
    for (int r = 1; r <= f.kb; ++r) dsa_put_double(ds, f.v_resid, static_cast<uint64_t>(f.bobs[static_cast<size_t>(r)]), 0.0);
    ret_set_scalar("ic", i, RESULT_VISIBLE);
    legacy_result_set(7, i);
    std::string text;
    for (int r = 1; r <= f.kb; ++r) {
        if (!text.empty()) text += ' ';
        text += std::to_string(f.bobs[static_cast<size_t>(r)]);
    }
    if (!text.empty() && text.size() < mac_capacity()) ret_set_macro("basis", text.c_str(), RESULT_VISIBLE);
    return rc;
}
