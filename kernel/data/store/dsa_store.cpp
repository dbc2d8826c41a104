// Life of a dataset store: create, start, release, destroy, make current;
// the store's tuning settings and their checks; the store registry and the
// current-dataset mirror.
#include "kernel/data/store/dsa_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kernel/data/store/dsa_fsa.h"
#include "kernel/data/store/dsa_memory.h"
#include "kernel/data/store/dsa_support.h"
#include "kernel/data/store/strl_cell.h"

// Takes a store from a bare block to a running dataset and back, while dsa_sys holds what the
// stores share: the current store, its mirror, the registry and the memory counters. dsa_create
// only builds the object; dsa_start checks the tuning settings, then allocates tables and segments
// and registers the store. dsa_release undoes the start and leaves a store that can be started
// again, and dsa_destroy also gives up the object. The state field guards this order, so a failed
// start can go through the same release as a running store.
dsa_system_state dsa_sys;

static constexpr uint64_t GIB = 1ull << 30;
static constexpr uint64_t MIB = 1ull << 20;

// The 72 is one list node at 24 bytes plus one cell at 48, so a single node and a single cell
// cancel out of the sum.
uint64_t dsa_memory_in_use()
{
    // The shared empty record and one list head (72 bytes) are not counted.
    return dsa_sys.seg_bytes + dsa_sys.strl_value_bytes + 24 * dsa_sys.strl_nodes +
           48 * dsa_sys.strl_cells - 72;
}

void dsa_mirror_clear()
{
    dsa_sys.mirror = dsa_mirror{};
}

// The mirror takes the table pointers, not copies of the tables, so it goes stale when a table
// moves or K or the record count changes, and has to be brought up to date then.
void dsa_mirror_load(dsa_store *s)
{
    dsa_mirror &m = dsa_sys.mirror;
    m.K = s->K;
    m.N = dsa_nobs(s);
    m.K_max = s->K_max;
    m.typ = s->typ;
    m.nam = s->nam.data;
    m.fmt = s->fmt.data;
    m.lbl = s->lbl.data;
    m.srt = s->srt;
}

// Builds the object in a dsa_blk_alloc block by placement new, which is why dsa_destroy calls the
// destructor by hand before dsa_blk_free. No table or segment exists until dsa_start. Returns null
// when the block cannot be had.
dsa_store *dsa_create(int is_current, int noisy)
{
    void *blk = dsa_blk_alloc(sizeof(dsa_store));
    if (!blk) return nullptr;
    dsa_store *s = new (blk) dsa_store();
    s->noisy = noisy ? 1 : 0;
    s->fsa.on = 1;
    dsa_history_reset(s);
    if (is_current) {
        dsa_make_current(s);
    }
    return s;
}

// Returns the former setting so that a caller can silence the store for a while and put the
// setting back, as dsa_start does around its segment requests.
int dsa_set_noisy(dsa_store *s, int on)
{
    int old = s->noisy;
    s->noisy = on ? 1 : 0;
    dsa_history_add(s, DSA_EV_NOISY, s->noisy);
    return old;
}

// Returns the store that was current before, possibly null. A null s leaves no current store and a
// cleared mirror.
dsa_store *dsa_make_current(dsa_store *s)
{
    dsa_store *old = dsa_sys.cur;
    // A store that is already current returns here, so this call does not reload its mirror.
    if (s == old) return old;
    if (old) old->current = 0;
    dsa_mirror_clear();
    dsa_sys.cur = s;
    if (s) {
        s->current = 1;
        dsa_mirror_load(s);
    }
    return old;
}

// ---- settings checks ----------------------------------------------------

static int check_fail(dsa_store *s, const std::string &msg)
{
    // noisy decides only whether the text is shown; the caller gets 198 either way.
    if (s->noisy) dsa_err(msg.c_str());
    return 198;
}

// The tests run in order and the first failure ends them, so at most one message appears. n is
// used only as the name prefix in the messages.
int dsa_check_table_growth(dsa_store *s, const dsa_growth *t, const char *n)
{
    if (!(t->min >= 1 && t->min < t->max))
        return check_fail(s, dsa_fmt("0 <= %s_min <= %s_max required\n", n, n));
    if (!(t->min <= t->init && t->init <= t->max))
        return check_fail(s, dsa_fmt("%s_min <= %s_init <= %s_max required\n", n, n, n));
    if (!(t->incr_amt >= 1 && t->incr_amt < t->max - t->min))
        return check_fail(s, dsa_fmt("1 <= %s_incr_amt <= %s_max-%s-min) required\n", n, n, n));
    if (!(t->decr_threshold >= 1))
        return check_fail(s, dsa_fmt("%s_decr_threshold > 1 required\n", n));
    return 0;
}

