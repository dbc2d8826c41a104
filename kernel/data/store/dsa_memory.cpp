// Memory manager of a running dataset store.  Nothing here ever holds the
// data twice: a width change needs one spare segment, tables grow by steps
// and shrink only when enough entries are free, and surplus segments are
// given back after the wait that the niceness setting chooses.
#include "kernel/data/store/dsa_memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_fsa.h"
#include "kernel/data/store/dsa_support.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/parallel.h"
#include "platform/memory.h"

// Manages the memory of a dataset whose records lie in S equal segments, n_per_S to a segment, at
// a stride of width bytes. Growth runs through dsa_reserve: variable tables first, then a size
// estimate, the blocks of the observation index, and dsa_repartition, which adds segments or
// changes the stride. Shrinking runs through dsa_maybe_downsize or dsa_trim into
// dsa_shrink_segments. Counts and pointers sit in the store, while the byte total of the segments,
// the memory limit and the mirror of the current store's table pointers sit in dsa_sys, so both
// must be updated together. When a reserve has moved records, and after downsizing or a new memory
// limit, dsa_fsa_follow brings the index back in line.
static constexpr uint64_t GIB = 1ull << 30;

// ---- allocation -----------------------------------------------------------

void *dsa_alloc(dsa_store *s, uint64_t bytes, int check_limit)
{
    // The limit is tested only in a running store and only when memory_max is nonzero, since zero
    // means no limit.
    if (check_limit && s->state == DSA_RUNNING && dsa_sys.memory_max) {
        uint64_t total;
        // A sum past 64 bits counts as over the limit; without the overflow test it would wrap to
        // a small total and pass.
        if (__builtin_add_overflow(bytes, dsa_memory_in_use(), &total) ||
            dsa_sys.memory_max < total) {
            dsa_msg_over_max_memory(s, bytes);
            return nullptr;
        }
    }
    void *p = dsa_blk_alloc(bytes);
    if (!p) {
        if (s->state == DSA_CREATED)
            dsa_msg_init_failed(s, bytes);
        else
            dsa_msg_os_refused(s, bytes);
    }
    return p;
}

// Tries for wanted entries and settles for fewer, down to least. The caller must take the real
// length from out_length, which is 0 on failure.
void *dsa_alloc_table(dsa_store *s, uint64_t *out_length, uint64_t element_size,
                      uint64_t least, uint64_t wanted)
{
    uint64_t extra = wanted > least ? wanted - least : 0;
    // The surplus is halved after each refusal. With least 100 and wanted 164 the attempts are
    // 164, 132, 116, 108, 104, 102 and 101 entries, all silent, and then 100 through dsa_alloc.
    while (extra > 0) {
        void *p = dsa_blk_alloc(element_size * (least + extra));
        if (p) {
            *out_length = least + extra;
            return p;
        }
        extra /= 2;
    }
    // The last attempt reports its failure.
    void *p = dsa_alloc(s, element_size * least, 0);
    *out_length = p ? least : 0;
    return p;
}

// ---- table growth -------------------------------------------------------

// Resizes one table of n used entries.  limit is the largest entry count,
// over_code the code when add would pass it.
static int grow_table(dsa_store *s, void **ptr, uint32_t *na, uint64_t elsize, uint64_t n,
                      int64_t add, const dsa_growth &g, uint64_t limit, int over_code)
{
    uint64_t least, wanted;
    // The count before add is kept because n is raised below, and only entries that already exist
    // may be copied.
    const uint64_t used = n;
    // A table that does not exist yet is created at its initial size, whatever add says.
    if (*ptr == nullptr) {
        least = g.min;
        wanted = g.init;
    } else if (add <= 0) {
        // Shrinking waits until decr_threshold entries are free, so small changes do not cause
        // copying. With n 100, incr_amt 50 and a threshold of 200, a table of 250 stays, while one
        // of 400 is cut to 150.
        if (*na < n || *na - n < g.decr_threshold) return 0;
        least = n;
        wanted = std::min(n + g.incr_amt, limit);
    } else {
        n += static_cast<uint64_t>(add);
        if (n > limit) {
            if (s->noisy) err_report(over_code);
            return over_code;
        }
        if (*na >= n) return 0;
        least = n;
        wanted = std::min(n + g.incr_amt, limit);
    }
    // Reached with equal sizes only when shrinking, where a copy into a table of the same length
    // would gain nothing.
    if (wanted == *na && *ptr) return 0;
    uint64_t len = 0;
    void *p = dsa_alloc_table(s, &len, elsize, least, wanted);
    if (!p) return 909;
    if (*ptr) {
        // Entries beyond the copied ones are not set here; whoever adds the variables or segments
        // fills them.
        std::memcpy(p, *ptr, elsize * std::min<uint64_t>(used, len));
        dsa_blk_free(*ptr);
    }
    *ptr = p;
    *na = static_cast<uint32_t>(len);
    return 0;
}

// The growers of single tables pass a void pointer copy to grow_table and store it back
// afterwards. On failure the copy is unchanged, so storing it back does no harm.
int dsa_grow_off(dsa_store *s, int64_t add)
{
    void *p = s->off;
    int rc = grow_table(s, &p, &s->off_na, 4, s->K, add, s->vartab, s->vartab.max, 900);
    s->off = static_cast<uint32_t *>(p);
    return rc;
}

int dsa_grow_typ(dsa_store *s, int64_t add)
{
    void *p = s->typ;
    int rc = grow_table(s, &p, &s->typ_na, 2, s->K, add, s->vartab, s->vartab.max, 900);
    s->typ = static_cast<storage_type *>(p);
    // The mirror must follow at once, since grow_table has freed the block it pointed to. A store
    // that is not current leaves the mirror alone.
    if (s->current) dsa_sys.mirror.typ = s->typ;
    return rc;
}

