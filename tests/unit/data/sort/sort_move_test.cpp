// The sort's data moves: the shuffle tracked on compact offsets against
// the shuffle of the elements themselves, and the out-of-place record move
// against its in-place fallback (refused memory, the memory limit).
#include "tests/unit/data/sort_test_util.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>

#include "kernel/data/sort/sort_move.h"
#include "kernel/data/store/strl_cell.h"
#include "kernel/data/store/strl_gso.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/settings/set_cmd.h"
#include "platform/memory.h"

namespace {

// Refuses blocks of exactly one length (the header included) and grants
// everything else.
struct exact_refusal {
    // The source's callbacks are plain functions without a context argument, so the length to
    // refuse has to be static.
    static inline size_t refused_len = 0;
    static void *heap(size_t len) { return len == refused_len ? nullptr : std::malloc(len); }
    static void heap_free(void *p) { std::free(p); }
    // Heap and page requests refuse the same length, so the refusal holds whichever way a block is
    // obtained.
    static void *pages(size_t len) { return len == refused_len ? nullptr : plat_pages_map(len); }
    static void pages_free(void *p, size_t len) { plat_pages_unmap(p, len); }
    static const mem_source *source()
    {
        // Static, because the pointer handed out must outlive this call.
        static const mem_source src = {heap, heap_free, pages, pages_free};
        return &src;
    }
};
struct exact_refusal_guard {
    const mem_source *prev;
    explicit exact_refusal_guard(size_t block_len)
    {
        // Callers give the block's own length; the callbacks see it with the header added. It is
        // set before the source is installed, so no request meets an old value.
        exact_refusal::refused_len = block_len + MEM_HEADER_SIZE;
        prev = mem_set_source(exact_refusal::source());
    }
    // Runs on a failed ASSERT's early return too, so a refusal cannot leak into later tests.
    ~exact_refusal_guard() { mem_set_source(prev); }
};

std::string strl_text(dsa_store *s, int v, uint64_t r)
{
    Dsablob *node;
    gso_header *g;
    dsa_get_strl(&node, &g, s, v, r);
    // No header is read as the empty string, which is what fill() stores in every seventh
    // observation.
    if (!g)
        return "";
    return std::string(static_cast<const char *>(gso_data(g)), static_cast<size_t>(gso_text_len(g->type, g->storlen)));
}

}  // namespace

TEST(SortShuffleOrder, SameArrangementAndGeneratorStateAsShufflingElements)
{
    // There is no SortTest fixture here to restore the generator, so the test saves and restores
    // these globals itself.
    const sortrng_state_t saved = sortrng;
    const uint8_t saved64 = set_shared.irngalways64;
    for (uint8_t always64 : {0, 1}) {
        // A start other than 0 shows that the offsets count from lo and not from 0.
        for (int64_t lo : {0, 7}) {
            const int64_t n = 1000, hi = lo + n - 1;
            set_shared.irngalways64 = always64;
            sortrng = sortrng_state_t{};
            std::vector<int64_t> elems(static_cast<size_t>(n));
            std::iota(elems.begin(), elems.end(), int64_t{100});
            const std::vector<int64_t> start = elems;
            // The shuffle names positions in lo..hi, while elems starts at 0.
            sort_shuffle(lo, hi, n, [&](int64_t a, int64_t b) { std::swap(elems[a - lo], elems[b - lo]); });
            const sortrng_state_t after_elems = sortrng;

            sortrng = sortrng_state_t{};
            std::vector<uint32_t> order(static_cast<size_t>(n));
            ASSERT_FALSE(sort_shuffle_order(lo, hi, order.data()));
            // order[j] is the offset from which the element now at j came, so looking it up in
            // start must give the shuffled array.
            for (int64_t j = 0; j < n; ++j) ASSERT_EQ(start[order[j]], elems[j]) << j;
            // Without this, two shuffles that both moved nothing would pass.
            EXPECT_NE(elems, start);
            // Equal end states mean that whatever draws next gets the same numbers after either
            // form.
            EXPECT_EQ(sortrng.x32, after_elems.x32);
            EXPECT_EQ(sortrng.x, after_elems.x);
            EXPECT_EQ(sortrng.c, after_elems.c);
            EXPECT_EQ(sortrng.y, after_elems.y);
            EXPECT_EQ(sortrng.z, after_elems.z);
        }
    }
    set_shared.irngalways64 = saved64;
    sortrng = saved;
}

class SortMoveTest : public SortTest {
protected:
    int id = 0, txt = 0, big = 0;
    const int64_t n = 130000;
    void SetUp() override
    {
        SortTest::SetUp();
        // Segments of 1 MiB, so that the records lie in several of them.
        dsa_destroy(s);
        // The store is made anew because the suggested segment size is set between dsa_create and
        // dsa_start.
        s = dsa_create(1, 0);
        ASSERT_NE(s, nullptr);
        s->segment_size_sug = 1ull << 20;
        ASSERT_EQ(dsa_start(s), 0);
        id = add(ST_LONG, "id");
        txt = add(5, "t");
        big = add(ST_STRL, "l");
        obs(n);
        ASSERT_GT(s->S, 2u);
    }
    void fill()
    {
        for (int64_t r = 1; r <= n; ++r) {
            const uint64_t u = static_cast<uint64_t>(r);
            dsa_put_long(s, id, u, static_cast<int32_t>(r));
            // The text has at most four digits ("9972") and each value occurs about 13 times,
            // which gives the sort on txt its ties.
            std::string t = std::to_string(r % 9973);
            dsa_put_str(s, txt, u, t.c_str());
            std::string l = r % 7 == 0 ? std::string() : "value " + std::to_string(r);
            ASSERT_EQ(dsa_put_strl_bytes(s, big, u, GSO_TEXT, static_cast<int64_t>(l.size()) + 1, l.c_str()), 0);
        }
    }
    // Each observation holds the whole record that was at the observation
    // named: first + j that of want[j], the others their own.
    void expect_moved(int64_t first, const std::vector<int64_t> &want)
    {
        for (int64_t r = 1; r <= n; ++r) {
            const int64_t j = r - first;
            // With first 1001 and want {1500}, observation 1001 must hold record 1500 while 1000
            // and 1002 keep their own. An empty want expects every record in place.
            const int64_t from = j >= 0 && j < static_cast<int64_t>(want.size()) ? want[j] : r;
            const uint64_t u = static_cast<uint64_t>(r);
            // id tells which record came; the two strings are derived from the same number, so a
            // record moved only in part fails.
            ASSERT_EQ(dsa_get_long(s, id, u), from) << r;
            ASSERT_EQ(std::string(dsa_cell(txt, u)), std::to_string(from % 9973)) << r;
            ASSERT_EQ(strl_text(s, big, u), from % 7 == 0 ? std::string() : "value " + std::to_string(from)) << r;
        }
    }
};

