// Variables and observations of a dataset store.  Each operation first lets
// the memory manager make room, then fills the tables and records, keeps
// the strL bookkeeping and the current-dataset mirror in step, and, where
// data shrink, lets the store give memory back.
#include "kernel/data/store/dsa_vars.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_cell.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_fsa.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_support.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parallel.h"
#include "kernel/data/store/varname.h"
#include "kernel/data/store/dsa_views.h"

static void mirror_counts(dsa_store *s)
{
    if (!s->current) return;
    dsa_sys.mirror.K = s->K;
    dsa_sys.mirror.N = dsa_nobs(s);
}

static void copy_slot(dsa_slots &t, uint32_t v, const char *text)
{
    char *p = dsa_slot(t, v);
    if (!text) text = "";
    std::strncpy(p, text, t.size - 1);
    p[t.size - 1] = 0;
}

// Writes the missing value of variable v's type into its cell of record r:
// "." for the numeric types (the old types their one missing value), an
// empty text for str#, the null reference for strL; file-position cells
// are left alone unless the cell is new.
static void set_missing_cell(dsa_store *s, int iv, uint64_t r, bool fresh = false)
{
    const storage_type t = s->typ[iv - 1];
    switch (t) {
    case ST_DOUBLE: dsa_put_double(s, iv, r, missing_double(0)); break;
    case ST_FLOAT: dsa_put_float(s, iv, r, missing_float(0)); break;
    case ST_LONG: dsa_put_long(s, iv, r, MV_LONG); break;
    case ST_INT: dsa_put_int(s, iv, r, static_cast<int16_t>(MV_INT)); break;
    case ST_BYTE: dsa_put_byte(s, iv, r, static_cast<int8_t>(MV_BYTE)); break;
    case ST_OLD_DOUBLE: dsa_put_double(s, iv, r, 0x1p1023); break;
    case ST_OLD_FLOAT: dsa_put_float(s, iv, r, 0x1p127f); break;
    case ST_OLD_LONG: dsa_put_long(s, iv, r, 2147483647); break;
    case ST_OLD_INT: dsa_put_int(s, iv, r, 32767); break;
    case ST_OLD_BYTE: dsa_put_byte(s, iv, r, 127); break;
    case ST_STRL: dsa_store_val<uint64_t>(s, iv, r, 0); break;
    case ST_FILEPOS:
        if (fresh) dsa_store_val<uint64_t>(s, iv, r, 0);
        break;
    default: std::memset(dsa_cell_at(s, iv, r), 0, t); break;
    }
}

namespace {

// Records filled per thread at the least before the fill of a new
// variable's cells is split over threads.
constexpr int64_t NEW_CELLS_MIN_CHUNK = 65536;

struct new_cells_job {
    dsa_store *s;
    int v;
    const char *tpl;  // the cell of record 0, only read while the pieces run
    size_t w;
};

// Copies the cell of record 0 into the cells of records lo+1 .. hi (piece
// items count from record 1); a run of records within one segment is
// stepped by the record width.
void new_cells_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const new_cells_job &j = *static_cast<const new_cells_job *>(data);
    const dsa_store *s = j.s;
    const char *tpl = j.tpl;
    const uint64_t first = static_cast<uint64_t>(lo) + 1, end = static_cast<uint64_t>(hi) + 1;
    if (s->fsa.on) {
        for (uint64_t r = first; r < end; ++r) std::memcpy(dsa_cell_at(s, j.v, r), tpl, j.w);
        return;
    }
    const uint32_t off = s->off[j.v - 1];
    for (uint64_t r = first; r < end;) {
        const uint64_t seg = r / s->n_per_S;
        const uint64_t seg_end = std::min<uint64_t>(end, (seg + 1) * s->n_per_S);
        char *p = s->seg[seg] + (r - seg * s->n_per_S) * s->width + off;
        if (j.w == 8) {
            for (; r < seg_end; ++r, p += s->width) std::memcpy(p, tpl, 8);
        } else {
            for (; r < seg_end; ++r, p += s->width) std::memcpy(p, tpl, j.w);
        }
    }
}

}  // namespace

