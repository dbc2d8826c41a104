// The observation index and the history log of a dataset store.
//
// The index keeps, for every record, the number of the segment that holds
// it, in blocks of 2^19 16-bit entries.  It is only a speed-up: when it is
// off the cell accessors divide the record number by the records per
// segment instead.
#include "kernel/data/store/dsa_fsa.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/data/store/dsa_support.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parallel.h"

// ---- observation index --------------------------------------------------

static uint32_t blocks_for(uint64_t records)
{
    // Rounds up to whole blocks and counts an empty dataset as one record, so one block is kept: 0
    // and 524,288 records give 1, 524,289 give 2.
    uint64_t c = std::max<uint64_t>(records, 1);
    return static_cast<uint32_t>((c + FSA_BLOCK_ENTRIES - 1) >> FSA_BLOCK_SHIFT);
}

int fsa_start(dsa_store *s)
{
    dsa_fsa &f = s->fsa;
    // The table of block pointers is allocated once at full capacity and never grows. An earlier
    // table is overwritten here, so fsa_release has to come before a second start.
    f.blocks = static_cast<uint16_t **>(dsa_blk_alloc(sizeof(uint16_t *) * FSA_TABLE_CAP));
    if (!f.blocks) return fsa_memory_error(s, 1);
    std::memset(f.blocks, 0, sizeof(uint16_t *) * FSA_TABLE_CAP);
    f.cap = FSA_TABLE_CAP;
    f.nblocks = 0;
    // With f.n at 0 the cell accessors use division until fsa_update has filled entries and raised
    // it.
    f.n = 0;
    f.n_per_S = 0;
    return fsa_set_blocks(s, 1);
}

void fsa_release(dsa_store *s)
{
    dsa_fsa &f = s->fsa;
    if (f.blocks) {
        for (uint32_t b = 0; b < f.nblocks; ++b) dsa_blk_free(f.blocks[b]);
        dsa_blk_free(f.blocks);
    }
    f = dsa_fsa{};
    // A released index counts as running, so an earlier suspension, by the user or by size, is
    // forgotten.
    f.on = 1;
    f.user_off = 0;
}

int fsa_set_blocks(dsa_store *s, uint32_t n)
{
    dsa_fsa &f = s->fsa;
    if (n == f.nblocks) return 0;
    if (!f.blocks) return fsa_memory_error(s, n);
    // The pointer table limits the index; a request beyond it is reported like a failed
    // allocation.
    if (n > static_cast<uint32_t>(f.cap)) return fsa_memory_error(s, n - f.nblocks);
    if (n < f.nblocks) {
        for (uint32_t b = n; b < f.nblocks; ++b) {
            dsa_blk_free(f.blocks[b]);
            f.blocks[b] = nullptr;
        }
        f.nblocks = n;
        // Entries past the last kept block are gone, so f.n must not reach beyond it, or
        // dsa_record would follow a null block pointer. Going from two blocks to one with f.n =
        // 600,000 lowers f.n to 524,288.
        if (f.n > static_cast<uint64_t>(n) << FSA_BLOCK_SHIFT) f.n = static_cast<uint64_t>(n) << FSA_BLOCK_SHIFT;
        return 0;
    }
    // Growth is all or nothing: when one allocation fails, the blocks added by this call are freed
    // and the old ones stay usable.
    const uint32_t old = f.nblocks;
    for (uint32_t b = old; b < n; ++b) {
        f.blocks[b] = static_cast<uint16_t *>(dsa_blk_alloc(FSA_BLOCK_ENTRIES * sizeof(uint16_t)));
        if (!f.blocks[b]) {
            for (uint32_t c = old; c < b; ++c) {
                dsa_blk_free(f.blocks[c]);
                f.blocks[c] = nullptr;
            }
            // Put back before the report, because fsa_memory_error prints nblocks as the amount
            // held now.
            f.nblocks = old;
            return fsa_memory_error(s, n - old);
        }
        f.nblocks = b + 1;
    }
    return 0;
}

namespace {

struct fill_job {
    dsa_store *s;
    uint64_t first, last;
};

// The entries of blocks lo .. hi - 1 (counted from first's block) within
// [first, last].
void fill_blocks(int64_t lo, int64_t hi, int32_t, void *arg)
{
    const auto *job = static_cast<const fill_job *>(arg);
    const uint64_t b0 = job->first >> FSA_BLOCK_SHIFT;
    // The first and last blocks may be covered only in part, so the chunk is clamped to the job's
    // range. With first = 500,000, chunk 0..1 fills 500,000 to 524,287 and chunk 1..2 starts at
    // 524,288. Chunks meet at block borders, so separate chunks write separate blocks.
    const uint64_t from = std::max(job->first, (b0 + static_cast<uint64_t>(lo)) << FSA_BLOCK_SHIFT);
    const uint64_t to = std::min(job->last, ((b0 + static_cast<uint64_t>(hi)) << FSA_BLOCK_SHIFT) - 1);
    if (from <= to) fsa_fill_serial(job->s, from, to);
}

// Least number of blocks an index fill spreads over threads.
constexpr uint64_t PARALLEL_BLOCKS_MIN = 4;

}  // namespace