// Checks a segment size together with the memory limits and turns the limits into segment counts.
// A memory_min or memory_max of 0 means that limit is not set. The two outputs may be null, and
// they are written only when every check passes.
int dsa_check_segment_size(dsa_store *s, int64_t *out_min_S, int64_t *out_max_S,
                           uint64_t memory_min, uint64_t memory_max, uint64_t segment_size)
{
    // The longer explanations quote the current settings, so they are added only for a running
    // store.
    const bool running = s->state == DSA_RUNNING;
    // This comes first because the divisions further down need a segment size that is not zero.
    if (segment_size < MIB || segment_size > 32 * GIB) {
        if (s->noisy) {
            if (segment_size < MIB)
                dsa_err("{bf:segmentsize} >= 1m required\n");
            else
                dsa_err("{bf:segmentsize} <= 32g required\n");
            if (running) {
                dsa_err(("{p 4 4 2}\n"
                         "Korva allocates memory for storing your data in units of\n"
                         "{bf:segmentsize}; see help {help memory}.\n"
                         "You attempted to set {bf:segmentsize} to " +
                         dsa_bytes_kmg(segment_size) +
                         ".\n"
                         "This version of Korva requires a {bf:segmentsize}\n"
                         "between 1m and 32g inclusive.\n"
                         "The current value is " +
                         dsa_bytes_kmg(s->segment_size) + " and the recommended value is " +
                         dsa_bytes_kmg(s->segment_size_sug) + ".\n{p_end}\n")
                            .c_str());
            }
        }
        return 198;
    }
    if (memory_min && memory_max && memory_min > memory_max) {
        if (s->noisy) {
            dsa_err("{bf:min_memory} <= {bf:max_memory} required\n");
            if (running) {
                std::string mx = dsa_sys.memory_max ? dsa_bytes_kmg(dsa_sys.memory_max) + ".\n"
                                                    : std::string("{bf:.} (missing value).\n");
                dsa_err(("{p 4 4 2}\n"
                         "The defaults are {bf:min_memory} 0 and {bf:max_memory} {bf:.}\n"
                         "(missing value), meaning zero and as much memory as the\n"
                         "operating system will supply.\n"
                         "Currently {bf:min_memory} is " +
                         dsa_bytes_kmg(s->memory_min) + " and {bf:max_memory} is " + mx +
                         "{p_end}\n")
                            .c_str());
            }
        }
        return 198;
    }
    if (memory_max) {
        // With preallocate a store holds a spare segment besides its first one, so the limit must
        // cover two: segments of 32m need a max_memory of at least 64m.
        uint64_t need = s->preallocate ? 2 * segment_size : segment_size;
        if (memory_max < need) {
            if (s->noisy) {
                dsa_err(s->preallocate ? "{bf:max_memory} >= 2*{bf:segmentsize} required\n"
                                       : "{bf:max_memory} >= {bf:segmentsize} required\n");
                if (running) {
                    std::string p =
                        "{p 4 4 2}\n"
                        "Korva allocates memory in units of {bf:segmentsize}.\n";
                    if (s->preallocate)
                        p += "Korva keeps one extra segment in reserve, so\n"
                             "{bf:max_memory} must allow at least two segments.\n";
                    p += "With {bf:max_memory} " + dsa_bytes_kmg(memory_max) +
                         ", the largest {bf:segmentsize} is " +
                         dsa_bytes_kmg(s->preallocate ? memory_max / 2 : memory_max) +
                         "; with {bf:segmentsize} " + dsa_bytes_kmg(s->segment_size) +
                         ", the smallest {bf:max_memory} is " +
                         dsa_bytes_kmg(s->preallocate ? 2 * s->segment_size : s->segment_size) +
                         ".\n{p_end}\n";
                    dsa_err(p.c_str());
                }
            }
            return 198;
        }
    }
    // The quotient is the number of segments needed at once. A min_memory of 100g gives 102,400
    // segments of 1m and is refused, while segments of 2m give exactly 51,200 and pass.
    if (memory_min / segment_size > 51200) {
        if (s->noisy) dsa_err(dsa_fmt("{bf:min_memory}/{bf:segmentsize} <= %d required\n", 51200).c_str());
        return 198;
    }
    // A min_memory below one segment divides to 0, but a store has at least one segment, hence the
    // floor of 1.
    int64_t mn = static_cast<int64_t>(memory_min / segment_size);
    if (mn < 1) mn = 1;
    int64_t mx = 0;
    if (memory_max) {
        mx = static_cast<int64_t>(memory_max / segment_size) - 1;
        if (mx > 51200) mx = 51200;
    }
    if (out_min_S) *out_min_S = mn;
    if (out_max_S) *out_max_S = mx;
    return 0;
}

