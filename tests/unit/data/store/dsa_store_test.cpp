// Store life, settings checks and the memory manager.
#include "tests/unit/data/dsa_test_util.h"

#include <vector>

#include "kernel/interp/core/parallel.h"

static constexpr uint64_t MIB = 1ull << 20;

TEST_F(StoreTest, StartsWithDefaultGeometry)
{
    EXPECT_EQ(s->state, DSA_RUNNING);
    EXPECT_EQ(s->S, 1u);
    EXPECT_EQ(s->segment_size, 32 * MIB);
    EXPECT_EQ(s->width, 4000u);
    EXPECT_EQ(s->n_per_S, 8388u);
    EXPECT_EQ(s->_No_, 0u);
    EXPECT_NE(s->spare, nullptr);
    EXPECT_EQ(dsa_sys.cur, s);
    EXPECT_EQ(dsa_max_n1(), s->_N_max);
    EXPECT_TRUE(s->fsa.on);
    EXPECT_EQ(dsa_start(s), 9621);
    EXPECT_EQ(dsa_start(nullptr), 9620);
}

TEST_F(StoreTest, HistoryOfANewStore)
{
    const char *expect[] = {"hist_on", "init", "start begins", "start successful"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->hist[i].seq, uint64_t(i + 1));
        EXPECT_STREQ(dsa_history_name(s->hist[i].type), expect[i]);
    }
    EXPECT_EQ(dsa_history_name(9), nullptr);   // printed as "other9"
    // The 201st event overwrites the first; the oldest is then entry 2.
    dsa_history_reset(s);
    for (int i = 0; i < 199; ++i) dsa_history_add(s, DSA_EV_ADJ_S, i);
    EXPECT_EQ(s->hist[0].seq, 201u);
    EXPECT_EQ(s->hist[s->hist_pos].seq, 2u);
}

TEST(StoreSettings, ChecksRejectOutOfRangeValues)
{
    struct tweak { const char *what; void (*set)(dsa_store *); int rc; };
    const tweak cases[] = {
        {"defaults", [](dsa_store *) {}, 0},
        {"K_max 2047", [](dsa_store *t) { t->K_max = 2047; }, 198},
        {"K_max 2048", [](dsa_store *t) { t->K_max = 2048; }, 0},
        {"K_max 120001", [](dsa_store *t) { t->K_max = 120001; }, 198},
        {"niceness 11", [](dsa_store *t) { t->niceness = 11; }, 198},
        {"_N_max above 2^40", [](dsa_store *t) { t->_N_max = (1ull << 40) + 1; }, 198},
        {"up_trigger below up_target", [](dsa_store *t) { t->up_trigger = 80; }, 198},
        {"dn_target above up_target", [](dsa_store *t) { t->dn_target = 86; }, 198},
        {"vartab min 0", [](dsa_store *t) { t->vartab.min = 0; }, 198},
        {"segtab init above max", [](dsa_store *t) { t->segtab.init = 60000; }, 198},
        {"vartab incr 0", [](dsa_store *t) { t->vartab.incr_amt = 0; }, 198},
        {"segtab decr 0", [](dsa_store *t) { t->segtab.decr_threshold = 0; }, 198},
        {"width_max above seg_size_min", [](dsa_store *t) { t->width_max = 2 * MIB; }, 198},
        {"width_max below free_big", [](dsa_store *t) { t->free_big = 2 * MIB; t->width_max = MIB; }, 198},
        {"segment size below 1m", [](dsa_store *t) { t->segment_size_sug = MIB - 1; }, 198},
        {"segment size 32g", [](dsa_store *t) { t->segment_size_sug = 32ull << 30; }, 0},
        {"segment size above 32g", [](dsa_store *t) { t->segment_size_sug = (32ull << 30) + 1; }, 198},
        {"min_memory above limit", [](dsa_store *t) { t->memory_min = 51201 * 32 * MIB; }, 198},
    };
    for (const auto &c : cases) {
        dsa_store t;
        c.set(&t);
        EXPECT_EQ(dsa_check_tuning(&t), c.rc) << c.what;
    }
}