// Copies the cell of variable iv in record 0 into every later record,
// split over threads for many records (each thread a contiguous run).
static void fill_new_cells(dsa_store *s, int iv, size_t w)
{
    const int64_t n = static_cast<int64_t>(s->_No_) - 1;
    if (n <= 0) return;
    new_cells_job job{s, iv, dsa_cell_at(s, iv, 0), w};
    // The plan of this fill leaves the thread count in effect as it was:
    // the caller may be between its own partitioning call and its region.
    const int32_t saved_threads = par.threads;
    int64_t chunk = n;
    bool parallel = false;
    if (par_processors() > 1) par_partition(n, NEW_CELLS_MIN_CHUNK, &chunk, &parallel);
    const int32_t threads = parallel ? par.threads : 1;
    par.threads = saved_threads;
    par_for_chunks(n, parallel ? chunk : n, threads, new_cells_piece, &job);
}

int dsa_add_var(dsa_store *s, storage_type type, const char *name, const char *format)
{
    if (type == 0) type = 1;
    const int w = storage_type_width(type);
    int rc = dsa_reserve(s, 1, w, 0);
    if (rc) return rc;
    const uint32_t v = s->K;
    s->typ[v] = type;
    s->off[v] = v == 0 ? 0 : s->off[v - 1] + static_cast<uint32_t>(storage_type_width(s->typ[v - 1]));
    s->K++;
    if (type == ST_STRL) s->n_strl++;
    s->lrec += static_cast<uint64_t>(w);
    copy_slot(s->nam, v, name);
    copy_slot(s->fmt, v, format);
    copy_slot(s->lbl, v, "");
    mirror_counts(s);
    // The new cells of existing observations get the type's missing value
    // (an empty string, a null strL), so that no cell is left holding
    // whatever the memory held before.
    // A caller that writes every cell itself may ask (once) to skip this;
    // the variable is then named in interp.unfilled_var until it calls
    // dsa_fill_new_var or has written the cells.
    if (interp.defer_var_fill && s->_No_ > 0 && (storage_type_is_numeric(type) || storage_type_is_str(type))) {
        interp.defer_var_fill = 0;
        interp.unfilled_var = static_cast<int32_t>(v + 1);
        return 0;
    }
    dsa_fill_new_var(s, static_cast<int>(v + 1));
    return 0;
}

void dsa_fill_new_var(dsa_store *s, int v)
{
    if (s->_No_ == 0) return;
    set_missing_cell(s, v, 0, true);
    fill_new_cells(s, v, static_cast<size_t>(storage_type_width(s->typ[v - 1])));
}

void dsa_fill_new_var_range(dsa_store *s, int v, uint64_t first, uint64_t last)
{
    if (s->_No_ == 0) return;
    if (last > s->_No_ - 1) last = s->_No_ - 1;
    for (uint64_t r = first; r <= last; ++r) set_missing_cell(s, v, r, true);
}

void dsa_fill_missing(dsa_store *s, uint64_t first, uint64_t last)
{
    if (s->_No_ == 0) return;
    for (uint32_t v = 1; v <= s->K; ++v) {
        const int iv = static_cast<int>(v);
        set_missing_cell(s, iv, 0, first == 0);
    }
    const char *tpl = dsa_record(s, 0);
    for (uint64_t r = std::max<uint64_t>(first, 1); r <= last; ++r)
        std::memcpy(dsa_record(s, r), tpl, s->lrec);
}

