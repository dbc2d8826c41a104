// The graph-file path of the SVG export: a display list saved as a graph
// file is written as the same document as the kept graph it came from;
// cut and foreign files leave no output; the device's serset and text
// pieces that plain gdi drawing does not reach.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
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

// The declarations of one style attribute, as a CSS reader splits them:
// quoted strings (with their backslash escapes) are read whole, so a
// semicolon or quote inside a name never starts a declaration.
std::vector<std::pair<std::string, std::string>> css_declarations(const std::string &style)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::string name, value;
    bool in_value = false;
    for (size_t i = 0; i < style.size(); ++i) {
        char c = style[i];
        if (in_value && (c == '\'' || c == '"')) {
            const char q = c;
            std::string text;
            for (++i; i < style.size() && style[i] != q; ++i) {
                if (style[i] != '\\') {
                    text += style[i];
                    continue;
                }
                ++i;
                if (i < style.size() && std::isxdigit(static_cast<unsigned char>(style[i]))) {
                    size_t used = 0;
                    text += static_cast<char>(std::stoi(style.substr(i, 6), &used, 16));
                    i += used;
                    if (i >= style.size() || style[i] != ' ') --i;
                } else if (i < style.size()) {
                    text += style[i];
                }
            }
            value += "<" + text + ">";
        } else if (c == ';') {
            if (!name.empty()) out.emplace_back(name, value);
            name.clear();
            value.clear();
            in_value = false;
        } else if (c == ':' && !in_value) {
            in_value = true;
        } else {
            (in_value ? value : name) += c;
        }
    }
    if (!name.empty()) out.emplace_back(name, value);
    return out;
}

std::string xml_unescape(std::string s)
{
    for (auto [from, to] : {std::pair<const char *, const char *>{"&quot;", "\""}, {"&apos;", "'"},
                            {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += std::strlen(to))
            s.replace(at, std::strlen(from), to);
    }
    return s;
}

// A face name typed by the user stays one name inside the style: quotes,
// backslashes, semicolons and line ends cannot close its string and add
// declarations of their own.
TEST_F(SvgExport, FaceNameStaysOneDeclaration)
{
    const std::string face = "x\\';fill:#ff0000;font-family:'y<\"&";
    ASSERT_EQ(test_run_line("translator set Graph2svg fontface `\"" + face + "\"'"), 0);
    for (const char *line : {"gdi init 6 4 255 255 255", "gdi text 2000 8000 label", "gdi end"})
        ASSERT_EQ(test_run_line(line), 0) << line;
    std::string out;
    const int rc = test_run_line("translate @Graph " + dir + "/f.svg", &out);
    test_run_line("translator reset Graph2svg");
    ASSERT_EQ(rc, 0) << out;
    const std::string svg = read_file(dir + "/f.svg");
    int styles = 0;
    for (size_t at = 0; (at = svg.find("style=\"font-family:", at)) != std::string::npos; ++at) {
        const size_t start = at + 7, end = svg.find('"', start);
        ASSERT_NE(end, std::string::npos);
        const auto decl = css_declarations(xml_unescape(svg.substr(start, end - start)));
        ++styles;
        int families = 0, fills = 0;
        for (const auto &[n, v] : decl) {
            if (n == "font-family") {
                ++families;
                EXPECT_EQ(v, "<" + face + ">");
            }
            if (n == "fill") {
                ++fills;
                EXPECT_NE(v, "#ff0000");
            }
        }
        EXPECT_EQ(families, 1);
        EXPECT_LE(fills, 1);
    }
    EXPECT_GT(styles, 0) << svg;
}

// Bytes of a face or graph name that are no UTF-8 are left out of the
// document, which stays well-formed; the valid letters stay.
TEST_F(SvgExport, NamesOfBadBytesKeepTheDocumentWellFormed)
{
    ASSERT_EQ(test_run_line("translator set Graph2svg fontface \"A\xff" "b\xc3(\xe2\x82 c\xc3\xa9\""), 0);
    for (const char *line : {"gdi init 6 4 255 255 255", "gdi text 2000 8000 label", "gdi end"})
        ASSERT_EQ(test_run_line(line), 0) << line;
    std::string out;
    const int rc = test_run_line("translate @Graph " + dir + "/b.svg", &out);
    test_run_line("translator reset Graph2svg");
    ASSERT_EQ(rc, 0) << out;
    const std::string svg = read_file(dir + "/b.svg");
    // Every byte sequence of the document is UTF-8.
    for (size_t i = 0; i < svg.size();) {
        const auto c = static_cast<unsigned char>(svg[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        ASSERT_GT(n, 0u) << "byte " << i;
        ASSERT_LE(i + n, svg.size());
        for (size_t k = 1; k < n; ++k) ASSERT_EQ(static_cast<unsigned char>(svg[i + k]) & 0xC0, 0x80) << i;
        i += n;
    }
    EXPECT_NE(svg.find("font-family:&apos;Ab( c\xc3\xa9&apos;"), std::string::npos) << svg;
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