TEST(StoreSettings, MaxMemoryAgainstPreallocation)
{
    dsa_store t;
    int64_t mn = 0, mx = 0;
    t.preallocate = 1;
    EXPECT_EQ(dsa_check_segment_size(&t, &mn, &mx, 0, 32 * MIB, 32 * MIB), 198);
    EXPECT_EQ(dsa_check_segment_size(&t, &mn, &mx, 0, 64 * MIB, 32 * MIB), 0);
    EXPECT_EQ(mx, 1);
    t.preallocate = 0;
    EXPECT_EQ(dsa_check_segment_size(&t, &mn, &mx, 0, 32 * MIB, 32 * MIB), 0);
    EXPECT_EQ(dsa_check_segment_size(&t, &mn, &mx, 96 * MIB, 64 * MIB, 32 * MIB), 198);
    EXPECT_EQ(dsa_check_segment_size(&t, &mn, &mx, 96 * MIB, 0, 32 * MIB), 0);
    EXPECT_EQ(mn, 3);
    EXPECT_EQ(mx, 0);
}

TEST(StoreSettings, NicenessSetsWait)
{
    dsa_store t;
    EXPECT_EQ(dsa_set_niceness(&t, 11), 198);
    EXPECT_EQ(dsa_set_niceness(&t, 0), 0);
    EXPECT_EQ(t.waitsecs, 1800);
    EXPECT_EQ(dsa_set_niceness(&t, 10), 0);
    EXPECT_EQ(t.waitsecs, 0);
}

TEST(StoreStart, RefusedSegmentSizeIsHalved)
{
    ASSERT_EQ(dsa_system_init(), 0);
    dsa_store *t = dsa_create(0, 0);
    {
        // 32 MiB and 16 MiB blocks are refused; 8 MiB is granted.
        refuse_guard g(16 * MIB);
        ASSERT_EQ(dsa_start(t), 0);
    }
    EXPECT_EQ(t->segment_size, 8 * MIB);
    EXPECT_EQ(t->segment_size_sug, 32 * MIB);
    EXPECT_EQ(t->n_per_S, 8 * MIB / 4000);
    dsa_destroy(t);
}

TEST(StoreStart, FailureLeavesStoreCreated)
{
    ASSERT_EQ(dsa_system_init(), 0);
    dsa_store *t = dsa_create(0, 0);
    {
        refuse_guard g(MIB / 2);   // not even one minimal segment
        EXPECT_EQ(dsa_start(t), 909);
    }
    EXPECT_EQ(t->state, DSA_CREATED);
    EXPECT_EQ(t->S, 0u);
    EXPECT_EQ(dsa_sys.seg_bytes, 0u);
    EXPECT_EQ(dsa_start(t), 0);
    dsa_destroy(t);
}

TEST(StoreStart, AuxiliaryStoreTakesSegmentRequest)
{
    ASSERT_EQ(dsa_system_init(), 0);
    dsa_store *cur = dsa_create(1, 0);
    ASSERT_EQ(dsa_start(cur), 0);
    int rc = -1;
    dsa_store *aux = dsa_create_aux(&rc, 1, 0, 8, "the test file");
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(aux->segment_size, 4 * MIB);
    EXPECT_EQ(aux->K_max, 120000u);
    EXPECT_FALSE(aux->current);
    EXPECT_EQ(dsa_sys.cur, cur);
    dsa_destroy(aux);
    dsa_destroy(cur);
}

// The cell arithmetic is 64-bit: a record far into a segment larger than
// 4 GiB lies where the layout says, not at a 32-bit wrapped offset.
TEST(CellAddress, OffsetsBeyondFourGiB)
{
    dsa_store t;
    char base_seg[16];
    char *segs[1] = {base_seg};
    uint32_t off[1] = {0};
    t.seg = segs;
    t.off = off;
    t.width = MIB;
    t.segment_size = 8ull << 30;
    t.n_per_S = t.segment_size / t.width;
    t.fsa.on = 0;
    const uint64_t r = 5000;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(dsa_record(&t, r)) - reinterpret_cast<uintptr_t>(base_seg),
              r * MIB);
}

// ---- growth and shrink ------------------------------------------------------