// Appends n records; with fill_all false the new records past record 0 are
// left as the memory held them (see dsa_add_obs_unfilled).
static int add_obs(dsa_store *s, int64_t n, bool fill_all)
{
    if (n <= 0) return 0;
    uint64_t add = static_cast<uint64_t>(n);
    // With the template record a count of 2^63 - 1 becomes 2^63, which the
    // reservation would read as negative (no room asked for): too many.
    if ((s->_No_ == 0 && __builtin_add_overflow(add, 1, &add)) || add > uint64_t(INT64_MAX)) {
        if (s->noisy) err_report(901);
        return 901;
    }
    int rc = dsa_reserve(s, 0, 0, static_cast<int64_t>(add));
    if (rc) return rc;
    const uint64_t old = s->_No_;
    s->_No_ += add;
    rc = dsa_fsa_follow(s, 3);
    // Record 0 is the template of missing values and is always written;
    // after a failure every new record is filled all the same.
    if (fill_all || rc) dsa_fill_missing(s, old, s->_No_ - 1);
    else if (old == 0) dsa_fill_missing(s, 0, 0);
    mirror_counts(s);
    return rc;
}

int dsa_add_obs(dsa_store *s, int64_t n, int fill)
{
    // New records never keep what the memory held before: they are filled
    // with missing values (empty strings, null strLs) whether or not the
    // caller asked, so that no cell ever holds uninitialised memory.
    (void)fill;
    return add_obs(s, n, true);
}

int dsa_add_obs_unfilled(dsa_store *s, int64_t n)
{
    return add_obs(s, n, false);
}

// ---- dropping variables ---------------------------------------------------

uint8_t *dsa_mark_buffer(dsa_store *s)
{
    dsa_history_add(s, DSA_EV_DROP_OPEN, 0);
    size_t n = std::max<uint32_t>(s->K, 1);
    auto *m = static_cast<uint8_t *>(dsa_blk_alloc(n));
    if (!m) {
        dsa_msg_os_refused(s, n);
        return nullptr;
    }
    std::memset(m, 0, n);
    return m;
}

void dsa_recompute_offsets(dsa_store *s)
{
    uint32_t o = 0;
    for (uint32_t v = 0; v < s->K; ++v) {
        s->off[v] = o;
        o += static_cast<uint32_t>(storage_type_width(s->typ[v]));
    }
}

static uint64_t end_of_var(const dsa_store *s, uint32_t k)
{
    if (k == 0) return 0;
    return s->off[k - 1] + static_cast<uint64_t>(storage_type_width(s->typ[k - 1]));
}

int dsa_find_runs(uint32_t *runs, const uint8_t *marks, uint32_t K)
{
    int n = 0;
    uint32_t v = 0;
    while (v < K) {
        while (v < K && marks[v]) ++v;
        if (v >= K) break;
        uint32_t first = v;
        while (v < K && !marks[v]) ++v;
        if (runs) {
            runs[2 * n] = first;
            runs[2 * n + 1] = v;
        }
        ++n;
    }
    return n;
}

void dsa_pack_slots(void *table, uint64_t slot_size, const uint32_t *runs, int nruns)
{
    char *t = static_cast<char *>(table);
    uint64_t to = 0;
    for (int i = 0; i < nruns; ++i) {
        uint64_t n = runs[2 * i + 1] - runs[2 * i];
        if (to != runs[2 * i]) std::memmove(t + to * slot_size, t + runs[2 * i] * slot_size, n * slot_size);
        to += n;
    }
}

void dsa_truncate_vars(dsa_store *s, uint32_t k)
{
    if (k == 0) {
        strl_release_all(s);
        s->n_strl = 0;
    }
    if (k >= s->K) return;
    if (k > 0) s->n_strl = strl_release_range(s, static_cast<int>(k), static_cast<int>(s->K) - 1, 1, dsa_nobs(s));
    s->K = k;
    s->lrec = end_of_var(s, k);
    mirror_counts(s);
}