void fsa_fill(dsa_store *s, uint64_t first, uint64_t last)
{
    if (s->n_per_S == 0 || last < first) return;
    // Counts the blocks touched, not the records divided by the block size: 500,000 to 2,000,000
    // touches blocks 0 to 3, so 4, just enough for the parallel path.
    const uint64_t blocks = (last >> FSA_BLOCK_SHIFT) - (first >> FSA_BLOCK_SHIFT) + 1;
    const int32_t threads = static_cast<int32_t>(std::min<uint64_t>(blocks, static_cast<uint64_t>(par_processors())));
    if (blocks < PARALLEL_BLOCKS_MIN || threads < 2) {
        fsa_fill_serial(s, first, last);
        return;
    }
    fill_job job{s, first, last};
    par_for_chunks(static_cast<int64_t>(blocks), 1, threads, fill_blocks, &job);
}

void fsa_fill_serial(dsa_store *s, uint64_t first, uint64_t last)
{
    dsa_fsa &f = s->fsa;
    const uint64_t per = s->n_per_S;
    if (per == 0 || last < first) return;
    uint64_t r = first;
    while (r <= last) {
        uint64_t b = r >> FSA_BLOCK_SHIFT;
        // The blocks must be allocated beforehand with fsa_set_blocks; entries past the last one
        // are left out.
        if (b >= f.nblocks) break;
        uint64_t block_end = ((b + 1) << FSA_BLOCK_SHIFT) - 1;
        uint64_t seg = r / per;
        uint64_t seg_end = (seg + 1) * per - 1;
        // Each pass writes one run of equal entries, ending at the nearest of the range, block and
        // segment ends. With 300,000 records per segment, filling 0 to 599,999 takes three runs: 0
        // to 299,999 for segment 0, then 300,000 to 524,287 and 524,288 to 599,999 for segment 1.
        uint64_t end = std::min({last, block_end, seg_end});
        uint16_t *p = f.blocks[b] + (r & (FSA_BLOCK_ENTRIES - 1));
        std::fill(p, p + (end - r + 1), static_cast<uint16_t>(seg));
        r = end + 1;
    }
}

int fsa_suspend(dsa_store *s)
{
    dsa_fsa &f = s->fsa;
    // Block 0 and the pointer table are kept, so a later resume has a base to grow from.
    if (f.blocks && f.nblocks > 1) {
        for (uint32_t b = 1; b < f.nblocks; ++b) {
            dsa_blk_free(f.blocks[b]);
            f.blocks[b] = nullptr;
        }
        f.nblocks = 1;
    }
    // Zeroing both marks makes the next fsa_update treat the entries as stale and fill them again
    // from record 0.
    f.n = 0;
    f.n_per_S = 0;
    f.on = 0;
    return 0;
}

int fsa_update(dsa_store *s, uint64_t n, int force)
{
    (void)force;
    dsa_fsa &f = s->fsa;
    if (!f.on) {
        if (f.user_off || n > FSA_LIMIT) return 0;
        dsa_fsa_resume(s);
        // Whatever the resume gave, keep the entries in step below.
    } else if (n > FSA_LIMIT) {
        // Too many records is not an error: the index is switched off and cell access goes on by
        // division.
        return fsa_suspend(s);
    }
    if (f.n_per_S == s->n_per_S && f.n == n) return 0;
    uint64_t c = std::max<uint64_t>(n, 1);
    int rc = fsa_set_blocks(s, blocks_for(c));
    if (rc) return rc;
    // With the same records per segment the old entries still hold, so only new ones are filled:
    // growing from 600,000 to 700,000 records writes 600,000 to 699,999, and shrinking writes
    // none. A changed segment size alters the quotients, so everything is refilled.
    if (f.n_per_S == s->n_per_S) {
        if (n > f.n) fsa_fill(s, f.n, c - 1);
    } else {
        fsa_fill(s, 0, c - 1);
    }
    // These marks are moved only after the fill, since dsa_record trusts the entries of all
    // records below f.n.
    f.n_per_S = s->n_per_S;
    f.n = n;
    return 0;
}

int fsa_refresh(dsa_store *s) { return fsa_update(s, s->_No_, 0); }

