// Each setting has one home: the set command writes the field its readers
// use (the file layer, the window layer, the number formatter), and c()
// reports that same field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kernel/interp/settings/creturn.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/settings/set_cmd.h"
#include "kernel/output/text/numfmt.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/winhost/window/gui_init.h"
#include "tests/unit/interp/err_capture.h"

namespace {

// A settings file of the test's own: some of these settings are always
// recorded.
class own_prefs {
public:
    // Makes a fresh directory and points KORVA_PREFS at the path "settings" inside it. Only the
    // directory is created here, so the settings file starts out absent.
    own_prefs()
    {
        char tmpl[] = "/tmp/korva-home-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // The old value is copied into a string because the setenv below may invalidate the
        // pointer getenv returned. had_ keeps "was unset" apart from "was set to an empty string",
        // and the destructor needs that to choose between setenv and unsetenv.
        if (const char *old = std::getenv("KORVA_PREFS")) { had_ = true; old_ = old; }
        setenv("KORVA_PREFS", (dir_ + "/settings").c_str(), 1);
    }
    ~own_prefs()
    {
        if (had_) setenv("KORVA_PREFS", old_.c_str(), 1);
        else unsetenv("KORVA_PREFS");
        (void)std::system(("rm -rf '" + dir_ + "'").c_str());
    }

private:
    std::string dir_, old_;
    bool had_ = false;
};

// Runs set() on one line of arguments and returns its code. The text is copied into a writable,
// NUL-terminated buffer, which must outlive the call because the parse context points into it. The
// err_capture object also lives until set() has returned.
int run_set(const std::string &line)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    parse_ctx_point(&interp.parse, buf.data());
    err_capture cap;
    return set();
}

}  // namespace

TEST(SettingHome, SetWritesTheFieldItsReadersUse)
{
    ASSERT_EQ(mac_capacity_ensure(), 0);
    own_prefs prefs;
    // These copies are put back after the loop, since the rows change globals that other tests in
    // the same process read.
    const file_layer_state saved_files = file_layer;
    const gui_prefs_state saved_gui = gui_prefs;
    const uint8_t saved_dp = numfmt.dp_comma;
    struct row {
        const char *line;
        // A function rather than a value: it reads the global when called, after the command has
        // run, not when the table is built.
        std::function<int()> home;  // the owner's value after the command
        int want;
        const char *cname, *ctext;  // what c() then reports (null: not reported)
    };
    const row rows[] = {
        {"unlinktimeout 250", [] { return (int)file_layer.unlinktimeout; }, 250, "unlinktimeout", "250"},
        {"postunlinktimeout 40", [] { return (int)file_layer.postunlinktimeout; }, 40, "postunlinktimeout", "40"},
        {"moveunlink off", [] { return (int)file_layer.moveunlink; }, 0, "moveunlink", "off"},
        {"moveunlink on", [] { return (int)file_layer.moveunlink; }, 1, "moveunlink", "on"},
        {"checksum on", [] { return (int)file_layer.checksum; }, 1, "checksum", "on"},
        {"checksum off", [] { return (int)file_layer.checksum; }, 0, "checksum", "off"},
        {"dockable off", [] { return (int)gui_prefs.dockable; }, 0, "dockable", "off"},
        {"pinnable off", [] { return (int)gui_prefs.pinnable; }, 0, "pinnable", "off"},
        {"dockingguides off", [] { return (int)gui_prefs.dockingguides; }, 0, "dockingguides", "off"},
        {"locksplitters on", [] { return (int)gui_prefs.locksplitters; }, 1, "locksplitters", "on"},
        {"doublebuffer off", [] { return (int)gui_prefs.doublebuffer; }, 0, "doublebuffer", "off"},
        {"floatwindows on", [] { return (int)gui_prefs.floatwindows; }, 1, nullptr, nullptr},
        {"floatresults on", [] { return (int)gui_prefs.floatresults; }, 1, nullptr, nullptr},
        {"dp comma", [] { return (int)numfmt.dp_comma; }, 1, "dp", "comma"},
        {"dp period", [] { return (int)numfmt.dp_comma; }, 0, "dp", "period"},
    };
    // Rows run in order on the same globals, so each starts from what the previous ones left.
    // Settings listed twice go both ways: "dp comma" must give 1, then "dp period" must bring the
    // same field back to 0.
    for (const row &r : rows) {
        EXPECT_EQ(run_set(r.line), 0) << r.line;
        EXPECT_EQ(r.home(), r.want) << r.line;
        if (!r.cname)
            continue;  // a window-layer flag c() does not report
        char text[64];
        EXPECT_STREQ(creturn_value_text(r.cname, text, sizeof text), r.ctext) << r.line;
    }
    file_layer = saved_files;
    gui_prefs = saved_gui;
    numfmt.dp_comma = saved_dp;
}

// Checks newly built local objects instead of the globals, so the result does not depend on which
// tests ran earlier.
TEST(SettingHome, StartValuesOfTheFileAndWindowLayers)
{
    // A fresh state holds the documented start values.
    const file_layer_state files;
    EXPECT_EQ(files.moveunlink, 1);
    EXPECT_EQ(files.unlinktimeout, 100);
    EXPECT_EQ(files.postunlinktimeout, 0);
    EXPECT_EQ(files.checksum, 0);
    const gui_prefs_state gui;
    EXPECT_EQ(gui.pinnable, 1);
    EXPECT_EQ(gui.dockable, 1);
    EXPECT_EQ(gui.dockingguides, 1);
    EXPECT_EQ(gui.locksplitters, 0);
    EXPECT_EQ(gui.floatwindows, 0);
    EXPECT_EQ(gui.floatresults, 0);
}
