// Named kernel buffers: sizes by maxvar, the tracking table, release, the
// matsize probe and run-time maxvar changes with the named objects kept.
#include "kernel/interp/settings/startup_memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/core/files/temp_names.h"
#include "platform/paths.h"
#include "kernel/winhost/console/kbd_ring.h"

namespace {

// Each test starts from the buffers of maxvar 5000 and leaves them so.
class MemBuffers : public ::testing::Test {
protected:
    // Both values are copied when the fixture object is built, which is before SetUp overwrites
    // maxvar, so TearDown can hand the earlier settings back to whatever runs next in the process.
    int32_t saved_maxvar = ksettings.maxvar, saved_matsize = ksettings.matsize;
    void SetUp() override
    {
        // membuf_init_all takes its sizes from ksettings.maxvar, so the field has to be set before
        // the call. A result of false means success here.
        ksettings.maxvar = 5000;
        ASSERT_FALSE(membuf_init_all());
    }
    void TearDown() override
    {
        // The rebuild must come while maxvar is still 5000. The two restores after it change only
        // the fields and resize no buffer.
        ksettings.maxvar = 5000;
        membuf_init_all();
        ksettings.maxvar = saved_maxvar;
        ksettings.matsize = saved_matsize;
    }
    // Looks a buffer up by its recorded name and gives the first match. The -1 for an unknown name
    // cannot be mistaken for a recorded size, since an entry of size 0 is legal.
    static int32_t size_of(const char *name)
    {
        for (int i = 0; i < membuf_track.count; ++i)
            if (std::strcmp(membuf_track.name[i], name) == 0)
                return membuf_track.size[i];
        return -1;
    }
};

TEST_F(MemBuffers, SizesAtTheDefaultMaxvar)
{
    struct row {
        const char *name;
        int32_t size;
    };
    // At maxvar 5000, vl_vr is 4 * 5000 + 4 = 20004, macexp is 129 * 5000 + 200 = 645200 and
    // console is 129 * 5000 + 216 = 645216. revbuf and keyio have one byte more than console, and
    // achar is 4 * 645216 = 2580864.
    const row rows[] = {
        {"vl_vr", 20004},    {"by", 20004},        {"vl_rcp", 80016}, {"macexp", 645200},
        {"console", 645216}, {"revbuf", 645217},   {"achar", 2580864}, {"keyio", 645217},
    };
    int64_t total = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(size_of(r.name), r.size);
        total += r.size;
    }
    // The loop finds only missing or wrongly sized entries; the exact count also catches a buffer
    // that the rows do not list.
    EXPECT_EQ(membuf_track.count, 8);
    EXPECT_EQ(membuf_track.total_fixed, total);
    // The buffers are the ones the interpreter uses.
    EXPECT_EQ(interp.line_cap, 645216u);
    EXPECT_EQ(interp.mac_cap, 645200u);
    EXPECT_EQ(interp.workbuf.limit - interp.workbuf.base, 2580864);
    EXPECT_EQ(interp.workbuf.top, interp.workbuf.base);
    EXPECT_EQ(kbd_ring.capacity, 645217);
    EXPECT_EQ(interp.cmdline[0], '\0');
    // revbuf has 645217 bytes, so index 645216 is its last one. The checks cover the special first
    // three bytes and both ends of the run of ones.
    const char *rev = static_cast<const char *>(membuf_track.revbuf);
    EXPECT_EQ(rev[0], 0);
    EXPECT_EQ(rev[1], ' ');
    EXPECT_EQ(rev[2], 0);
    EXPECT_EQ(rev[3], 1);
    EXPECT_EQ(rev[645216], 1);
}

TEST_F(MemBuffers, SizesFollowMaxvar)
{
    ksettings.maxvar = 2048;
    ASSERT_FALSE(membuf_init_all());
    EXPECT_EQ(size_of("vl_vr"), 4 * 2048 + 4);
    // With maxvar 2048 the console size is 264408. Four times that is 1057632, against 264392 + 2
    // * 264408 = 793208 for the other candidate.
    EXPECT_EQ(size_of("console"), 129 * 2048 + 216);
    // 4 x console beats macro capacity + 2 x console.
    EXPECT_EQ(size_of("achar"), 4 * (129 * 2048 + 216));
    EXPECT_EQ(interp.line_cap, (uint64_t)(129 * 2048 + 216));
}

TEST_F(MemBuffers, FreeAllClearsEverything)
{
    membuf_free_all();
    EXPECT_EQ(membuf_track.count, 0);
    EXPECT_EQ(interp.cmdline, nullptr);
    EXPECT_EQ(interp.workbuf.base, nullptr);
    EXPECT_EQ(interp.mac_name_buf, nullptr);
    EXPECT_EQ(kbd_ring.storage, nullptr);
    EXPECT_EQ(kbd_ring.capacity, 0);
    EXPECT_EQ(membuf_track.revbuf, nullptr);
    // A second release frees nothing twice.
    membuf_free_all();
    EXPECT_EQ(membuf_track.count, 0);
}

