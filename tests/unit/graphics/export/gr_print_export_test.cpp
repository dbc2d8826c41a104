// gph2prn of a graph file written to a printer file: the options of the
// command reach the printed page (pen colours and thicknesses, marker
// magnifications, the scheme, the background, sizes, magnifications and
// the logo), nothing of one job carries over to the next, and a refused
// option prints nothing.
#include <gtest/gtest.h>

#include <cairo.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/screen/scr_device.h"
#include "kernel/graphics/translators/gr_prefs.h"
#include "kernel/interp/settings/set_cmd.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/graphics/graphics_test_util.h"

namespace {

struct rgb {
    int r, g, b;
    bool operator==(const rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

// A printed page as pdftoppm draws it at 96 dots per inch.
struct page {
    cairo_surface_t *img = nullptr;
    ~page()
    {
        if (img) cairo_surface_destroy(img);
    }
    bool ok() const { return img && cairo_surface_status(img) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(img); }
    int height() const { return cairo_image_surface_get_height(img); }
    rgb at(int x, int y) const
    {
        const unsigned char *row = cairo_image_surface_get_data(img) + y * cairo_image_surface_get_stride(img);
        const uint32_t p = reinterpret_cast<const uint32_t *>(row)[x];
        return rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)};
    }
    // Pixels of the region that differ from the background colour by more
    // than a little, and the width and height of their bounding box.
    int ink(int x0, int y0, int x1, int y1, rgb bg, int *w = nullptr, int *h = nullptr) const
    {
        int n = 0, l = x1, r = -1, t = y1, b = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const rgb c = at(x, y);
                if (std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) < 96) continue;
                ++n;
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
        if (w) *w = r < 0 ? 0 : r - l + 1;
        if (h) *h = b < 0 ? 0 : b - t + 1;
        return n;
    }
    // The pixel of the region that differs most from the background.
    rgb strongest(int x0, int y0, int x1, int y1, rgb bg) const
    {
        rgb best = bg;
        int most = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const rgb c = at(x, y);
                const int d = std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b);
                if (d > most) {
                    most = d;
                    best = c;
                }
            }
        return best;
    }
};

constexpr rgb WHITE{255, 255, 255}, BLACK{0, 0, 0};

// Where the sample drawing puts its parts on the 576 x 384 pixel page: a
// line of pen 2 across y = 60 from x = 36 to 252, a circle of pen 3
// around (432, 240) and a square of pen 3 around (144, 240).
constexpr int LINE_X = 144, LINE_Y = 60;