// This table holds one entry more than there are variables, hence K + 1 used entries and a limit
// one higher.
int dsa_grow_srt(dsa_store *s, int64_t add)
{
    void *p = s->srt;
    int rc = grow_table(s, &p, &s->srt_na, 4, uint64_t(s->K) + 1, add, s->vartab,
                        s->vartab.max + 1, 900);
    s->srt = static_cast<int32_t *>(p);
    if (s->current) dsa_sys.mirror.srt = s->srt;
    return rc;
}

// Serves the name, format and label tables, whose entry size is kept in the slots themselves.
// mirror_pointer may be null when there is no mirror field to refresh.
int dsa_grow_slots(dsa_store *s, dsa_slots *t, int64_t add, char **mirror_pointer)
{
    void *p = t->data;
    int rc = grow_table(s, &p, &t->na, t->size, s->K, add, s->vartab, s->vartab.max, 900);
    t->data = static_cast<char *>(p);
    if (s->current && mirror_pointer) *mirror_pointer = t->data;
    return rc;
}

// Counts segments rather than variables, so it has its own growth settings and its own code, 9203,
// when the limit is passed.
int dsa_grow_segtab(dsa_store *s, int64_t add)
{
    void *p = s->seg;
    int rc = grow_table(s, &p, &s->seg_na, sizeof(char *), s->S, add, s->segtab, s->segtab.max,
                        9203);
    s->seg = static_cast<char **>(p);
    return rc;
}

// Makes room for add more variables in all six tables, skipping those already long enough. If one
// fails, the earlier ones stay larger; that is consistent, because each table carries its own
// length.
static int grow_var_tables(dsa_store *s, int64_t add)
{
    int rc;
    dsa_mirror &m = dsa_sys.mirror;
    const uint64_t k = uint64_t(s->K) + add;
    if (s->off_na < k && (rc = dsa_grow_off(s, add))) return rc;
    if (s->typ_na < k && (rc = dsa_grow_typ(s, add))) return rc;
    if (s->nam.na < k && (rc = dsa_grow_slots(s, &s->nam, add, &m.nam))) return rc;
    if (s->fmt.na < k && (rc = dsa_grow_slots(s, &s->fmt, add, &m.fmt))) return rc;
    if (s->lbl.na < k && (rc = dsa_grow_slots(s, &s->lbl, add, &m.lbl))) return rc;
    if (s->srt_na < k + 1 && (rc = dsa_grow_srt(s, add))) return rc;
    return 0;
}

// ---- reserve and repartition ----------------------------------------------

int dsa_check_growth(dsa_store *s, uint64_t lrec, uint64_t records, uint64_t vars)
{
    if (uint64_t(s->S) * s->n_per_S >= records && s->width >= lrec) return 0;
    // A variable takes at least one byte, so the record is counted as no shorter than the number
    // of variables.
    const uint64_t L = std::max<uint64_t>({lrec, vars, 1});
    const uint64_t R = std::max<uint64_t>(records, 1);
    uint64_t prod;
    // A size past 64 bits is refused by the repartition with its own words.
    if (__builtin_mul_overflow(L, R, &prod)) return 0;
    uint64_t per = s->segment_size / L;
    if (per == 0) per = 1;
    // Rounded up to whole segments. With segments of 1000 bytes and records of 30, a segment holds
    // 33, so 100 records need (100 + 32) / 33 = 4 segments; a store that has 3 is charged for 1000
    // more bytes.
    const unsigned __int128 segs = (R + per - 1) / per;
    unsigned __int128 add = segs > s->S ? (segs - s->S) * s->segment_size : 0;
    // The observation index takes two bytes a record while it is kept.
    if (s->fsa.on && R <= FSA_LIMIT) {
        const uint64_t blocks = (R + FSA_BLOCK_ENTRIES - 1) >> FSA_BLOCK_SHIFT;
        // Only blocks beyond those already held are charged.
        if (blocks > s->fsa.nblocks) add += (unsigned __int128)(blocks - s->fsa.nblocks) * FSA_BLOCK_ENTRIES * 2;
    }
    if (add == 0) return 0;
    // A sum too large for 64 bits is pinned to the maximum, so that the tests below refuse it
    // instead of seeing a truncated small number.
    const uint64_t bytes = add > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(add);
    if (dsa_sys.memory_max && s->state == DSA_RUNNING) {
        uint64_t total;
        if (__builtin_add_overflow(bytes, dsa_memory_in_use(), &total) || dsa_sys.memory_max < total)
            return dsa_msg_over_max_memory(s, bytes);
    }
    unsigned long long avail = 0;
    // When the platform cannot tell how much is available, this test is passed over and the
    // allocation itself decides.
    if (plat_memory_available(&avail) && bytes > avail) return dsa_msg_os_refused(s, bytes);
    return 0;
}

