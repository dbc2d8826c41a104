// What graph programs read back: gdi(name) through the macro expander,
// _gedi() and _sedi() references, and the dirty flag of a named graph.
#include <cstdlib>
#include <string>

#include "kernel/graphics/device/gr_window.h"
#include "kernel/graphics/gdi/gdi_query.h"
#include "kernel/interp/flow/prefix_cmds.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/interp/core/win_prefs.h"
#include "tests/unit/graphics/gdi/gdi_test_util.h"
#include "tests/unit/interp/err_capture.h"
#include "tests/unit/programs/cls_fixture.h"

namespace {

// Runs gdi command lines against window devices and compares the strings that queries return
// afterwards. shown() passes its text through a display command, so references take the macro
// expander's path, while some tests call gr_query_param, gedi_query or sedi_query directly. The
// current device, the device list and the graphics setting are globals shared with other tests, so
// the fixture clears or restores them. Order matters inside a test, because a query answers from
// the graphs opened, changed and closed before it.
class GdiQuery : public cls_test {
protected:
    void SetUp() override
    {
        cls_test::SetUp();
        if (tempfiles.dir.empty()) {
            ASSERT_EQ(temp_dir_make(), 0);
        }
        saved = set_shared.graphics;
        set_shared.graphics = 1;
    }
    void TearDown() override
    {
        // Cleared before the devices are freed, so that a test which stopped between init and end
        // leaves no current pointer to a freed device.
        gr_current = nullptr;
        gr_device_free_all();
        gr_device_free(gr_static_device());
        set_shared.graphics = saved;
        cls_test::TearDown();
    }
    // What display prints for the text (references expanded).
    std::string shown(const std::string &text)
    {
        err_capture cap;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The text lands inside a quoted display string, and display ends its
        // output with a newline, hence the "\n" in the expected strings.
        EXPECT_EQ(cmd_exec_expanded(("display \"" + text + "\"").c_str(), 0, 0), 0);
        return cap.text();
    }
    decltype(set_shared.graphics) saved{};
};

TEST_F(GdiQuery, DeviceParameters)
{
    // With no device open, a numeric parameter and an unknown name both read as 1, and only
    // topwindow is empty. Once a device exists, the unknown name reads as empty instead.
    EXPECT_EQ(shown("[`gdi(xsize)'] [`gdi(nosuch)'] [`gdi(topwindow)']"), "[1] [1] []\n");
    ASSERT_EQ(gdi_line("init 6 4 255 255 255"), 0);
    // The metrics keep the 6 by 4 shape: 32000 * 4 / 6 = 21333.3, read back as 21333.
    EXPECT_EQ(shown("`gdi(xsize)' `gdi(ysize)' `gdi(xmetric)' `gdi(ymetric)' `gdi(xbeta)' [`gdi(nosuch)']"),
              "6 4 32000 21333 1 []\n");
    EXPECT_EQ(shown("`gdi(topwindow)' `gdi(record)' `gdi(maybedraw)' `gdi(alignstroke)' `gdi(xtransform)'"),
              "__BLANK yes yes default linear\n");
    // Bounds given from high to low are what make xreverse 1; the y bounds are untouched, so
    // yreverse stays 0. Setting alignstroke to inside reads back as default, the same word as
    // before it was set.
    ASSERT_EQ(gdi_line("xbounds = 10 0"), 0);
    ASSERT_EQ(gdi_line("alignstroke = inside"), 0);
    ASSERT_EQ(gdi_line("record = no"), 0);
    ASSERT_EQ(gdi_line("maybedraw = no"), 0);
    ASSERT_EQ(gdi_line("ytransform = ln"), 0);
    EXPECT_EQ(shown("`gdi(xreverse)' `gdi(yreverse)' `gdi(alignstroke)' `gdi(record)' `gdi(maybedraw)' "
                    "`gdi(ytransform)'"),
              "1 0 default no no ln\n");
    ASSERT_EQ(gdi_line("maybedraw = yes"), 0);
    ASSERT_EQ(gdi_line("record = yes"), 0);
    // The position is held in whole numbers after the transform: x stays linear and 120.5 becomes
    // 121, while ln 30 = 3.4 becomes 3.
    ASSERT_EQ(gdi_line("moveto 120.5 30"), 0);
    EXPECT_EQ(shown("`gdi(xcur)' `gdi(ycur)'"), "121 3\n");   // y under ln: round(ln 30)
    ASSERT_EQ(gdi_line("end"), 0);
    ASSERT_EQ(gdi_line("init 6 4 255 255 255"), 0);
    // xreverse was 1 in the graph just ended, so the 0 shows that a new init starts from the
    // defaults. record had already been set back to yes above.
    EXPECT_EQ(shown("`gdi(record)' `gdi(xreverse)'"), "yes 0\n");
    ASSERT_EQ(gdi_line("end"), 0);
}

TEST_F(GdiQuery, TopWindowAndEditorFields)
{
    EXPECT_EQ(gr_query_param("topwindow"), "");
    ASSERT_EQ(gdi_line("init 6 4 255 255 255, sem name(path model)"), 0);
    ASSERT_EQ(gdi_line("end"), 0);
    EXPECT_EQ(gr_query_param("topwindow"), "path model");
    // No graph window of the current (unnamed) graph yet.
    EXPECT_EQ(shown("[`_gedi(mode)']"), "[]\n");
    // Opening the unnamed graph puts it on top of "path model" and gives _gedi() a window to
    // answer from.
    ASSERT_EQ(gdi_line("init 6 4 255 255 255"), 0);
    ASSERT_EQ(gdi_line("end"), 0);
    EXPECT_EQ(gr_query_param("topwindow"), "__BLANK");
    EXPECT_EQ(shown("`_gedi(mode)' `_gedi(dragable)' `_gedi(dragging)' `_gedi(recording)' "
                    "[`_gedi(browser nameof .)'] [`_gedi(other)']"),
              "1 0 0 0 [] []\n");
    // The empty name selects the unnamed graph's window; once it is closed, the window opened
    // earlier is on top again.
    graph_window_close("");
    EXPECT_EQ(gr_query_param("topwindow"), "path model");
}

TEST_F(GdiQuery, Preferences)
{
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/korva-gdiprefs-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::string old;
    const bool had = std::getenv("KORVA_PREFS") != nullptr;
    // Copied into a string at once, since the pointer from getenv may not survive the setenv
    // below. had is kept apart from the value so that a variable set to nothing is not confused
    // with one that was unset.
    if (had) old = std::getenv("KORVA_PREFS");
    setenv("KORVA_PREFS", (dir + "/settings").c_str(), 1);
    EXPECT_EQ(shown("`_sedi(ispref colors bg)' [`_sedi(pref colors bg)']"), "0 []\n");
    // False means success here. The stored section name is the query's own prefix joined to the
    // section it asks for: _sedi(pref colors bg) reads sedi_colors, and _gedi(pref grid on) reads
    // gedi_grid.
    ASSERT_FALSE(winpref_set("sedi_colors", "bg", "navy"));
    ASSERT_FALSE(winpref_set("gedi_grid", "on", "1"));
    EXPECT_EQ(shown("`_sedi(ispref colors bg)' [`_sedi(pref \"colors\" bg)'] [`_gedi(pref grid on)']"),
              "1 [navy] []\n");   // no graph window, so _gedi answers nothing
    // A query without its key counts as not set and gives "0", whereas an unknown subcommand gives
    // an empty string.
    EXPECT_EQ(sedi_query("ispref colors"), "0");
    EXPECT_EQ(sedi_query("other colors"), "");
    ASSERT_EQ(gdi_line("init 6 4 255 255 255"), 0);
    ASSERT_EQ(gdi_line("end"), 0);
    EXPECT_EQ(gedi_query("pref grid on"), "1");
    if (had) setenv("KORVA_PREFS", old.c_str(), 1);
    else unsetenv("KORVA_PREFS");
    (void)std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(GdiQuery, DirtyFlag)
{
    class_file("gq", "class gq {\n  double dirty = 0.5\n}\n");
    ASSERT_EQ(run(".mine = .gq.new"), 0);
    ASSERT_EQ(gdi_line("init 6 4 255 255 255, sem name(mine)"), 0);
    // Kept now because end clears gr_current, while the device itself lives on with its window.
    gr_device *dev = gr_current;
    ASSERT_EQ(gdi_line("end"), 0);
    EXPECT_FALSE(graph_is_dirty(dev));   // 0.5 is not dirty
    EXPECT_STREQ(dev->scr_title, "mine");
    // The flag lives in the class object that shares the graph's name, so changing the object is
    // enough to make the graph dirty.
    ASSERT_EQ(run(".mine.dirty = 1"), 0);
    EXPECT_TRUE(graph_is_dirty(dev));
    // Showing the window again rebuilds its title, which gains the asterisk from the flag.
    graph_window_show(dev, true);
    EXPECT_STREQ(dev->scr_title, "mine*");
    graph_clear_dirty(dev);
    EXPECT_FALSE(graph_is_dirty(dev));
    // Clearing writes through to the object, so the member itself now reads 0.
    EXPECT_EQ(shown("`.mine.dirty'"), "0\n");
    EXPECT_FALSE(graph_is_dirty(nullptr));
    // With no object of that name there is no flag to read, which counts as not dirty.
    std::strcpy(dev->name, "nosuch");
    EXPECT_FALSE(graph_is_dirty(dev));
    graph_clear_dirty(dev);   // nothing to clear
}

TEST_F(GdiQuery, NaturallyWhiteFromTheCurrentScheme)
{
    const std::string saved_scheme = setv.curscm;
    class_file("nwsys", "class nwsys {\n  string naturally_white = \"1\"\n}\n");
    class_file("nwscm", "class nwscm {\n  double x = 1\n}\n");
    ASSERT_EQ(run(".scm = .nwscm.new"), 0);
    ASSERT_EQ(run(".scm.Declare nwsys system"), 0);
    cls_item *scm = cls_find_simple(".scm");
    ASSERT_NE(scm, nullptr);
    // An empty scheme name gives 0, the answer for "not stated".
    setv.curscm.clear();
    EXPECT_EQ(gr_naturally_white(), 0);
    // The scheme is named by its registered key, as the setting holds it.
    cls_item *obj = cls_follow_quiet(scm);
    ASSERT_EQ(cls_register_key(obj), 0);
    setv.curscm = cls_key_text(obj);
    EXPECT_EQ(gr_naturally_white(), 1);
    // The member's text maps to three answers: "1" gives 1, "0" gives 2, and other text such as
    // "maybe" below gives 0.
    ASSERT_EQ(run(".scm.system.naturally_white = \"0\""), 0);
    EXPECT_EQ(gr_naturally_white(), 2);
    ASSERT_EQ(gdi_line("init 6 4 255 255 255, live"), 0);
    EXPECT_EQ(gr_current->st.naturally_white, 2);
    ASSERT_EQ(gdi_line("end"), 0);
    ASSERT_EQ(gdi_line("init 6 4 255 255 255"), 0);   // not live: not stated
    EXPECT_EQ(gr_current->st.naturally_white, 0);
    ASSERT_EQ(gdi_line("end"), 0);
    ASSERT_EQ(run(".scm.system.naturally_white = \"maybe\""), 0);
    EXPECT_EQ(gr_naturally_white(), 0);
    setv.curscm = saved_scheme;
}

}  // namespace
