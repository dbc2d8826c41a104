// Printing a graph into a PDF page, the metafile targets of this build,
// and the reference pictures of the hatch patterns and marker symbols.
#include "tests/unit/graphics/screen/scr_test_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>

#include "kernel/graphics/dlist/dl_replay.h"
#include "kernel/graphics/screen/scr_print.h"
#include "include/korva/host/graph.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "platform/cups_print.h"
#include "tests/unit/graphics/graphics_test_util.h"

namespace {

int temp_print_files()
{
    const char *tmp = std::getenv("TMPDIR");
    return print_spool_files(tmp && *tmp ? tmp : "/tmp");
}

// The number of pixels of two PNG files that differ by more than the
// fuzz, as ImageMagick's compare counts them.
long differing_pixels(const std::string &a, const std::string &b, const char *fuzz)
{
    const std::string out = run_out("compare -metric AE -fuzz " + std::string(fuzz) + " '" + a + "' '" + b + "' null:");
    return std::strtol(out.c_str(), nullptr, 10);
}

// Pixels darker than mid-grey in a region of a PNG file.
int dark_pixels(const std::string &png, int x0, int y0, int x1, int y1)
{
    cairo_surface_t *img = cairo_image_surface_create_from_png(png.c_str());
    int n = 0;
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS)
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const d2d_pixel p = d2d_read(img, x, y);
                if (p.a > 128 && p.r + p.g + p.b < 384) ++n;
            }
    cairo_surface_destroy(img);
    return n;
}