// Makes room for more variables, bytes per record and records; it does not change K, lrec or the
// record count, which remain the caller's to update. With nothing to add it becomes a chance to
// downsize.
int dsa_reserve(dsa_store *s, int64_t add_vars, int64_t add_lrec, int64_t add_records)
{
    // Variables and width go together: if either is not positive, both are dropped and only the
    // records count.
    if (add_vars <= 0 || add_lrec <= 0) add_vars = add_lrec = 0;
    if (add_vars > 0) {
        if (uint64_t(s->K) + add_vars > s->K_max) {
            if (s->noisy) err_report(900);
            return 900;
        }
        // The tables come first and are not cut back if a later step refuses; the spare entries
        // simply serve the next request.
        int rc = grow_var_tables(s, add_vars);
        if (rc) return rc;
    }
    if (add_vars == 0 && add_lrec == 0 && add_records <= 0) return dsa_maybe_downsize(s);

    const uint64_t new_lrec = s->lrec + static_cast<uint64_t>(add_lrec);
    if (new_lrec > s->width_max) {
        err_report(902);
        return 902;
    }
    uint64_t add_r = add_records > 0 ? static_cast<uint64_t>(add_records) : 0;
    uint64_t new_n;
    // The overflow test must come first, as a wrapped sum could fall below _N_max.
    if (__builtin_add_overflow(s->_No_, add_r, &new_n) || new_n > s->_N_max) {
        if (s->noisy) err_report(901);
        return 901;
    }
    if (int rc = dsa_check_growth(s, new_lrec, new_n, uint64_t(s->K) + add_vars)) return rc;
    dsa_fsa &f = s->fsa;
    // Remembered so that index blocks added for this request can be returned if the records find
    // no room.
    const uint32_t blocks_before = f.nblocks;
    // Past FSA_LIMIT records the index is not kept, so it is suspended before the data grow.
    if (f.on && new_n > FSA_LIMIT) {
        fsa_suspend(s);
    } else if ((f.on || !f.user_off) && new_n <= FSA_LIMIT && f.blocks) {
        // At least one record is assumed, so an empty store still asks for one block.
        uint64_t c = std::max<uint64_t>(new_n, 1);
        uint32_t nb = static_cast<uint32_t>((c + FSA_BLOCK_ENTRIES - 1) >> FSA_BLOCK_SHIFT);
        if (nb > f.nblocks) {
            int rc = fsa_set_blocks(s, nb);
            if (rc) return rc;
        }
    }
    // Enough slots and a wide enough stride mean no record has to move.
    if (uint64_t(s->S) * s->n_per_S >= new_n && s->width >= new_lrec) return 0;
    int rc = dsa_repartition(s, static_cast<int64_t>(new_lrec), new_n, uint64_t(s->K) + add_vars);
    if (rc) {
        // The store stays as it was, and so does its index: the blocks
        // grown for the records that did not come are given back.
        if (f.nblocks > blocks_before) fsa_set_blocks(s, blocks_before);
        return rc;
    }
    return dsa_fsa_follow(s, 3);
}

// Finds room for R records of L bytes in steps of rising cost: the segments strictly needed, then
// extra segments for comfort, and last a new stride, which copies the records.
int dsa_repartition(dsa_store *s, int64_t L_in, uint64_t R, uint64_t V)
{
    if (R > s->_N_max) {
        err_report(901);
        return 901;
    }
    if (L_in < 0 || static_cast<uint64_t>(L_in) > s->width_max) {
        err_report(902);
        return 902;
    }
    uint64_t L = std::max<uint64_t>({static_cast<uint64_t>(L_in), V, 1});
    R = std::max<uint64_t>(R, 1);
    // Compares lrec and not the stride, so a request for longer records goes on to the width step
    // even when segments suffice; there, a width equal to the present one costs nothing.
    auto fits = [&] { return s->lrec >= L && uint64_t(s->S) * s->n_per_S >= R; };
    if (fits()) return 0;
    uint64_t prod;
    if (__builtin_mul_overflow(L, R, &prod)) {
        if (s->noisy) {
            err_report(909);
            dsa_err("{p 4 4 2}\n"
                    "...and for good reason.  You have attempted something\n"
                    "that requires more bytes of memory than this\n"
                    "64-bit\n"
                    "computer can even count, much less allocate.\n"
                    "{p_end}\n");
        }
        return 909;
    }
    dsa_history_add(s, DSA_EV_ADD_S_NECS, 0);
    uint64_t per = s->segment_size / L;
    if (per == 0) per = 1;
    // per is the most records a segment can hold at the narrowest allowed stride, so this count is
    // the minimum. It exceeds S here, which means the call can only add segments.
    if (uint64_t(s->S) * per < R) {
        int rc = dsa_set_segment_count(s, static_cast<int64_t>((R + per - 1) / per));
        if (rc) return rc;
    }
    if (fits()) return 0;
    // Extra segments are optional and their refusal is no error. If they give enough slots at the
    // present stride, no record has to be copied.
    if (dsa_add_segments_desired(s, L, R) && fits()) return 0;
    // Zero means that even the narrowest stride does not fit into the segments now held.
    uint64_t w = dsa_choose_width(s, L, R, s->S);
    if (w) return dsa_adjust_width(s, w);
    if (!s->noisy) return 909;
    dsa_err("system error\n");
    dsa_err("{p 4 4 2}\n"
            "One part of Korva's memory manager thought there was\n"
            "enough memory to store your data, and the part that does\n"
            "the work disagreed.  This is a system failure, but not a\n"
            "serious one.  Please report it to Korva's makers.\n"
            "{p_end}\n");
    return 9255;
}

// Adds segments beyond the bare need so that the next records do not trigger another growth.
// Returns how many were added, 0 both when none were wanted and when none could be had.
uint64_t dsa_add_segments_desired(dsa_store *s, uint64_t L, uint64_t R)
{
    dsa_history_add(s, DSA_EV_ADD_S_DES, 0);
    const long double e = std::max<uint64_t>(L, 1), d = std::max<uint64_t>(R, 1);
    const long double seg = static_cast<long double>(s->segment_size);
    // up_trigger is the percentage of fill at which growth starts. At 95, 1000 records need 50
    // free slots, so nothing happens while the segments can hold 1050.
    long double slack = (100.0L - s->up_trigger) / 100.0L * d;
    if (static_cast<long double>(s->S) * std::floor(seg / e) >= slack + d) return 0;
    // up_target is the fill aimed for after growing. With 10000 records of 100 bytes, segments of
    // 100000 bytes and a target of 50, this gives 1000000 / 50000 = 20 segments, twice the bare
    // need.
    long double uu = std::ceil(e * d / (s->up_target / 100.0L * seg));
    uint64_t u = uu > 1e18L ? UINT64_MAX : static_cast<uint64_t>(uu);
    if (s->memory_max_S) u = std::min<uint64_t>(u, static_cast<uint64_t>(s->memory_max_S));
    u = std::min<uint64_t>(u, s->segtab.max);
    const uint64_t two63 = 1ull << 63;
    // Keeps the bytes of all segments together within 2 to the 63rd.
    if (static_cast<long double>(u) * seg > static_cast<long double>(two63))
        u = two63 / s->segment_size;
    if (s->S < u) return dsa_add_segments_up_to(s, u);
    return 0;
}