TEST_F(StoreTest, WideningKeepsValues)
{
    // Fill the default 4,000-byte stride with data, then pass it.
    int d = add(ST_DOUBLE, "d");
    int sv = add(ST_STR_MAX, "s");
    ASSERT_EQ(dsa_add_obs(s, 100, 1), 0);
    for (uint64_t r = 1; r <= 100; ++r) {
        dsa_put_double(s, d, r, double(r));
        dsa_put_str(s, sv, r, std::to_string(r).c_str());
    }
    const int64_t wide0 = s->stats.repart_wider_s;
    int big = add(ST_STR_MAX, "t");
    EXPECT_GT(s->width, 4000u);
    EXPECT_GE(s->width, s->lrec);
    EXPECT_EQ(s->stats.repart_wider_s, wide0 + 1);
    char buf[2046];
    for (uint64_t r = 1; r <= 100; ++r) {
        EXPECT_EQ(dsa_get_double(s, d, r), double(r));
        EXPECT_STREQ(dsa_get_str(s, sv, r, buf), std::to_string(r).c_str());
        EXPECT_STREQ(dsa_get_str(s, big, r, buf), "");   // new cells of added observations... none yet
    }
}

TEST_F(StoreTest, GrowingObservationsAddsSegmentsOrNarrows)
{
    int v = add(ST_LONG, "x");
    const uint64_t n = 3 * s->n_per_S;   // three segments at the 4,000-byte stride
    ASSERT_EQ(dsa_add_obs(s, static_cast<int64_t>(n), 1), 0);
    EXPECT_GE(uint64_t(s->S) * s->n_per_S, s->_No_);
    for (uint64_t r = 1; r <= n; ++r) dsa_put_long(s, v, r, static_cast<int32_t>(r));
    for (uint64_t r = 1; r <= n; r += 997) EXPECT_EQ(dsa_get_long(s, v, r), int32_t(r));
    EXPECT_EQ(dsa_get_long(s, v, n), int32_t(n));
}

TEST_F(StoreTest, NarrowingWhenNoSegmentCanBeHad)
{
    int v = add(ST_DOUBLE, "x");
    ASSERT_EQ(dsa_add_obs(s, 1000, 1), 0);
    for (uint64_t r = 1; r <= 1000; ++r) dsa_put_double(s, v, r, r * 0.5);
    const int64_t long0 = s->stats.repart_longer_s;
    {
        // No further segment of 32 MiB is granted: the store narrows the
        // stride so that 20,000 records fit in the one it has.
        refuse_guard g(16 * MIB);
        ASSERT_EQ(dsa_add_obs(s, 20000, 1), 0);
    }
    EXPECT_EQ(s->S, 1u);
    EXPECT_LT(s->width, 4000u);
    EXPECT_EQ(s->stats.repart_longer_s, long0 + 1);
    for (uint64_t r = 1; r <= 1000; ++r) ASSERT_EQ(dsa_get_double(s, v, r), r * 0.5);
    EXPECT_EQ(dsa_get_double(s, v, 21000), missing_double(0));
}

TEST_F(StoreTest, RefusedSegmentGives909AndChangesNothing)
{
    int v = add(ST_DOUBLE, "x");
    ASSERT_EQ(dsa_add_obs(s, 10, 1), 0);
    dsa_put_double(s, v, 10, 42);
    const uint64_t No = s->_No_, S = s->S, W = s->width;
    const uint32_t blocks = s->fsa.nblocks;
    const int64_t fails = s->stats.adjS_incr_f;
    {
        refuse_guard g(16 * MIB);
        // Packed records of 8 bytes cannot hold 5 million in one 32 MiB segment.
        EXPECT_EQ(dsa_add_obs(s, 5000000, 1), 909);
    }
    EXPECT_EQ(s->_No_, No);
    EXPECT_EQ(s->S, S);
    EXPECT_EQ(s->width, W);
    // The index blocks grown for the refused records are given back.
    EXPECT_EQ(s->fsa.nblocks, blocks);
    EXPECT_GT(s->stats.adjS_incr_f, fails);
    EXPECT_EQ(dsa_get_double(s, v, 10), 42);
}