TEST_F(SortMoveTest, OutOfPlaceMoveAndItsFallbacksGiveTheSameRecords)
{
    // A range that starts and ends inside segments.
    const int64_t first = 1001, last = n - 2000, m = last - first + 1;
    // perm[j] is the observation whose record goes to first + j, an absolute number between first
    // and last.
    std::vector<int64_t> perm(static_cast<size_t>(m));
    std::iota(perm.begin(), perm.end(), first);
    std::shuffle(perm.begin(), perm.end(), std::mt19937_64(5));
    // Kept to show afterwards that fresh segments took the place of old ones and none was left
    // over.
    const uint64_t seg_bytes = dsa_sys.seg_bytes;
    const uint32_t S = s->S;

    enum { PLAIN, THREADS, SEGMENTS_REFUSED, SECOND_SEGMENT_REFUSED, OVER_LIMIT };
    for (int how : {PLAIN, THREADS, SEGMENTS_REFUSED, SECOND_SEGMENT_REFUSED, OVER_LIMIT}) {
        SCOPED_TRACE(how);
        fill();
        // A fresh copy for each way, since the calls get a pointer through which they may write.
        std::vector<int64_t> p = perm;
        int rc;
        if (how == SEGMENTS_REFUSED) {
            exact_refusal_guard g(s->segment_size);
            rc = sort_move_records(s, p.data(), first, last, m, 1);
            // The fallback reads the same p, so a refused move must leave the permutation intact
            // as well as the records.
            sort_apply_perm(s, p.data(), first, last, false);
        } else if (how == SECOND_SEGMENT_REFUSED) {
            // The first fresh segment is granted, the second refused: the
            // first goes back and nothing moves until the fallback.
            {
                refuse_guard g(SIZE_MAX, 1);
                rc = sort_move_records(s, p.data(), first, last, m, 1);
            }
            expect_moved(first, {});
            refuse_guard g(SIZE_MAX, 1);
            sort_apply_perm(s, p.data(), first, last, false);
        } else if (how == OVER_LIMIT) {
            // Leaves room for one more segment only, too little for this move.
            dsa_sys.memory_max = dsa_memory_in_use() + s->segment_size;
            rc = sort_move_records(s, p.data(), first, last, m, 1);
            sort_apply_perm(s, p.data(), first, last, false);
            // The limit is global and would otherwise still bind later allocations.
            dsa_sys.memory_max = 0;
        } else {
            rc = sort_move_records(s, p.data(), first, last, how == THREADS ? 9000 : m, how == THREADS ? 8 : 1);
        }
        // -1 tells the caller that the records still have to be moved by sort_apply_perm.
        EXPECT_EQ(rc, how == PLAIN || how == THREADS ? 0 : -1);
        expect_moved(first, perm);
        EXPECT_EQ(dsa_sys.seg_bytes, seg_bytes);
        EXPECT_EQ(s->S, S);
    }
}

TEST_F(SortMoveTest, SortWithoutMemoryForFreshSegmentsGivesTheSameOrder)
{
    // The same data and seed sorted with and without the memory for the
    // out-of-place move: the same records in the same order, ties included.
    sort_parallel_allowed = 1;
    for (int32_t procs : {1, 8, 65}) {
        SCOPED_TRACE(procs);
        par_set_processors(procs);
        std::vector<int64_t> orders[2];
        for (int refused : {0, 1}) {
            fill();
            // The same generator state before both runs makes ties fall the same way, so the
            // orders can be compared exactly.
            sortrng = sortrng_state_t{};
            keys({txt});
            if (refused) {
                // The guard covers the sort alone; fill() and the checks run with normal memory.
                exact_refusal_guard g(s->segment_size);
                ASSERT_EQ(sort_dataset(0, 0), 0);
            } else {
                ASSERT_EQ(sort_dataset(0, 0), 0);
            }
            // fill() set id to the observation number, so the column now names the original place
            // of each record, the form expect_moved() takes.
            for (int64_t r = 1; r <= n; ++r) orders[refused].push_back(dsa_get_long(s, id, static_cast<uint64_t>(r)));
            // The records moved out of place came along whole.
            if (!refused)
                expect_moved(1, orders[0]);
        }
        EXPECT_EQ(orders[0], orders[1]);
        // The keys compare as text, so "10" comes before "9". These are the records of the refused
        // run, the last one made.
        for (int64_t r = 1; r < n; ++r)
            ASSERT_LE(std::string(dsa_cell(txt, static_cast<uint64_t>(r))),
                      std::string(dsa_cell(txt, static_cast<uint64_t>(r + 1))));
    }
}