// Picks a stride for records of a bytes so that b of them fit into c segments, leaving spare width
// for later variables if there is room. Returns 0 when even a is too wide.
uint64_t dsa_choose_width(dsa_store *s, uint64_t a, uint64_t b, uint64_t c)
{
    const uint64_t d = s->segment_size;
    a = std::max<uint64_t>(a, 1);
    const uint64_t e = std::max<uint64_t>(b, 1);
    auto holds = [&](uint64_t w) {
        // The division rounds down because a record does not cross a segment border; the product
        // is taken in 128 bits so it cannot wrap.
        unsigned __int128 cap = static_cast<unsigned __int128>(c) * (d / w);
        return cap >= e;
    };
    if (!holds(a)) return 0;
    if (s->width_max < a) return a;
    uint64_t limit = std::min(s->width_max, a + s->free_big);
    // The bytes available per record if segments had no unused tail, and so an upper bound for the
    // search.
    unsigned __int128 t = static_cast<unsigned __int128>(c) * d / e;
    if (t <= s->width_max) limit = std::min<uint64_t>(limit, static_cast<uint64_t>(t));
    if (limit < a) return a;
    // The bound may fail because of the tails. With c 2, d 1000 and 31 records it is 64, but 1000
    // / 64 gives 15 a segment, only 30 slots; 62 is the first to hold, with 16 a segment.
    for (uint64_t w = limit; w >= a && w > 0; --w) {
        // Halfway between need and maximum shares the room between wider records and more records.
        // For a = 20 and w = 62 it is 41, which still fits, since a narrower stride holds at least
        // as many records.
        if (holds(w)) return (a + w) / 2;
    }
    return a;
}

// In-place change of the record stride.  Records are copied in an order in
// which a segment is handed over as the buffer only after every record it
// held has been read, so no record is overwritten before it is copied.
int dsa_adjust_width(dsa_store *s, uint64_t n)
{
    // The tests that follow run before anything is touched, so a refusal leaves the store as it
    // was.
    dsa_history_add(s, DSA_EV_ADJ_WIDTH, static_cast<int64_t>(n));
    if (n == s->width) return 0;
    if (s->busy) return err_report(9602);
    // The new stride must cover the record in use, and the segments now held must have a slot for
    // every record; the moves below rely on both.
    if (n == 0 || n < s->lrec || uint64_t(s->S) * (s->segment_size / n) < s->_No_)
        return err_report(9625);
    if (n > s->width && n > s->width_max) return err_report(9611);

    bool temp_spare = false;
    // One segment beyond the data is needed as the first buffer. A store that preallocates keeps
    // it afterwards; otherwise it is given back at the end.
    if (!s->spare) {
        s->spare = static_cast<char *>(dsa_blk_alloc(s->segment_size));
        if (!s->spare) return dsa_msg_os_refused(s, s->segment_size);
        dsa_sys.seg_bytes += s->segment_size;
        temp_spare = !s->preallocate;
    }
    s->busy = 1;

    const uint64_t oldW = s->width, oldP = s->n_per_S, newP = s->segment_size / n;
    const uint64_t No = s->_No_, lrec = s->lrec;
    // The segment table is rewritten during the move, so source addresses must come from a copy of
    // the old pointers.
    std::vector<char *> old(s->seg, s->seg + s->S);
    auto old_at = [&](uint64_t r) { return old[r / oldP] + (r % oldP) * oldW; };
    char *buf = s->spare;

    // A narrower stride packs at least as many records into a segment, so working upward is right:
    // by the time new segment j is full, everything in old segment j has been read and it can
    // become the buffer.
    if (n < oldW) {
        uint64_t j = 0, filled = 0;
        for (uint64_t r = 0; r < No; ++r) {
            // Only lrec bytes are carried over; the unused rest of the stride is not.
            std::memcpy(buf + filled * n, old_at(r), lrec);
            if (++filled == newP) {
                s->seg[j] = buf;
                buf = old[j];
                ++j;
                filled = 0;
            }
        }
        // The last segment is usually only part full and still has to be put in place. Segments
        // after it keep their blocks and hold no records.
        if (filled) {
            s->seg[j] = buf;
            buf = old[j];
        }
        s->spare = buf;
        s->stats.repart_longer_s++;
    } else {
        // Without records or bytes there is nothing to move, and only the stride and the records
        // per segment change.
        if (No && lrec) {
            const uint64_t slots = uint64_t(s->S) * newP;
            // The free slots are gathered at the front for now. With 2 segments going from 4 to 3
            // records each and 5 records, there are 6 slots and off0 is 1, so record 4 goes to
            // slot 5 and record 0 to slot 1.
            const uint64_t off0 = slots - No;
            // Phase 1: from the last record down, into slots counted from
            // the end of the last segment.
            uint64_t j = s->S - 1;
            bool pending = false;
            for (uint64_t r = No; r-- > 0;) {
                uint64_t q = off0 + r;
                uint64_t seg = q / newP;
                if (seg != j) {
                    // The buffer for segment j is complete.
                    s->seg[j] = buf;
                    // Old segment j held no record below j * oldP, and those from there up have
                    // been read, because newP is not larger than oldP. Working upward would
                    // overwrite records still to be copied.
                    buf = old[j];
                    j = seg;
                }
                std::memcpy(buf + (q % newP) * n, old_at(r), lrec);
                pending = true;
            }
            if (pending) {
                s->seg[j] = buf;
                buf = old[j];
            }
            s->spare = buf;
            // Phase 2: move the packed block down so that record 0 starts
            // segment 0; destinations lie below their sources.
            if (off0) {
                uint64_t r = 0;
                while (r < No) {
                    uint64_t q = off0 + r;
                    // A run ends where the source segment, the target segment or the data end. In
                    // the example above the runs are records 0 and 1, then 2, then 3 and 4.
                    uint64_t run = std::min({newP - q % newP, newP - r % newP, No - r});
                    char *src = s->seg[q / newP] + (q % newP) * n;
                    char *dst = s->seg[r / newP] + (r % newP) * n;
                    // Source and target can overlap inside one segment, which memcpy does not
                    // allow.
                    std::memmove(dst, src, run * n);
                    r += run;
                }
            }
        }
        s->stats.repart_wider_s++;
    }
    s->n_per_S = newP;
    s->width = n;
    if (temp_spare) {
        // The block freed is the one left over after the exchanges, which need not be the one
        // allocated above.
        dsa_blk_free(s->spare);
        s->spare = nullptr;
        dsa_sys.seg_bytes -= s->segment_size;
    }
    s->busy = 0;
    return 0;
}