class GraphPrinting : public GraphRecordTest {
protected:
    void SetUp() override
    {
        GraphRecordTest::SetUp();
        saved_prefs = gr_print_prefs;
        gr_print_prefs = gr_page_settings{};
        for (int i = 0; i < GR_SCHEMES; ++i) {
            saved_schemes[i] = gr_schemes[i];
            gr_schemes[i].kind = i;
            gr_scheme_defaults(&gr_schemes[i]);
        }
        const char *t = std::getenv("TMPDIR");
        had_tmpdir = t != nullptr;
        if (t) saved_tmpdir = t;
        spool = dir + "/spool";
        ::mkdir(spool.c_str(), 0700);
        out = dir + "/out";
        ::mkdir(out.c_str(), 0700);
        // The job's temporary PDF goes to a folder of the test's own.
        setenv("TMPDIR", spool.c_str(), 1);
        for (const char *line : {"gdi init 6 4 255 255 255, usepens", "gdi pen = 2", "gdi penchange",
                                 "gdi line 2000 18000 14000 18000", "gdi pen = 3", "gdi penchange",
                                 "gdi shadechange", "gdi symbolsize = 600", "gdi symbol = circle",
                                 "gdi point 24000 8000", "gdi symbol = square", "gdi point 8000 8000", "gdi end"})
            ASSERT_EQ(test_run_line(line), 0) << line;
        gph = save_graph("g.gph");
        // The drawing is recorded without a render; the jobs draw.
        set_shared.graphics = 1;
    }
    void TearDown() override
    {
        if (had_tmpdir)
            setenv("TMPDIR", saved_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        for (int i = 0; i < GR_SCHEMES; ++i) gr_schemes[i] = saved_schemes[i];
        gr_print_prefs = saved_prefs;
        GraphRecordTest::TearDown();
    }
    // Prints the graph file into NAME.prn with the options; the return code.
    int print(const std::string &name, const std::string &options, std::string *msg = nullptr)
    {
        std::string m;
        const std::string target = out + "/" + name + ".prn";
        const int rc = test_run_line("translate " + gph + " " + target + (options.empty() ? "" : ", " + options), &m);
        if (msg) *msg = m;
        return rc;
    }
    // The printed page NAME.prn drawn at 96 dots per inch.
    void load(const std::string &name, page *p)
    {
        const std::string pdf = out + "/" + name + ".prn", base = dir + "/" + name;
        run_out("pdftoppm -r 96 -png -singlefile '" + pdf + "' '" + base + "'");
        p->img = cairo_image_surface_create_from_png((base + ".png").c_str());
    }
    std::string page_size(const std::string &name)
    {
        const std::string info = run_out("pdfinfo '" + out + "/" + name + ".prn'");
        const size_t at = info.find("Page size:");
        if (at == std::string::npos) return "";
        const size_t end = info.find(" pts", at);
        std::string s = info.substr(at + 10, end - at - 10);
        while (!s.empty() && s.front() == ' ') s.erase(0, 1);
        return s;
    }
    // The height of the line of pen 2 in pixels at its middle.
    int line_height(const page &p, rgb bg)
    {
        int h = 0;
        p.ink(LINE_X, LINE_Y - 30, LINE_X + 1, LINE_Y + 30, bg, nullptr, &h);
        return h;
    }
    int circle_width(const page &p, rgb bg)
    {
        int w = 0;
        p.ink(330, 140, 540, 340, bg, &w);
        return w;
    }
    int square_width(const page &p, rgb bg)
    {
        int w = 0;
        p.ink(40, 140, 250, 340, bg, &w);
        return w;
    }
    std::string gph, spool, out;
    gr_page_settings saved_prefs;
    gr_scheme saved_schemes[GR_SCHEMES];
    bool had_tmpdir = false;
    std::string saved_tmpdir;
};

// With no options the page has the printing preferences' scheme
// (Monochrome: a white background, black pens of width 1).
TEST_F(GraphPrinting, PlainJobDrawsWithThePreferencesScheme)
{
    std::string msg;
    ASSERT_EQ(print("plain", "", &msg), 0) << msg;
    EXPECT_EQ(msg, "");
    EXPECT_EQ(page_size("plain"), "432 x 288");
    page p;
    load("plain", &p);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.at(10, 10), WHITE);
    EXPECT_EQ(p.at(LINE_X, LINE_Y), BLACK);
    EXPECT_LE(line_height(p, WHITE), 2);
    EXPECT_GT(circle_width(p, WHITE), 10);
    EXPECT_EQ(print_spool_files(spool), 0);
}

TEST_F(GraphPrinting, PenColoursAndTheBackgroundReachThePage)
{
    // Markers of pen 3 drawn 3 pixels wide, so that their strokes have
    // pixels of the full colour.
    ASSERT_EQ(print("red", "pen2_color(255 0 0) pen3_thick(3)"), 0);
    ASSERT_EQ(print("bg", "background_color(0 0 255) pen3_color(0 255 0) pen3_thick(3)"), 0);
    page red, bg;
    load("red", &red);
    load("bg", &bg);
    ASSERT_TRUE(red.ok() && bg.ok());
    EXPECT_EQ(red.at(LINE_X, LINE_Y), (rgb{255, 0, 0}));
    EXPECT_EQ(red.at(10, 10), WHITE);
    // Pen 3 keeps the scheme's black.
    EXPECT_EQ(red.strongest(330, 140, 540, 340, WHITE), BLACK);
    EXPECT_EQ(bg.at(10, 10), (rgb{0, 0, 255}));
    EXPECT_EQ(bg.at(LINE_X, LINE_Y), BLACK);
    EXPECT_EQ(bg.strongest(330, 140, 540, 340, rgb{0, 0, 255}), (rgb{0, 255, 0}));
}