int dsa_check_tuning(dsa_store *s)
{
    // The suggested size is tested, since the real segment_size is settled only in start_allocate.
    // The counts are not needed here, so both outputs are null.
    int rc = dsa_check_segment_size(s, nullptr, nullptr, s->memory_min, dsa_sys.memory_max,
                                    s->segment_size_sug);
    if (rc) return rc;
    if (s->K_max < 2048 || s->K_max > 120000)
        return check_fail(s, dsa_fmt("%u <= K_max <= %u required\n", 2048u, 120000u));
    if (s->_N_max > (1ull << 40))
        return check_fail(s, "_N_max < " + dsa_uint_text(1ull << 40) + " required\n");
    if (s->up_trigger < s->up_target)
        return check_fail(s, "pfull_up_trigger >= pfull_up_target required\n");
    if (s->up_target < s->dn_target)
        return check_fail(s, "pfull_dn_trigger <= pfull_up_target required\n");
    // dsa_start uses niceness as the index into waitsecs_tab right after these checks, so this
    // bound also keeps that read inside the range that dsa_set_niceness accepts.
    if (s->niceness > 10) return check_fail(s, "0 <= niceness <= 10 required\n");
    if ((rc = dsa_check_table_growth(s, &s->vartab, "vartab"))) return rc;
    if ((rc = dsa_check_table_growth(s, &s->segtab, "segtab"))) return rc;
    // start_allocate may halve the segments down to seg_size_min, and a record of width_max must
    // still fit in one of them.
    if (s->width_max > s->seg_size_min) return check_fail(s, "segsize_min >= width_max required\n");
    if (s->width_max < s->free_big) return check_fail(s, "width_free_big < width_max required\n");
    if (s->width_max < 800) return check_fail(s, dsa_fmt("width_max >= %lld required\n", 800LL));
    return 0;
}

// Changes the setting and the wait time looked up from it together. A value above 10 is refused
// with 198 before anything is changed or the table is read.
int dsa_set_niceness(dsa_store *s, uint64_t n)
{
    if (n > 10) {
        if (s->noisy) {
            dsa_err("{bf:niceness} out of range\n");
            dsa_err("{p 4 4 2}\n{bf:niceness} must be between 0 and 10\n{p_end}\n");
        }
        return 198;
    }
    s->niceness = n;
    s->waitsecs = s->waitsecs_tab[n];
    s->down_pending = 0;
    dsa_history_add(s, DSA_EV_NICENESS, static_cast<int64_t>(n));
    return 0;
}

// Without a current store, this and data_n_max read the default from a temporary store that is
// gone at the end of the expression.
uint64_t data_k_max() { return dsa_sys.cur ? dsa_sys.cur->K_max : dsa_store{}.K_max; }
uint64_t data_n_max() { return dsa_sys.cur ? dsa_sys.cur->_N_max : dsa_store{}._N_max; }

// The record limit of the current store, lowered to what its segments can hold when a maximum
// segment count is set. Unlike data_n_max it gives 0 when there is no current store.
uint64_t dsa_max_n1()
{
    dsa_store *s = dsa_sys.cur;
    if (!s) return 0;
    uint64_t n = s->_N_max;
    if (s->memory_max_S) {
        // Each record is charged lrec + 1 bytes and at least 2, so an empty record cannot lead to
        // a division by zero. With 4 segments of 32 MiB and lrec 15, the limit is 134,217,728 / 16
        // = 8,388,608 records.
        uint64_t per = std::max<uint64_t>(s->lrec + 1, 2);
        uint64_t a = static_cast<uint64_t>(s->memory_max_S);
        uint64_t prod;
        // A product beyond 64 bits is taken as the largest value, so it cannot wrap to a small
        // number and cut the limit.
        if (__builtin_mul_overflow(a, s->segment_size, &prod)) prod = UINT64_MAX;
        n = std::min(n, prod / per);
    }
    return n;
}