// ---- segment counts -------------------------------------------------------

namespace {

// Segments obtained at once on several threads: the first touch of a
// fresh segment (its block header) costs a page fault that clears a huge
// page, which many threads do side by side.
struct fresh_segments {
    // One slot for each new segment, null until filled. Threads write to different slots, so they
    // need no lock.
    char **blocks;
    uint64_t bytes;
};

void alloc_segments(int64_t lo, int64_t hi, int32_t, void *arg)
{
    auto *job = static_cast<fresh_segments *>(arg);
    for (int64_t k = lo; k < hi; ++k) job->blocks[k] = static_cast<char *>(dsa_blk_alloc(job->bytes));
}

// Least number of new segments for which they are obtained in parallel.
constexpr uint64_t PARALLEL_SEGMENTS_MIN = 4;

// Adds segments up to n at once on several threads when memory is that of
// the system, no limit can be met on the way and every allocation
// succeeds: 0. -1 when that does not apply (nothing changed: the segments
// are then obtained one by one, with the messages of a refusal), or the
// code of a segment table that could not grow (its message printed).
int add_segments_parallel(dsa_store *s, uint64_t n)
{
    const uint64_t add = n - s->S;
    if (add < PARALLEL_SEGMENTS_MIN || par_processors() < 2 || mem.source != nullptr) return -1;
    // The whole batch is tested against the limit in advance, because the workers call
    // dsa_blk_alloc directly and bypass the test in dsa_alloc.
    if (dsa_sys.memory_max && s->state == DSA_RUNNING) {
        uint64_t total;
        if (__builtin_mul_overflow(add, s->segment_size, &total) ||
            __builtin_add_overflow(total, dsa_memory_in_use(), &total) || dsa_sys.memory_max < total)
            return -1;
    }
    // The table is grown for the full batch before any block is requested, so the blocks can be
    // entered later without a step that might fail.
    if (int rc = dsa_grow_segtab(s, static_cast<int64_t>(add))) return rc;
    std::vector<char *> blocks(add, nullptr);
    fresh_segments job{blocks.data(), s->segment_size};
    const int32_t threads = static_cast<int32_t>(std::min<uint64_t>(add, static_cast<uint64_t>(par_processors())));
    par_for_chunks(static_cast<int64_t>(add), 1, threads, alloc_segments, &job);
    bool all = true;
    for (char *b : blocks) all = all && b != nullptr;
    if (!all) {
        // A partial batch is released in full, so the one-by-one path starts from an unchanged
        // segment count.
        for (char *b : blocks)
            if (b) dsa_blk_free(b);
        return -1;
    }
    for (char *b : blocks) {
        s->seg[s->S++] = b;
        dsa_sys.seg_bytes += s->segment_size;
    }
    return 0;
}

}  // namespace

// Brings the store to n segments or leaves it at the count it had; a partial gain is not kept.
int dsa_add_segments(dsa_store *s, uint64_t n)
{
    // A request for more room cancels a downsizing that was waiting for its time.
    s->down_pending = 0;
    if (n > s->segtab.max) {
        s->stats.adjS_incr_f++;
        return dsa_msg_too_many_segments(s);
    }
    if (n > s->S) {
        const int prc = add_segments_parallel(s, n);
        if (prc == 0) {
            s->stats.adjS_incr_s++;
            return 0;
        }
        if (prc > 0) {
            s->stats.adjS_incr_f++;
            return prc;
        }
    }
    const uint32_t S0 = s->S;
    int rc = 0;
    while (s->S < n) {
        if ((rc = dsa_grow_segtab(s, 1))) break;
        char *p = static_cast<char *>(dsa_alloc(s, s->segment_size, 1));
        if (!p) {
            rc = 909;
            break;
        }
        s->seg[s->S++] = p;
        dsa_sys.seg_bytes += s->segment_size;
    }
    if (rc) {
        // Segments obtained by this call are returned from the end, along with their bytes in the
        // total.
        while (s->S > S0) {
            dsa_blk_free(s->seg[--s->S]);
            dsa_sys.seg_bytes -= s->segment_size;
        }
        s->stats.adjS_incr_f++;
        return rc;
    }
    s->stats.adjS_incr_s++;
    return 0;
}

// Unlike dsa_add_segments, this keeps whatever it gets and prints nothing: it stops at the first
// refusal and returns the number added.
uint64_t dsa_add_segments_up_to(dsa_store *s, uint64_t n)
{
    dsa_history_add(s, DSA_EV_ADD_S_UP_TO, static_cast<int64_t>(n));
    int was = dsa_set_noisy(s, 0);
    const uint64_t target = std::min<uint64_t>(s->segtab.max, n);
    uint64_t added = 0;
    while (s->S < target) {
        // dsa_alloc tests the limit only in a running store; this test on the segment bytes holds
        // in the other states too.
        if (dsa_sys.memory_max && dsa_sys.memory_max < s->segment_size + dsa_sys.seg_bytes) break;
        if (dsa_grow_segtab(s, 1)) break;
        char *p = static_cast<char *>(dsa_alloc(s, s->segment_size, 1));
        if (!p) break;
        s->seg[s->S++] = p;
        dsa_sys.seg_bytes += s->segment_size;
        ++added;
    }
    dsa_set_noisy(s, was);
    return added;
}

