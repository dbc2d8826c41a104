// The arrangement of the conditional logit sample and its group set-up;
// see clogit_groups.h.
#include "kernel/estimation/clogit/clogit_groups.h"
#include "kernel/estimation/clogit/clogit_kernels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "kernel/data/store/gen_promote.h"
#include "kernel/data/sort/sort_index.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_number.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/dsa_types.h"
#include "kernel/interp/parse/esample.h"
#include "kernel/expr/vm/expr_vm.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/estimation/frame/est_frame.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/line_alloc.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/interp/parse/fv/fv_design.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/break_poll.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;

inline double cell(const dsa_store *s, int v, int64_t obs)
{
    return dsa_cell_number(s->typ[v - 1], dsa_cell_at(s, v, static_cast<uint64_t>(obs)));
}

// Whether two observations lie in the same group: numbers as doubles,
// strings (str# and strL) by their bytes.
struct group_compare {
    const dsa_store *s;
    int var;
    bool is_string;
    bool same(int64_t a, int64_t b) const
    {
        if (!is_string) return cell(s, var, a) == cell(s, var, b);
        int64_t la = 0, lb = 0;
        bool ba = false, bb = false;
        const char *pa = dsa_str_cell_bytes(s, var, static_cast<uint64_t>(a), &la, &ba);
        const char *pb = dsa_str_cell_bytes(s, var, static_cast<uint64_t>(b), &lb, &bb);
        return la == lb && (la == 0 || std::memcmp(pa, pb, static_cast<size_t>(la)) == 0);
    }
};

int new_temp()
{
    const int v = fv_delete_var_new(ST_DOUBLE);
    return v;
}