void dsa_drop_vars_after(dsa_store *s, uint32_t k, int clear)
{
    // Kavu's global views over the dataset in memory follow the drop.
    if (s == dsa_sys.cur) dsa_views_drop_after(k, s->K);
    if (clear && k < s->K) {
        if (k == 0) {
            nobj_free_kind(17);
            nobj_free_kind(6);
        } else {
            for (uint32_t v = k; v < s->K; ++v) char_drop_all(dsa_slot(s->nam, v));
        }
    }
    // The sort list ends before the first variable that goes, also when the
    // variables are temporaries dropped without clearing their records: an
    // entry past the new K would name a variable that no longer exists.
    if (k < s->K && s->srt) {
        for (uint32_t i = 0; s->srt[i]; ++i)
            if (static_cast<uint32_t>(s->srt[i]) > k) {
                s->srt[i] = 0;
                break;
            }
    }
    dsa_truncate_vars(s, k);
    dsa_maybe_downsize(s);
}

int dsa_drop_marked_repack(dsa_store *s, uint8_t *marks, int clear)
{
    // The room the drop works in is had before anything changes (the runs
    // of the whole list are at least those left after the last variables
    // go): a refusal leaves the store as it was.
    const int most_runs = s->K ? dsa_find_runs(nullptr, marks, s->K) : 0;
    std::vector<uint32_t> runs;
    std::vector<std::pair<uint64_t, uint64_t>> bytes;
    std::vector<int32_t> before;
    try {
        runs.reserve(2 * static_cast<size_t>(most_runs));
        bytes.reserve(static_cast<size_t>(most_runs));
        before.reserve(static_cast<size_t>(s->K) + 1);
    } catch (...) {
        return dsa_msg_os_refused(s, 8ull * most_runs + 4ull * s->K);
    }
    uint32_t last_kept = s->K;
    while (last_kept > 0 && marks[last_kept - 1]) --last_kept;
    if (last_kept < s->K) dsa_drop_vars_after(s, last_kept, clear);
    uint32_t nmarked = 0;
    for (uint32_t v = 0; v < s->K; ++v) nmarked += marks[v] ? 1 : 0;
    if (s->K == 0 || nmarked == 0) return 0;

    s->n_strl = strl_release_marked_vars(s, marks, 0, static_cast<int>(s->K) - 1, 1, dsa_nobs(s));
    const int nruns = dsa_find_runs(nullptr, marks, s->K);
    runs.resize(2 * static_cast<size_t>(nruns));
    dsa_find_runs(runs.data(), marks, s->K);
    // Kavu's global views over the dataset in memory follow the drop.
    if (s == dsa_sys.cur) dsa_views_drop_marked(marks, s->K);
    if (clear)
        for (uint32_t v = 0; v < s->K; ++v)
            if (marks[v]) char_drop_all(dsa_slot(s->nam, v));

    // Byte ranges of the runs in the old layout.
    bytes.resize(static_cast<size_t>(nruns));
    for (int i = 0; i < nruns; ++i) {
        uint32_t a = runs[2 * i], b = runs[2 * i + 1];
        bytes[i] = {s->off[a], b < s->K ? s->off[b] : s->lrec};
    }
    const uint64_t N = dsa_nobs(s);
    for (uint64_t r = 1; r <= N; ++r) {
        char *rec = dsa_record(s, r);
        uint64_t to = 0;
        for (const auto &br : bytes) {
            uint64_t n = br.second - br.first;
            if (br.first != to) std::memmove(rec + to, rec + br.first, n);
            to += n;
        }
    }
    dsa_pack_slots(s->typ, sizeof(storage_type), runs.data(), nruns);
    dsa_pack_slots(s->nam.data, s->nam.size, runs.data(), nruns);
    dsa_pack_slots(s->fmt.data, s->fmt.size, runs.data(), nruns);
    dsa_pack_slots(s->lbl.data, s->lbl.size, runs.data(), nruns);

    before.assign(s->K + 1, 0);
    for (uint32_t v = 0; v < s->K; ++v) before[v + 1] = before[v] + (marks[v] ? 1 : 0);
    for (uint32_t i = 0; s->srt[i]; ++i) {
        int32_t v = s->srt[i];
        if (marks[v - 1]) {
            s->srt[i] = 0;
            break;
        }
        s->srt[i] = v - before[v - 1];
    }
    s->K -= nmarked;
    dsa_recompute_offsets(s);
    return 0;
}

