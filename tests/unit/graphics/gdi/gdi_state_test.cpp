// gdi state subcommands run on a command line: what they record, their
// checks and codes, and that they record nothing without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/gdi/gdi_cmd.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/files/temp_names.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// Feeds single command lines to cmd_gdi and checks the return code, the error text, and the
// device's state or the length of its list. The fixture opens a device with init and keeps it in
// dev, so a test can still inspect it after end has cleared gr_current. Table tests run their rows
// on that one device without a reset, so a value set by one row stays in force for the next.
// Comparing dl.total before and after a line tells whether it was recorded.
int gdi(const std::string &args)
{
    // Static, so the text outlives the call in case interp.parse still points into it. Static
    // storage starts zeroed and strncpy writes at most 1023 characters, so the last byte remains
    // the terminator; longer lines are cut.
    static char line[1024];
    std::strncpy(line, args.c_str(), sizeof line - 1);
    parse_ctx_point(&interp.parse, line);
    return cmd_gdi(0);
}

class GdiState : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tempfiles.dir.empty()) ASSERT_EQ(temp_dir_make(), 0);
        saved = set_shared.graphics;
        // With graphics off, init opens the static device, which is why TearDown frees that one by
        // itself.
        set_shared.graphics = 0;
        ASSERT_EQ(gdi("init 6 4 255 255 255"), 0);
        dev = gr_current;
        ASSERT_NE(dev, nullptr);
    }
    void TearDown() override
    {
        // The result is not checked, because some tests have already run end themselves.
        gdi("end");
        gr_device_free(gr_static_device());
        set_shared.graphics = saved;
    }
    decltype(set_shared.graphics) saved{};
    // Remains readable after end, since the static device is freed only in TearDown.
    gr_device *dev = nullptr;
};

TEST_F(GdiState, ValuesReachTheState)
{
    struct Case { const char *line; int (*get)(gr_device *); int want; };
    // Words are stored as numbers: pattern10 becomes 9, one less than its label, and background
    // becomes 100. alignstr is accepted as a short form of alignstroke; the table in the next test
    // shows that alignst is too short.
    const Case cases[] = {
        {"pen = 4", [](gr_device *d) { return d->st.pen; }, 4},
        {"linergb = 1 2 3", [](gr_device *d) { return d->st.line.linergb[2]; }, 3},
        {"lineopacity = 40", [](gr_device *d) { return d->st.line.lineopacity; }, 40},
        {"alignstr = center", [](gr_device *d) { return d->st.line.alignstroke; }, 1},
        {"alignstroke = outside", [](gr_device *d) { return d->st.line.alignstroke; }, 2},
        {"scatterline_connect_type = stairstep_up", [](gr_device *d) { return int(d->st.scatterline_connect_type); }, 3},
        {"shadepattern = background", [](gr_device *d) { return int(d->st.shade.shadepattern); }, 100},
        {"shadepattern = pattern10", [](gr_device *d) { return int(d->st.shade.shadepattern); }, 9},
        {"texthalign = right", [](gr_device *d) { return int(d->st.text.texthalign); }, 2},
        {"textvalign = baseline", [](gr_device *d) { return int(d->st.text.textvalign); }, 2},
        {"xtransform = ln", [](gr_device *d) { return int(d->st.xtransform); }, 2},
        {"antialias = off", [](gr_device *d) { return int(d->st.antialias); }, 0},
        {"textopacity = 0", [](gr_device *d) { return d->st.text.textopacity; }, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gdi(c.line), 0) << c.line;
        EXPECT_EQ(c.get(dev), c.want) << c.line;
    }
}

TEST_F(GdiState, ChecksAndCodes)
{
    struct Case { const char *line; int rc; const char *msg; };
    // Code 199 answers a subcommand name that isn't recognised, and names are case-sensitive, so
    // Pen fails. Code 198 covers a missing equals sign, too few numbers or a value out of range,
    // with a message only for the range. Code 101 reports a word that is not allowed where it
    // stands, including an unknown setting word.
    const Case cases[] = {
        {"pen = 0", 198, "pen must be between 1 and 9\n"},
        {"pen 3", 198, ""},
        {"lineopacity = 101", 198, "opacity value must be between 0 and 100\n"},
        {"linergb = 1 2 300", 198, "blue value must be between 0 and 255\n"},
        {"linergb = 1 2", 198, ""},
        {"linergb = 1 2 3 4", 101, "4 not allowed\n"},
        {"alignst = center", 199, ""},
        {"alignstroke = middle", 101, "middle not allowed\n"},
        {"alignstroke center", 198, ""},
        {"penchange now", 101, "now not allowed\n"},
        {"record = maybe", 101, "maybe not allowed\n"},
        {"Pen = 1", 199, ""},
    };
    for (const Case &c : cases) {
        // A fresh capture for each row keeps one row's message out of the next comparison.
        err_capture cap;
        EXPECT_EQ(gdi(c.line), c.rc) << c.line;
        EXPECT_EQ(cap.text(), c.msg) << c.line;
    }
}