TEST_F(GraphPrinting, PenThicknessWidensTheLine)
{
    ASSERT_EQ(print("thin", ""), 0);
    ASSERT_EQ(print("thick", "pen2_thick(6)"), 0);
    page thin, thick;
    load("thin", &thin);
    load("thick", &thick);
    ASSERT_TRUE(thin.ok() && thick.ok());
    const int h1 = line_height(thin, WHITE), h6 = line_height(thick, WHITE);
    EXPECT_GE(h6, 5);
    EXPECT_LE(h6, 8);
    EXPECT_GE(h6, 3 * h1);
    // Pen 3 (the markers) keeps its width: the circle is as wide as before.
    EXPECT_NEAR(circle_width(thick, WHITE), circle_width(thin, WHITE), 1);
}

// symmag_all scales every kind; a kind's own value is taken of the overall
// value in force.
TEST_F(GraphPrinting, MarkerMagnificationsScaleTheMarkers)
{
    ASSERT_EQ(print("m100", ""), 0);
    ASSERT_EQ(print("mall", "symmag_all(200)"), 0);
    ASSERT_EQ(print("mO", "symmag_O(300)"), 0);
    ASSERT_EQ(print("mboth", "symmag_O(50) symmag_all(200)"), 0);
    page m100, mall, mO, mboth;
    load("m100", &m100);
    load("mall", &mall);
    load("mO", &mO);
    load("mboth", &mboth);
    ASSERT_TRUE(m100.ok() && mall.ok() && mO.ok() && mboth.ok());
    const double c = circle_width(m100, WHITE), sq = square_width(m100, WHITE);
    ASSERT_GT(c, 10);
    ASSERT_GT(sq, 10);
    EXPECT_NEAR(circle_width(mall, WHITE) / c, 2.0, 0.15);
    EXPECT_NEAR(square_width(mall, WHITE) / sq, 2.0, 0.15);
    EXPECT_NEAR(circle_width(mO, WHITE) / c, 3.0, 0.2);
    EXPECT_NEAR(square_width(mO, WHITE), sq, 1);
    // O = 200 x 50 / 100: the circle as it was, the square doubled.
    EXPECT_NEAR(circle_width(mboth, WHITE), c, 1);
    EXPECT_NEAR(square_width(mboth, WHITE) / sq, 2.0, 0.15);
}

// A scheme option replaces the preferences' scheme for the job and is
// applied before the pen options wherever they stand; a kept scheme's
// marker magnifications come with it.
TEST_F(GraphPrinting, SchemeOptionPicksThatScheme)
{
    ASSERT_EQ(print("black", "scheme(Black)"), 0);
    ASSERT_EQ(print("white", "scheme(whitebg)"), 0);
    ASSERT_EQ(print("mixed", "pen2_color(0 0 255) scheme(blackbg)"), 0);
    gr_schemes[3].symmag[0] = 200;
    gr_schemes[3].pens[2] = gr_pen{255, 0, 255, 1};
    ASSERT_EQ(print("custom", "scheme(custom1)"), 0);
    ASSERT_EQ(print("m100", ""), 0);
    page black, white, mixed, custom, m100;
    load("black", &black);
    load("white", &white);
    load("mixed", &mixed);
    load("custom", &custom);
    load("m100", &m100);
    ASSERT_TRUE(black.ok() && white.ok() && mixed.ok() && custom.ok() && m100.ok());
    EXPECT_EQ(black.at(10, 10), BLACK);
    EXPECT_EQ(black.at(LINE_X, LINE_Y), (rgb{255, 255, 0}));
    EXPECT_EQ(white.at(10, 10), WHITE);
    EXPECT_EQ(white.at(LINE_X, LINE_Y), (rgb{0, 128, 0}));
    EXPECT_EQ(mixed.at(10, 10), BLACK);
    EXPECT_EQ(mixed.at(LINE_X, LINE_Y), (rgb{0, 0, 255}));
    EXPECT_EQ(custom.at(LINE_X, LINE_Y), (rgb{255, 0, 255}));
    // Custom 1 starts from the black background palette.
    EXPECT_NEAR(static_cast<double>(circle_width(custom, BLACK)) / circle_width(m100, WHITE), 2.0, 0.15);
}