int dsa_drop_vars_by_mark(dsa_store *s, uint8_t *marks, int clear)
{
    dsa_history_add(s, DSA_EV_DROP, 0);
    const uint32_t K0 = s->K;
    int rc = dsa_drop_marked_repack(s, marks, clear);
    if (rc) return rc;
    if (s->K != K0) {
        s->lrec = end_of_var(s, s->K);
        mirror_counts(s);
        dsa_maybe_downsize(s);
    }
    return 0;
}

int dsa_drop_var(dsa_store *s, int position)
{
    if (position < 1 || static_cast<uint32_t>(position) > s->K) return 0;
    if (static_cast<uint32_t>(position) == s->K) {
        dsa_drop_vars_after(s, s->K - 1, 0);
        return 0;
    }
    uint8_t *m = dsa_mark_buffer(s);
    if (!m) return 909;
    m[position - 1] = 1;
    int rc = dsa_drop_vars_by_mark(s, m, 0);
    dsa_history_add(s, DSA_EV_DROP_CLOSE, 0);
    dsa_blk_free(m);
    return rc;
}

int dsa_drop_vars_marked(const int32_t *vars, int n, int keep, uint8_t *marks, int report)
{
    dsa_store *s = dsa_sys.cur;
    if (s->K > s->K_max) return err_report(1000);
    const int e = varname_find_exact("(e)");
    if (!vars) n = 0;
    uint32_t dropped = 0;
    if (keep) {
        std::vector<uint8_t> listed(s->K, 0);
        for (int i = 0; i < n; ++i) listed[vars[i] - 1] = 1;
        if (e > 0) listed[e - 1] = 1;
        for (uint32_t v = 0; v < s->K; ++v)
            if (!listed[v]) marks[v] = 1;
    } else {
        for (int i = 0; i < n; ++i) marks[vars[i] - 1] = 1;
    }
    for (uint32_t v = 0; v < s->K; ++v) dropped += marks[v] ? 1 : 0;
    if (keep && dropped == 0) {
        if (report && interp.version > 1500) {
            ret_clear();
            ret_set_scalar("k_drop", 0, -1);
        }
        return 0;
    }
    for (uint32_t i = 0; s->srt[i]; ++i)
        if (marks[s->srt[i] - 1]) {
            s->srt[i] = 0;
            break;
        }
    for (uint32_t v = 0; v < s->K; ++v)
        if (marks[v]) {
            data_change_counters.rebuild = 1;
            data_changed_var(static_cast<int>(v + 1));
        }
    if (e > 0 && !marks[e - 1] && dropped == s->K - 1) {
        marks[e - 1] = 1;
        ++dropped;
    }
    int rc = dsa_drop_vars_by_mark(s, marks, 1);
    if (rc) return rc;
    interp.committed_vars = static_cast<int32_t>(s->K);
    if (s->K == 0) dataset_clear(0);
    if (report && interp.version > 1500) {
        ret_clear();
        ret_set_scalar("k_drop", dropped, -1);
    }
    return 0;
}

int dsa_drop_or_keep_vars(const int32_t *vars, int n, int keep, int report)
{
    dsa_store *s = dsa_sys.cur;
    uint8_t *m = dsa_mark_buffer(s);
    if (!m) return 909;
    int rc = dsa_drop_vars_marked(vars, n, keep, m, report);
    dsa_history_add(s, DSA_EV_DROP_CLOSE, 0);
    dsa_blk_free(m);
    return rc;
}

// ---- observations -----------------------------------------------------------

