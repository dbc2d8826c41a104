// The legacy page: where its rows and columns land on the device, the
// shading and alignment codes, pie angles, gph's text cut, and the save
// file that mirrors the recorded stream (and is deleted when a write to it
// fails).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/graphics/gdi/gdi_draw.h"
#include "kernel/graphics/legacy/gph_cmd.h"
#include "kernel/graphics/legacy/gr7_page.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/unit/graphics/gdi/gdi_test_util.h"

namespace {

// Each test starts with rendering off and no open page, then drives the legacy calls on a page
// from open_page and checks three things: the device's state, the commands caught in cap, and the
// bytes of a save file. The page, the current device and the save are process-wide state, so
// TearDown has to clear them even after a test that stopped halfway.
class LegacyPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
        saved = set_shared.graphics;
        set_shared.graphics = 0;
    }
    void TearDown() override
    {
        // A test that failed before finishing its page leaves it open. It is abandoned here, while
        // its device still exists.
        if (gr7_legacy.open) gph_save_finish(true);
        // Cleared before the devices are freed, so that gr_current never points at a freed one.
        // The devices also hold a pointer to cap, which as a member outlives this function.
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        set_shared.graphics = saved;
    }
    // Opens a 6 x 4 inch page whose executed commands are captured.
    gr_device *open_page()
    {
        // Starts as true so that the false expected below must have been written by gr7_begin.
        bool already = true;
        gr7_begin(&already, 6, 4);
        EXPECT_FALSE(already);
        gr_device *dev = gr_current;
        EXPECT_NE(dev, nullptr);
        dev->live_cb = gdi_capture::call;
        dev->live_ctx = &cap;
        // A test may open a second page; commands caught from the first must not be found by last.
        cap.seen.clear();
        return dev;
    }
    // The newest captured command with this code, or null. The pointer leads into cap.seen, so use
    // it before drawing again or opening another page.
    const gdi_seen *last(int op) const
    {
        for (auto it = cap.seen.rbegin(); it != cap.seen.rend(); ++it)
            if (it->op == op) return &*it;
        return nullptr;
    }
    decltype(set_shared.graphics) saved{};
    gdi_capture cap;
};

TEST_F(LegacyPage, CornersLandOnTheDevicePage)
{
    gr_device *dev = open_page();
    EXPECT_EQ(dev->st.x_extent, 32000);
    // 32000 * 4 / 6 = 21333.3, truncated: the longer side has 32000 units and the other follows
    // the page's shape.
    EXPECT_EQ(dev->st.y_extent, 21333);
    gdi_line_xy(0, 0, 32000, 23063);   // column, row order
    const gdi_seen *l = last(48);
    ASSERT_NE(l, nullptr);
    // Columns keep a margin of 314 on both sides (32000 - 314 = 31686). Rows count downwards and
    // device y upwards, so row 0 lands at 21122 and the last row, 23063, at 0.
    EXPECT_EQ(l->x1, 314);
    EXPECT_EQ(l->y1, 21122);
    EXPECT_EQ(l->x2, 31686);
    EXPECT_EQ(l->y2, 0);
    // A second open only reports the page.
    bool already = false;
    gr7_begin(&already, 6, 4);
    EXPECT_TRUE(already);
}

TEST_F(LegacyPage, ShadingCodesAndAlignments)
{
    gr_device *dev = open_page();
    // Codes 0 to 2 keep their number as the pattern, 3 becomes 8, and 4 and 7 both become 9.
    const struct { int shading, pattern; } cases[] = {{3, 8}, {4, 9}, {7, 9}, {0, 0}, {2, 2}, {1, 1}};
    for (const auto &c : cases) {
        gr7_box(10, 10, 100, 100, c.shading);
        EXPECT_EQ(dev->st.shade.shadepattern, c.pattern) << c.shading;
    }
    // The last argument is the alignment: 1 and 5 both give 2, and -1 gives 0. The one before it
    // turns the text, recorded as angle 900.
    gr7_text("a", 100, 100, 0, 1);
    EXPECT_EQ(dev->st.text.texthalign, 2);
    gr7_text("b", 100, 100, 0, 5);
    EXPECT_EQ(dev->st.text.texthalign, 2);
    gr7_text("c", 100, 100, 1, -1);
    EXPECT_EQ(dev->st.text.texthalign, 0);
    EXPECT_EQ(dev->st.text.textangle, 900);
    EXPECT_EQ(dev->st.text.textvalign, 2);
    // The plain box draws with pen 0 and puts the pen back.
    gr_select_pen(3);
    gr7_plain_box(0, 0, 50, 50);
    EXPECT_EQ(dev->st.pen, 3);
    EXPECT_EQ(dev->st.shade.shadepattern, 100);
}

