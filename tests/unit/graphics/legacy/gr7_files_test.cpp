// The graph-file replay and the serset store: a value command replayed
// onto a device whose entry makes its serset current leaves no serset
// current afterwards when none was before, and leaves the one that was.
// An as-is file replayed records the same list as the graph it was saved
// from, and one written on a full disk fails as a save does.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/legacy/asis_cmd.h"
#include "kernel/graphics/legacy/gph_cmd.h"
#include "kernel/graphics/legacy/gr7_files.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/graphics/serset/serset_store.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/files/temp_names.h"

namespace {

// The entry a drawing device has: a value command draws from its serset,
// which it makes current.
bool gph_test_entry(void *, gr_device *dev, int code)
{
    if (code == 152 || code == 157) serset_use(dev->pend.serset);
    return false;
}

class GraphFileReplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tempfiles.dir.empty()) {
            ASSERT_EQ(temp_dir_make(), 0);
        }
        saved = set_shared.graphics;
        set_shared.graphics = 0;
        serset_drop_all();
        serset_header_clear();
        serset_add_var("x", "%9.0g", ST_DOUBLE);
        ASSERT_EQ(serset_new(), 0);
        serset_put_value(serset_append(), 0, 1);
        serset_fix_empty_max();
        bool already = true;
        gr7_begin(&already, 6, 4);
        ASSERT_NE(gr_current, nullptr);
        gr_current->live_cb = gph_test_entry;
        gr_current->live_ctx = nullptr;
    }
    void TearDown() override
    {
        if (gr7_legacy.open) gph_save_finish(true);
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        serset_drop_all();
        set_shared.graphics = saved;
    }
    // A version-8 file body: the value command (152) or the labels
    // command (157) on serset 0 with a display format, then the end.
    static gph_replay_ctx file_with(int op)
    {
        gph_replay_ctx c;
        c.version = 8;
        c.byte_order = 2;
        c.bytes = {static_cast<uint8_t>(op), 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, '%', '9', '.', '0', 'g', 15};
        return c;
    }
    int saved = 0;
};

TEST_F(GraphFileReplay, SersetMadeCurrentByTheReplayIsReleased)
{
    for (int op : {152, 157}) {
        serset_release();
        ASSERT_FALSE(serset_sys.in_use);
        gph_replay_ctx c = file_with(op);
        EXPECT_EQ(gph_replay(&c), 0) << op;
        EXPECT_FALSE(serset_sys.in_use) << op;
    }
}

TEST_F(GraphFileReplay, SersetCurrentBeforeTheReplayStaysCurrent)
{
    ASSERT_EQ(serset_use(0), 0);
    gph_replay_ctx c = file_with(152);
    EXPECT_EQ(gph_replay(&c), 0);
    EXPECT_TRUE(serset_sys.in_use);
    EXPECT_EQ(serset_sys.current, 0);
}

// A graph drawn (a pen, colours, a line, a shaded box), its list saved as
// an as-is file body and replayed: the replay's list is the same bytes, so
// a graph saved and shown again does not grow.
TEST(AsisReplay, RecordsTheListItReplays)
{
    const int was = set_shared.graphics;
    set_shared.graphics = 0;
    gr_device *dev = gr_open_device(0, 6, 4, 255, 255, 255, 100, 1, 2, nullptr);
    ASSERT_NE(dev, nullptr);
    gr_set_u8_attr(dev, 3, 2);
    gr_set_rgb(dev, 4, 10, 20, 30);
    gr_line_commit(dev);
    gr_line(dev, 100, 200, 3000, 4000);
    gr_set_rgb(dev, 6, 40, 50, 60);
    gr_shade_commit(dev);
    gr_rectangle(dev, 500, 500, 900, 900);
    gr_close_current();
    // The list as it is saved, ended by the end command the close records.
    std::vector<uint8_t> drawn;
    ASSERT_TRUE(asis_list_bytes(dev, &drawn));
    ASSERT_GT(drawn.size(), 4u);
    EXPECT_EQ(drawn[2], 36);
    for (int round = 0; round < 2; ++round) {
        gph_replay_ctx c;
        c.version = drawn[2];
        c.byte_order = drawn[3];
        c.asis = true;
        c.bytes.assign(drawn.begin() + 4, drawn.end());
        c.bytes.push_back(15);
        EXPECT_EQ(gph_replay(&c), 0) << round;
        std::vector<uint8_t> again;
        ASSERT_TRUE(asis_list_bytes(gr_static_device(), &again)) << round;
        EXPECT_EQ(again, drawn) << round;
        drawn = again;
    }
    gr_current = nullptr;
    gr_device_free(gr_static_device());
    set_shared.graphics = was;
}

// The display list written as an as-is file under a file-size limit (the
// writes past it fail, as on a full disk): the code is asis_save's for a
// full disk, 699, and the file it was to replace keeps its bytes.
TEST(AsisWrite, AFullDiskIsInsufficientSpaceAsForSave)
{
    gr_device *dev = gr_device_new(GR_KIND_WINDOW);
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(dl_begin_record(&dev->dl, 77), 0);
    const std::vector<uint8_t> bytes(12000, 1);
    dl_append(&dev->dl, bytes.data(), (int)bytes.size());
    char dir[] = "/tmp/korva-asis-full-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/old.gph";
    std::FILE *old = std::fopen(file.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("old graph", old);
    std::fclose(old);
    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    void (*const xfsz)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int err = 0;
    const int rc = asis_write_list(dev, file.c_str(), &err);
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, xfsz);
    EXPECT_EQ(rc, 699);
    char kept[32] = {};
    old = std::fopen(file.c_str(), "rb");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(std::fread(kept, 1, sizeof kept - 1, old), 9u);
    std::fclose(old);
    EXPECT_STREQ(kept, "old graph");
    gr_device_free(dev);
    (void)std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

}  // namespace
