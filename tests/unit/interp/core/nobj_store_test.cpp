/*
 * Tests the named-object store through its calls and by reading the records, hash buckets and kind
 * lists behind them. The store, the interpreter state and the block source are shared by the whole
 * process, so the fixture clears or resets them around its tests. Small helpers create text
 * objects, search for names that land in one bucket, and stand in for the block source to count or
 * refuse requests. The swap-file tests write the store to a temporary file, clear the store, and
 * load it again from the start of the file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/kavu/vm/kv_value.h"

namespace {

// Empties the store for a test. The Kavu value pools keep freed value
// records for reuse; those records go with the rest, so the pools are told
// they are empty (a later test of the same process otherwise wrote through a
// dangling record).
void store_clear()
{
    for (int k = 0; k < NOBJ_KINDS; k++)
        nobj_free_kind(k);
    kv_pool.headers_n = 0;
}

// A block source that refuses every request while `refuse` is set and
// otherwise hands out real blocks; frees always go to the real source.
struct refusing_source {
    // These statics outlive a test. TearDown() clears the two refuse flags but not the counters,
    // so a test that reads a counter sets it to zero first.
    static inline bool refuse_heap = false;
    static inline bool refuse_pages = false;
    static inline int page_maps = 0;
    static inline int heap_allocs = 0;
    static void *heap(size_t n)
    {
        // Counted before the refusal check, so refused requests are in the totals too.
        heap_allocs++;
        return refuse_heap ? nullptr : mem_default_source()->heap_alloc(n);
    }
    // Passing frees on lets a block made under the default source be freed while this one is
    // installed, and the other way round; tests here create objects before they switch sources.
    static void heap_free(void *p) { mem_default_source()->heap_free(p); }
    static void *pages(size_t n)
    {
        page_maps++;
        return refuse_pages ? nullptr : mem_default_source()->pages_alloc(n);
    }
    static void pages_free(void *p, size_t n) { mem_default_source()->pages_free(p, n); }
    static const mem_source *get()
    {
        // The table is static because its address is handed out and must stay valid after get()
        // returns. The initializer is positional: allocation and free for the heap, then the same
        // pair for pages.
        static const mem_source s = {heap, heap_free, pages, pages_free};
        return &s;
    }
};

class NobjStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_clear();
        interp.quiet_level = 5;   // keep memory messages off the terminal
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, so the source and the flags are put back here;
        // otherwise the tests that follow could have their allocations refused.
        mem_set_source(nullptr);
        refusing_source::refuse_heap = refusing_source::refuse_pages = false;
        store_clear();
        interp.quiet_level = 0;
    }
};

// Stores the text with its ending zero, so text_of() can read it back, and uses that size as the
// attribute too: "old" gets attribute 4. A name already in use gains a further object; nothing is
// replaced.
void *make(const char *name, int kind, const char *text)
{
    return nobj_alloc_copy(name, kind, (int32_t)strlen(text) + 1, text, strlen(text) + 1);
}

// A missing object reads as the text (null), so a failed comparison prints something legible.
const char *text_of(void *p)
{
    return p ? static_cast<const char *>(p) : "(null)";
}

// Two names whose objects of the given kind share a kind-and-name bucket.
std::pair<std::string, std::string> colliding_names(int kind)
{
    // One slot per bucket, holding the name that hashed there. The search must end: with
    // NOBJ_BUCKETS slots, at the latest the name after that many has to hit a filled one. It
    // relies on nobj_hash() staying within 0 to NOBJ_BUCKETS - 1.
    std::vector<std::string> seen(NOBJ_BUCKETS);
    for (int i = 0;; i++) {
        std::string n = "n" + std::to_string(i);
        int h = nobj_hash(n.c_str(), kind);
        // An empty string can mark a free slot because the generated names all begin with "n". The
        // earlier name is returned first, and callers create their objects in that order.
        if (!seen[h].empty())
            return {seen[h], n};
        seen[h] = n;
    }
}

}  // namespace

TEST_F(NobjStore, HashesFollowTheByteRule)
{
    // h = h*31 + byte over the name; the kind-and-name hash runs first over
    // the kind's four bytes (low first) and the byte 9.
    auto ref = [](const std::vector<unsigned char> &bytes) {
        // The sum wraps at 32 bits and is reduced once, after the last byte. For "x" of kind 2 the
        // bytes are 2, 0, 0, 0, 9, 120, giving 57,258,701 and so bucket 12,952; the name alone
        // gives 120.
        uint32_t h = 0;
        for (unsigned char c : bytes)
            h = h * 31u + c;
        return (int)(h % 20009u);
    };
    // The empty name leaves only the kind's bytes and the 9, and gives name hash 0. The long name
    // forces the 32-bit wrap. The last name has bytes above 127, which must count as unsigned;
    // sign extension would give other sums.
    struct { const char *name; int kind; } cases[] = {
        {"x", 2}, {"_myloc", 5179}, {"", 7}, {"a_rather_long_name_with_wraparound_0123456789", 6360},
        {"\xc3\xa9t\xc3\xa9", 15},
    };
    for (auto &c : cases) {
        std::vector<unsigned char> b;
        for (int i = 0; i < 4; i++)
            b.push_back((unsigned char)((uint32_t)c.kind >> (8 * i)));
        b.push_back(9);
        std::vector<unsigned char> nb(c.name, c.name + strlen(c.name));
        b.insert(b.end(), nb.begin(), nb.end());
        EXPECT_EQ(nobj_hash(c.name, c.kind), ref(b)) << c.name;
        EXPECT_EQ(nobj_name_hash(c.name), ref(nb)) << c.name;
    }
}

TEST_F(NobjStore, NamesakesNewestFirstAndKindsIndependent)
{
    void *first = make("x", NOBJ_PROGRAM, "old");
    void *second = make("x", NOBJ_PROGRAM, "new");
    void *scalar = make("x", NOBJ_SCALAR, "scalar");
    int32_t attr = 0;
    EXPECT_EQ(nobj_find("x", NOBJ_PROGRAM, &attr), second);
    // The attribute make() stored: three letters and the ending zero.
    EXPECT_EQ(attr, 4);
    EXPECT_EQ(nobj_next_same(second), first);
    EXPECT_EQ(nobj_next_same(first), nullptr);
    EXPECT_EQ(nobj_next_same(nullptr), nullptr);
    EXPECT_EQ(nobj_find("x", NOBJ_SCALAR, nullptr), scalar);
    EXPECT_STREQ(text_of(nobj_find_payload("x", NOBJ_SCALAR)), "scalar");
    EXPECT_EQ(nobj_find("X", NOBJ_PROGRAM, nullptr), nullptr) << "names are case-sensitive";
    EXPECT_EQ(nobj_find("x", NOBJ_GLOBAL_MACRO, nullptr), nullptr);

    nobj_free(second);
    // Freeing the newest object uncovers the older one of that name.
    EXPECT_EQ(nobj_find("x", NOBJ_PROGRAM, nullptr), first);
    nobj_free(nullptr);   // ignored
    nobj_rec *r = nobj_record(first);
    // Objects made without short attributes carry -1 in both.
    EXPECT_EQ(r->short1, -1);
    EXPECT_EQ(r->short2, -1);
    EXPECT_EQ(r->capacity, 4u);
    EXPECT_EQ(r->length, 4u);
    EXPECT_STREQ(r->name, "x");
}

TEST_F(NobjStore, EleventhFindMovesToFrontOfBothChains)
{
    auto [a, b] = colliding_names(NOBJ_GLOBAL_MACRO);
    void *pa = make(a.c_str(), NOBJ_GLOBAL_MACRO, "A");
    void *pb = make(b.c_str(), NOBJ_GLOBAL_MACRO, "B");   // now heads the shared bucket
    nobj_rec *ra = nobj_record(pa);
    // The test needs b in front of a; with a already at the head, a move to the front could not be
    // seen.
    ASSERT_EQ(nobj_tables.kn_table[ra->kn_hash], nobj_record(pb));
    for (int i = 1; i <= 10; i++) {
        ASSERT_EQ(nobj_find(a.c_str(), NOBJ_GLOBAL_MACRO, nullptr), pa);
        EXPECT_EQ(ra->hits, i);
        EXPECT_NE(nobj_tables.kn_table[ra->kn_hash], ra) << "moved too early at find " << i;
    }
    ASSERT_EQ(nobj_find(a.c_str(), NOBJ_GLOBAL_MACRO, nullptr), pa);
    // The find that moves the record also restarts its count, so the next one below gives 1 again.
    EXPECT_EQ(ra->hits, 0);
    EXPECT_EQ(nobj_tables.kn_table[ra->kn_hash], ra);
    EXPECT_EQ(nobj_tables.name_table[ra->name_hash], ra);
    EXPECT_EQ(ra->kn_next, nobj_record(pb));
    // The back link has to follow the move as well, since the chain is linked both ways and
    // unlinking depends on both directions.
    EXPECT_EQ(nobj_record(pb)->kn_prev, ra);
    // The kind list is never reordered by finds: b was created last.
    EXPECT_EQ(nobj_tables.kind_heads[NOBJ_GLOBAL_MACRO], nobj_record(pb));
    ASSERT_EQ(nobj_find(a.c_str(), NOBJ_GLOBAL_MACRO, nullptr), pa);
    EXPECT_EQ(ra->hits, 1);
    EXPECT_EQ(nobj_tables.kn_table[ra->kn_hash], ra);
    // The lookup without side effects neither counts nor moves.
    nobj_find_payload(b.c_str(), NOBJ_GLOBAL_MACRO);
    EXPECT_EQ(nobj_record(pb)->hits, 0);
}

TEST_F(NobjStore, CollidingNamesStayApartAndUnlinkCleanly)
{
    auto [a, b] = colliding_names(NOBJ_SCALAR);
    void *pa = make(a.c_str(), NOBJ_SCALAR, "A");
    void *pb = make(b.c_str(), NOBJ_SCALAR, "B");
    EXPECT_STREQ(text_of(nobj_find_payload(a.c_str(), NOBJ_SCALAR)), "A");
    EXPECT_STREQ(text_of(nobj_find_payload(b.c_str(), NOBJ_SCALAR)), "B");
    nobj_free(pb);   // the head of the bucket goes
    EXPECT_EQ(nobj_find_payload(b.c_str(), NOBJ_SCALAR), nullptr);
    EXPECT_EQ(nobj_find_payload(a.c_str(), NOBJ_SCALAR), pa);
    // a now heads the bucket, so its back link must be null and the table must point to it. A
    // stale head would send the next find into freed memory.
    EXPECT_EQ(nobj_record(pa)->kn_prev, nullptr);
    EXPECT_EQ(nobj_tables.kn_table[nobj_record(pa)->kn_hash], nobj_record(pa));
}

TEST_F(NobjStore, ReallocReusesWithinTheSlack)
{
    // In these rows the slack is half the wanted size, held between 128 and 1,024, and a block is
    // reused when capacity - slack <= want <= capacity. For 1,000 to 750 the slack is 375, and 625
    // <= 750 <= 1,000 holds. For 300 to 100 the slack is raised to 128, and 172 is more than 100.
    struct { uint64_t have, want; bool reused; } cases[] = {
        {300, 200, true},     // slack 128: 172 <= 200 <= 300
        {300, 100, false},    // below capacity - slack
        {100, 100, false},    // a capacity below the slack never qualifies
        {1000, 400, false},   // slack 200
        {1000, 500, false},   // slack 250: 500 is below 750
        {1000, 750, true},
        {200, 300, false},    // larger than the capacity
        {3000, 2000, true},   // slack 1,000: 2,000 >= 2,000
        {5000, 3900, false},  // slack clamped at 1,024: 3,976 > 3,900
        {5000, 3976, true},
        {128, 1, true},       // capacity equal to the slack: 0 <= 1
    };
    for (auto &c : cases) {
        // Each row needs an empty store: a leftover "m" would show up as an older namesake in the
        // last check.
        store_clear();
        void *p = nobj_alloc("m", NOBJ_SCALAR, 1, c.have);
        ASSERT_NE(p, nullptr);
        void *q = nobj_realloc("m", NOBJ_SCALAR, 7, 3, 4, c.want);
        ASSERT_NE(q, nullptr);
        nobj_rec *r = nobj_record(q);
        // The capacity tells which path ran: 300 to 200 keeps the block of 300, while 300 to 100
        // ends with a new one of exactly 100. The length, attribute and shorts take the new values
        // on both paths.
        EXPECT_EQ(r->capacity, c.reused ? c.have : c.want) << c.have << "->" << c.want;
        EXPECT_EQ(r->length, c.want);
        EXPECT_EQ(r->attribute, 7);
        EXPECT_EQ(r->short1, 3);
        EXPECT_EQ(r->short2, 4);
        EXPECT_EQ(nobj_next_same(q), nullptr) << "the old object is gone";
    }
}

TEST_F(NobjStore, MoveKindSplicesBeforeTheTarget)
{
    void *b1 = make("b1", 21, "1");
    void *b2 = make("b2", 21, "2");
    void *a1 = make("a1", 5691, "3");
    void *a2 = make("a2", 5691, "4");
    nobj_move_kind(5691, 21);
    EXPECT_EQ(nobj_tables.kind_heads[5691], nullptr);
    std::vector<void *> order;
    // Room for the longest name, 128 characters, and its ending zero.
    char name[129];
    for (void *p = nobj_iterate(nullptr, name, 21, nullptr); p; p = nobj_iterate(p, name, 21, nullptr))
        order.push_back(p);
    // The moved list goes in front as a whole and keeps its own newest-first order.
    EXPECT_EQ(order, (std::vector<void *>{a2, a1, b2, b1}));
    // The kind is part of the kind-and-name hash, so a moved record must change buckets too;
    // otherwise the list would look right while finds failed. The address is unchanged, so payload
    // pointers survive the move.
    EXPECT_EQ(nobj_find("a1", 21, nullptr), a1);
    EXPECT_EQ(nobj_find("a1", 5691, nullptr), nullptr);
    EXPECT_EQ(nobj_record(a1)->kind, 21);
    nobj_move_kind(21, 21);   // onto itself: nothing changes
    EXPECT_EQ(nobj_tables.kind_heads[21], nobj_record(a2));
}

TEST_F(NobjStore, RekindMergeDropsNamesakesOfTheTarget)
{
    make("x", 21, "old x");
    make("x", 21, "older x");
    void *keep = make("y", 21, "y");
    make("x", 5691, "new x");
    // Removes from kind 21 the objects whose names also occur in 5691, both "x" objects here and
    // not just the newest. It moves nothing itself, so "x" is absent from 21 until
    // nobj_move_kind() runs.
    nobj_rekind_merge(5691, 21);
    EXPECT_EQ(nobj_find_payload("x", 21), nullptr);
    EXPECT_EQ(nobj_find_payload("y", 21), keep);
    nobj_move_kind(5691, 21);
    EXPECT_STREQ(text_of(nobj_find_payload("x", 21)), "new x");
}

TEST_F(NobjStore, SetKindAndRename)
{
    void *p = make("old", NOBJ_GLOBAL_MACRO, "v");
    void *q = make("other", NOBJ_GLOBAL_MACRO, "w");
    // Renaming keeps the payload address and moves the record between hash buckets, so the stored
    // name hash must change with the name.
    nobj_rename(p, "new");
    EXPECT_EQ(nobj_find_payload("old", NOBJ_GLOBAL_MACRO), nullptr);
    EXPECT_EQ(nobj_find_payload("new", NOBJ_GLOBAL_MACRO), p);
    EXPECT_EQ(nobj_record(p)->name_hash, nobj_name_hash("new"));
    EXPECT_EQ(nobj_tables.kind_heads[NOBJ_GLOBAL_MACRO], nobj_record(q)) << "kind list place stays";
    // The new name is the record's own name field, so source and destination are the same memory.
    nobj_rename(p, nobj_record(p)->name);   // its own name
    EXPECT_EQ(nobj_find_payload("new", NOBJ_GLOBAL_MACRO), p);
    std::string longname(200, 'z');
    nobj_rename(p, longname.c_str());
    EXPECT_EQ(strlen(nobj_record(p)->name), 128u) << "the name field is never overrun";

    // A changed kind puts the object at the head of the new kind's list, and the list it left
    // closes up: p, until now second, becomes the head.
    nobj_set_kind(q, NOBJ_SCALAR);
    EXPECT_EQ(nobj_find_payload("other", NOBJ_GLOBAL_MACRO), nullptr);
    EXPECT_EQ(nobj_find_payload("other", NOBJ_SCALAR), q);
    EXPECT_EQ(nobj_tables.kind_heads[NOBJ_SCALAR], nobj_record(q));
    EXPECT_EQ(nobj_tables.kind_heads[NOBJ_GLOBAL_MACRO], nobj_record(p));
}

TEST_F(NobjStore, CopyAndDropIfMissing)
{
    void *src = nobj_alloc_copy_attrs("s", NOBJ_SCALAR, 9, 5, 6, "abc", 4);
    ASSERT_NE(src, nullptr);
    void *dst = nobj_copy("t", NOBJ_RSCALAR, "s", NOBJ_SCALAR, 0);
    ASSERT_NE(dst, nullptr);
    EXPECT_STREQ(text_of(dst), "abc");
    nobj_rec *r = nobj_record(dst);
    EXPECT_EQ(r->attribute, 9);
    EXPECT_EQ(r->short1, 5);
    EXPECT_EQ(r->short2, 6);
    // Removing the target before reading the source would destroy the data here, so the call must
    // return the object as it is.
    EXPECT_EQ(nobj_copy("s", NOBJ_SCALAR, "s", NOBJ_SCALAR, 0), src) << "copy onto itself";
    EXPECT_STREQ(text_of(src), "abc");

    EXPECT_EQ(nobj_copy("t", NOBJ_RSCALAR, "missing", NOBJ_SCALAR, 0), nullptr);
    EXPECT_NE(nobj_find_payload("t", NOBJ_RSCALAR), nullptr) << "drop flag clear keeps the target";
    EXPECT_EQ(nobj_copy("t", NOBJ_RSCALAR, "missing", NOBJ_SCALAR, 1), nullptr);
    EXPECT_EQ(nobj_find_payload("t", NOBJ_RSCALAR), nullptr) << "drop flag set deletes the target";

    // A payload of 0 bytes is a real object with a non-null address; copying it must not be
    // confused with a missing source.
    void *empty = nobj_alloc("e", NOBJ_SCALAR, 0, 0);
    ASSERT_NE(empty, nullptr);
    void *ecopy = nobj_copy("e2", NOBJ_SCALAR, "e", NOBJ_SCALAR, 0);
    ASSERT_NE(ecopy, nullptr);
    EXPECT_EQ(nobj_record(ecopy)->length, 0u);
}

TEST_F(NobjStore, IterationOverAllKinds)
{
    EXPECT_EQ(nobj_first_of_kind(6361, nullptr, nullptr), nullptr);
    EXPECT_EQ(nobj_iterate(nullptr, nullptr, -1, nullptr), nullptr);
    make("g1", 2, "a");
    make("g2", 2, "b");
    make("p", 7, "c");
    make("_l", 5179, "d");
    make("f", 6360, "e");
    char name[129];
    int kind = -99;
    // The search starts at the given kind and goes upward: from 3, the first kind with an object
    // is 7. From 6361 nothing is left, as the highest used here is 6360.
    EXPECT_NE(nobj_first_of_kind(3, name, &kind), nullptr);
    EXPECT_STREQ(name, "p");
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(nobj_first_of_kind(6361, name, &kind), nullptr);

    // Kind -1 walks every kind in ascending order, newest first within each. A step fills in the
    // name and kind that belong to the payload it returns.
    std::vector<std::pair<std::string, int>> seen;
    for (void *p = nobj_iterate(nullptr, name, -1, &kind); p; p = nobj_iterate(p, name, -1, &kind))
        seen.emplace_back(name, kind);
    std::vector<std::pair<std::string, int>> want = {
        {"g2", 2}, {"g1", 2}, {"p", 7}, {"_l", 5179}, {"f", 6360}};
    EXPECT_EQ(seen, want);

    int32_t attr_seen = 0;
    void *p = nobj_iterate(nullptr, name, 2, &attr_seen);
    EXPECT_STREQ(name, "g2");
    EXPECT_EQ(attr_seen, 2);
    p = nobj_iterate(p, name, 2, nullptr);
    EXPECT_STREQ(name, "g1");
    EXPECT_EQ(nobj_iterate(p, name, 2, nullptr), nullptr);
}

TEST_F(NobjStore, BlocksAtTheFourMebibyteLineUsePages)
{
    // The block holds the 8-byte header, the 216-byte record and the payload.
    struct { uint64_t payload; int heap; } cases[] = {
        {0, 1}, {1, 1}, {MEM_PAGE_THRESHOLD - 225, 1}, {MEM_PAGE_THRESHOLD - 224, 0},
        {MEM_PAGE_THRESHOLD + 1000, 0},
    };
    // Both refuse flags are clear here, so this source only counts page requests and passes them
    // on.
    mem_set_source(refusing_source::get());
    for (auto &c : cases) {
        refusing_source::page_maps = 0;
        void *p = nobj_alloc("big", NOBJ_SCALAR, 0, c.payload);
        ASSERT_NE(p, nullptr) << c.payload;
        nobj_rec *r = nobj_record(p);
        // With 224 bytes of overhead, a payload of MEM_PAGE_THRESHOLD - 225 makes a block one byte
        // under the threshold, which stays on the heap; one byte more reaches it and goes to
        // pages.
        EXPECT_EQ(mem_block_kind(r), c.heap) << c.payload;
        EXPECT_EQ(mem_block_length(r), c.payload + 224) << c.payload;
        EXPECT_EQ(refusing_source::page_maps, c.heap ? 0 : 1);
        if (c.payload)
            memset(p, 0xab, c.payload);   // the whole payload is writable
        nobj_free(p);
        EXPECT_EQ(nobj_find_payload("big", NOBJ_SCALAR), nullptr);
    }
    void *z = mem_alloc(0);   // a request of 0 bytes is taken as 1
    ASSERT_NE(z, nullptr);
    // One byte plus the 8-byte header, which the block length includes.
    EXPECT_EQ(mem_block_length(z), 9u);
    mem_free(z);
    mem_free(nullptr);
}

TEST_F(NobjStore, RefusedAllocationLeavesTheStoreUnchanged)
{
    // Made before the refusing source is installed, so one object exists to be compared
    // afterwards.
    void *keep = make("k", NOBJ_GLOBAL_MACRO, "kept");
    mem_set_source(refusing_source::get());
    refusing_source::refuse_heap = true;
    refusing_source::refuse_pages = true;
    // Three ways to fail: a heap-sized block, a page-sized block, and the call that also copies a
    // payload.
    EXPECT_EQ(nobj_alloc("n", NOBJ_GLOBAL_MACRO, 0, 10), nullptr);
    EXPECT_EQ(nobj_alloc("n", NOBJ_GLOBAL_MACRO, 0, MEM_PAGE_THRESHOLD), nullptr);
    EXPECT_EQ(nobj_alloc_copy("n", NOBJ_GLOBAL_MACRO, 0, "x", 2), nullptr);
    EXPECT_EQ(nobj_find_payload("n", NOBJ_GLOBAL_MACRO), nullptr);
    EXPECT_EQ(nobj_tables.kind_heads[NOBJ_GLOBAL_MACRO], nobj_record(keep));
    // The list still ends after the kept object, so no half-made record was linked in.
    EXPECT_EQ(nobj_record(keep)->kind_next, nullptr);
    // Reuse needs no memory; a replacement does.
    EXPECT_EQ(nobj_realloc("k", NOBJ_GLOBAL_MACRO, 5, -1, -1, 5), nullptr)
        << "capacity 5 is below the slack, so the object is replaced and that fails";
    // The old object is released before the new one is requested, so a failure loses both. After a
    // null result a caller must not use its earlier payload pointer.
    EXPECT_EQ(nobj_find_payload("k", NOBJ_GLOBAL_MACRO), nullptr);
}

TEST_F(NobjStore, RunningProgramCacheClearedWhenFreed)
{
    void *prog = make("myprog", NOBJ_PROGRAM, "lines");
    void *other = make("other", NOBJ_PROGRAM, "lines");
    // The interpreter keeps a bare payload pointer to the running program. Freeing that object
    // must clear it, or it would dangle; freeing another program must leave it alone.
    interp.running_program = prog;
    nobj_free(other);
    EXPECT_EQ(interp.running_program, prog);
    nobj_free(prog);
    EXPECT_EQ(interp.running_program, nullptr);
}

namespace {

// Owns an open temporary file. The name is unlinked at once, so the file disappears when the
// descriptor closes, even if a test stops early. Do not copy it: each copy would close the same
// descriptor.
struct temp_fd {
    int fd = -1;
    temp_fd()
    {
        char path[] = "/tmp/nobj_swapXXXXXX";
        fd = mkstemp(path);
        unlink(path);
    }
    ~temp_fd() { close(fd); }
    // Writing leaves the offset at the end, and truncating does not move it, so a reload needs
    // this first.
    void rewind() { lseek(fd, 0, SEEK_SET); }
    void truncate_to(off_t n) { ftruncate(fd, n); }
};

}  // namespace

TEST_F(NobjStore, SwapFileRoundTrip)
{
    nobj_alloc_copy_attrs("g", NOBJ_GLOBAL_MACRO, 3, 11, 12, "hi", 3);
    nobj_alloc_copy("_loc", NOBJ_LOCAL_MACRO, 4, "abc", 4);
    nobj_alloc("empty", NOBJ_SCALAR, 77, 0);
    std::vector<char> big(30000);
    // The values run through the whole byte range, zeros included (byte 37 is 259, stored as 3),
    // so the payload has to be handled by length and not as text.
    for (size_t i = 0; i < big.size(); i++)
        big[i] = (char)(i * 7);
    nobj_alloc_copy("big", NOBJ_PROGRAM, 2, big.data(), big.size());

    temp_fd f;
    ASSERT_GE(f.fd, 0);
    ASSERT_EQ(nobj_write_tmpfile(f.fd), 0);
    off_t size = lseek(f.fd, 0, SEEK_CUR);
    // Four objects and the end record make five records of 216 bytes; with the payloads that is
    // 31,087 bytes.
    EXPECT_EQ(size, (off_t)(216 * 5 + 3 + 4 + 0 + 30000));
    store_clear();
    f.rewind();
    ASSERT_EQ(nobj_reload_tmpfile(f.fd), 0);

    void *g = nobj_find_payload("g", NOBJ_GLOBAL_MACRO);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(text_of(g), "hi");
    EXPECT_EQ(nobj_record(g)->attribute, 3);
    EXPECT_EQ(nobj_record(g)->short1, -1) << "short attributes are not taken from the file";
    EXPECT_STREQ(text_of(nobj_find_payload("_loc", NOBJ_LOCAL_MACRO)), "abc");
    void *e = nobj_find_payload("empty", NOBJ_SCALAR);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(nobj_record(e)->attribute, 77);
    void *b = nobj_find_payload("big", NOBJ_PROGRAM);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(nobj_record(b)->capacity, 30000u);
    EXPECT_EQ(memcmp(b, big.data(), big.size()), 0);
}

TEST_F(NobjStore, SwapFileFaults)
{
    temp_fd empty;
    EXPECT_EQ(nobj_reload_tmpfile(empty.fd), 1) << "an empty file";

    nobj_alloc_copy("a", NOBJ_GLOBAL_MACRO, 2, "1", 2);
    nobj_alloc_copy("b", NOBJ_GLOBAL_MACRO, 2, "2", 2);
    temp_fd f;
    ASSERT_EQ(nobj_write_tmpfile(f.fd), 0);
    // Two objects with 2-byte payloads and the end record: 3 * 216 + 4 = 652 bytes.
    off_t full = lseek(f.fd, 0, SEEK_CUR);

    struct { off_t cut; int rc; } cuts[] = {
        {full - 216, 1},          // no end record
        {216 + 1, 1},             // payload cut short
        {100, 1},                 // record cut short
    };
    for (auto &c : cuts) {
        temp_fd g;
        ASSERT_EQ(nobj_write_tmpfile(g.fd), 0);
        g.truncate_to(c.cut);
        g.rewind();
        // Cleared after the file is written and before it is read, so that what is in the store
        // afterwards came from the file.
        store_clear();
        EXPECT_EQ(nobj_reload_tmpfile(g.fd), c.rc) << c.cut;
        store_clear();
        // Puts both objects back, because the next round writes its own file from the store.
        nobj_alloc_copy("a", NOBJ_GLOBAL_MACRO, 2, "1", 2);
        nobj_alloc_copy("b", NOBJ_GLOBAL_MACRO, 2, "2", 2);
    }

    // Objects read before the cut stay.
    {
        temp_fd g;
        ASSERT_EQ(nobj_write_tmpfile(g.fd), 0);
        g.truncate_to(full - 216);
        g.rewind();
        store_clear();
        EXPECT_EQ(nobj_reload_tmpfile(g.fd), 1);
        EXPECT_NE(nobj_find_payload("a", NOBJ_GLOBAL_MACRO), nullptr);
        EXPECT_NE(nobj_find_payload("b", NOBJ_GLOBAL_MACRO), nullptr);
    }

    // A record whose length runs past the end of the file is a file cut
    // short: nothing is allocated for it (a heap-sized and a page-sized
    // length), and the object before it stays.
    for (uint64_t length : {uint64_t{1} << 20, uint64_t{1} << 40}) {
        // Both lengths are patched into a complete file, so the length check alone can stop the
        // load.
        temp_fd g;
        ASSERT_EQ(nobj_write_tmpfile(g.fd), 0);
        unsigned char le[8];
        for (int i = 0; i < 8; i++)
            le[i] = (unsigned char)(length >> (8 * i));
        // The second record: after the first record and its 2 payload bytes.
        ASSERT_EQ(pwrite(g.fd, le, 8, 216 + 2 + 56), 8);
        g.rewind();
        store_clear();
        mem_set_source(refusing_source::get());
        // Reset right before the load, so that the counts cover the reload alone.
        refusing_source::heap_allocs = refusing_source::page_maps = 0;
        EXPECT_EQ(nobj_reload_tmpfile(g.fd), 1) << length;
        const int heap = refusing_source::heap_allocs, pages = refusing_source::page_maps;
        mem_set_source(nullptr);
        EXPECT_EQ(pages, 0) << length;
        EXPECT_EQ(heap, 1) << length << ": only the object before the long record";
        int loaded = 0;
        for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_GLOBAL_MACRO]; r; r = r->kind_next)
            loaded++;
        EXPECT_EQ(loaded, 1) << length;
        store_clear();
        nobj_alloc_copy("a", NOBJ_GLOBAL_MACRO, 2, "1", 2);
        nobj_alloc_copy("b", NOBJ_GLOBAL_MACRO, 2, "2", 2);
    }

    // A refused allocation: the payload is skipped, the rest still loads, result 2.
    store_clear();
    // This file was never cut or patched; the rounds above changed their own copies.
    f.rewind();
    mem_set_source(refusing_source::get());
    refusing_source::refuse_heap = true;
    // Result 1 means the file ended too soon, 2 that it was read to its end but an object found no
    // memory. To get here the loader must step over the payload it cannot store, or it would read
    // the next record from the wrong place.
    EXPECT_EQ(nobj_reload_tmpfile(f.fd), 2);
    EXPECT_EQ(nobj_find_payload("a", NOBJ_GLOBAL_MACRO), nullptr);
}