// Frees segments from the end without looking at the records. The caller must have made sure that
// they all lie in the first n segments.
void dsa_truncate_segments(dsa_store *s, uint64_t n)
{
    dsa_history_add(s, DSA_EV_TRUNCATE_S, static_cast<int64_t>(n));
    if (n >= s->S) return;
    s->stats.adjS_decr_s++;
    while (s->S > n) {
        dsa_blk_free(s->seg[--s->S]);
        s->seg[s->S] = nullptr;
        dsa_sys.seg_bytes -= s->segment_size;
    }
    int was = dsa_set_noisy(s, 0);
    // Adding zero lets the segment table shrink if enough entries are free. It is done quietly,
    // since a failure just leaves a longer table.
    dsa_grow_segtab(s, 0);
    dsa_set_noisy(s, was);
}

// Sends the request to growth or truncation. Returns 9613 for a count of zero or less and 9614
// when the records would not fit at the present stride.
int dsa_set_segment_count(dsa_store *s, int64_t n)
{
    dsa_history_add(s, DSA_EV_ADJ_S, n);
    if (n == static_cast<int64_t>(s->S)) return 0;
    if (n > static_cast<int64_t>(s->S)) return dsa_add_segments(s, static_cast<uint64_t>(n));
    if (n <= 0) return 9613;
    if (static_cast<uint64_t>(n) * s->n_per_S < s->_No_) return 9614;
    dsa_truncate_segments(s, static_cast<uint64_t>(n));
    return 0;
}

// ---- downsizing -----------------------------------------------------------

uint64_t dsa_desired_segments(dsa_store *s)
{
    // dn_target is the fill aimed for after shrinking. At 80, 800 records are counted as 1000;
    // with 400 to a segment that gives (1000 + 399) / 400 = 3 segments.
    long double f = std::floor(std::max<uint64_t>(s->_No_, 1) / (s->dn_target / 100.0L) + 0.5L);
    uint64_t fr = f > static_cast<long double>(s->_N_max) ? s->_N_max : static_cast<uint64_t>(f);
    // Uses the record length and not the present stride, so the answer may call for a narrower
    // stride before the segments can go.
    uint64_t per = s->segment_size / std::max<uint64_t>(s->lrec, 1);
    if (per == 0) per = 1;
    uint64_t g = (fr + per - 1) / per;
    if (s->memory_max_S) g = std::min<uint64_t>(g, static_cast<uint64_t>(s->memory_max_S));
    g = std::max<uint64_t>(g, static_cast<uint64_t>(s->memory_min_S));
    g = std::min<uint64_t>(g, s->segtab.max);
    g = std::min<uint64_t>(g, s->S);
    return g;
}

int dsa_shrink_segments(dsa_store *s)
{
    if (s->S == 1 || static_cast<int64_t>(s->S) == s->memory_min_S) return 0;
    int was = dsa_set_noisy(s, 0);
    int rc = 0;
    uint64_t d = dsa_desired_segments(s);
    if (d < std::max<uint64_t>(static_cast<uint64_t>(s->memory_min_S), s->S)) {
        // The records must be packed into the first d segments before the rest are freed.
        // Truncating first would discard records that still lie in the tail.
        if (d * s->n_per_S < std::max<uint64_t>(s->_No_, 1)) {
            uint64_t w = dsa_choose_width(s, s->lrec, s->_No_, d);
            if (w == 0) {
                dsa_set_noisy(s, was);
                err_report(9627);
                return 9627;
            }
            rc = dsa_adjust_width(s, w);
            if (rc) {
                dsa_set_noisy(s, was);
                return rc;
            }
        }
        dsa_truncate_segments(s, d);
    }
    dsa_mirror &m = dsa_sys.mirror;
    // The variable tables are cut back as well, each only if enough of it is free. The chain stops
    // at the first failure, and the failure is dropped, because the tables still hold their data
    // at the old length.
    if (!(rc = dsa_grow_off(s, 0)) && !(rc = dsa_grow_typ(s, 0)) &&
        !(rc = dsa_grow_slots(s, &s->nam, 0, &m.nam)) &&
        !(rc = dsa_grow_slots(s, &s->fmt, 0, &m.fmt)) &&
        !(rc = dsa_grow_slots(s, &s->lbl, 0, &m.lbl)))
        rc = dsa_grow_srt(s, 0);
    dsa_set_noisy(s, was);
    (void)rc;
    return 0;
}

// No timer runs here: the first call that finds a surplus starts the clock, and a later call does
// the shrinking once waitsecs have passed. A waitsecs of 0 shrinks at once.
int dsa_maybe_downsize(dsa_store *s)
{
    // If the surplus has vanished in the meantime the wait is cancelled, and a new surplus starts
    // from the beginning.
    if (dsa_desired_segments(s) >= s->S) {
        s->down_pending = 0;
        return 0;
    }
    if (s->waitsecs != 0) {
        int32_t now = dsa_clock_ms();
        if (!s->down_pending) {
            s->down_pending = 1;
            s->down_clock = now;
            return 0;
        }
        double passed = static_cast<uint32_t>(now - s->down_clock) / 1000.0;
        if (passed < s->waitsecs) return 0;
    }
    int rc = dsa_shrink_segments(s);
    s->down_pending = 0;
    int rc2 = dsa_fsa_follow(s, 5);
    return rc ? rc : rc2;
}

// Shrinks at once, without the wait that dsa_maybe_downsize keeps.
int dsa_trim(dsa_store *s)
{
    s->down_pending = 0;
    int rc = dsa_shrink_segments(s);
    int rc2 = dsa_fsa_follow(s, 4);
    return rc ? rc : rc2;
}

// ---- the observation index after a change ---------------------------------