TEST_F(MemBuffers, TrackingTableHoldsTwentyEntries)
{
    int before = membuf_track.count;
    void *blocks[20] = {};
    // The fixture has already recorded 8 buffers, so the first 12 requests fill the table to 20
    // and the last 8 get memory without an entry. Request 0 asks for 0 bytes and lands in the
    // first new entry, whose name is cut to 7 characters.
    for (int i = 0; i < 20; ++i)
        blocks[i] = membuf_alloc(i, "a_long_buffer_name");
    EXPECT_EQ(membuf_track.count, 20);
    EXPECT_STREQ(membuf_track.name[before], "a_long_");
    EXPECT_EQ(membuf_track.size[before], 0);   // a request of 0 bytes
    for (void *b : blocks)
        EXPECT_NE(b, nullptr);   // served also when no longer recorded
    for (int i = 0; i < 20; ++i)
        mem_free(blocks[i]);
    // The blocks were freed directly, so the entries recorded for them must be dropped by hand
    // before TearDown rebuilds the buffers.
    membuf_track.count = before;
}

TEST_F(MemBuffers, MatsizeProbe)
{
    EXPECT_FALSE(matsize_probe(800));
    EXPECT_EQ(ksettings.matsize, 800);
    // 800 * 811 * 8 is 5190400 bytes; the LL suffix keeps the product in 64 bits.
    EXPECT_EQ(membuf_track.matsize_bytes, 800LL * 811 * 8);
    // An area no allocator can give, or a dimension below 1, leaves matsize alone.
    for (int32_t n : {2000000000, 0, -11}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(matsize_probe(n));
        EXPECT_EQ(ksettings.matsize, 800);
    }
}

TEST_F(MemBuffers, MaxvarBelowOneFailsWithoutTouchingMemory)
{
    // A stored maxvar of -5 must fail like a refused request, not write
    // buffers of negative size.
    for (int32_t mv : {0, -5}) {
        SCOPED_TRACE(mv);
        ksettings.maxvar = mv;
        EXPECT_TRUE(membuf_init_all());
        // The buffers of SetUp are gone after the failure as well: the table is empty and cmdline
        // is null, not left at the old size.
        EXPECT_EQ(membuf_track.count, 0);
        EXPECT_EQ(interp.cmdline, nullptr);
    }
}

class MaxvarChange : public MemBuffers {
protected:
    void SetUp() override
    {
        MemBuffers::SetUp();
        // maxvar_change goes through a swap file named by temp_filename, so the temporary
        // directory has to exist first.
        ASSERT_EQ(temp_dir_make(), 0);
    }
    void TearDown() override
    {
        // The macro and the directory are dealt with before the base class rebuilds the buffers.
        // This also runs after the clamp test, which never stores the macro.
        mac_store("startup_mem_short", nullptr);
        temp_dir_remove();
        MemBuffers::TearDown();
    }
};

TEST_F(MaxvarChange, KeepsNamedObjectsAndDropsLongMacros)
{
    ASSERT_EQ(mac_store("startup_mem_short", "kept"), 0);
    // Longer than the macro capacity of maxvar 2048 (264,392 bytes).
    std::string long_text(300000, 'x');
    // 300000 characters fit the 645200 bytes available at maxvar 5000, so the store succeeds and
    // only the later change to 2048 can drop the macro.
    ASSERT_EQ(mac_store("startup_mem_long", long_text.c_str()), 0);
    int32_t files = interp.tempfile_count;

    EXPECT_EQ(maxvar_change(2048), 0);
    EXPECT_EQ(ksettings.maxvar, 2048);
    EXPECT_EQ(interp.line_cap, (uint64_t)(129 * 2048 + 216));
    const char *v = mac_value("startup_mem_short");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "kept");
    EXPECT_EQ(mac_value("startup_mem_long"), nullptr);
    // The swap file is gone.
    char path[PATH_BUF_SIZE];
    // The counter was raised once by the change, so its present value names the swap file just
    // used.
    temp_filename(path, '_', interp.tempfile_count, 0);
    EXPECT_NE(access(path, F_OK), 0);
    EXPECT_EQ(interp.tempfile_count, files + 1);
}

TEST_F(MaxvarChange, ClampsAndSkipsTheSameValue)
{
    struct row {
        int32_t request, result;
    };
    // Each row starts from the maxvar the row before it left. The last one returns to 5000, so the
    // repeated request below really asks for the current value.
    const row rows[] = {{10, 2048}, {2048, 2048}, {200000, MAXVAR_MAX}, {5000, 5000}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.request);
        EXPECT_EQ(maxvar_change(r.request), 0);
        EXPECT_EQ(ksettings.maxvar, r.result);
    }
    int32_t files = interp.tempfile_count;
    EXPECT_EQ(maxvar_change(5000), 0);   // unchanged: no swap file
    EXPECT_EQ(interp.tempfile_count, files);
}

}  // namespace
