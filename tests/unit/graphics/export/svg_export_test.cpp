// The graph-file path of the SVG export: a display list saved as a graph
// file is written as the same document as the kept graph it came from;
// cut and foreign files leave no output; the device's serset and text
// pieces that plain gdi drawing does not reach.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/graphics/export/gr_jitter.h"
#include "kernel/graphics/export/svg_device.h"
#include "kernel/interp/settings/set_cmd.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/graphics/graphics_test_util.h"

namespace {

class SvgExport : public GraphRecordTest {};

TEST_F(SvgExport, GraphFileGivesTheDocumentOfTheKeptGraph)
{
    for (const char *line : {"gdi init 6 4 255 255 255", "gdi linergb = 255 0 0", "gdi penchange",
                             "gdi line 0 0 16000 10000", "gdi rectangle 1000 1000 5000 5000",
                             "gdi text 2000 8000 a<b", "gdi exttext 2000 9000 x{sub:i}", "gdi end"})
        ASSERT_EQ(test_run_line(line), 0) << line;
    const std::string gph = save_graph("g.gph");
    std::string out;
    ASSERT_EQ(test_run_line("translate @Graph " + dir + "/a.svg, pathprefix(p)", &out), 0) << out;
    ASSERT_EQ(test_run_line("translate " + gph + " " + dir + "/b.svg, pathprefix(p)", &out), 0) << out;
    EXPECT_EQ(out, "(file " + dir + "/b.svg written in SVG format)\n");
    const std::string a = read_file(dir + "/a.svg"), b = read_file(dir + "/b.svg");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(b.find("<line x1=\"0.00\" y1=\"2880.00\" x2=\"2160.00\" y2=\"1529.98\" style=\"stroke:#FF0000;"),
              std::string::npos);
    EXPECT_NE(b.find(">a&lt;b</text>"), std::string::npos);
    // A subscript run: dy R/7 down, then back.
    EXPECT_NE(b.find("<tspan dy=\"17.15px\""), std::string::npos) << b;
}

TEST_F(SvgExport, CutGraphFileLeavesNoOutput)
{
    for (const char *line : {"gdi init 6 4 255 255 255", "gdi line 0 0 16000 10000", "gdi end"})
        ASSERT_EQ(test_run_line(line), 0);
    const std::string gph = save_graph("g.gph");
    // Drop the end command and the last byte of the line before it.
    std::string bytes = read_file(gph);
    ASSERT_GT(bytes.size(), 3u);
    std::ofstream(gph, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 2);
    std::string out;
    EXPECT_EQ(test_run_line("translate " + gph + " " + dir + "/c.svg", &out), 692);
    EXPECT_EQ(out, "error reading gph file\n");
    EXPECT_NE(::access((dir + "/c.svg").c_str(), F_OK), 0);
}

// A graph file's shade level beyond the percents fills as the nearest one
// (100, or -1 for unset) rather than overflowing the colour channels.
TEST_F(SvgExport, ShadeLevelsBeyondThePercentsFillAsTheNearest)
{
    gr_device *dev = gr_static_device();
    dev->st.usepens = 0;
    dev->st.shade.shadergb[0] = 200;
    dev->st.shade.shadergb[1] = 100;
    dev->st.shade.shadergb[2] = 0;
    dev->st.shade.shadepattern = 9;
    dev->st.shade.shadeopacity = 100;
    dev->pend.attr = 9;
    const auto fill = [&](double level) {
        dev->st.shade.shadelevel = level;
        svg_device d;
        svg_device_entry(&d, dev, 148);
        return std::vector<int32_t>(d.fill_rgb, d.fill_rgb + 3);
    };
    const struct {
        double level, nearest;
    } rows[] = {{1e12, 100}, {250, 100}, {-1e12, -1}, {-7, -1}};
    for (const auto &r : rows) EXPECT_EQ(fill(r.level), fill(r.nearest)) << r.level;
    for (int32_t c : fill(1e12)) EXPECT_TRUE(c >= 0 && c <= 255) << c;
}

TEST(SvgJitter, SeedsAreOddAndInRange)
{
    for (int i = 0; i < 1000; ++i) {
        const double s = jitter_seed_new();
        EXPECT_GE(s, 10001);
        EXPECT_LE(s, 999999);
        EXPECT_EQ(static_cast<int64_t>(s) % 2, 1);
    }
}

}  // namespace