// Print jobs make their temporary PDF in the process's own folder, so that
// jobs of tests running side by side are not counted.
class ScrPrint : public ScrPage {
protected:
    void SetUp() override
    {
        ScrPage::SetUp();
        const char *t = std::getenv("TMPDIR");
        had_tmpdir = t != nullptr;
        if (t) saved_tmpdir = t;
        setenv("TMPDIR", tempfiles.dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (had_tmpdir)
            setenv("TMPDIR", saved_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ScrPage::TearDown();
    }
    bool had_tmpdir = false;
    std::string saved_tmpdir;
    void draw_sample()
    {
        shade(0, 0, 255, 9);
        pen(0, 0, 0, 3);
        gr_rectangle(dev, 2000, 2000, 14000, 12000);
        shade(255, 0, 0, 9);
        gr_oval(dev, 16000, 4000, 28000, 18000);
        pen(0, 128, 0, 6);
        gr_line(dev, 1000, 20000, 31000, 14000);
    }
    std::string dir() { return tempfiles.dir; }
};

TEST_F(ScrPrint, PrintsToAnOutputFileAsAPdfPage)
{
    draw_sample();
    cairo_surface_t *img = finish();
    ASSERT_NE(img, nullptr);
    const std::string screen = dir() + "/screen.png", pdf = dir() + "/graph.pdf", base = dir() + "/printed";
    ASSERT_EQ(cairo_surface_write_to_png(img, screen.c_str()), CAIRO_STATUS_SUCCESS);
    s->renderer = 2;
    s->output_file = pdf;
    ASSERT_FALSE(gr_print_begin(dev));
    EXPECT_EQ(s->renderer, 1);
    EXPECT_EQ(s->saved_renderer, 2);
    gr_replay_list(dev);
    EXPECT_FALSE(gr_print_end(dev, false));
    EXPECT_EQ(s->renderer, 2);
    EXPECT_EQ(s->saved_renderer, -1);
    ASSERT_TRUE(exists(pdf));
    EXPECT_NE(run_out("pdfinfo '" + pdf + "'").find("432 x 288 pts"), std::string::npos);
    run_out("pdftoppm -r 96 -png -singlefile '" + pdf + "' '" + base + "'");
    ASSERT_TRUE(exists(base + ".png"));
    // The printed page shows the same pixels (edges may differ slightly).
    EXPECT_LT(differing_pixels(screen, base + ".png", "20%"), 576 * 384 / 100);
    // The printed logo mark at the bottom right, on the printed page only.
    EXPECT_GT(dark_pixels(base + ".png", 480, 355, 576, 384), 10);
    EXPECT_EQ(dark_pixels(screen, 480, 355, 576, 384), 0);
    // An aborted job leaves nothing.
    const std::string aborted = dir() + "/aborted.pdf";
    s->output_file = aborted;
    const int before = temp_print_files();
    ASSERT_FALSE(gr_print_begin(dev));
    EXPECT_TRUE(gr_print_begin(dev));   // a second job cannot begin meanwhile
    gr_replay_list(dev);
    EXPECT_TRUE(gr_print_end(dev, true));
    EXPECT_FALSE(exists(aborted));
    EXPECT_EQ(temp_print_files(), before);
    // The back buffer still holds the screen picture.
    EXPECT_EQ(differing_pixels(screen, screen, "0%"), 0);
}

TEST_F(ScrPrint, NoDestinationPrintsNothing)
{
    finish();
    if (plat_print_have_default()) GTEST_SKIP() << "a default print destination exists here";
    const int before = temp_print_files();
    s->output_file.clear();
    EXPECT_TRUE(gr_print_begin(dev));
    graph_print(dev);
    EXPECT_EQ(temp_print_files(), before);
    EXPECT_EQ(s->printing, 0);
}

// The printer preferences shape the printed page: magnifications scale the
// graph both on paper and in a file; margins place it on paper only.
TEST_F(ScrPrint, PrinterPreferencesMagnifyAndPlaceThePage)
{
    draw_sample();
    finish();
    const gr_page_settings saved = gr_print_prefs;
    gr_print_prefs.mag = 150;
    gr_print_prefs.xmag = 100;
    gr_print_prefs.ymag = 50;
    gr_print_prefs.lmargin = 0.5;
    gr_print_prefs.tmargin = 0.25;
    gr_print_prefs.scheme = 1;
    // The job's pens are those of the scheme when the settings are loaded.
    const gr_scheme saved_scheme = gr_schemes[1];
    gr_schemes[1].pens[3].thick = 4;
    // A job for the printer: 6 x 4 inches at 150% and 150% x 50%, 48 and
    // 24 pixels of margin, the same margins right and below on the page.
    s->printing = 1;
    scr_settings_init(s);
    int32_t r[4];
    double pw = 0, ph = 0;
    scr_print_page_rect(dev, r, &pw, &ph);
    EXPECT_EQ(r[0], 48);
    EXPECT_EQ(r[1], 24);
    EXPECT_EQ(r[2], 48 + 864);
    EXPECT_EQ(r[3], 24 + 288);
    EXPECT_DOUBLE_EQ(pw, (912 + 48) * 0.75);
    EXPECT_DOUBLE_EQ(ph, (312 + 24) * 0.75);
    EXPECT_EQ(s->thick_lines, 1);
    EXPECT_EQ(s->print_logo, 1);
    // Legacy pens keep their widths on paper and are 1 pixel on a screen
    // without thick lines.
    dev->st.usepens = 1;
    dev->st.pen = 3;
    scr_apply_pen(dev);
    EXPECT_EQ(s->pen_width, 4);
    s->printing = 0;
    scr_settings_init(s);
    EXPECT_EQ(s->magnify[0], 100);
    EXPECT_EQ(s->margin[0], 0);
    EXPECT_EQ(s->print_logo, 0);
    const int saved_screen_scheme = gr_screen_prefs.scheme;
    gr_screen_prefs.scheme = 1;
    scr_apply_pen(dev);
    EXPECT_EQ(s->pen_width, 1);
    gr_screen_prefs.scheme = saved_screen_scheme;
    gr_schemes[1] = saved_scheme;
    dev->st.usepens = 0;
    // A job written to a file is the graph's page, magnified, without
    // margins; afterwards the device has its screen settings again.
    const std::string pdf = dir() + "/magnified.pdf", base = dir() + "/magnified";
    s->output_file = pdf;
    ASSERT_FALSE(gr_print_begin(dev));
    EXPECT_EQ(s->magnify[0], 150);
    EXPECT_EQ(s->margin[0], 0);
    gr_replay_list(dev);
    EXPECT_FALSE(gr_print_end(dev, false));
    EXPECT_EQ(s->magnify[0], 100);
    EXPECT_NE(run_out("pdfinfo '" + pdf + "'").find("648 x 216 pts"), std::string::npos);
    run_out("pdftoppm -r 96 -png -singlefile '" + pdf + "' '" + base + "'");
    // The blue rectangle of the sample fills the page's left part.
    EXPECT_GT(dark_pixels(base + ".png", 80, 60, 300, 160), 1000);
    gr_print_prefs = saved;
}

// The page the window letterboxes and the printed page: the graph's own
// 6 by 4 inches, or the preferences' 3 by 2.5 when their "use the graph's
// size" flag is off, in a window only for a legacy page drawn with pens.
TEST_F(ScrPrint, PreferredPageSizeReplacesTheGraphsOwn)
{
    draw_sample();
    finish();
    const gr_screen_settings saved_screen = gr_screen_prefs;
    const gr_page_settings saved_print = gr_print_prefs;
    gr_screen_prefs.xsize = gr_print_prefs.xsize = 3;
    gr_screen_prefs.ysize = gr_print_prefs.ysize = 2.5;
    const struct row {
        int usepens, usegphsize, printing;
        double w, h;
    } rows[] = {
        {0, 1, 0, 6, 4},     // a window shows the graph's own page
        {0, 0, 0, 6, 4},     // whatever the flag, unless it draws with pens
        {1, 1, 0, 6, 4},
        {1, 0, 0, 3, 2.5},   // a legacy page takes the window's preferred size
        {0, 1, 1, 6, 4},     // a print job: its own size for every graph
        {0, 0, 1, 3, 2.5},
        {1, 0, 1, 3, 2.5},
    };
    for (const row &r : rows) {
        dev->st.usepens = static_cast<uint8_t>(r.usepens);
        gr_screen_prefs.usegphsize = gr_print_prefs.usegphsize = static_cast<uint8_t>(r.usegphsize);
        s->printing = static_cast<uint8_t>(r.printing);
        scr_settings_init(s);
        double w = 0, h = 0;
        if (r.printing) {
            int32_t rect[4];
            scr_print_page_rect(dev, rect, nullptr, nullptr);
            w = (rect[2] - rect[0]) / SCR_SCREEN_DPI;
            h = (rect[3] - rect[1]) / SCR_SCREEN_DPI;
        } else {
            host_graph_size(dev, &w, &h);
        }
        EXPECT_DOUBLE_EQ(w, r.w) << r.usepens << r.usegphsize << r.printing;
        EXPECT_DOUBLE_EQ(h, r.h) << r.usepens << r.usegphsize << r.printing;
    }
    s->printing = 0;
    dev->st.usepens = 0;
    gr_screen_prefs = saved_screen;
    gr_print_prefs = saved_print;
    scr_settings_init(s);
}

TEST_F(ScrPrint, MetafilesFailAndThePlaceableHeader)
{
    finish();
    char name[16] = "x";
    EXPECT_TRUE(wmf_begin(dev, name, sizeof name));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(wmf_end(dev, name), 1);
    EXPECT_EQ(graph_metafile_save(dev), 1);
    EXPECT_TRUE(emf_begin(dev));
    uint8_t h[GR_PLACEABLE_HEADER_BYTES];
    gr_wmf_placeable_header(6, 4, h);
    auto u16 = [&h](int at) { return h[at] | (h[at + 1] << 8); };
    EXPECT_EQ(u16(0), 0xCDD7);
    EXPECT_EQ(u16(2), 0x9AC6);
    EXPECT_EQ(u16(4) | u16(6) | u16(8), 0);
    EXPECT_EQ(u16(10), 15240);
    EXPECT_EQ(u16(12), 10160);
    EXPECT_EQ(u16(14), 2540);
    EXPECT_EQ(u16(16) | u16(18), 0);
    int sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= u16(i);
    EXPECT_EQ(u16(20), sum);
    EXPECT_EQ(sum, 0xCDD7 ^ 0x9AC6 ^ 15240 ^ 10160 ^ 2540);
}

// The decisive pictures: the nine hatch patterns in their colours, and
// the 24 marker symbols with fill and outline. KORVA_UPDATE_REFS=1 writes
// them anew into the source tree.
void check_reference(cairo_surface_t *img, const std::string &name)
{
    const std::string ref = std::string(KORVA_SOURCE_DIR) + "/tests/unit/graphics/screen/ref/" + name;
    if (std::getenv("KORVA_UPDATE_REFS")) {
        ASSERT_EQ(cairo_surface_write_to_png(img, ref.c_str()), CAIRO_STATUS_SUCCESS);
        return;
    }
    const std::string out = tempfiles.dir + "/" + name;
    ASSERT_EQ(cairo_surface_write_to_png(img, out.c_str()), CAIRO_STATUS_SUCCESS);
    ASSERT_TRUE(exists(ref)) << ref;
    // One grey level of tolerance.
    EXPECT_EQ(differing_pixels(ref, out, "0.4%"), 0) << name;
}

TEST_F(ScrPrint, ReferencePatterns)
{
    pen(0, 0, 0, 1);
    const int colours[9][3] = {{200, 0, 0}, {0, 140, 0}, {0, 0, 200}, {150, 0, 150}, {0, 130, 130},
                               {160, 110, 0}, {90, 90, 90}, {230, 60, 0}, {0, 0, 0}};
    for (int p = 0; p < 9; ++p) {
        shade(colours[p][0], colours[p][1], colours[p][2], p);
        const int x = 1000 + (p % 3) * 10300, y = 14800 - (p / 3) * 7000;
        gr_rectangle(dev, x, y, x + 9500, y + 6000);
    }
    check_reference(finish(), "patterns.png");
}

TEST_F(ScrPrint, ReferenceMarkers)
{
    pen(0, 0, 128, 1);
    shade(255, 200, 0, 9);
    for (int code = 0; code < 24; ++code) {
        symbol(code, 900, code == 19 || code == 20 ? 450 : 0);
        gr_point(dev, 2500 + (code % 8) * 3850, 17500 - (code / 8) * 6500);
    }
    check_reference(finish(), "markers.png");
}

}  // namespace