// Options with empty parentheses are taken and change nothing.
TEST_F(GraphPrinting, EmptyArgumentsChangeNothing)
{
    std::string msg;
    ASSERT_EQ(print("empty", "pen2_color() pen2_thick() scheme() symmag_all() mag() lmargin()", &msg), 0) << msg;
    EXPECT_EQ(page_size("empty"), "432 x 288");
    page p;
    load("empty", &p);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.at(LINE_X, LINE_Y), BLACK);
    EXPECT_LE(line_height(p, WHITE), 2);
}

// The preferences' own scheme is what a job without a scheme option uses,
// and an option of one job is gone at the next.
TEST_F(GraphPrinting, PreferencesSchemeAndNoCarryOver)
{
    gr_print_prefs.scheme = 0;
    ASSERT_EQ(print("prefs", ""), 0);
    ASSERT_EQ(print("opt", "pen2_color(255 0 0) pen2_thick(6) symmag_all(300)"), 0);
    ASSERT_EQ(print("next", ""), 0);
    page prefs, opt, next;
    load("prefs", &prefs);
    load("opt", &opt);
    load("next", &next);
    ASSERT_TRUE(prefs.ok() && opt.ok() && next.ok());
    EXPECT_EQ(prefs.at(LINE_X, LINE_Y), (rgb{255, 255, 0}));
    EXPECT_EQ(opt.at(LINE_X, LINE_Y), (rgb{255, 0, 0}));
    EXPECT_EQ(next.at(LINE_X, LINE_Y), (rgb{255, 255, 0}));
    EXPECT_EQ(line_height(next, BLACK), line_height(prefs, BLACK));
    EXPECT_EQ(circle_width(next, BLACK), circle_width(prefs, BLACK));
    // The device draws with its screen settings again.
    const scr_device *s = gr_static_device()->scr;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->printing, 0);
    EXPECT_EQ(s->symmag[0], 100);
}

// Sizes and magnifications shape the page; a printer file has no paper,
// so the margins place nothing there; logo(off) leaves the logo out.
TEST_F(GraphPrinting, SizesMagnificationsAndLogo)
{
    const struct {
        const char *name, *options, *size;
    } rows[] = {
        {"s1", "usegphsize(off)", "432 x 288"},
        {"s2", "xsize(3)", "216 x 288"},
        {"s3", "xsize(3) ysize(2) usegphsize(on)", "216 x 144"},
        {"s4", "mag(50)", "216 x 144"},
        {"s5", "xmag(200) ymag(50)", "864 x 144"},
        {"s6", "lmargin(2) tmargin(0)", "432 x 288"},
    };
    for (const auto &r : rows) {
        std::string msg;
        ASSERT_EQ(print(r.name, r.options, &msg), 0) << r.options << ": " << msg;
        EXPECT_EQ(page_size(r.name), r.size) << r.options;
    }
    gr_print_prefs.usegphsize = 0;
    gr_print_prefs.xsize = 5;
    gr_print_prefs.ysize = 5;
    ASSERT_EQ(print("p1", ""), 0);
    ASSERT_EQ(print("p2", "usegphsize(on)"), 0);
    EXPECT_EQ(page_size("p1"), "360 x 360");
    EXPECT_EQ(page_size("p2"), "432 x 288");
    gr_print_prefs = gr_page_settings{};
    ASSERT_EQ(print("logo", ""), 0);
    ASSERT_EQ(print("nologo", "logo(off)"), 0);
    page logo, nologo;
    load("logo", &logo);
    load("nologo", &nologo);
    ASSERT_TRUE(logo.ok() && nologo.ok());
    EXPECT_GT(logo.ink(480, 355, 576, 384, WHITE), 10);
    EXPECT_EQ(nologo.ink(480, 355, 576, 384, WHITE), 0);
}

