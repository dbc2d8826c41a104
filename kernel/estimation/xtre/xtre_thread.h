// Where the random-effects evaluators keep their scratch and read their
// per-observation inputs. On the engine's serial path (xtre_tio null) the
// node terms and the per-observation sums live in the settings record's
// temporary variables and the linear prediction and outcome sign are read
// from the dataset. Inside the parallel region each thread points xtre_tio
// at its own buffers and at the engine's shared arrays, so the same
// evaluators run on several threads at once with no shared writes; only
// thread 0 polls the window system, every thread honours the Break flag.
#pragma once
#include <cstdint>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/estimation/xtre/xtre_settings.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/break_poll.h"

struct xtre_thread_io {
    int32_t thread = 0;               // only thread 0 polls
    int32_t poll_counter = 0;
    const double *obs_xb = nullptr;   // linear prediction, indexed by obs - obs0
    const int32_t *obs_sign = nullptr;
    int64_t obs0 = 1;
    double *node = nullptr;           // Q + 1 entries, entry q for node q
    double *scratch = nullptr;        // 9 columns of max_t, row t - panel_first
    int64_t max_t = 0;
    int64_t panel_first = 1;          // set before each evaluator call
};

// The current thread's buffers; null on the serial path.
extern thread_local xtre_thread_io *xtre_tio;

inline double xtre_node_get(const xtre_settings *st, int q)
{
    if (xtre_tio) return xtre_tio->node[q];
    return expr_cell_number(st->point_var, q);
}

inline void xtre_node_put(const xtre_settings *st, int q, double v)
{
    if (xtre_tio) {
        xtre_tio->node[q] = v;
        return;
    }
    dsa_store *ds = dsa_sys.cur;
    dsa_put_number(ds, st->point_var, static_cast<uint64_t>(q), ds->typ[st->point_var - 1], v);
}

// Column i (0..8) of the per-observation sums at observation t.
inline double xtre_obs_get(const xtre_settings *st, int i, int64_t t)
{
    if (xtre_tio) return xtre_tio->scratch[i * xtre_tio->max_t + (t - xtre_tio->panel_first)];
    return expr_cell_number(st->work_var[i], t);
}

inline void xtre_obs_put(const xtre_settings *st, int i, int64_t t, double v)
{
    if (xtre_tio) {
        xtre_tio->scratch[i * xtre_tio->max_t + (t - xtre_tio->panel_first)] = v;
        return;
    }
    dsa_store *ds = dsa_sys.cur;
    const int var = st->work_var[i];
    dsa_put_number(ds, var, static_cast<uint64_t>(t), ds->typ[var - 1], v);
}

inline double xtre_xb_at(const xtre_settings *st, int64_t t)
{
    if (xtre_tio) return xtre_tio->obs_xb[t - xtre_tio->obs0];
    return expr_cell_number(st->xb_var, t);
}

inline double xtre_sign_at(const xtre_settings *st, int64_t t)
{
    if (xtre_tio) return xtre_tio->obs_sign[t - xtre_tio->obs0];
    return static_cast<double>(dsa_get_long(dsa_sys.cur, st->sign_var, static_cast<uint64_t>(t)));
}

// A poll point: the window system is polled on the serial path and on
// thread 0; true when a Break is pending.
inline bool xtre_poll_break()
{
    if (!xtre_tio) win_poll(winpoll.pollrate[0]);
    else if (xtre_tio->thread == 0) win_poll_counter(&xtre_tio->poll_counter, winpoll.pollrate[0]);
    return interp.break_flag != 0;
}