TEST_F(GdiState, ExpressionForms)
{
    // Stays in force for the whole table: gm_linewidth 2 is stored as 2 * 3 = 6 and arrowwidth 10
    // as 30.
    ASSERT_EQ(gdi("gbeta = 1 + 2"), 0);
    struct Case { const char *line; double (*get)(gr_device *); double want; };
    // Angles are held in tenths of a degree and rounded: 45.06 gives 450.6, stored as 451, and
    // -0.05 gives -0.5, stored as 0. The symbol sizes for 5 / 3 and -5 / 3 are 3 and -2, so
    // rounding is not symmetric about zero. Opacity is cut, not rounded: 50.9 gives 50. The xbeta
    // row must come before symbolsize, whose 2.5 is multiplied by it to make 10.
    const Case cases[] = {
        {"textangle = 45.06", [](gr_device *d) { return double(d->st.text.textangle); }, 451},
        {"symbolangle = -0.05", [](gr_device *d) { return double(d->st.symbolangle); }, 0},
        {"gm_symbolsize = 5 / 3", [](gr_device *d) { return double(d->st.symbolsize); }, 3},
        {"gm_symbolsize = -5 / 3", [](gr_device *d) { return double(d->st.symbolsize); }, -2},
        {"gm_linewidth = 2", [](gr_device *d) { return d->st.line.linewidth; }, 6},
        {"arrowwidth = 10", [](gr_device *d) { return d->st.arrowwidth; }, 30},
        {"shadeopacity = 50.9", [](gr_device *d) { return double(d->st.shade.shadeopacity); }, 50},
        {"shadelevel = 12.5", [](gr_device *d) { return d->st.shade.shadelevel; }, 12.5},
        {"textsize = 2^3", [](gr_device *d) { return d->st.text.textsize; }, 8},
        {"xbeta = 4", [](gr_device *d) { return d->st.xbeta; }, 4},
        {"symbolsize = 2.5", [](gr_device *d) { return double(d->st.symbolsize); }, 10},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gdi(c.line), 0) << c.line;
        EXPECT_EQ(c.get(dev), c.want) << c.line;
    }
    // One capture spans the three lines, so the expected text also proves that "textsize 12",
    // which lacks the equals sign, fails silently. A missing value is larger than any ordinary
    // number and so falls outside the level's range.
    err_capture cap;
    EXPECT_EQ(gdi("textangle = 361"), 198);
    EXPECT_EQ(gdi("textsize 12"), 198);
    EXPECT_EQ(gdi("shadelevel = ."), 198);
    EXPECT_EQ(cap.text(), "textangle must be between -360.000 and 360.000\n"
                          "level must be between 0.000 and 100.000\n");
}

TEST_F(GdiState, UnchangedValuesAndCommits)
{
    ASSERT_EQ(gdi("lineopacity = 40"), 0);
    const int32_t t = dev->dl.total;
    ASSERT_EQ(gdi("lineopacity = 40"), 0);
    // Pen 1 is already the value set at opening, so neither line changes anything or adds to the
    // list.
    ASSERT_EQ(gdi("pen = 1"), 0);
    EXPECT_EQ(dev->dl.total, t);
    // The opacity change left the line attributes waiting for a commit, which adds 2 to the total.
    // A second penchange finds nothing waiting, and neither do the shade and text commits, so the
    // total stays at t + 2.
    ASSERT_EQ(gdi("penchange"), 0);
    EXPECT_EQ(dev->dl.total - t, 2);
    ASSERT_EQ(gdi("penchange"), 0);
    ASSERT_EQ(gdi("shadechange"), 0);
    ASSERT_EQ(gdi("textchange"), 0);
    EXPECT_EQ(dev->dl.total - t, 2);
}

TEST_F(GdiState, RecordAndMaybedrawModes)
{
    ASSERT_EQ(gdi("record = no"), 0);
    EXPECT_EQ(dev->st.no_record, 1);
    const int32_t t = dev->dl.total;
    // Recording off stops the list from growing but not the state from changing.
    ASSERT_EQ(gdi("linergb = 9 9 9"), 0);
    EXPECT_EQ(dev->dl.total, t);
    EXPECT_EQ(dev->st.line.linergb[0], 9);
    ASSERT_EQ(gdi("maybedraw = no"), 0);
    EXPECT_EQ(dev->st.maybe_draw, 0);
    // end restores both so that the closing commands are recorded.
    ASSERT_EQ(gdi("end"), 0);
    EXPECT_EQ(dev->st.no_record, 0);
    EXPECT_EQ(dev->st.maybe_draw, 1);
    // t was taken while recording was off, so growth past it can only come from what end recorded.
    EXPECT_GT(dev->dl.total, t);
}

TEST_F(GdiState, NoDeviceRecordsNothing)
{
    ASSERT_EQ(gdi("end"), 0);
    ASSERT_EQ(gr_current, nullptr);
    // Taken after end, so that the closing commands are not counted as growth.
    const int32_t t = dev->dl.total;
    EXPECT_EQ(gdi("linergb = 1 2 3"), 0);
    EXPECT_EQ(gdi("penchange"), 0);
    EXPECT_EQ(gdi("record = no"), 0);
    // Values are still checked without a device: a valid line is accepted and ignored, but pen 0
    // is refused as usual.
    EXPECT_EQ(gdi("pen = 0"), 198);
    EXPECT_EQ(dev->dl.total, t);
}

}  // namespace