// -1, 0 or 1 as the group value of observation a sorts before, with or
// after that of b (numbers as doubles, strings by their bytes).
int group_order(const group_compare &c, int64_t a, int64_t b)
{
    if (!c.is_string) {
        const double x = cell(c.s, c.var, a), y = cell(c.s, c.var, b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    int64_t la = 0, lb = 0;
    bool ba = false, bb = false;
    const char *pa = dsa_str_cell_bytes(c.s, c.var, static_cast<uint64_t>(a), &la, &ba);
    const char *pb = dsa_str_cell_bytes(c.s, c.var, static_cast<uint64_t>(b), &lb, &bb);
    const int r = std::memcmp(pa, pb, static_cast<size_t>(std::min(la, lb)));
    if (r) return r < 0 ? -1 : 1;
    return la < lb ? -1 : la > lb ? 1 : 0;
}

// One group of the walk: its first position, size, positives and weight.
struct walk_group {
    int64_t p, n, k;
    double w;
};

// What one piece of the walk finds in the groups that start in it. Each
// piece is walked by one thread and written at every group and member: a
// piece and its vectors lie on cache lines of their own.
struct alignas(CACHE_LINE_BYTES) walk_piece {
    line_vector<walk_group> groups;
    line_vector<uint8_t> varies;
    bool offset_varies = false;
    bool bad_weight = false;  // a weight varies inside one of its groups
    bool stopped = false;     // Break
    line_vector<uint8_t> flags;  // the partition's scratch
};

struct walk_job {
    const clogit_setup *in = nullptr;
    const group_compare *cmp = nullptr;
    const est_obs_list *obs = nullptr;
    std::vector<int64_t> starts;  // the first position of each piece's first group
    std::vector<walk_piece> pieces;
    bool poll = false;            // one piece on the calling thread: poll for Break
};

// The group of positions [p, e) with k positive outcomes added to the
// piece: its weight and the weight check, and (for a fit) which
// covariates and whether the offset vary within it when its outcome
// varies. False when its weight varies (bad_weight set).
bool walk_one(const walk_job &j, int64_t p, int64_t e, int64_t k, walk_piece *out)
{
    const clogit_setup *in = j.in;
    const est_obs_list &obs = *j.obs;
    const dsa_store *s = j.cmp->s;
    const int64_t obs1 = obs[static_cast<size_t>(p)];
    const int64_t n = e - p;
    double w = 1.0;
    if (in->weight_var) {
        w = cell(s, in->weight_var, obs1);
        for (int64_t q = p + 1; q < e; ++q)
            if (cell(s, in->weight_var, obs[static_cast<size_t>(q)]) != w) {
                out->bad_weight = true;
                return false;
            }
    }
    if (k != 0 && k != n && in->fit) {
        for (size_t c = 0; c < in->covars.size(); ++c) {
            if (out->varies[c]) continue;
            const double r = cell(s, in->covars[c], obs1);
            for (int64_t q = p + 1; q < e && !out->varies[c]; ++q)
                if (cell(s, in->covars[c], obs[static_cast<size_t>(q)]) != r) out->varies[c] = 1;
        }
        if (in->offset_var && !out->offset_varies) {
            const double r = cell(s, in->offset_var, obs1);
            for (int64_t q = p + 1; q < e; ++q)
                if (cell(s, in->offset_var, obs[static_cast<size_t>(q)]) != r) {
                    out->offset_varies = true;
                    break;
                }
        }
    }
    out->groups.push_back({p, n, k, w});
    return true;
}

// A poll for Break when the walk runs on the calling thread; false (the
// piece stopped) after a Break.
bool walk_poll(const walk_job &j, walk_piece *out, int32_t *polls)
{
    if (!j.poll) return true;
    win_poll_counter(polls, winpoll.pollrate[1]);
    if (!interp.break_flag) return true;
    out->stopped = true;
    return false;
}

// The groups starting in positions [a, b) added to the piece: a group is
// the run of equal group values from its first member, with its size and
// positives, then walk_one. The piece's flags are set up by walk_start.
void walk_groups(const walk_job &j, int64_t a, int64_t b, walk_piece *out, int32_t *polls)
{
    const clogit_setup *in = j.in;
    const est_obs_list &obs = *j.obs;
    const dsa_store *s = j.cmp->s;
    const int64_t n_all = static_cast<int64_t>(obs.size());
    int64_t p = a;
    while (p < b) {
        if (!walk_poll(j, out, polls)) return;
        const int64_t obs1 = obs[static_cast<size_t>(p)];
        int64_t e = p + 1;
        if (!j.cmp->is_string) {
            // Numbers: the first member's value read once.
            const double head = cell(s, j.cmp->var, obs1);
            while (e < n_all && cell(s, j.cmp->var, obs[static_cast<size_t>(e)]) == head) ++e;
        } else {
            while (e < n_all && j.cmp->same(obs1, obs[static_cast<size_t>(e)])) ++e;
        }
        int64_t k = 0;
        for (int64_t q = p; q < e; ++q)
            if (cell(s, in->y_var, obs[static_cast<size_t>(q)]) != 0) ++k;
        if (!walk_one(j, p, e, k, out)) return;
        p = e;
    }
}

void walk_start(const walk_job &j, walk_piece *out) { out->varies.assign(j.in->covars.size(), 0); }

void walk_range(const walk_job &j, int64_t a, int64_t b, walk_piece *out)
{
    walk_start(j, out);
    int32_t polls = 0;
    walk_groups(j, a, b, out, &polls);
}

// When the sample already lies in group order, the sort by group, outcome
// indicator and observation number is a stable partition of every group
// (outcome 0 first): done in place, without the sort and its temporaries.
// The order is checked in the same walk as the partition: every pair of
// neighbours is compared before the group holding them is partitioned.
// False when the groups are not in order, the list then as it was. A
// numeric group variable is walked in pieces on several threads: each
// piece takes the groups that start in it, so the pieces touch disjoint
// positions and the result is the serial one. Each group is walked (see
// walk_groups) as soon as it is partitioned, while its members are at
// hand: the walk's pieces are the partition's, and when the groups are in
// order they are the set-up's walk.
struct order_job {
    const clogit_setup *in;
    const group_compare *cmp;
    est_obs_list *obs;
    std::vector<int64_t> starts;  // the first position of every piece's first group
    std::vector<char> ordered;    // per piece: its pairs are in order
    walk_job *walk;
};

// The groups starting in positions [first, stop), each partitioned once
// its pairs of neighbours before stop are found in order, then walked into
// wp; false (the groups from the first pair out of order left as they
// are) when one is not.
bool partition_groups(const clogit_setup *in, const group_compare &cmp, est_obs_list &obs, size_t first,
                      size_t stop, line_vector<int64_t> &pos, const walk_job &walk, walk_piece *wp)
{
    int32_t polls = 0;
    const dsa_store *s = cmp.s;
    const size_t n = obs.size();
    const storage_type gt = s->typ[cmp.var - 1], yt = s->typ[in->y_var - 1];
    const uint32_t g_off = s->off[cmp.var - 1], y_off = s->off[in->y_var - 1];
    line_vector<uint8_t> &flags = wp->flags;  // the group's outcomes, positive or not
    while (first < stop) {
        size_t end = first + 1;
        // Whether every member's group value equals the first's (as it
        // does unless a value is not a number): the group is then the
        // walk's group, its size and positives known here.
        bool exact = true;
        if (!cmp.is_string) {
            // Numbers: each value read once, compared with its predecessor's
            // and the group's first as group_order compares them.
            // The outcome is read from the same record as the group value.
            const char *rec = dsa_record(s, static_cast<uint64_t>(obs[first]));
            const double head = dsa_cell_number(gt, rec + g_off);
            flags.assign(1, dsa_cell_number(yt, rec + y_off) != 0);
            double prev = head;
            for (;; ++end) {
                rec = end < n ? dsa_record(s, static_cast<uint64_t>(obs[end])) : nullptr;
                const double cur = rec ? dsa_cell_number(gt, rec + g_off) : 0.0;
                if (end < stop && prev > cur) return false;
                if (!(end < n && !(head < cur) && !(head > cur))) break;
                if (!(cur == head)) exact = false;
                flags.push_back(dsa_cell_number(yt, rec + y_off) != 0);
                prev = cur;
            }
            if (!(head == head)) exact = false;
        } else {
            for (;; ++end) {
                if (end < stop && group_order(cmp, obs[end - 1], obs[end]) > 0) return false;
                if (!(end < n && group_order(cmp, obs[first], obs[end]) == 0)) break;
            }
        }
        pos.clear();
        size_t at = first;
        for (size_t i = first; i < end; ++i) {
            const bool positive = cmp.is_string ? cell(s, in->y_var, obs[i]) != 0 : flags[i - first] != 0;
            if (positive) pos.push_back(obs[i]);
            else obs[at++] = obs[i];
        }
        for (int64_t o : pos) obs[at++] = o;
        // A piece that met a varying weight or Break walks no further.
        if (!wp->bad_weight && !wp->stopped) {
            const int64_t a = static_cast<int64_t>(first), e = static_cast<int64_t>(end);
            if (!exact) walk_groups(walk, a, e, wp, &polls);
            else if (walk_poll(walk, wp, &polls)) walk_one(walk, a, e, static_cast<int64_t>(pos.size()), wp);
        }
        first = end;
    }
    return true;
}

bool grouped_in_order(const clogit_setup *in, clogit_layout *out, walk_job *walk)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type gt = s->typ[in->group_var - 1];
    const group_compare cmp{s, in->group_var, storage_type_is_str(gt) || storage_type_is_ref(gt)};
    est_obs_list &obs = out->obs;
    const size_t n = obs.size();
    int64_t chunk = static_cast<int64_t>(n);
    bool parallel = false;
    if (!cmp.is_string && n > 1) par_partition(static_cast<int64_t>(n), par_thresholds.MIN_MARK, &chunk, &parallel);
    const int32_t threads = par.threads;
    par.threads = par_processors();
    line_vector<int64_t> pos;
    // The list comes in increasing observation order and a partition only
    // moves observations within their group: sorting it undoes a walk that
    // found a pair out of order.
    auto undo = [&obs] {
        std::sort(obs.begin(), obs.end());
        return false;
    };
    if (!parallel || threads < 2) {
        walk->pieces.assign(1, walk_piece{});
        walk->poll = true;
        walk_start(*walk, &walk->pieces[0]);
        return partition_groups(in, cmp, obs, 0, n, pos, *walk, &walk->pieces[0]) || undo();
    }
    const int64_t pieces = (static_cast<int64_t>(n) + chunk - 1) / chunk;
    order_job job{in, &cmp, &obs, std::vector<int64_t>(static_cast<size_t>(pieces) + 1, 0),
                  std::vector<char>(static_cast<size_t>(pieces), 1), walk};
    walk->pieces.assign(static_cast<size_t>(pieces), walk_piece{});
    walk->poll = false;
    // Every piece starts at the first group that begins at or after its
    // first position; the pairs passed on the way, and the one where the
    // piece starts, are the ones its walk does not compare.
    for (int64_t k = 1; k < pieces; ++k) {
        size_t at = static_cast<size_t>(k * chunk);
        while (at < n && group_order(cmp, obs[at - 1], obs[at]) == 0) ++at;
        if (at < n && group_order(cmp, obs[at - 1], obs[at]) > 0) return false;
        job.starts[static_cast<size_t>(k)] = static_cast<int64_t>(at);
    }
    job.starts[static_cast<size_t>(pieces)] = static_cast<int64_t>(n);
    par_for_chunks(static_cast<int64_t>(n), chunk, threads, [](int64_t, int64_t, int32_t piece, void *data) {
        order_job *j = static_cast<order_job *>(data);
        line_vector<int64_t> pos;
        const size_t a = static_cast<size_t>(j->starts[static_cast<size_t>(piece)]);
        const size_t b = static_cast<size_t>(j->starts[static_cast<size_t>(piece) + 1]);
        walk_piece *wp = &j->walk->pieces[static_cast<size_t>(piece)];
        walk_start(*j->walk, wp);
        if (a < b && !partition_groups(j->in, *j->cmp, *j->obs, a, b, pos, *j->walk, wp))
            j->ordered[static_cast<size_t>(piece)] = 0;
    }, &job);
    for (char ok : job.ordered)
        if (!ok) return undo();
    return true;
}

// A: the sample's observations in position order; walked: the groups were
// walked into walk's pieces on the way.
int arrange(clogit_setup *in, clogit_layout *out, walk_job *walk, bool *walked)
{
    if (int rc = est_frame_sample_list(&out->obs)) return rc;
    const int64_t n = static_cast<int64_t>(out->obs.size());
    if (n < 2) {
        disp_text_at(LEVEL_TEXT, "insufficient observations\n");
        return -1;
    }
    if (in->sorted) return 0;
    dsa_store *s = dsa_sys.cur;
    try {
        if (grouped_in_order(in, out, walk)) {
            *walked = true;
            return 0;
        }
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    // The sort keys: the group, the outcome indicator and (stable) the
    // observation number; the index variable holds the positions.
    const int index_var = new_temp();
    if (index_var < 0) return -index_var;
    const int key_var = new_temp();
    if (key_var < 0) return -key_var;
    int tie_var = 0;
    if (in->stable) {
        tie_var = new_temp();
        if (tie_var < 0) return -tie_var;
    }
    for (int64_t i = 0; i < n; ++i) {
        const int64_t obs = out->obs[static_cast<size_t>(i)];
        dsa_put_double(s, index_var, static_cast<uint64_t>(i + 1), static_cast<double>(obs));
        dsa_put_double(s, key_var, static_cast<uint64_t>(obs), cell(s, in->y_var, obs) != 0 ? 1.0 : 0.0);
        if (tie_var) dsa_put_double(s, tie_var, static_cast<uint64_t>(obs), static_cast<double>(obs));
    }
    const int32_t keys[4] = {in->group_var, key_var, tie_var, 0};
    if (int rc = sort_index_by_vars(keys, index_var, n, 0)) return rc;
    for (int64_t i = 0; i < n; ++i)
        out->obs[static_cast<size_t>(i)] = static_cast<int64_t>(cell(s, index_var, i + 1));
    return 0;
}

std::string count_text(double v, bool weighted)
{
    if (!weighted) return std::to_string(static_cast<int64_t>(v));
    char buf[DISPLAY_BUFFER_SIZE];
    std::string t = dfmt_number_to(buf, "%12.0g", v);
    const size_t p = t.find_first_not_of(' ');
    return p == std::string::npos ? t : t.substr(p);
}

void note(const clogit_setup *in, const std::string &text)
{
    if (in->warn) disp_text_at(LEVEL_TEXT, "note: " + text + "\n");
}

}  // namespace

int clogit_setup_groups(clogit_setup *in, clogit_layout *out)
{
    dsa_store *s = dsa_sys.cur;
    const storage_type gt = s->typ[in->group_var - 1];
    const group_compare cmp{s, in->group_var, storage_type_is_str(gt) || storage_type_is_ref(gt)};
    walk_job job;
    job.in = in;
    job.cmp = &cmp;
    job.obs = &out->obs;
    bool walked = false;
    try {
        if (int rc = arrange(in, out, &job, &walked)) return rc;
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    const int64_t n_all = static_cast<int64_t>(out->obs.size());
    const size_t nc = in->covars.size();
    in->varies.assign(nc, 0);
    in->offset_varies = false;
    out->groups.clear();
    out->multi = false;
    out->max_n = out->max_k = 0;
    // The groups are found in pieces of the positions (on several threads
    // for a numeric group variable), each piece taking the groups that
    // start in it; the pieces are then taken in order, so every sum below
    // is added group by group as in one pass. A sample found in group
    // order was walked with its partition.
    if (walked) {
        if (job.pieces.size() > 1) win_poll(winpoll.pollrate[1]);
    } else {
        int64_t chunk = n_all;
        bool parallel = false;
        if (!cmp.is_string && n_all > 1) par_partition(n_all, par_thresholds.MIN_MARK, &chunk, &parallel);
        const int32_t threads = par.threads;
        par.threads = par_processors();
        if (!parallel || threads < 2) chunk = n_all > 0 ? n_all : 1;
        const int64_t pieces = (n_all + chunk - 1) / chunk;
        job.poll = pieces == 1;
        try {
            job.starts.assign(static_cast<size_t>(pieces) + 1, 0);
            job.pieces.clear();
            job.pieces.resize(static_cast<size_t>(pieces));
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
        for (int64_t k = 1; k < pieces; ++k) {
            int64_t at = k * chunk;
            while (at < n_all && cmp.same(out->obs[static_cast<size_t>(at - 1)], out->obs[static_cast<size_t>(at)]))
                ++at;
            job.starts[static_cast<size_t>(k)] = at;
        }
        job.starts[static_cast<size_t>(pieces)] = n_all;
        try {
            if (pieces == 1) {
                walk_range(job, 0, n_all, &job.pieces[0]);
            } else {
                par_for_chunks(n_all, chunk, threads, [](int64_t, int64_t, int32_t piece, void *data) {
                    walk_job *j = static_cast<walk_job *>(data);
                    const size_t u = static_cast<size_t>(piece);
                    if (j->starts[u] < j->starts[u + 1]) walk_range(*j, j->starts[u], j->starts[u + 1], &j->pieces[u]);
                    else walk_start(*j, &j->pieces[u]);
                }, &job);
                win_poll(winpoll.pollrate[1]);
            }
        } catch (const std::bad_alloc &) {
            return err_report(909);
        }
    }
    for (const walk_piece &wp : job.pieces) {
        if (wp.stopped) return interp.break_flag;
        if (wp.bad_weight) return err_report(407);
    }
    if (interp.break_flag) return interp.break_flag;
    double kept_w = 0, ll0 = 0, dropped_groups = 0, sum_w = 0;
    int64_t kept = 0;  // positions kept so far (compacted in place)
    // ln C(n, k) of the last kept group: neighbouring groups are mostly
    // alike, and the value is the same however often it is formed.
    int64_t last_n = 0, last_k = 0;
    double last_ln = 0;
    try {
        // Room for every group found at once, not by repeated growth.
        size_t found = 0;
        for (const walk_piece &wp : job.pieces) found += wp.groups.size();
        out->groups.reserve(found);
        for (const walk_piece &wp : job.pieces) {
            for (size_t c = 0; c < nc; ++c)
                if (wp.varies[c]) in->varies[c] = 1;
            if (wp.offset_varies) in->offset_varies = true;
            for (const walk_group &g : wp.groups) {
                const int64_t p = g.p, n = g.n, k = g.k;
                const double w = g.w;
                if (in->fweights) sum_w += w * static_cast<double>(n);
                if (k > 1) out->multi = true;
                if (k == 0 || k == n) {
                    dropped_groups += in->fweights ? w : 1;
                    if (in->fit && in->marker_var)
                        for (int64_t q = p; q < p + n; ++q)
                            dsa_put_number(s, in->marker_var, static_cast<uint64_t>(out->obs[static_cast<size_t>(q)]),
                                           s->typ[in->marker_var - 1], 0.0);
                    continue;
                }
                kept_w += static_cast<double>(n) * w;
                if (n != last_n || k != last_k) {
                    last_ln = clogit_ln_choose(n, k);
                    last_n = n;
                    last_k = k;
                }
                ll0 -= w * last_ln;
                if (kept != p)
                    for (int64_t q = 0; q < n; ++q)
                        out->obs[static_cast<size_t>(kept + q)] = out->obs[static_cast<size_t>(p + q)];
                out->groups.push_back({kept, n, k, w});
                if (n > out->max_n) out->max_n = n;
                if (k > out->max_k) out->max_k = k;
                kept += n;
            }
        }
    } catch (const std::bad_alloc &) {
        return err_report(909);
    }
    if (kept == 0) {
        disp_text_at(LEVEL_TEXT, "outcome does not vary in any group\n");
        out->N = 0;
        out->sum_w = 0;
        return -1;
    }
    if (out->multi) note(in, "multiple positive outcomes within groups encountered.");
    if (kept < n_all) {
        const double dropped_obs = in->fweights ? sum_w - kept_w : static_cast<double>(n_all - kept);
        const std::string groups =
            dropped_groups == 1 ? "1 group (" : count_text(dropped_groups, false) + " groups (";
        if (in->warn) {
            disp_text_at(LEVEL_TEXT, "note: " + groups + count_text(dropped_obs, in->fweights) +
                                         " obs) dropped because of all positive or\n");
            disp_text_at(LEVEL_TEXT, "      all negative outcomes.\n");
        }
        out->obs.resize(static_cast<size_t>(kept));
    }
    out->sum_w = in->fweights ? kept_w : sum_w;
    out->N = kept;
    out->ll0 = ll0;
    return 0;
}