// ---- registry -------------------------------------------------------------

int dsa_system_init()
{
    for (auto &slot : dsa_sys.registry) slot = nullptr;
    dsa_sys.n_registered = 0;
    dsa_sys.first_free = 0;
    dsa_sys.memory_max = 0;
    dsa_sys.seg_bytes = 0;
    dsa_sys.strl_nodes = dsa_sys.strl_cells = dsa_sys.strl_values = dsa_sys.strl_value_bytes = 0;
    dsa_sys.strl_tmpfile = 0;
    if (dsa_sys.strl_empty) {
        // Made by an earlier start-up: it stays, and counts again.
        dsa_sys.strl_cells = 1;
    } else {
        dsa_sys.strl_empty = strl_empty_record_new();
        if (!dsa_sys.strl_empty) {
            for (auto &slot : dsa_sys.registry)
                if (slot) dsa_destroy(slot);
            return 1;
        }
    }
    return 0;
}

int dsa_register(dsa_store *s)
{
    if (!dsa_sys.strl_empty && dsa_system_init() != 0) return 1;
    int slot = dsa_sys.first_free;
    // first_free is -1 when the registry is full.
    if (slot < 0 || slot >= DSA_REGISTRY_N) return 1;
    // The list head is made before the slot is taken, so a failure here leaves the registry as it
    // was.
    s->strl_head = strl_list_head_new();
    if (!s->strl_head) return 1;
    dsa_sys.registry[slot] = s;
    dsa_sys.n_registered++;
    // Looks for the lowest empty slot again. With 0, 1 and 2 taken and 1 then freed, the next
    // store gets 1 and this scan moves first_free on to 3.
    dsa_sys.first_free = -1;
    for (int i = 0; i < DSA_REGISTRY_N; ++i)
        if (!dsa_sys.registry[i]) {
            dsa_sys.first_free = i;
            break;
        }
    return 0;
}

void dsa_unregister(dsa_store *s)
{
    // A store that was never registered matches no slot and nothing changes; dsa_release relies on
    // this after a start that failed before dsa_register.
    for (int i = 0; i < DSA_REGISTRY_N; ++i)
        if (dsa_sys.registry[i] == s) {
            dsa_sys.registry[i] = nullptr;
            dsa_sys.n_registered--;
            // Keeps first_free at the lowest empty slot, and replaces the -1 of a full registry.
            if (dsa_sys.first_free < 0 || i < dsa_sys.first_free) dsa_sys.first_free = i;
        }
}

// ---- start and release --------------------------------------------------

static uint64_t clamp_S(uint64_t n)
{
    return std::clamp<uint64_t>(n, 1, 51200);
}