int dsa_fsa_resume(dsa_store *s)
{
    dsa_fsa &f = s->fsa;
    if (f.on) return 0;
    if (f.user_off || s->_No_ > FSA_LIMIT) return 1;
    fsa_suspend(s);
    // Must be set before fsa_refresh, because fsa_update calls this function again while on is 0.
    f.on = 1;
    if (fsa_refresh(s) != 0) {
        fsa_suspend(s);
        return 1;
    }
    return 0;
}

// Block counts are megabytes (one block is 1 MiB); a multiple of 1,024
// shows as gigabytes.
static std::string blocks_text(uint64_t k)
{
    // 2,048 gives "2g" and 1,536 gives "1536m"; the test for zero keeps 0 as "0m" rather than
    // "0g".
    if (k && k % 1024 == 0) return dsa_fmt("%llu%c", (unsigned long long)(k / 1024), 'g');
    return dsa_fmt("%llu%c", (unsigned long long)k, 'm');
}

int fsa_memory_error(dsa_store *s, uint32_t k)
{
    // A store that is not noisy gets the code without a message. The code is 909 either way, so
    // callers return this call's result directly.
    if (!s->noisy) return 909;
    err_report(909);
    std::string p = "{p 4 4 2}\n"
                    "Korva ran out of room to track where\n"
                    "observations are stored.\n"
                    "Right now, Korva has\n" +
                    blocks_text(s->fsa.nblocks) +
                    "\n"
                    "bytes allocated to track observations.\n"
                    "Korva requested an extra\n" +
                    blocks_text(k) + "\nbytes\n";
    if (k > 1) p += dsa_fmt("(in %u\n", k) + "1m\npieces)\n";
    p += "and the operating system said no.\n"
         "Korva is currently tracking\n" +
         dsa_fmt("%u\n", (unsigned)s->fsa.n) + "observations and was asked to track\n" +
         dsa_fmt("%u.\n", (unsigned)s->_No_) +
         "You are up against the memory limits of\n"
         "this computer.\n"
         "{p_end}\n";
    dsa_err(p.c_str());
    return 909;
}

static std::string utext(uint64_t v) { return dsa_fmt("%llu", (unsigned long long)v); }

int fsa_report(dsa_store *s)
{
    dsa_fsa &f = s->fsa;
    if (!f.on) {
        dsa_txt_plain("fsa suspended ");
        dsa_txt_plain(f.user_off ? "by user\n" : "by system (_N)\n");
        dsa_txt_plain(("fsa: n_per_S=" + utext(f.n_per_S) + " _No_=" + utext(f.n) +
                       dsa_fmt(" block=%u\n", f.nblocks))
                          .c_str());
        return 0;
    }
    dsa_txt_plain("fsa running\n");
    bool updated = false;
    // The second pass exists to check the result of an update made in the first. The result is 0
    // when the table was right, 8 when it was right only after updating, 1 when interrupted, and
    // that of err_report(9) when entries are wrong or the update did not help.
    for (int pass = 0; pass < 2; ++pass) {
        dsa_txt_plain(("dsa: n_per_S=" + utext(s->n_per_S) + " _No_=" + utext(s->_No_) +
                       dsa_fmt(" S=%u\n", s->S))
                          .c_str());
        dsa_txt_plain(dsa_fmt("fsa: n_per_S=%u _No_=%u block=%u\n", (unsigned)f.n_per_S,
                              (unsigned)f.n, f.nblocks)
                          .c_str());
        if (f.n_per_S == s->n_per_S && f.n == s->_No_) {
            dsa_txt_plain("fsa up to date\n");
            dsa_txt_plain(dsa_fmt("checking table [0, %u)...\n", (unsigned)s->_No_).c_str());
            bool bad = false;
            for (uint64_t r = 0; r < s->_No_; ++r) {
                uint16_t e = f.blocks[r >> FSA_BLOCK_SHIFT][r & (FSA_BLOCK_ENTRIES - 1)];
                uint64_t d = r / s->n_per_S;
                if (e != d) {
                    // The scan goes on after a mismatch so that each wrong entry is listed before
                    // the error is returned.
                    bad = true;
                    if (dsa_err_plain(dsa_fmt("%u. segno_f=%u segno_d=%u\n", (unsigned)r,
                                              (unsigned)e, (unsigned)d)
                                          .c_str()))
                        return 1;
                }
                if (interp.break_flag) return 1;
            }
            if (bad) return err_report(9);
            dsa_txt_plain("segno table/block correct\n");
            return updated ? 8 : 0;
        }
        if (pass == 0) {
            dsa_err_plain("table out of sync, updating ...\n");
            fsa_update(s, s->_No_, 1);
            updated = true;
        }
    }
    dsa_err_plain("update unsuccessful\n");
    return err_report(9);
}

// ---- history ------------------------------------------------------------