int dsa_fsa_follow(dsa_store *s, int subcode)
{
    // An index that cannot follow is suspended quietly; the accessors then
    // divide, and the index resumes by itself once it can be rebuilt.
    int was = s->noisy;
    s->noisy = 0;
    // Rebuilding may need memory, and messages about it would puzzle a user whose own request
    // succeeded, so they are switched off around the call.
    int rc = fsa_refresh(s);
    s->noisy = static_cast<uint8_t>(was);
    // The subcode names the caller: 1 and 2 the memory limits, 3 reserve, 4 trim, 5 downsizing. As
    // dsa_fatal_report returns 0, an index that is lost does not make the request fail.
    if (rc) return dsa_fatal_report(s, subcode);
    return 0;
}

// Losing the observation index used to leave the store in a state that
// would crash later.  The index is only a speed-up: suspend it (by the
// system, so that it comes back when memory allows) and carry on.
int dsa_fatal_report(dsa_store *s, int subcode)
{
    (void)subcode;
    fsa_suspend(s);
    return 0;
}

// ---- memory settings --------------------------------------------------------

static bool has_data(dsa_store *s) { return s->_No_ != 0 || s->lrec != 0; }

// Allowed only without data, which is why segments may be truncated here with no regard to
// records. Zero removes the minimum and leaves a single segment.
int dsa_set_memory_min(dsa_store *s, uint64_t bytes)
{
    if (has_data(s)) {
        if (s->noisy) err_report(4);
        return 4;
    }
    int64_t mn = 1, mx = 0;
    int rc = dsa_check_segment_size(s, &mn, &mx, bytes, dsa_sys.memory_max, s->segment_size);
    if (rc) return rc;
    if (bytes == 0) {
        s->memory_min = 0;
        s->memory_min_S = 1;
        dsa_truncate_segments(s, 1);
    } else {
        // The new values are stored before the segments are obtained, so the old ones are kept to
        // be put back if that fails.
        const uint64_t old_min = s->memory_min;
        const int32_t old_S = s->memory_min_S;
        s->memory_min = bytes;
        s->memory_min_S = static_cast<int32_t>(mn);
        if (static_cast<uint64_t>(mn) < s->S) {
            dsa_truncate_segments(s, static_cast<uint64_t>(mn));
        } else if (static_cast<uint64_t>(mn) > s->S) {
            rc = dsa_add_segments(s, static_cast<uint64_t>(mn));
            if (rc) {
                if (s->noisy) dsa_err("{bf:min_memory} not reset\n");
                s->memory_min = old_min;
                s->memory_min_S = old_S;
                return rc;
            }
        }
        dsa_history_add(s, DSA_EV_MEMORY_MIN, static_cast<int64_t>(bytes));
    }
    return dsa_fsa_follow(s, 1);
}

// Also allowed only without data. Lowering the limit frees segments above it at once; raising it
// obtains none, because truncating to a count not below S does nothing.
int dsa_set_memory_max(dsa_store *s, uint64_t bytes)
{
    if (has_data(s)) {
        if (s->noisy) err_report(4);
        return 4;
    }
    int64_t mn = 1, mx = 0;
    int rc = dsa_check_segment_size(s, &mn, &mx, s->memory_min, bytes, s->segment_size);
    if (rc) return rc;
    dsa_sys.memory_max = 0;
    s->memory_max_S = 0;
    if (bytes == 0) {
        // With the limit removed, the empty store falls back to its minimum number of segments.
        dsa_truncate_segments(s, static_cast<uint64_t>(s->memory_min_S));
    } else {
        // At least one segment is kept even if the limit works out to none.
        dsa_truncate_segments(s, static_cast<uint64_t>(std::max<int64_t>(mx, 1)));
        dsa_sys.memory_max = bytes;
        s->memory_max_S = static_cast<int32_t>(mx);
        dsa_history_add(s, DSA_EV_MEMORY_MAX, static_cast<int64_t>(bytes));
    }
    return dsa_fsa_follow(s, 2);
}

// The size takes effect only by a restart of the store. Up to three starts are tried: the new
// size, the old size, and the smallest size with no minimum memory. A return of 0 means the new
// size is in force.
int dsa_set_segment_size(uint64_t bytes)
{
    dsa_store *s = dsa_sys.cur;
    if (!s) return 9620;
    // Cell positions within a segment are 32-bit: larger segments are
    // refused before the store is touched.
    if (bytes > 3 * GIB) {
        if (s->noisy) dsa_err("{bf:set} {bf:segmentsize} > 3g not allowed\n");
        return 198;
    }
    // Restarting the store empties it: refused while data are in memory,
    // like the memory-limit changes.
    if (has_data(s)) {
        if (s->noisy) err_report(4);
        return 4;
    }
    int rc = dsa_check_segment_size(s, nullptr, nullptr, s->memory_min, dsa_sys.memory_max, bytes);
    if (rc) return rc;
    // A store whose other settings refuse a start would not come back with
    // its old size either: it is refused while it still runs.
    if ((rc = dsa_check_tuning(s))) return rc;
    const uint64_t old = s->segment_size_sug;
    const int was = s->noisy;
    // From here the store is down until one of the starts below succeeds, so all refusals that can
    // be foreseen have to come earlier.
    dsa_release(s);
    s->segment_size_sug = bytes;
    s->noisy = 0;
    int first = dsa_start(s);
    s->noisy = static_cast<uint8_t>(was);
    if (first == 0) return 0;
    s->segment_size_sug = old;
    s->noisy = 0;
    rc = dsa_start(s);
    s->noisy = static_cast<uint8_t>(was);
    // The old size works again, but the caller still gets the code of the failed attempt, as the
    // request was not met.
    if (rc == 0) return first;
    s->segment_size_sug = s->seg_size_min;
    s->memory_min = 0;
    s->memory_min_S = 1;
    // This last attempt runs with the user's message setting restored, so its own errors are
    // shown.
    rc = dsa_start(s);
    const std::string note = dsa_fmt(
        "Korva attempted to set what you suggested but that was\n"
        "not possible for the reasons given above.\n"
        "Korva restored the previous settings but\n"
        "the operating system then refused to provide the memory\n"
        "it had previously allocated to Korva.\n"
        "Korva then requested its minimum settings, namely\n"
        "{bf:segmentsize}=%d\n"
        "and {bf:min_memory}=0.\n",
        static_cast<int>(s->seg_size_min));
    if (rc == 0) {
        dsa_err(("{p 0 4 2}\nthat went badly, but Korva is limping along{break}\n" + note +
                 "That worked!\n{p_end}\n")
                    .c_str());
        dsa_err("{p 4 4 2}\n"
                "Korva is healthy, but the {bf:segmentsize} setting is\n"
                "hardly optimal.  You should -{bf:exit}- Korva and\n"
                "launch Korva again.\n{p_end}\n");
    } else {
        dsa_err(("{p 0 4 2}\nYOU MUST -{bf:exit}- KORVA NOW{break}\n" + note +
                 "The operating system refused again.\n{p_end}\n")
                    .c_str());
        dsa_err("{p 4 4 2}\n"
                "DO NOT ATTEMPT TO CONTINUE TO USE THIS INSTANCE OF KORVA.\n"
                "We do not know why your operating system refused to\n"
                "provide memory that it previously provided.  At the\n"
                "last step, Korva did not ask for much.\n{p_end}\n");
    }
    // Returned whether or not the last start worked, since neither the requested nor the previous
    // settings are in force.
    return 913;
}