// Steps 1 to 9 of the start-up allocation; false on failure (the caller
// releases what was allocated).
static bool start_allocate(dsa_store *s)
{
    // Set before the first allocation, because dsa_release does nothing for a store that is still
    // DSA_CREATED and a partial start would then stay allocated.
    s->state = DSA_STARTING;
    uint64_t len = 0;
    const uint64_t lo = s->vartab.min, want = s->vartab.init;
    // Each table may fall back to a smaller length on its own, so each one records the length it
    // really got instead of sharing one.
    s->off = static_cast<uint32_t *>(dsa_alloc_table(s, &len, 4, lo, want));
    if (!s->off) return false;
    s->off_na = static_cast<uint32_t>(len);
    s->typ = static_cast<storage_type *>(dsa_alloc_table(s, &len, 2, lo, want));
    if (!s->typ) return false;
    s->typ_na = static_cast<uint32_t>(len);
    for (dsa_slots *t : {&s->nam, &s->fmt, &s->lbl}) {
        t->data = static_cast<char *>(dsa_alloc_table(s, &len, t->size, lo, want));
        if (!t->data) return false;
        t->na = static_cast<uint32_t>(len);
    }
    s->srt = static_cast<int32_t *>(dsa_alloc_table(s, &len, 4, lo, want));
    if (!s->srt) return false;
    s->srt_na = static_cast<uint32_t>(len);
    s->srt[0] = 0;

    s->memory_min_S = 1;
    s->seg = static_cast<char **>(dsa_blk_alloc(sizeof(char *) * s->segtab.min));
    if (!s->seg) {
        dsa_msg_init_failed(s, sizeof(char *) * s->segtab.min);
        return false;
    }
    s->seg_na = static_cast<uint32_t>(s->segtab.min);

    s->segment_size = s->segment_size_sug;
    char *first = nullptr;
    // Halves the request until a segment can be had. From 32m with a seg_size_min of 4m it tries
    // 32m, 16m, 8m and 4m, then gives up because 2m is below the minimum.
    for (;;) {
        first = static_cast<char *>(dsa_blk_alloc(s->segment_size));
        if (first) break;
        uint64_t half = s->segment_size / 2;
        if (half < s->seg_size_min) {
            dsa_msg_init_failed(s, s->segment_size);
            return false;
        }
        s->segment_size = half;
    }
    s->seg[0] = first;
    // S and seg_bytes go up only once the segment exists, since dsa_release frees S segments and
    // takes segment_size off the counter for each.
    s->S = 1;
    dsa_sys.seg_bytes += s->segment_size;
    // Counts come from the size really obtained. Halving it doubles them, which can pass the
    // 51,200 checked earlier against the suggested size, so they are clamped again.
    if (s->memory_min) s->memory_min_S = static_cast<int32_t>(clamp_S(s->memory_min / s->segment_size));
    if (dsa_sys.memory_max)
        s->memory_max_S = static_cast<int32_t>(clamp_S(dsa_sys.memory_max / s->segment_size));
    // The spare counts in seg_bytes but not in S, and dsa_release frees it separately.
    if (s->preallocate) {
        s->spare = static_cast<char *>(dsa_blk_alloc(s->segment_size));
        if (!s->spare) {
            dsa_msg_init_failed(s, s->segment_size);
            return false;
        }
        dsa_sys.seg_bytes += s->segment_size;
    }
    s->width = s->width_sug;
    // Records do not cross segments, so the remainder is left over: a 32 MiB segment with a width
    // of 1,000 holds 33,554 records and leaves 432 bytes.
    s->n_per_S = s->segment_size / s->width;

    if (fsa_start(s) != 0) return false;
    s->fsa.on = 1;
    // Loaded only now, when the table pointers that the mirror takes are in place.
    if (s->current) dsa_mirror_load(s);
    if (dsa_register(s) != 0) return false;
    s->state = DSA_RUNNING;
    return true;
}

// Returns 0 on success, 9620 for a null store and 9621 for one that is not in the created state.
// Failed tuning checks return their own code before anything is allocated; later failures release
// everything and return 909. After either, the store is still DSA_CREATED.
int dsa_start(dsa_store *s)
{
    if (!s) return 9620;
    if (s->state != DSA_CREATED) return 9621;
    dsa_history_add(s, DSA_EV_START_BEGINS, 0);
    int rc = dsa_check_tuning(s);
    if (rc) return rc;
    s->waitsecs = s->waitsecs_tab[s->niceness];
    s->down_pending = 0;
    s->_No_ = 0;
    s->lrec = 0;
    if (!start_allocate(s)) {
        dsa_release(s);
        return 909;
    }
    // Tries to reach min_memory at once. The store is silenced meanwhile because a shortfall is
    // not an error here: the start goes on with less memory.
    if (s->memory_min_S > 1 && static_cast<int64_t>(s->S) < s->memory_min_S) {
        int was = dsa_set_noisy(s, 0);
        uint64_t added = dsa_add_segments_up_to(s, static_cast<uint64_t>(s->memory_min_S));
        dsa_set_noisy(s, was);
        (void)added;
        // A partial result is given back rather than kept. If min_memory asks for 32 segments and
        // only 20 can be had, the store drops to 1 and min_memory becomes 0.
        if (static_cast<int64_t>(s->S) < s->memory_min_S) {
            uint64_t old = s->memory_min;
            s->memory_min = 0;
            s->memory_min_S = 1;
            dsa_truncate_segments(s, 1);
            if (s->noisy) {
                dsa_txt(("{p 0 4 2}\n"
                         "({bf:set min_memory} was ignored){break}\n"
                         "{bf:min_memory} was set to\n" +
                         dsa_bytes_kmg(old) +
                         " and that amount of memory was unavailable.\n"
                         "In order to initialize Korva's data areas, the setting\n"
                         "was ignored and, in fact, reset to 0 for this session.\n"
                         "Korva is 100 percent whole and functional.\n"
                         "See {help memory:help memory} to learn more.\n"
                         "{p_end}\n")
                            .c_str());
            }
        }
    }
    // Comes after the segment count has settled, whether it was raised to the minimum or cut back
    // to one.
    if (fsa_refresh(s) != 0) {
        dsa_release(s);
        return 909;
    }
    dsa_history_add(s, DSA_EV_START_OK, 0);
    return 0;
}

