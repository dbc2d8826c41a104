// Break during a graph export: a Break requested as Ctrl-C requests it
// stops the replay of a long drawing into every export device, the
// command returns 1 without a report, and a file of the target's name
// keeps its bytes; without Break the same exports write their files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/dlist/dl_record.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/console.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/graphics/graphics_test_util.h"

namespace {

// A drawing of many commands (far more than the replay runs between two
// polls), kept as the graph shown and saved as a graph file.
class ExportBreak : public DatasetFolderTest {
protected:
    void SetUp() override
    {
        DatasetFolderTest::SetUp();
        // Graphics on: the bitmap exports draw through the screen device.
        saved = set_shared.graphics;
        set_shared.graphics = 1;
        ASSERT_EQ(test_run_line("gdi init 6 4 255 255 255"), 0);
        gr_device *dev = gr_active_device(1);
        ASSERT_NE(dev, nullptr);
        for (int i = 0; i < 60000; ++i) {
            gr_moveto(dev, (i * 7) % 32000, (i * 13) % 21000);
            gr_lineto(dev, (i * 7 + 50) % 32000, (i * 13 + 50) % 21000);
        }
        ASSERT_EQ(test_run_line("gdi end"), 0);
        gph = write("g.gph", recorded_graph(dev));
        polltime = winpoll.polltime;
        rate0 = winpoll.pollrate[0];
    }
    void TearDown() override
    {
        winpoll.polltime = polltime;
        winpoll.pollrate[0] = rate0;
        interp.break_flag = 0;
        console_take_break();
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        set_shared.graphics = saved;
        DatasetFolderTest::TearDown();
    }
    // Runs line with a Break waiting as a key press leaves it; the poll
    // pumps at every call, so the first poll of the replay takes it.
    int run_with_break(const std::string &line, std::string *out)
    {
        winpoll.polltime = 0;
        winpoll.pollrate[0] = 1;
        interp.breaks_enabled = 1;
        console_request_break();
        const int rc = test_run_line(line, out);
        interp.break_flag = 0;
        console_take_break();
        return rc;
    }
    std::string gph;
    uint32_t polltime = 0;
    int32_t rate0 = 0;
    decltype(set_shared.graphics) saved{};
};

TEST_F(ExportBreak, BreakStopsEveryExportAndKeepsTheOldFile)
{
    // source: @Graph or the graph file; the target's extension chooses the
    // device; opts: the translator where the extensions do not name it.
    const struct {
        bool from_file;
        const char *target;
        const char *opts;
    } cases[] = {
        {false, "old.svg", ""},  {false, "old.eps", ""}, {false, "old.ps", ""},
        {false, "old.pdf", ""},  {false, "old.png", ""}, {false, "old.tif", ""},
        {true, "old.svg", ""},   {true, "old.eps", ""},  {true, "old.ps", ""},
        {true, "old.pdf", ""},   {true, "old.prn", " translator(gph2prn)"},
    };
    for (const auto &c : cases) {
        const std::string what = std::string(c.from_file ? "file to " : "@Graph to ") + c.target;
        const std::string target = write(c.target, "the user's old file");
        const std::string line = "translate " + (c.from_file ? gph : std::string("@Graph")) + " " + target +
                                 ", replace" + c.opts;
        std::string out;
        EXPECT_EQ(run_with_break(line, &out), 1) << what << ": " << out;
        EXPECT_EQ(out, "") << what;
        EXPECT_EQ(read_file(target), "the user's old file") << what;
        // The same export without Break replaces the file.
        EXPECT_EQ(test_run_line(line, &out), 0) << what << ": " << out;
        EXPECT_NE(read_file(target), "the user's old file") << what;
    }
}

}  // namespace
