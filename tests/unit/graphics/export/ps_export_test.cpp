// The PostScript device's pieces (font names, string literals, bounding
// boxes, CMYK, the DOS EPS head, Type 42 programs) and the graph-file path
// of the PostScript and EPS exports: a display list saved as a graph file
// gives the same document as the kept graph; a cut file leaves no output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/graphics/device/gr_device.h"
#include "kernel/graphics/device/gr_devlist.h"
#include "kernel/graphics/dlist/dl_buffer.h"
#include "kernel/graphics/export/ps_device.h"
#include "kernel/graphics/export/ps_type42.h"
#include "kernel/interp/settings/set_cmd.h"
#include "tests/unit/data/test_dataset.h"
#include "tests/unit/graphics/graphics_test_util.h"

namespace {

// Runs ps_font_index both ways: loose names with style bits must land on the expected table entry,
// then the table's own names must give back their own positions. The cases show 0x10 choosing the
// bold face and 0x08 the slanted one, with 0x18 asking for both. A null font stands for a name
// that has no entry.
TEST(PsDevice, FontNames)
{
    const struct {
        const char *name;
        uint16_t style;
        const char *font;
    } cases[] = {
        {"Arial", 0x18, "Helvetica-BoldOblique"},
        {"arial narrow", 0x10, "Helvetica-NarrowBold"},
        {"Times New Roman", 0, "Times-Roman"},
        {"Times", 0x08, "Times-Italic"},
        {"Symbol", 0x18, "Symbol"},
        {"ZapfDingbats", 0x10, "ZapfDingbats"},
        {"default", 0, "Helvetica"},
        {"default", 0x10, "Helvetica-Bold"},
        {"Palatino Linotype", 0x08, "Palatino-Italic"},
        {"courier-boldoblique", 0, "Courier-BoldOblique"},   // a table name ignores the style
        {"Times-Bold", 0x08, "Times-Bold"},
        {"DejaVu Sans", 0, nullptr},
        {"", 0, nullptr},
    };
    // The order is part of the check, because ps_font_index returns a position in this list.
    // Moving or inserting a name here shifts the expected indices after it.
    static const char *const names[35] = {
        "AvantGarde-Book", "AvantGarde-Demi", "AvantGarde-BookOblique", "AvantGarde-DemiOblique", "Bookman-Light",
        "Bookman-Demi", "Bookman-LightItalic", "Bookman-DemiItalic", "Courier", "Courier-Bold", "Courier-Oblique",
        "Courier-BoldOblique", "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
        "Helvetica-Narrow", "Helvetica-NarrowBold", "Helvetica-NarrowOblique", "Helvetica-NarrowBoldOblique",
        "NewCenturySchlbk-Roman", "NewCenturySchlbk-Bold", "NewCenturySchlbk-Italic", "NewCenturySchlbk-BoldItalic",
        "Palatino-Roman", "Palatino-Bold", "Palatino-Italic", "Palatino-BoldItalic", "Symbol", "Times-Roman",
        "Times-Bold", "Times-Italic", "Times-BoldItalic", "ZapfChancery-MediumItalic", "ZapfDingbats"};
    for (const auto &c : cases) {
        const int i = ps_font_index(c.name, c.style);
        if (!c.font) {
            EXPECT_EQ(i, -1) << c.name;
            continue;
        }
        // Has to stop the test rather than just record a failure, since the next line would
        // otherwise read names at a negative index.
        ASSERT_GE(i, 0) << c.name;
        EXPECT_STREQ(names[i], c.font) << c.name;
    }
    // Style 0 keeps the style bits out of it, so a position found here comes from the name alone.
    for (int i = 0; i < 35; ++i) EXPECT_EQ(ps_font_index(names[i], 0), i) << names[i];
}

// Bytes that can't stand as they are become three-digit octal escapes, while parentheses and
// backslashes get a backslash. With latin1 set, the two UTF-8 bytes of e acute first fold into the
// single code 233, written \351; without it they stay two bytes and give \303\251.
TEST(PsDevice, StringLiterals)
{
    const struct {
        std::string text;
        bool latin1;
        const char *want;
    } cases[] = {
        {"plain", true, "(plain)"},
        {"(a) \\ b", true, "(\\(a\\) \\\\ b)"},
        {"caf\xc3\xa9", true, "(caf\\351)"},
        {"caf\xc3\xa9", false, "(caf\\303\\251)"},
        {"a\tb", true, "(a\\011b)"},
        {"\xe2\x82\xac", true, "(?)"},   // no Latin-1 form
        {"~\x7f", true, "(~\\177)"},
        {"", true, "()"},
    };
    for (const auto &c : cases) EXPECT_EQ(ps_string_literal(c.text, c.latin1), c.want) << c.want;
}

// Box sizes round up, never to nearest, so that the box can't cut off the drawing: 612.2 becomes
// 613 and even 0.001 becomes 1, while an exact 0 stays 0.
TEST(PsDevice, BoundingBoxesAndColours)
{
    EXPECT_EQ(eps_bounding_box(612.0, 792.0), "%%BoundingBox: 0 0 612 792");
    EXPECT_EQ(eps_bounding_box(612.2, 791.5), "%%BoundingBox: 0 0 613 792");
    EXPECT_EQ(eps_bounding_box(0.001, 0), "%%BoundingBox: 0 0 1 0");
    const struct {
        double r, g, b, c, m, y, k;
    } cases[] = {
        {1, 1, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 1, 0}, {0.2, 0.4, 0.6, 0.4, 0.2, 0, 0.4},
    };
    // Black is 1 minus the largest component, and the other inks are what is left without
    // rescaling. For 0.2, 0.4, 0.6 black is 1 - 0.6 = 0.4, then cyan 1 - 0.2 - 0.4 = 0.4, magenta
    // 0.2 and yellow 0. The tolerance absorbs binary rounding of such fractions.
    for (const auto &c : cases) {
        double k[4];
        rgb_to_cmyk(c.r, c.g, c.b, k);
        EXPECT_NEAR(k[0], c.c, 1e-12);
        EXPECT_NEAR(k[1], c.m, 1e-12);
        EXPECT_NEAR(k[2], c.y, 1e-12);
        EXPECT_NEAR(k[3], c.k, 1e-12);
    }
}

TEST(PsDevice, DosEpsHeader)
{
    const std::string h = eps_dos_header(1000, 2345);
    const unsigned char want[32] = {0xC5, 0xD0, 0xD3, 0xC6, 32, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0,
                                    0,    0,    0,    0,    0x08, 0x04, 0, 0, 0x29, 0x09, 0, 0, 0xFF, 0xFF, 0, 0};
    ASSERT_EQ(h.size(), 32u);
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise compare as a
    // negative number.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(static_cast<unsigned char>(h[i]), want[i]) << i;
}

TEST(PsDevice, Type42Programs)
{
    const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (::access(sans.c_str(), R_OK) != 0) GTEST_SKIP() << "fonts-dejavu-core missing";
    std::string name, program;
    ASSERT_EQ(ps_type42_font(sans, -1, &name, &program, "\n"), 0);
    EXPECT_EQ(name, "DejaVuSans");
    // The name handed back has no suffix, while the FontName inside the program carries "-0".
    EXPECT_NE(program.find("/FontName /DejaVuSans-0 def\n/FontType 42 def\n"), std::string::npos);
    // Glyph names are "c" plus the character code in hex, so code 233 is cE9 and "A" is c41.
    EXPECT_NE(program.find("dup 233 /cE9 put\n"), std::string::npos);   // e acute of Latin-1
    EXPECT_NE(program.find("/c41 36 def\n"), std::string::npos);        // "A" is glyph 36 of the face
    // Every sfnts string fits the 65,535-byte limit of a string.
    const size_t from = program.find("/sfnts [\n"), to = program.find("] def", from);
    ASSERT_NE(from, std::string::npos);
    size_t longest = 0, at = from;
    // Walks the hex strings between the two marks; the loop ends at the first "<" past the closing
    // bracket, or when none is left.
    while ((at = program.find('<', at)) < to) {
        const size_t end = program.find('>', at);
        size_t digits = 0;
        // Line breaks inside a hex string are not data, so only the other characters count, two to
        // a byte.
        for (size_t i = at + 1; i < end; ++i) digits += program[i] != '\n';
        longest = std::max(longest, digits / 2);
        at = end;
    }
    // Guards the limit check below, which would pass with longest still 0 if no string had been
    // found.
    EXPECT_GT(longest, 1000u);
    EXPECT_LE(longest, 65535u);
    // A file that is no TrueType face, and a missing one, give no program.
    const std::string dir = test_temp_dir("korva_t42_");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next line reads them.
    std::ofstream(dir + "/x.ttf") << "not a font";
    EXPECT_EQ(ps_type42_font(dir + "/x.ttf", -1, &name, &program, "\n"), 1);
    EXPECT_EQ(ps_type42_font(dir + "/none.ttf", -1, &name, &program, "\n"), 1);
    // A face whose licence restricts embedding is refused.
    std::string face = read_file(sans);
    // The table count of a TrueType file is a big-endian 16-bit number at offset 4. The directory
    // starts at byte 12 with 16 bytes per table: tag, checksum, offset, length.
    const size_t n = (static_cast<unsigned char>(face[4]) << 8) | static_cast<unsigned char>(face[5]);
    for (size_t i = 0; i < n; ++i) {
        const size_t e = 12 + 16 * i;
        if (face.compare(e, 4, "OS/2") != 0) continue;
        size_t off = 0;
        // The table's offset is the big-endian 32-bit field 8 bytes into its directory entry.
        for (int k = 0; k < 4; ++k) off = (off << 8) | static_cast<unsigned char>(face[e + 8 + k]);
        // Sets the fsType field, 8 bytes into OS/2, to 0x0002, restricted licence embedding. The
        // rest of the face stays as it was, so the refusal comes from this edit.
        face[off + 8] = 0;
        face[off + 9] = 2;
    }
    std::ofstream(dir + "/r.ttf", std::ios::binary) << face;
    EXPECT_EQ(ps_type42_font(dir + "/r.ttf", -1, &name, &program, "\n"), 1);
}

class PsExport : public GraphRecordTest {};

// Exports the same drawing twice, once from the graph in memory and once from its saved file, and
// compares the bytes. The targets have different names, so the document must not depend on the
// name it is written to.
TEST_F(PsExport, GraphFileGivesTheDocumentOfTheKeptGraph)
{
    for (const char *line : {"gdi init 6 4 255 255 255", "gdi linergb = 255 0 0", "gdi penchange",
                             "gdi line 0 0 16000 10000", "gdi rectangle 1000 1000 5000 5000",
                             "gdi text 2000 8000 (a)", "gdi exttext 2000 9000 x{sub:i}", "gdi end"})
        ASSERT_EQ(test_run_line(line), 0) << line;
    const std::string gph = save_graph("g.gph");
    const struct {
        const char *ext, *kind;
    } kinds[] = {{"ps", "PostScript"}, {"eps", "EPS"}};
    for (const auto &k : kinds) {
        std::string out;
        const std::string a = dir + "/a." + k.ext, b = dir + "/b." + k.ext;
        ASSERT_EQ(test_run_line("translate @Graph " + a + ", cmyk(on)", &out), 0) << out;
        ASSERT_EQ(test_run_line("translate " + gph + " " + b + ", cmyk(on)", &out), 0) << out;
        EXPECT_EQ(out, "(file " + b + " written in " + k.kind + " format)\n");
        const std::string da = read_file(a), db = read_file(b);
        // Two empty files would also compare equal.
        EXPECT_FALSE(da.empty());
        EXPECT_EQ(da, db);
        EXPECT_NE(db.find("0 0 16000 10000 Sln\r\n"), std::string::npos);
        // The red pen 255 0 0 turns into no cyan, full magenta and yellow, and no black.
        EXPECT_NE(db.find("/Slcmyk {0.000 1.000 1.000 0.000} def\r\n"), std::string::npos);
        // The parentheses of the text arrive escaped, as in ps_string_literal. The subscript check
        // below fits the same 889: 889 / 7 = 127.
        EXPECT_NE(db.find(" 0.000 889 (\\(a\\)) Stxtl\r\n"), std::string::npos);
        // A subscript run drops by F / 7.
        EXPECT_NE(db.find("-127 dup 4 3 roll exch 0.000 sin mul sub 3 1 roll 0.000 cos mul add\r\n"), std::string::npos);
    }
}

TEST_F(PsExport, CutGraphFileLeavesNoOutput)
{
    for (const char *line : {"gdi init 6 4 255 255 255", "gdi line 0 0 16000 10000", "gdi end"})
        ASSERT_EQ(test_run_line(line), 0);
    const std::string gph = save_graph("g.gph");
    std::string bytes = read_file(gph);
    // Keeps the subtraction in the next line from wrapping around on a file shorter than two
    // bytes.
    ASSERT_GT(bytes.size(), 3u);
    std::ofstream(gph, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 2);
    for (const char *ext : {"ps", "eps"}) {
        std::string out;
        const std::string target = dir + "/c." + ext;
        EXPECT_EQ(test_run_line("translate " + gph + " " + target, &out), 692);
        EXPECT_EQ(out, "error reading gph file\n");
        // The target did not exist before the command, so finding it here would mean the failed
        // export had left a partial file.
        EXPECT_NE(::access(target.c_str(), F_OK), 0);
    }
}

}  // namespace