void dsa_truncate_obs(dsa_store *s, uint64_t n)
{
    if (n == 0) {
        strl_release_all(s);
        if (s->_No_ == 0) return;
    }
    if (n + 1 >= s->_No_ && n != 0) return;
    if (n > 0) s->n_strl = strl_release_range(s, 0, static_cast<int>(s->K) - 1, n + 1, dsa_nobs(s));
    s->_No_ = n == 0 ? 0 : n + 1;
    mirror_counts(s);
    dsa_fsa_follow(s, 5);
    dsa_maybe_downsize(s);
}

void data_truncate_obs(uint64_t n)
{
    dsa_store *s = dsa_sys.cur;
    if (n == 0) {
        strl_release_all(s);
        if (s->_No_ == 0) return;
    }
    if (n + 1 >= s->_No_ && n != 0) return;
    if (n > 0) s->n_strl = strl_release_range(s, 0, static_cast<int>(s->K) - 1, n + 1, dsa_nobs(s));
    s->_No_ = n == 0 ? 0 : n + 1;
    mirror_counts(s);
    dsa_fsa_follow(s, 5);
}

void data_set_nobs_lower(uint64_t n)
{
    dsa_store *s = dsa_sys.cur;
    uint64_t No = n == 0 ? 0 : n + 1;
    if (No < s->_No_) {
        s->_No_ = No;
        mirror_counts(s);
    }
}

void dsa_drop_obs_marked(dsa_store *s, int marker)
{
    if (s->_No_ < 2) return;
    const uint64_t No0 = s->_No_, N = No0 - 1;
    strl_release_marked_obs(s, 0, static_cast<int>(s->K) - 1, marker, 0);
    uint64_t r = 1;
    while (r <= N && dsa_get_byte(s, marker, r) == 0) ++r;
    uint64_t to = r;
    for (; r <= N; ++r) {
        if (dsa_get_byte(s, marker, r) != 0) continue;
        std::memcpy(dsa_record(s, to), dsa_record(s, r), s->width);
        ++to;
    }
    s->_No_ = to < 2 ? 0 : to;
    dsa_fsa_follow(s, 5);
    if (s->_No_ != No0) {
        mirror_counts(s);
        dsa_maybe_downsize(s);
    }
}

// ---- moving and records -------------------------------------------------------

void dsa_move_var_slot(dsa_store *s, int to, int from)
{
    const uint32_t t = static_cast<uint32_t>(to - 1), f = static_cast<uint32_t>(from - 1);
    s->typ[t] = s->typ[f];
    std::memcpy(dsa_slot(s->nam, t), dsa_slot(s->nam, f), s->nam.size);
    std::memcpy(dsa_slot(s->fmt, t), dsa_slot(s->fmt, f), s->fmt.size);
    std::memcpy(dsa_slot(s->lbl, t), dsa_slot(s->lbl, f), s->lbl.size);
}

void dsa_move_var(int from, int to, int32_t *renumber, int n)
{
    dsa_store *s = dsa_sys.cur;
    if (from == to) return;
    const uint32_t a = static_cast<uint32_t>(std::min(from, to) - 1);
    const uint32_t b = static_cast<uint32_t>(std::max(from, to) - 1);
    const uint64_t lo = s->off[a];
    const uint64_t hi = end_of_var(s, b + 1);
    const uint64_t mw = static_cast<uint64_t>(storage_type_width(s->typ[from - 1]));
    const uint64_t N = dsa_nobs(s);
    if (N > 0) {
        char *scratch = dsa_record(s, 0);
        for (uint64_t r = 1; r <= N; ++r) {
            char *rec = dsa_record(s, r);
            // Rotate the block [lo, hi) so the moved cell lands in its new place,
            // through record 0.
            if (from < to) {
                std::memcpy(scratch, rec + lo, mw);
                std::memcpy(scratch + mw, rec + lo + mw, hi - lo - mw);
                std::memcpy(rec + lo, scratch + mw, hi - lo - mw);
                std::memcpy(rec + hi - mw, scratch, mw);
            } else {
                std::memcpy(scratch, rec + hi - mw, mw);
                std::memcpy(scratch + mw, rec + lo, hi - lo - mw);
                std::memcpy(rec + lo, scratch, mw);
                std::memcpy(rec + lo + mw, scratch + mw, hi - lo - mw);
            }
        }
    }
    // The variable's type, name, format and label go to their new place by
    // rotating the slots between in place: nothing is allocated, so the
    // move cannot stop half done.
    const auto rotate_slots = [a, b, from, to](char *base, size_t size) {
        char *first = base + a * size, *last = base + (b + 1) * size;
        std::rotate(first, from < to ? first + size : last - size, last);
    };
    rotate_slots(reinterpret_cast<char *>(s->typ), sizeof(storage_type));
    rotate_slots(s->nam.data, s->nam.size);
    rotate_slots(s->fmt.data, s->fmt.size);
    rotate_slots(s->lbl.data, s->lbl.size);
    dsa_recompute_offsets(s);

    auto renum = [&](int32_t v) -> int32_t {
        if (v == from) return to;
        if (from < to && v > from && v <= to) return v - 1;
        if (from > to && v >= to && v < from) return v + 1;
        return v;
    };
    for (uint32_t i = 0; s->srt[i]; ++i) s->srt[i] = renum(s->srt[i]);
    data_change_counters.rebuild = 1;
    if (renumber)
        for (int i = 0; i < n; ++i) renumber[i] = renum(renumber[i]);
}