TEST_F(LegacyPage, PieAnglesRunClockwiseFromTheTop)
{
    open_page();
    // The slice runs from 0 to 8192, a quarter of the 32767 circle. The device turns the other
    // way, so the ends swap and are mirrored: 32767 - 8192 = 24575 gives 359.997 degrees, and
    // 32767 - 0 gives 360 + 90 = 450, the top.
    gr7_pie(10000, 16000, 3000, 0, 8192, 4);
    ASSERT_FALSE(cap.seen.empty());
    gr_device *dev = gr_current;
    EXPECT_NEAR(dev->pend.angle1, 24575.0 * 360 / 32767 + 90, 1e-9);
    EXPECT_NEAR(dev->pend.angle1, 359.997, 5e-4);
    EXPECT_DOUBLE_EQ(dev->pend.angle2, 450.0);
}

TEST_F(LegacyPage, CutKeepsWholeCharacters)
{
    const std::string e = "\xc3\xa9";   // two bytes
    // 78 + 2 = 80 bytes, and a cut at 79 would split the last character, so it is dropped whole
    // and 78 bytes remain.
    EXPECT_EQ(gr7_cut_utf8(std::string(78, 'a') + e, 79), std::string(78, 'a'));
    EXPECT_EQ(gr7_cut_utf8(std::string(90, 'b'), 79), std::string(79, 'b'));
    EXPECT_EQ(gr7_cut_utf8("short", 79), "short");
}

TEST_F(LegacyPage, SaveFileHoldsTheRecordedStream)
{
    const std::string path = tempfiles.dir + "/legacy_page_save.gph";
    // Opened before the page, so that the file also receives the header bytes the page records
    // first.
    ASSERT_EQ(gr7_save_open(path.c_str(), true), 0);
    gr_device *dev = open_page();
    for (int k = 0; k < 300; ++k) gr7_box(k, k, k + 100, k + 200, k % 5);   // past one 512-byte buffer
    gr7_text("saved text", 100, 100, 0, 0);
    EXPECT_EQ(gph_save_finish(false), 0);
    EXPECT_EQ(gr7_legacy.open, 0);
    EXPECT_EQ(gr_current, nullptr);
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.good());
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The device's list read back byte by byte.
    ASSERT_FALSE(dl_reopen(&dev->dl));
    std::vector<unsigned char> list;
    // The list's length is what was spilled plus what is in the last buffer. A bad status or a
    // negative read ends the loop early, and the comparison below then fails instead of the loop
    // hanging.
    for (int32_t k = 0; k < dev->dl.spilled + dev->dl.last_len && dev->dl.status == DL_STATUS_GOOD; ++k) {
        const int b = dl_read_u8(&dev->dl);
        if (b < 0) break;
        list.push_back(static_cast<unsigned char>(b));
    }
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 129);
    EXPECT_EQ(bytes[1], 132);
    EXPECT_EQ(bytes[2], 8);
    EXPECT_EQ(bytes[3], 2);
    // The end command, written when the save is finished.
    EXPECT_EQ(bytes.back(), 15);
    EXPECT_EQ(bytes, list);
    unlink(path.c_str());
}

