// Moving records out of place for the sort engine, and the plan of its
// passes over the data.
#include "kernel/data/sort/sort_move.h"

#include <cstring>
#include <vector>

#include "kernel/data/store/dsa_support.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/settings_parallel.h"

std::atomic<unsigned> sort_gather_sink{0};

void sort_pass_plan(int64_t n, bool parallel, int64_t *chunk, int32_t *threads)
{
    *chunk = n > 0 ? n : 1;
    *threads = 1;
    if (!parallel || par_processors() == 1)
        return;
    int64_t min = par_processors() <= 32 ? par_thresholds.MIN_SORT : par_thresholds.MIN_SORT_HIGHTHREADS;
    int64_t c = 0;
    bool par_ok = false;
    par_partition(n, min, &c, &par_ok);
    if (par_ok && c > 0) {
        *chunk = c;
        *threads = par.threads;
    }
}

namespace {

struct move_job {
    const dsa_store *s;       // the store with its old segments in place
    char *const *fresh;       // the fresh segments g0..g1
    uint64_t g0;
    const int64_t *p;
    int64_t first;
    int64_t n;
};

void gather_piece(int64_t lo, int64_t hi, int32_t, void *data)
{
    const move_job &j = *static_cast<const move_job *>(data);
    const dsa_store *s = j.s;
    const uint64_t per = s->n_per_S, width = s->width;
    uint64_t r = static_cast<uint64_t>(j.first + lo);
    uint64_t g = r / per, slot = r - g * per;
    char *dst = j.fresh[g - j.g0] + slot * width;
    // In batches: one short load from every source record of the batch
    // first, independent of each other so that their misses overlap, then
    // the copies.
    constexpr int64_t BATCH = 32;
    const char *src[BATCH];
    unsigned char touched = 0;
    for (int64_t k0 = lo; k0 < hi; k0 += BATCH) {
        const int64_t m = hi - k0 < BATCH ? hi - k0 : BATCH;
        for (int64_t i = 0; i < m; ++i) {
            src[i] = sort_rec_addr(s, j.p[k0 + i]);
            touched ^= static_cast<unsigned char>(*src[i]);
            if (width > 64)
                touched ^= static_cast<unsigned char>(src[i][width - 1]);
        }
        for (int64_t i = 0; i < m; ++i) {
            std::memcpy(dst, src[i], width);
            if (++slot == per) {
                slot = 0;
                ++g;
                if (k0 + i + 1 < hi)
                    dst = j.fresh[g - j.g0];
            } else {
                dst += width;
            }
        }
    }
    sort_gather_sink.fetch_xor(touched, std::memory_order_relaxed);
}

}  // namespace

int sort_move_records(dsa_store *s, const int64_t *p, int64_t first, int64_t last, int64_t chunk, int32_t threads)
{
    const uint64_t per = s->n_per_S, width = s->width, segsize = s->segment_size;
    if (first > last || per == 0 || width == 0)
        return -1;
    const uint64_t g0 = static_cast<uint64_t>(first) / per, g1 = static_cast<uint64_t>(last) / per;
    const uint64_t count = g1 - g0 + 1;
    // The fresh segments count against the memory limit while they and the
    // old ones are both held.
    if (dsa_sys.memory_max) {
        uint64_t total;
        if (__builtin_mul_overflow(count, segsize, &total) ||
            __builtin_add_overflow(total, dsa_memory_in_use(), &total) || total > dsa_sys.memory_max)
            return -1;
    }
    std::vector<char *> fresh(count, nullptr);
    for (uint64_t k = 0; k < count; ++k) {
        fresh[k] = static_cast<char *>(dsa_blk_alloc(segsize));
        mem_large_pages(fresh[k], segsize);
        if (!fresh[k]) {
            for (uint64_t m = 0; m < k; ++m)
                dsa_blk_free(fresh[m]);
            return -1;
        }
    }
    // Bytes of the first and last segments outside the range keep their
    // places: the slots before first and those after last, unused slots
    // included.
    const uint64_t head = (static_cast<uint64_t>(first) - g0 * per) * width;
    if (head)
        std::memcpy(fresh[0], s->seg[g0], head);
    const uint64_t tail_from = (static_cast<uint64_t>(last) + 1 - g1 * per) * width;
    if (tail_from < segsize)
        std::memcpy(fresh[count - 1] + tail_from, s->seg[g1] + tail_from, segsize - tail_from);

    move_job jb{s, fresh.data(), g0, p, first, last - first + 1};
    par_for_chunks(jb.n, chunk, threads, gather_piece, &jb);

    for (uint64_t k = 0; k < count; ++k) {
        char *old = s->seg[g0 + k];
        s->seg[g0 + k] = fresh[k];
        dsa_blk_free(old);
    }
    return 0;
}