void dsa_swap_records(dsa_store *s, uint64_t a, uint64_t b)
{
    char *t = dsa_record(s, 0), *pa = dsa_record(s, a), *pb = dsa_record(s, b);
    std::memcpy(t, pa, s->lrec);
    std::memcpy(pa, pb, s->lrec);
    std::memcpy(pb, t, s->lrec);
}

void data_copy_obs(uint64_t to, uint64_t from)
{
    dsa_store *s = dsa_sys.cur;
    std::memcpy(dsa_record(s, to), dsa_record(s, from), s->lrec);
}

void data_put_record(const void *bytes, uint64_t obs, int64_t length)
{
    dsa_store *s = dsa_sys.cur;
    std::memcpy(dsa_record(s, obs), bytes, length < 0 ? s->lrec : static_cast<uint64_t>(length));
}

// ---- emptying the dataset -----------------------------------------------------

void dataset_clear(int drop_value_labels)
{
    dsa_store *s = dsa_sys.cur;
    if (drop_value_labels) nobj_free_kind(1);
    nobj_free_kind(17);
    nobj_free_kind(6);
    nobj_free_kind(61);
    for (const char *g : {"S_FN", "S_FNDATE"})
        while (void *p = nobj_find_payload(g, 2)) nobj_free(p);
    interp.data_label[0] = '\0';
    if (s) {
        strl_release_all(s);
        s->n_strl = 0;
        s->K = 0;
        s->lrec = 0;
        dsa_maybe_downsize(s);
        s->_No_ = 0;
        mirror_counts(s);
        dsa_fsa_follow(s, 5);
        dsa_maybe_downsize(s);
        if (s->srt) s->srt[0] = 0;
    }
    data_change_new_dataset();
    interp.committed_vars = 0;
    data_changed_count() = 0;
}

void sortlist_cut_vars(const int32_t *vars, int n)
{
    dsa_store *s = dsa_sys.cur;
    if (!s || !vars) return;
    for (uint32_t i = 0; s->srt[i]; ++i)
        for (int j = 0; j < n; ++j)
            if (vars[j] == s->srt[i]) {
                s->srt[i] = 0;
                return;
            }
}

int var_mark_nonzero(int variable)
{
    dsa_store *s = dsa_sys.cur;
    if (s == nullptr) return 0;
    uint64_t nobs = dsa_nobs(s);
    uint64_t marked = 0;
    for (uint64_t r = 1; r <= nobs; ++r)
        if (dsa_get_byte(s, variable, r) != 0) ++marked;
    if (marked == 0) return 0;
    dsa_drop_obs_marked(s, variable);
    data_changed_advance();
    return 0;
}