void dsa_release(dsa_store *s)
{
    // A null store or one that was not started is left alone, so dsa_destroy can call this in any
    // state.
    if (!s || (s->state != DSA_STARTING && s->state != DSA_RUNNING)) return;
    dsa_history_add(s, DSA_EV_SHUTDOWN, 0);
    fsa_release(s);
    // Uses the segment_size the segments were allocated with, so the counter falls by what was
    // added. The reset to the suggested size further down must stay after this loop and the spare.
    for (uint32_t i = 0; i < s->S; ++i) {
        dsa_blk_free(s->seg[i]);
        dsa_sys.seg_bytes -= s->segment_size;
    }
    if (s->spare) {
        dsa_blk_free(s->spare);
        dsa_sys.seg_bytes -= s->segment_size;
    }
    s->spare = nullptr;
    dsa_blk_free(s->seg);
    s->seg = nullptr;
    s->seg_na = 0;
    s->S = 0;
    dsa_blk_free(s->off);
    dsa_blk_free(s->typ);
    dsa_blk_free(s->nam.data);
    dsa_blk_free(s->fmt.data);
    dsa_blk_free(s->lbl.data);
    dsa_blk_free(s->srt);
    s->off = nullptr;
    s->typ = nullptr;
    s->nam.data = s->fmt.data = s->lbl.data = nullptr;
    s->srt = nullptr;
    s->off_na = s->typ_na = s->nam.na = s->fmt.na = s->lbl.na = s->srt_na = 0;
    s->K = 0;
    s->n_strl = 0;
    dsa_unregister(s);
    strl_list_release(s);
    s->_No_ = 0;
    s->lrec = 0;
    s->n_per_S = 0;
    s->width = 0;
    // The start may have halved the size; the store goes back to the suggested one now that no
    // segment is left.
    s->segment_size = s->segment_size_sug;
    if (s->current) dsa_mirror_clear();
    // Makes the store acceptable to dsa_start again.
    s->state = DSA_CREATED;
}

void dsa_destroy(dsa_store *s)
{
    if (!s) return;
    dsa_release(s);
    // Clears the global pointer before the block is freed, since data_k_max, dsa_max_n1 and others
    // read the store through it.
    if (dsa_sys.cur == s) {
        dsa_sys.cur = nullptr;
        dsa_mirror_clear();
    }
    s->~dsa_store();
    dsa_blk_free(s);
}

// Creates and starts a second store beside the current one, without making it current. On failure
// it returns null with the code in rc_out, which may itself be null, and nothing of the store
// remains.
dsa_store *dsa_create_aux(int *rc_out, int maxvar_mode, uint64_t seg_bytes,
                          uint64_t seg_divisor, const char *purpose)
{
    int dummy = 0;
    if (!rc_out) rc_out = &dummy;
    *rc_out = 0;
    dsa_store *s = dsa_create(0, 1);
    auto could_not_open = [&]() {
        dsa_err(("{p 4 4 2}\nCould not open\n" + std::string(purpose ? purpose : "") +
                 ".\n{p_end}\n")
                    .c_str());
    };
    if (!s) {
        dsa_err("insufficient memory (?)\n");
        could_not_open();
        *rc_out = 909;
        return nullptr;
    }
    // A nonzero maxvar_mode raises the variable limit to the highest that dsa_check_tuning
    // accepts, except mode -3 when there is no current store.
    if (maxvar_mode != 0 && !(maxvar_mode == -3 && !dsa_sys.cur)) s->K_max = 120000;
    uint64_t base = dsa_sys.cur ? dsa_sys.cur->segment_size : s->segment_size_sug;
    // An explicit seg_bytes wins over the divisor, and with neither the base size is used.
    uint64_t req = seg_bytes ? seg_bytes : (seg_divisor ? base / seg_divisor : base);
    // Raises the request to seg_size_min, then caps it at the base size. A base of 32m with a
    // divisor of 8 asks for 4m, which stands if seg_size_min is no larger.
    s->segment_size_sug = std::min(std::max(s->seg_size_min, req), base);
    int rc = dsa_start(s);
    if (rc) {
        // A failed dsa_start has freed its tables and segments but not the object, so the store is
        // destroyed here.
        dsa_destroy(s);
        could_not_open();
        *rc_out = rc;
        return nullptr;
    }
    return s;
}