TEST_F(StoreTest, LimitsGiveTheirCodes)
{
    s->K_max = 2048;
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(dsa_add_var(s, ST_BYTE, "v", nullptr), 0);
    EXPECT_EQ(dsa_add_var(s, ST_BYTE, "v", nullptr), 900);
    EXPECT_EQ(s->K, 2048u);
    dsa_truncate_vars(s, 0);
    EXPECT_EQ(dsa_reserve(s, 1, static_cast<int64_t>(s->width_max) + 1, 0), 902);
    add(ST_BYTE, "b");
    s->_N_max = 100;
    EXPECT_EQ(dsa_add_obs(s, 100, 1), 901);
    // The largest count: with the template record it would pass 2^63.
    EXPECT_EQ(dsa_add_obs(s, INT64_MAX, 1), 901);
    EXPECT_EQ(dsa_nobs(s), 0u);
    EXPECT_EQ(dsa_add_obs(s, 99, 1), 0);
    EXPECT_EQ(dsa_add_obs(s, INT64_MAX, 1), 901);
    EXPECT_EQ(dsa_nobs(s), 99u);
}

TEST_F(StoreTest, MaxMemoryRefusesSegments)
{
    // Allows the segment in use plus the spare and nothing more.
    ASSERT_EQ(dsa_set_memory_max(s, 64 * MIB), 0);
    EXPECT_EQ(s->memory_max_S, 1);
    add(ST_DOUBLE, "x");
    EXPECT_EQ(dsa_add_obs(s, 4194304 + 10, 1), 909);
    EXPECT_EQ(s->S, 1u);
    EXPECT_EQ(s->_No_, 0u);
    dsa_truncate_vars(s, 0);
    EXPECT_EQ(dsa_set_memory_max(s, 0), 0);
    EXPECT_EQ(dsa_sys.memory_max, 0u);
    EXPECT_EQ(s->memory_max_S, 0);
}

TEST_F(StoreTest, MemorySettingsRefusedWithData)
{
    add(ST_BYTE, "b");
    EXPECT_EQ(dsa_set_memory_min(s, 64 * MIB), 4);
    EXPECT_EQ(dsa_set_memory_max(s, 64 * MIB), 4);
    EXPECT_EQ(dsa_set_segment_size(16 * MIB), 4);
    EXPECT_EQ(s->memory_min, 0u);
    EXPECT_EQ(s->K, 1u);
    dsa_truncate_vars(s, 0);
    ASSERT_EQ(dsa_set_memory_min(s, 96 * MIB), 0);
    EXPECT_EQ(s->S, 3u);
    ASSERT_EQ(dsa_set_memory_min(s, 0), 0);
    EXPECT_EQ(s->S, 1u);
}

TEST_F(StoreTest, SegmentSizeRestartsEmptyStore)
{
    EXPECT_EQ(dsa_set_segment_size(64ull << 30), 198);
    ASSERT_EQ(dsa_set_segment_size(2 * MIB), 0);
    EXPECT_EQ(s->state, DSA_RUNNING);
    EXPECT_EQ(s->segment_size, 2 * MIB);
    EXPECT_EQ(s->n_per_S, 2 * MIB / 4000);
    EXPECT_EQ(dsa_sys.cur, s);
}

// What a store that grows to n records of one long variable looks like
// (segments, stride, bytes held) and whether every record's cell is where
// the division says and keeps what was put there.
struct grown {
    uint32_t S;
    uint64_t width, n_per_S, seg_bytes;
    bool cells_right;
};

grown grow_to(dsa_store *s, int v, uint64_t n)
{
    const uint64_t before = dsa_sys.seg_bytes;
    EXPECT_EQ(dsa_add_obs(s, static_cast<int64_t>(n), 1), 0);
    grown g{s->S, s->width, s->n_per_S, dsa_sys.seg_bytes - before, true};
    for (uint64_t r = 1; r <= n; ++r) dsa_put_long(s, v, r, static_cast<int32_t>(r * 7));
    std::vector<char *> with;
    for (uint64_t r = 0; r < s->_No_; r += 4099) with.push_back(dsa_cell_at(s, v, r));
    EXPECT_TRUE(s->fsa.on);
    fsa_suspend(s);
    size_t i = 0;
    for (uint64_t r = 0; r < s->_No_; r += 4099) g.cells_right = g.cells_right && dsa_cell_at(s, v, r) == with[i++];
    EXPECT_EQ(dsa_fsa_resume(s), 0);
    for (uint64_t r = 1; r <= n; r += 1013) g.cells_right = g.cells_right && dsa_get_long(s, v, r) == int32_t(r * 7);
    return g;
}