void dsa_history_add(dsa_store *s, int32_t type, int64_t arg)
{
    dsa_hist_entry &e = s->hist[s->hist_pos];
    // Numbering starts at 1 after a reset and keeps rising when the ring wraps, so it also tells
    // how many events were ever logged. The sizes below are those at the moment of the call, so
    // calling before or after a change decides which ones are recorded.
    e.seq = ++s->hist_seq;
    e.type = type;
    e.arg = arg;
    e.width = s->width;
    e.S = s->S;
    e.No = s->_No_;
    e.lrec = s->lrec;
    s->hist_pos = (s->hist_pos + 1) % DSA_HIST_N;
}

void dsa_history_reset(dsa_store *s)
{
    s->stats = dsa_stats{};
    // The sequence number and the write position must be reset together, since dsa_history_detail
    // derives the oldest entry from both.
    s->hist_seq = 0;
    s->hist_pos = 0;
    for (auto &e : s->hist) e = dsa_hist_entry{};
    // A reset history is not empty: it begins with these two events, numbered 1 and 2.
    dsa_history_add(s, DSA_EV_HIST_ON, 0);
    dsa_history_add(s, DSA_EV_INIT, 0);
}

const char *dsa_history_name(int32_t type)
{
    switch (type) {
    case 1: return "hist_on";
    case 2: return "hist_off";
    case 4: return "init";
    case 5: return "start begins";
    case 6: return "start successful";
    case 7: return "dsa reset noisy";
    case 11: return "drop open";
    case 12: return "drop";
    case 13: return "drop close";
    case 14: return "truncate S";
    case 15: return "Add S up to";
    case 16: return "Add S necs";
    case 17: return "Add S des";
    case 18: return "adj width";
    case 19: return "adj S";
    case 20: return "shutdown";
    default: return nullptr;
    }
}

int dsa_history_print_entry(const dsa_hist_entry *e)
{
    const char *name = dsa_history_name(e->type);
    // A type without a name still prints, with its number: type 3 shows as "other3".
    std::string n = name ? name : dsa_fmt("other%d", e->type);
    std::string line = "    " + dsa_fmt("%lld", (long long)e->seq) + ". " + n + " " +
                       dsa_fmt("%lld", (long long)e->arg) + " (S=" +
                       dsa_fmt("%lld", (long long)e->S) + " _No_=" +
                       dsa_fmt("%lld", (long long)e->No) + " w=" +
                       dsa_fmt("%lld", (long long)e->width) + " l=" +
                       dsa_fmt("%lld", (long long)e->lrec) + ")\n";
    return dsa_txt_plain(line.c_str());
}

int dsa_history_summary(const dsa_stats *st, int set_r)
{
    struct row { const char *label; int64_t a, b; };
    const row rows[] = {
        {"    success repart (wider, longer, total) = ", st->repart_wider_s, st->repart_longer_s},
        {"    fail    repart (wider, longer, total) = ", st->repart_wider_f, st->repart_longer_f},
        {"    success adjS   (incr,  decr,   total) = ", st->adjS_incr_s, st->adjS_decr_s},
        {"    fail    adjS   (incr,  decr,   total) = ", st->adjS_incr_f, st->adjS_decr_f},
    };
    if (set_r) {
        const struct { const char *n; int64_t v; } sc[] = {
            {"repart_wider_s", st->repart_wider_s}, {"repart_longer_s", st->repart_longer_s},
            {"repart_wider_f", st->repart_wider_f}, {"repart_longer_f", st->repart_longer_f},
            {"adjS_incr_s", st->adjS_incr_s},       {"adjS_decr_s", st->adjS_decr_s},
            {"adjS_incr_f", st->adjS_incr_f},       {"adjS_decr_f", st->adjS_decr_f},
        };
        // Stored before anything is printed, so the results are complete even when the output is
        // interrupted.
        for (const auto &x : sc) ret_set_scalar(x.n, static_cast<double>(x.v), -1);
    }
    for (const row &r : rows) {
        std::string t = r.label + dsa_fmt("%lld  %lld  %lld\n", (long long)r.a, (long long)r.b,
                                          (long long)(r.a + r.b));
        if (dsa_txt_plain(t.c_str())) return interp.break_flag;
    }
    return interp.break_flag;
}

int dsa_history_detail(dsa_store *s)
{
    // When the ring is full the oldest entry is the one at the write
    // position; otherwise entries start at 0.
    const bool full = s->hist_seq >= DSA_HIST_N;
    // In a ring of 4 after 6 events the write position is 2, so slots 2, 3, 0, 1 are printed,
    // which are events 3 to 6 in order.
    int start = full ? s->hist_pos : 0;
    int count = full ? DSA_HIST_N : static_cast<int>(s->hist_seq);
    for (int i = 0; i < count; ++i) {
        if (dsa_history_print_entry(&s->hist[(start + i) % DSA_HIST_N])) break;
    }
    return interp.break_flag;
}