// A refused option gives its message and code, and nothing is printed: no
// printer file, no spool file left, an existing file untouched (also under
// replace). The first failing option in the fixed order decides.
TEST_F(GraphPrinting, BadOptionsPrintNothing)
{
    const struct {
        const char *options;
        int rc;
        const char *message;
    } rows[] = {
        {"pen2_color(256 0 0)", 198, "pen2_color must be between 0 and 255\n"},
        {"pen2_color(0 0 -1)", 198, "pen2_color must be between 0 and 255\n"},
        {"pen2_color(255,0,0)", 198, "invalid rgb value in pen2_color()\n"},
        {"pen2_color(255 0)", 198, "invalid rgb value in pen2_color()\n"},
        {"background_color(a b c)", 198, "invalid rgb value in background_color()\n"},
        {"pen2_thick(10)", 198, "pen2_thick must be between 1 and 9\n"},
        {"pen9_thick(0)", 198, "pen9_thick must be between 1 and 9\n"},
        {"pen2_thick(1.5)", 198, "\"1.5\" found where integer expected\n"},
        {"symmag_all(x)", 198, "\"x\" found where integer expected\n"},
        {"symmag_O(1.5)", 198, "\"1.5\" found where integer expected\n"},
        {"scheme(bla)", 198, "scheme \"bla\" invalid \n"},
        {"scheme(custom)", 198, "scheme \"custom\" invalid \n"},
        {"lmargin(30)", 198, "lmargin must be between 0.000 and 20.000\n"},
        {"tmargin(-1)", 198, "tmargin must be between 0.000 and 20.000\n"},
        {"xsize(0.4)", 198, "xsize must be between 0.500 and 20.000\n"},
        {"ysize(x)", 198, "x found where number expected\n"},
        {"mag(1.5)", 198, "\"1.5\" found where integer expected\n"},
        {"logo(yes)", 100, "on or off required\n"},
        {"usegphsize(1)", 100, "on or off required\n"},
        // The order of the parser, not of the command line.
        {"pen2_thick(10) scheme(bla)", 198, "scheme \"bla\" invalid \n"},
        {"mag(1.5) xsize(0.4)", 198, "xsize must be between 0.500 and 20.000\n"},
        {"scheme(bla) pen2_color(1 2 3) mag(x)", 198, "\"x\" found where integer expected\n"},
    };
    for (const auto &r : rows) {
        std::string msg;
        EXPECT_EQ(print("bad", r.options, &msg), r.rc) << r.options;
        EXPECT_EQ(msg, r.message) << r.options;
        EXPECT_FALSE(exists(out + "/bad.prn")) << r.options;
        EXPECT_EQ(print_spool_files(spool), 0) << r.options;
    }
    const std::string kept = write("out/kept.prn", "user file");
    std::string msg;
    EXPECT_EQ(print("kept", "replace pen3_color(1 2 300)", &msg), 198);
    EXPECT_EQ(msg, "pen3_color must be between 0 and 255\n");
    EXPECT_EQ(run_out("cat '" + kept + "'"), "user file");
    // Options that printing does not have are refused.
    for (const char *o : {"orientation(landscape)", "pagesize(letter)", "cmyk(on)", "fontface(Arial)"}) {
        EXPECT_EQ(print("bad", o, &msg), 198) << o;
        EXPECT_NE(msg.find("not allowed"), std::string::npos) << o << ": " << msg;
        EXPECT_FALSE(exists(out + "/bad.prn")) << o;
    }
    // An option that takes an argument, given without one, is not taken.
    EXPECT_EQ(print("bad", "pen2_color", &msg), 198);
    EXPECT_NE(msg.find("pen2_color"), std::string::npos) << msg;
    EXPECT_FALSE(exists(out + "/bad.prn"));
    // The device is not left printing: the next job prints as usual.
    const scr_device *s = gr_static_device()->scr;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->printing, 0);
    EXPECT_EQ(print("after", ""), 0);
    page after;
    load("after", &after);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.at(LINE_X, LINE_Y), BLACK);
}

// A printer file name that cannot be made fails with file_open's message
// before anything is printed.
TEST_F(GraphPrinting, UncreatablePrinterFileIsRefusedFirst)
{
    std::string msg;
    const int rc = test_run_line("translate " + gph + " " + dir + "/no/such/g.prn", &msg);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, 693);
    EXPECT_NE(msg.find("g.prn"), std::string::npos) << msg;
    EXPECT_EQ(print_spool_files(spool), 0);
    EXPECT_FALSE(exists(dir + "/no"));
}

}  // namespace