// ---- messages -------------------------------------------------------------

int dsa_msg_init_failed(dsa_store *s, uint64_t bytes)
{
    if (!s->noisy) return 909;
    err_report(909);
    dsa_err(("{p 4 4 2}\n"
             "In the process of initializing itself, Korva's\n"
             "data-storage memory manager attempted to allocate\n" +
             dsa_bytes_kmg(bytes) +
             "\n"
             "bytes of memory and the operating system said no.\n"
             "{p_end}\n")
                .c_str());
    return 909;
}

int dsa_msg_os_refused(dsa_store *s, uint64_t bytes)
{
    if (!s->noisy) return 909;
    err_report(909);
    dsa_err(("{p 4 4 2}\n"
             "Korva's data-storage memory manager has already allocated\n" +
             dsa_bytes_kmg(dsa_memory_in_use()) +
             "\n"
             "bytes and it just attempted\n"
             "to allocate another\n" +
             dsa_bytes_kmg(bytes) +
             " bytes.\n"
             "The operating system said no.\n"
             "Perhaps you are running another memory-consuming task,\n"
             "perhaps the system is a busy multiuser system, or\n"
             "perhaps a limit was set on the memory this computer gives\n"
             "to one process; see {help memory:help memory}.\n"
             "Or perhaps this is all the memory the computer can\n"
             "allocate to Korva.\n"
             "{p_end}\n")
                .c_str());
    return 909;
}

int dsa_msg_too_many_segments(dsa_store *s)
{
    if (!s->noisy) return 909;
    dsa_err("attempt to use too much memory\n");
    std::string p = "{p 4 4 2}\n"
                    "You just attempted to use more memory than this\n"
                    "Korva can currently accommodate.  The maximum is\n" +
                    dsa_bytes_kmg(s->segtab.max * s->segment_size) +
                    "\nbytes.\n{p_end}\n"
                    "{p 4 4 2}\n"
                    "You can increase the maximum by increasing {bf:segmentsize};\n"
                    "it is currently " +
                    dsa_bytes_kmg(s->segment_size_sug) +
                    ".\n"
                    "Double segment size, and you double the maximum.\n";
    // The maximum printed above follows from the size in use, which can be smaller than the
    // suggested one; this sentence explains the difference to the user.
    if (s->segment_size < s->segment_size_sug)
        p += "Korva had to use a reduced segment size of " + dsa_bytes_kmg(s->segment_size) +
             "\nbecause this computer refused larger segments.\n";
    p += "{p_end}\n";
    dsa_err(p.c_str());
    return 909;
}

int dsa_msg_over_max_memory(dsa_store *s, uint64_t bytes)
{
    if (!s->noisy) return 909;
    uint64_t in_use = dsa_memory_in_use(), total;
    // A total past 64 bits cannot be printed, so it gets a text of its own that blames the
    // hardware and not the user's limit.
    if (__builtin_add_overflow(in_use, bytes, &total)) {
        dsa_err("hardware cannot provide requested memory\n");
        dsa_err("{p 4 4 2}\n"
                "You just attempted to use more memory than this computer\n"
                "can address.\n"
                "You need to make the datset smaller.\n{p_end}\n");
        return 909;
    }
    dsa_err("attempt to use too much memory\n");
    std::string p = "{p 4 4 2}\nYou just attempted to use\n" + dsa_bytes_kmg(total) +
                    "\nbytes of memory to store\n";
    // A store that preallocates keeps one spare segment, and the text mentions it so that the
    // total does not look too large for the data.
    if (s->preallocate)
        p += "data, including " + dsa_bytes_kmg(s->segment_size) + " of\nbuffers and overhead.\n";
    else
        p += "data.\n";
    p += "Earlier, you set a limit on the memory Korva may use by typing\n"
         "{bf:set max_memory " +
         dsa_bytes_kmg(dsa_sys.memory_max) +
         "}.\n"
         "You can increase the limit by typing a larger\n"
         "{bf:set max_memory} request.\n{p_end}\n";
    dsa_err(p.c_str());
    return 909;
}

void dsa_width_note()
{
    const dsa_store *s = dsa_sys.cur;
    // Without a current store the text falls back to a maximum of 1048576 bytes.
    const uint64_t wm = s ? s->width_max : (1ull << 20);
    dsa_err(("{p 4 4 2}\n"
             "Width refers to the number of bytes required to store\n"
             "a single observation; it is the sum of the widths\n"
             "of the individual variables.\n"
             "The maximum width allowed is\n" +
             dsa_num_gc(static_cast<double>(wm)) +
             " bytes.\n"
             "You just attempted to exceed that.\n"
             "{p_end}\n")
                .c_str());
}