TEST_F(StoreTest, ManySegmentsAndIndexBlocksAtOnceOnSeveralThreads)
{
    // Three million records in segments of 2 MiB: a dozen segments and six
    // blocks of the index at once, with one processor and with eight.
    const uint64_t n = 3000000;
    auto run = [&](int processors) {
        dsa_destroy(s);
        s = dsa_create(1, 0);
        EXPECT_EQ(dsa_start(s), 0);
        EXPECT_EQ(dsa_set_segment_size(2 * MIB), 0);
        s = dsa_sys.cur;
        const int v = add(ST_LONG, "x");
        par_set_processors(processors);
        const grown g = grow_to(s, v, n);
        par_set_processors(1);
        return g;
    };
    const grown one = run(1);
    const grown eight = run(8);
    EXPECT_GE(one.S, 4u);
    EXPECT_EQ(one.S, eight.S);
    EXPECT_EQ(one.width, eight.width);
    EXPECT_EQ(one.n_per_S, eight.n_per_S);
    EXPECT_EQ(one.seg_bytes, eight.seg_bytes);
    EXPECT_TRUE(one.cells_right);
    EXPECT_TRUE(eight.cells_right);
    EXPECT_GE(s->fsa.nblocks, 4u);
}

TEST_F(StoreTest, SegmentCountChecks)
{
    add(ST_DOUBLE, "x");
    ASSERT_EQ(dsa_add_obs(s, 100, 1), 0);
    EXPECT_EQ(dsa_set_segment_count(s, 0), 9613);
    ASSERT_EQ(dsa_set_segment_count(s, 3), 0);
    EXPECT_EQ(s->S, 3u);
    ASSERT_EQ(dsa_adjust_width(s, 16), 0);
    EXPECT_EQ(dsa_adjust_width(s, 8), 0);
    EXPECT_EQ(dsa_adjust_width(s, 7), 9625);   // narrower than a record
    dsa_truncate_segments(s, 1);
    EXPECT_EQ(s->S, 1u);
    // 100 records at a stride of 8 fit in one segment but not in none.
    s->width = 8;
    EXPECT_EQ(dsa_set_segment_count(s, 0), 9613);
}

TEST_F(StoreTest, DownsizeWaitsForNiceness)
{
    add(ST_DOUBLE, "x");
    ASSERT_EQ(dsa_add_obs(s, 1000, 1), 0);
    ASSERT_EQ(dsa_set_segment_count(s, 3), 0);
    s->waitsecs = 1800;   // niceness 0
    dsa_truncate_obs(s, 10);
    EXPECT_EQ(s->S, 3u);
    EXPECT_TRUE(s->down_pending);
    ASSERT_EQ(dsa_trim(s), 0);
    EXPECT_EQ(s->S, 1u);
    EXPECT_FALSE(s->down_pending);
    EXPECT_EQ(dsa_get_double(s, 1, 10), missing_double(0));
    // With no wait the store shrinks at once.
    ASSERT_EQ(dsa_set_segment_count(s, 2), 0);
    s->waitsecs = 0;
    dsa_truncate_obs(s, 5);
    EXPECT_EQ(s->S, 1u);
}

// ---- observation index --------------------------------------------------------

TEST_F(StoreTest, IndexAndDivisionGiveTheSameCell)
{
    add(ST_DOUBLE, "x");
    ASSERT_EQ(dsa_add_obs(s, static_cast<int64_t>(2 * s->n_per_S + 5), 1), 0);
    ASSERT_TRUE(s->fsa.on);
    std::vector<char *> with;
    for (uint64_t r = 0; r < s->_No_; r += 311) with.push_back(dsa_cell_at(s, 1, r));
    fsa_suspend(s);
    size_t i = 0;
    for (uint64_t r = 0; r < s->_No_; r += 311) EXPECT_EQ(dsa_cell_at(s, 1, r), with[i++]);
    EXPECT_EQ(dsa_fsa_resume(s), 0);
    EXPECT_TRUE(s->fsa.on);
}