TEST_F(LegacyPage, FailedSaveWriteDeletesTheFile)
{
    // A failed write leaves no new file, and an old file of the name as it
    // was; neither leaves a temporary file beside it.
    const struct {
        const char *name;
        bool old;
    } cases[] = {{"legacy_page_fail.gph", false}, {"legacy_page_old.gph", true}};
    for (const auto &c : cases) {
        const std::string path = tempfiles.dir + "/" + c.name;
        // The temporary stream closes at the end of this statement, so the old bytes are on disk
        // before the save opens.
        if (c.old) std::ofstream(path, std::ios::binary) << "old graph";
        ASSERT_EQ(gr7_save_open(path.c_str(), true), 0) << c.name;
        // Copied now, because finishing the save resets the record and the name is needed
        // afterwards.
        const std::string temp = gr7_legacy.save.temp;
        // Writes through a read-only descriptor fail like a full disk.
        close(gr7_legacy.save.fd);
        // The save record owns this descriptor from here on; finishing must close it and set the
        // field to -1, as checked below.
        gr7_legacy.save.fd = open(temp.c_str(), O_RDONLY);
        ASSERT_GE(gr7_legacy.save.fd, 0);
        open_page();
        // Enough boxes to overflow the 512-byte buffer, so a write already fails during drawing
        // and the error has to be kept until the finish reports it.
        for (int k = 0; k < 300; ++k) gr7_box(k, k, k + 100, k + 200, k % 5);
        EXPECT_EQ(gph_save_finish(false), 699) << c.name;
        struct stat st;
        EXPECT_NE(stat(temp.c_str(), &st), 0) << c.name;
        if (c.old) {
            std::ifstream f(path, std::ios::binary);
            const std::string kept((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, "old graph");
        } else {
            EXPECT_NE(stat(path.c_str(), &st), 0);
        }
        EXPECT_EQ(gr7_legacy.saving, 0);
        EXPECT_EQ(gr7_legacy.save.fd, -1);
        unlink(path.c_str());
    }
}

TEST_F(LegacyPage, FailedDrawingEndsThePage)
{
    const std::string path = tempfiles.dir + "/legacy_page_abandon.gph";
    ASSERT_EQ(gr7_save_open(path.c_str(), true), 0);
    open_page();
    // With true the page is abandoned: no file appears under the name, even though no write
    // failed.
    gph_save_finish(true);
    EXPECT_EQ(gr7_legacy.open, 0);
    EXPECT_EQ(gr_current, nullptr);
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0);
    // The next page starts with its own header.
    gr_device *dev = open_page();
    EXPECT_EQ(dev, gr_current);
    EXPECT_EQ(gr7_legacy.open, 1);
}

}  // namespace

namespace {

// A syntax context holding one option as typed.
struct one_option {
    explicit one_option(const std::string &t) : text(t)
    {
        syntax_ctx_reset(&ctx);
        ctx.options[0] = text.data();
        ctx.option_count = 1;
    }
    std::string text;
    syntax_ctx ctx{};
};

TEST(LegacyBoxes, BboxReadsSevenNumbersAndSplitsAtTheRow)
{
    ASSERT_EQ(mac_capacity_ensure(), 0);
    struct bbox_case {
        const char *typed;
        int rc;
        bool given;
    };
    // The flag given turns true once all seven numbers are read, before their ranges are checked.
    // Six numbers therefore give 198 with false, while a bad row, a zero size or a last number of
    // 2 gives 198 with true.
    const bbox_case cases[] = {
        {"bbox(0 0 10000 32000 600 300 0)", 0, true},
        {"bbox(0 0 10000 32000 600 300)", 198, false},
        {"bbox(0 0 30000 32000 600 300 0)", 198, true},   // split row past the page
        {"bbox(0 0 10000 32000 600 300 2)", 198, true},
        {"bbox(0 0 10000 32000 0 300 1)", 198, true},
        {"bbox", 0, false},
        {"other", 0, false},
    };
    for (const auto &c : cases) {
        one_option o(c.typed);
        parse_ctx tok{};
        gr7_box_rec a{}, b{};
        // Set to the opposite of what is expected, so that a call that leaves it untouched fails.
        bool given = !c.given;
        EXPECT_EQ(gr7_bbox_option(&tok, &o.ctx, &a, &b, &given), c.rc) << c.typed;
        EXPECT_EQ(given, c.given) << c.typed;
    }
    // The numbers are top, left, bottom and right, then two sizes and a flag. Left and right
    // differ from the page's edges, so mixed-up sides would show.
    one_option o("bbox(0 100 10000 31000 600 300 1)");
    parse_ctx tok{};
    gr7_box_rec a{}, b{};
    bool given = false;
    ASSERT_EQ(gr7_bbox_option(&tok, &o.ctx, &a, &b, &given), 0);
    // h = 10000 * 596 / 10000 = 596, s = 10000 - 597 / 2 = 9702
    EXPECT_EQ(a.top, 0);
    // The two boxes share row 9702: a takes the rows above it and b the 298 below, both over the
    // full width.
    EXPECT_EQ(a.bottom, 9702);
    EXPECT_EQ(b.top, 9702);
    EXPECT_EQ(b.bottom, 10000);
    EXPECT_EQ(b.left, 100);
    EXPECT_EQ(b.right, 31000);
    gr7_store_gbox(a);
    gr7_store_dbox(b);
    EXPECT_STREQ(mac_value("S_G1"), "0,100,9702,31000,600,300,1");
    EXPECT_STREQ(mac_value("S_G2"), "9702,100,10000,31000,600,300,1");
    EXPECT_NE(ret_lookup("gbox"), 0);
    EXPECT_NE(ret_lookup("dbox"), 0);
    // An unknown name gives 0, which is what makes the two nonzero results above meaningful.
    EXPECT_EQ(ret_lookup("nosuchbox"), 0);
}

}  // namespace