TEST_F(StoreTest, UserSuspensionHolds)
{
    add(ST_BYTE, "b");
    fsa_suspend(s);
    s->fsa.user_off = 1;
    ASSERT_EQ(dsa_add_obs(s, 1000, 1), 0);
    EXPECT_FALSE(s->fsa.on);
    EXPECT_EQ(dsa_fsa_resume(s), 1);
    s->fsa.user_off = 0;
    EXPECT_EQ(dsa_fsa_resume(s), 0);
    EXPECT_EQ(s->fsa.n, s->_No_);
}

TEST_F(StoreTest, SystemSuspensionAboveTheLimitAndBack)
{
    EXPECT_EQ(fsa_update(s, FSA_LIMIT + 1, 0), 0);
    EXPECT_FALSE(s->fsa.on);
    EXPECT_FALSE(s->fsa.user_off);
    EXPECT_EQ(fsa_update(s, 1000, 0), 0);
    EXPECT_TRUE(s->fsa.on);
    EXPECT_EQ(s->fsa.n, 1000u);
}

// Losing the index must not leave a store that crashes: the index is
// suspended and the cells are still found by division.
TEST_F(StoreTest, IndexThatCannotGrowIsSuspended)
{
    int v = add(ST_BYTE, "b");
    ASSERT_EQ(dsa_add_obs(s, 10, 1), 0);
    // Let the segments through but refuse the index block (exactly 1 MiB + 8).
    const uint64_t n = FSA_BLOCK_ENTRIES + 10;
    {
        refuse_guard g(MIB + 8);
        s->width = 1;   // records of one byte: no repartition needed
        s->n_per_S = s->segment_size;
        fsa_suspend(s);
        s->fsa.on = 1;
        s->fsa.n = 0;
        ASSERT_EQ(fsa_refresh(s), 0);
        EXPECT_EQ(dsa_add_obs(s, static_cast<int64_t>(n), 1), 909);
        // The reserve refused before anything changed; the index follows
        // quietly when the observation count changes by other means.
        s->_No_ = n;
        EXPECT_EQ(dsa_fsa_follow(s, 3), 0);
        EXPECT_FALSE(s->fsa.on);
    }
    dsa_put_byte(s, v, n - 1, 7);
    EXPECT_EQ(dsa_get_byte(s, v, n - 1), 7);
    EXPECT_EQ(dsa_fsa_follow(s, 3), 0);
    EXPECT_TRUE(s->fsa.on);
    EXPECT_EQ(dsa_get_byte(s, v, n - 1), 7);
}

// Width changes over several segments move every record through the
// rolling buffer without losing one, in both directions.
TEST_F(StoreTest, WidthChangesAcrossSegments)
{
    ASSERT_EQ(dsa_set_segment_size(MIB), 0);
    int a = add(ST_LONG, "a");
    int b = add(ST_DOUBLE, "b");
    const uint64_t n = 700;
    ASSERT_EQ(dsa_add_obs(s, static_cast<int64_t>(n), 1), 0);
    ASSERT_EQ(dsa_set_segment_count(s, 4), 0);
    auto fill_and_check = [&](bool fill) {
        for (uint64_t r = 1; r <= n; ++r) {
            if (fill) {
                dsa_put_long(s, a, r, static_cast<int32_t>(r * 7));
                dsa_put_double(s, b, r, r / 4.0);
            }
            ASSERT_EQ(dsa_get_long(s, a, r), int32_t(r * 7)) << r;
            ASSERT_EQ(dsa_get_double(s, b, r), r / 4.0) << r;
        }
    };
    fill_and_check(true);
    for (uint64_t w : {4000u, 12u, 1000u, 4500u, 13u, 3999u}) {
        ASSERT_EQ(dsa_adjust_width(s, w), 0) << w;
        ASSERT_EQ(dsa_fsa_follow(s, 3), 0);
        EXPECT_EQ(s->width, w);
        fill_and_check(false);
    }
    // With the index off the same cells are found.
    fsa_suspend(s);
    fill_and_check(false);
    ASSERT_EQ(dsa_adjust_width(s, 20), 0);
    fill_and_check(false);
}
