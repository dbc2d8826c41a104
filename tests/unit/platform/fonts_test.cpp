// Font discovery over fixture folders of small TrueType files, collections
// and AFM files built here (only the tables the lookup reads), the face
// list, the scan of real faces (DejaVu, fonts-dejavu-core) into the
// coverage registry, and the registry's choice of a font for a code point.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fonts.h"

namespace {

namespace fs = std::filesystem;

using bytes = std::vector<unsigned char>;

// Appends the low 16 bits of v with the high byte first, the order TrueType files use; bits above
// 16 are dropped by the casts. 0x0409 becomes 04 09.
void put16(bytes &b, uint32_t v)
{
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}
void put32(bytes &b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
// Overwrites four bytes that already exist and never grows the buffer, so at + 3 must lie inside
// b. It serves for fields whose value is known only after the bytes behind them are laid out, and
// for damaging a good file in place.
void set32(bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// One record of a "name" table before it is laid out. The text must already be in the encoding
// that pid and eid imply, because make_face copies its bytes unchanged.
struct name_rec {
    uint16_t pid, eid, lang, nid;
    std::string text;   // bytes as stored
    int extra_offset = 0;  // added to the record's string offset (a broken record)
};

// Gives big-endian UTF-16 by putting a zero byte before each character, so "Uni" becomes 00 55 00
// 6E 00 69. This holds for ASCII input only. The result has embedded zeros, so it must be passed
// on with its size and not as a C string.
std::string utf16(const std::string &ascii)
{
    std::string s;
    for (char c : ascii) {
        s += '\0';
        s += c;
    }
    return s;
}

// A face: offset table with one "name" table; table offsets count from
// the start of the file, whose face begins at base.
bytes make_face(const std::vector<name_rec> &recs, size_t base, uint32_t version = 0x00010000)
{
    bytes name;
    put16(name, 0);
    put16(name, static_cast<uint32_t>(recs.size()));
    // Strings start after the 6-byte table header and 12 bytes for each record; with two records
    // that is byte 30 of the table.
    put16(name, static_cast<uint32_t>(6 + 12 * recs.size()));
    std::string strings;
    for (const name_rec &r : recs) {
        put16(name, r.pid);
        put16(name, r.eid);
        put16(name, r.lang);
        put16(name, r.nid);
        put16(name, static_cast<uint32_t>(r.text.size()));
        // String offsets count from the start of the string area, so the text gathered so far
        // gives the position of this one. For "Arial" as UTF-16 the first record has offset 0 and
        // the second offset 10. A non-zero extra_offset moves the offset away from the real text.
        put16(name, static_cast<uint32_t>(strings.size() + r.extra_offset));
        strings += r.text;
    }
    name.insert(name.end(), strings.begin(), strings.end());
    bytes f;
    put32(f, version);
    put16(f, 1);
    put16(f, 16);
    put16(f, 0);
    put16(f, 0);
    f.insert(f.end(), {'n', 'a', 'm', 'e'});
    put32(f, 0);
    // The directory has one entry, so the name table follows 12 bytes of offset table and 16 bytes
    // of entry, 28 in all. In a file with one face base is 0; in a collection it is where the face
    // starts, since table offsets count from the start of the file.
    put32(f, static_cast<uint32_t>(base + 28));
    put32(f, static_cast<uint32_t>(name.size()));
    f.insert(f.end(), name.begin(), name.end());
    return f;
}

// The family (name id 1) and style (name id 2) as Windows records in US English, language 0x409.
std::vector<name_rec> win_names(const std::string &family, const std::string &style)
{
    return {{3, 1, 0x409, 1, utf16(family)}, {3, 1, 0x409, 2, utf16(style)}};
}

// Builds a collection in one pass: header, a row of zero offsets, then the faces, each offset
// being filled in when its face is about to be appended. The pairs are family and style, and their
// order gives the face index.
bytes make_ttc(const std::vector<std::pair<std::string, std::string>> &faces)
{
    bytes out;
    out.insert(out.end(), {'t', 't', 'c', 'f'});
    put32(out, 0x00010000);
    put32(out, static_cast<uint32_t>(faces.size()));
    const size_t offsets_at = out.size();
    for (size_t i = 0; i < faces.size(); ++i) put32(out, 0);
    for (size_t i = 0; i < faces.size(); ++i) {
        // The size of out before the insert is where this face will begin, so both this and
        // make_face must read it before the face is appended. With three faces the first one
        // starts at 12 + 3 * 4 = 24 and its name table at 52.
        set32(out, offsets_at + 4 * i, static_cast<uint32_t>(out.size()));
        const bytes face = make_face(win_names(faces[i].first, faces[i].second), out.size());
        out.insert(out.end(), face.begin(), face.end());
    }
    return out;
}

void write_file(const fs::path &p, const bytes &b)
{
    // Makes missing parent folders, so a fixture may name a path such as sub/ariali.ttf directly.
    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the caller goes on to read it.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}
void write_text(const fs::path &p, const std::string &s)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

// A folder that lasts as long as the test's scope. Its destructor also resets the font folder list
// and the registry, which are shared by the whole process, so a test that ends early through
// ASSERT or a skip doesn't leave its folders or fonts to the next one.
struct temp_folder {
    fs::path dir;
    temp_folder()
    {
        char tmpl[] = "/tmp/korva_fonts_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~temp_folder()
    {
        // The error_code form keeps a failed removal from throwing out of the destructor, and the
        // two resets below still run.
        std::error_code ec;
        fs::remove_all(dir, ec);
        font_folders_reset();
        pdf_font_registry_clear();
    }
    std::string path(const std::string &name) const { return (dir / name).string(); }
};

// The fixture folder of the lookup cases.
void fill_fixture(const temp_folder &t)
{
    // The Arial family has Regular, Bold and Italic but no Bold Italic, and Arial Narrow has no
    // Italic, so a lookup for a missing style has to fall back. The upper-case file name and the
    // subfolder check that extensions match in either case and that the search descends.
    write_file(t.dir / "arial.ttf", make_face(win_names("Arial", "Regular"), 0));
    write_file(t.dir / "ARIALBD.TTF", make_face(win_names("Arial", "Bold"), 0));
    write_file(t.dir / "sub" / "ariali.ttf", make_face(win_names("Arial", "Italic"), 0));
    write_file(t.dir / "arialn.ttf", make_face(win_names("Arial Narrow", "Regular"), 0));
    write_file(t.dir / "arialnb.ttf", make_face(win_names("Arial Narrow", "Bold"), 0));
    // Its names are on the Unicode platform (0) only, which ttf_read_names does not accept, so
    // this family cannot be found by name.
    write_file(t.dir / "uni.ttf", make_face({{0, 3, 0, 1, utf16("Uni Only")}, {0, 3, 0, 2, utf16("Regular")}}, 0));
    // Regular is deliberately not the first face: a fallback to the regular style must answer
    // index 1, not 0.
    write_file(t.dir / "coll.ttc", make_ttc({{"Coll Sans", "Bold"}, {"Coll Sans", "Regular"}, {"Coll Sans", "Italic"}}));
    // The AFM files differ in one point each: foo has an outline beside it, bar has none, blank
    // starts with an empty line before its header, and late has its FullName after
    // StartCharMetrics, where the reader has stopped looking.
    write_text(t.dir / "foo.afm", "StartFontMetrics 4.1\nFontName Foo-Serif\r\nFullName Foo Serif\nStartCharMetrics 1\n");
    write_text(t.dir / "foo.pfb", "outline");
    write_text(t.dir / "bar.afm", "StartFontMetrics 4.1\r\nFullName Bar Gothic Bold\r\n");
    write_text(t.dir / "blank.afm", "\nStartFontMetrics 4.1\nFullName Blank Font\n");
    write_text(t.dir / "late.afm", "StartFontMetrics 4.1\nStartCharMetrics 2\nFullName Late Font\n");
}

}  // namespace

// Zero bytes and bytes outside ASCII are dropped, runs of blanks shrink to one space and the ends
// are trimmed. Dropping the zeros is what turns UTF-16 into plain text; the accented letter 00 E9
// vanishes whole, leaving "Caf Sans".
TEST(FontNames, CleaningKeepsPrintableAscii)
{
    const struct {
        std::string raw, want;
    } cases[] = {
        {"Arial", "Arial"},
        {utf16("Times New Roman"), "Times New Roman"},
        {"  Gill \t Sans\r\n MT  ", "Gill Sans MT"},
        {utf16("Caf") + std::string("\0\xE9", 2) + utf16(" Sans"), "Caf Sans"},
        {"\xC3\xA9t\xC3\xA9", "t"},
        {"", ""},
    };
    // Data and size are passed separately because the UTF-16 inputs begin with a zero byte, which
    // would end a C string at once.
    for (const auto &c : cases) EXPECT_EQ(font_name_clean(c.raw.data(), c.raw.size()), c.want) << c.want;
}

TEST(FontNames, ReadingTheNameTable)
{
    temp_folder t;
    // Each case changes one thing in the name table. Style words in a file are matched with their
    // capitals: "Demibold Oblique" sets both flags, "bold italic" sets none. Requests typed by a
    // user ignore case, as RequestsAndWords shows.
    const struct {
        const char *label;
        bytes file;
        bool found;
        const char *family;
        bool bold, italic;
    } cases[] = {
        {"windows names", make_face(win_names("Arial", "Bold Italic"), 0), true, "Arial", true, true},
        {"mac names, demibold", make_face({{1, 0, 0, 1, "Garamond"}, {1, 0, 0, 2, "Demibold Oblique"}}, 0), true,
         "Garamond", true, true},
        {"unicode platform only", make_face({{0, 3, 0, 1, utf16("Uni")}}, 0), false, "", false, false},
        {"other language first", make_face({{3, 1, 0x407, 1, utf16("Deutsch")}, {3, 1, 0x409, 1, utf16("English")},
                                            {3, 1, 0x409, 2, utf16("Italic")}}, 0),
         true, "English", false, true},
        {"first record of an id wins", make_face({{3, 1, 0x409, 1, utf16("One")}, {1, 0, 0, 1, "Two"}}, 0), true, "One",
         false, false},
        {"record reaching past the table skipped",
         make_face({{3, 1, 0x409, 1, utf16("Broken"), 4000}, {1, 0, 0, 1, "Sound"}}, 0), true, "Sound", false, false},
        {"lower-case style words do not count", make_face(win_names("Low", "bold italic"), 0), true, "Low", false, false},
        {"empty family", make_face(win_names("", "Bold"), 0), false, "", false, false},
        {"tag true accepted", make_face(win_names("Mac", "Regular"), 0, 0x74727565), true, "Mac", false, false},
        {"other version refused", make_face(win_names("Otto", "Regular"), 0, 0x4F54544F), false, "", false, false},
    };
    for (const auto &c : cases) {
        write_file(t.dir / "f.ttf", c.file);
        std::string fam = "untouched";
        bool b = false, it = false;
        EXPECT_EQ(ttf_read_names(t.path("f.ttf"), 0, &fam, &b, &it), c.found) << c.label;
        // For a refused file only the return value is checked; what happens to the outputs is left
        // open here.
        if (!c.found) continue;
        EXPECT_EQ(fam, c.family) << c.label;
        EXPECT_EQ(b, c.bold) << c.label;
        EXPECT_EQ(it, c.italic) << c.label;
    }
    std::string fam;
    bool b, it;
    EXPECT_FALSE(ttf_read_names(t.path("none.ttf"), 0, &fam, &b, &it));
    // f.ttf still holds the small face of the last case, so a face offset of 100000 lies far
    // beyond its end.
    EXPECT_FALSE(ttf_read_names(t.path("f.ttf"), 100000, &fam, &b, &it));
    // A cut file: the table directory points past the end.
    bytes cut = make_face(win_names("Cut", "Regular"), 0);
    // The name table starts at byte 28, so 12 of its 50 bytes remain: the header and half of the
    // first record.
    cut.resize(40);
    write_file(t.dir / "cut.ttf", cut);
    EXPECT_FALSE(ttf_read_names(t.path("cut.ttf"), 0, &fam, &b, &it));
    // A name table whose length passes the end of the file (4 GB here) is
    // refused without reading it.
    bytes huge = make_face(win_names("Huge", "Regular"), 0);
    // The single directory entry starts at byte 12 and holds tag, checksum, offset and length of
    // four bytes each, which puts the length at 24 to 27.
    huge[24] = huge[25] = huge[26] = huge[27] = 0xFF;
    write_file(t.dir / "huge.ttf", huge);
    EXPECT_FALSE(ttf_read_names(t.path("huge.ttf"), 0, &fam, &b, &it));
}

TEST(FontNames, RequestsAndWords)
{
    // Style words count at the end of a request, in any case and with any number of spaces between
    // them. Regular must stand alone as the style, so it is refused with 198 beside Bold or
    // Oblique, and a style word before the family is refused as well. An empty request parses to
    // an empty family; it is font_file_find that turns it down.
    const struct {
        const char *request;
        int rc;
        const char *family;
        bool bold, italic;
    } cases[] = {
        {"Arial", 0, "Arial", false, false},
        {"Arial Bold", 0, "Arial", true, false},
        {"Arial  bold   ITALIC", 0, "Arial", true, true},
        {"Garamond Oblique", 0, "Garamond", false, true},
        {"Times New Roman Bold", 0, "Times New Roman", true, false},
        {"Arial Narrow Regular", 0, "Arial Narrow", false, false},
        {"Regular Arial", 198, "", false, false},
        {"Bold Arial", 198, "", false, false},
        {"Arial Regular Bold", 198, "", false, false},
        {"Arial Bold Regular", 198, "", false, false},
        {"Arial Oblique Regular", 198, "", false, false},
        {"", 0, "", false, false},
    };
    for (const auto &c : cases) {
        std::string fam;
        // Both flags start true, so the cases that expect false also prove that the parser clears
        // them.
        bool b = true, it = true;
        EXPECT_EQ(font_request_parse(c.request, &fam, &b, &it), c.rc) << c.request;
        if (c.rc) continue;
        EXPECT_EQ(fam, c.family) << c.request;
        EXPECT_EQ(b, c.bold) << c.request;
        EXPECT_EQ(it, c.italic) << c.request;
    }
    EXPECT_TRUE(font_has_word("Arial Narrow Bold", "bold"));
    // A style word must match a whole word, so Boldface does not count as Bold.
    EXPECT_FALSE(font_has_word("Arial Boldface", "Bold"));
}

TEST(FontFind, FixtureFolder)
{
    temp_folder t;
    fill_fixture(t);
    font_folders_set({t.dir.string()});
    // A missing style falls back to the family's regular face: Arial Bold Italic gives arial.ttf,
    // and Coll Sans Bold Italic gives face 1 of the collection. A face of -1 means the file is not
    // a collection. A Type 1 font's path is the AFM file, then a semicolon and the outline file if
    // there is one. The standard fonts are found without a file and return their PostScript name.
    const struct {
        const char *request;
        int rc;
        std::string path;
        int32_t kind, face;
    } cases[] = {
        {"Arial", 0, t.path("arial.ttf"), FONT_FILE_TTF, -1},
        {"Arial Bold", 0, t.path("ARIALBD.TTF"), FONT_FILE_TTF, -1},
        {"arial italic", 0, t.path("sub/ariali.ttf"), FONT_FILE_TTF, -1},
        {"Arial Oblique", 0, t.path("sub/ariali.ttf"), FONT_FILE_TTF, -1},
        {"Arial Bold Italic", 0, t.path("arial.ttf"), FONT_FILE_TTF, -1},
        {"Arial Narrow Regular", 0, t.path("arialn.ttf"), FONT_FILE_TTF, -1},
        {"Arial Narrow Italic", 0, t.path("arialn.ttf"), FONT_FILE_TTF, -1},
        {"Coll Sans Bold Italic", 0, t.path("coll.ttc"), FONT_FILE_TTC, 1},
        {"Coll Sans Italic", 0, t.path("coll.ttc"), FONT_FILE_TTC, 2},
        {"Coll Sans Bold", 0, t.path("coll.ttc"), FONT_FILE_TTC, 0},
        {"Foo Serif", 0, t.path("foo.afm") + ";" + t.path("foo.pfb"), FONT_FILE_TYPE1, -1},
        {"Bar Gothic Bold", 0, t.path("bar.afm"), FONT_FILE_TYPE1, -1},
        {"Times", 0, "Times-Roman", FONT_FILE_STANDARD, -1},
        {"Times Roman Bold", 0, "Times-Bold", FONT_FILE_STANDARD, -1},
        {"Courier New Bold Italic", 0, "Courier-BoldOblique", FONT_FILE_STANDARD, -1},
        {"Helvetica Italic", 0, "Helvetica-Oblique", FONT_FILE_STANDARD, -1},
        {"ZapfDingbats Bold", 0, "ZapfDingbats", FONT_FILE_STANDARD, -1},
        {"Uni Only", 198, "", 0, 0},
        {"Blank Font", 198, "", 0, 0},
        {"Late Font", 198, "", 0, 0},
        {"No Such Family", 198, "", 0, 0},
        {"Regular Arial", 198, "", 0, 0},
        {"Arial Regular Bold", 198, "", 0, 0},
        {"Arial Bold Regular", 198, "", 0, 0},
        {"", 198, "", 0, 0},
    };
    for (const auto &c : cases) {
        std::string path = "none";
        int32_t kind = -9, face = -9;
        EXPECT_EQ(font_file_find(c.request, &path, &kind, &face), c.rc) << c.request;
        if (c.rc) {
            // A failed lookup must leave the caller's path as it was.
            EXPECT_EQ(path, "none") << c.request;
            continue;
        }
        EXPECT_EQ(path, c.path) << c.request;
        EXPECT_EQ(kind, c.kind) << c.request;
        EXPECT_EQ(face, c.face) << c.request;
    }
    // Only an AFM file with neither outline beside it.
    std::string path;
    int32_t kind, face;
    // With the .pfb gone the answer is the AFM path alone; once a .pfa exists it takes the
    // outline's place after the semicolon.
    fs::remove(t.dir / "foo.pfb");
    ASSERT_EQ(font_file_find("Foo Serif", &path, &kind, &face), 0);
    EXPECT_EQ(path, t.path("foo.afm"));
    write_text(t.dir / "foo.pfa", "outline");
    ASSERT_EQ(font_file_find("Foo Serif", &path, &kind, &face), 0);
    EXPECT_EQ(path, t.path("foo.afm") + ";" + t.path("foo.pfa"));
    // No folder at all still gives the standard fonts.
    font_folders_set({});
    ASSERT_EQ(font_file_find("Times Bold Italic", &path, &kind, &face), 0);
    EXPECT_EQ(path, "Times-BoldItalic");
}

TEST(FontFind, AfmReading)
{
    temp_folder t;
    fill_fixture(t);
    // Keywords match in lower case and after leading spaces, and a FullName without a value is
    // still found, as an empty name. The second file ends its lines with a bare CR; blanks before
    // its value are skipped, while those after it are kept.
    write_text(t.dir / "empty.afm", "startfontmetrics 3.0\n  fullname\n");
    write_text(t.dir / "cr.afm", "StartFontMetrics 2.0\rComment x\rFullName   Qux Demibold Italic  \r");
    const struct {
        const char *file;
        bool found;
        const char *name;
        bool bold, italic;
    } cases[] = {
        {"foo.afm", true, "Foo Serif", false, false},
        {"bar.afm", true, "Bar Gothic Bold", true, false},
        {"cr.afm", true, "Qux Demibold Italic  ", true, true},
        {"empty.afm", true, "", false, false},
        {"blank.afm", false, "", false, false},
        {"late.afm", false, "", false, false},
        {"missing.afm", false, "", false, false},
    };
    for (const auto &c : cases) {
        std::string name = "x";
        bool b = false, it = false;
        EXPECT_EQ(afm_read_fullname(t.path(c.file), &name, &b, &it), c.found) << c.file;
        if (!c.found) continue;
        EXPECT_EQ(name, c.name) << c.file;
        EXPECT_EQ(b, c.bold) << c.file;
        EXPECT_EQ(it, c.italic) << c.file;
    }
    // The joined text may not pass the path limit (its terminator included).
    std::string out;
    // Sized to hit the limit exactly: 5 characters of "/tmp/", FONT_PATH_MAX - 9 letters and 4 of
    // ".afm" add up to FONT_PATH_MAX. One more letter must fail and leave out alone. Neither
    // outline exists, so nothing is joined on.
    const std::string base = "/tmp/" + std::string(FONT_PATH_MAX - 9, 'a');
    EXPECT_TRUE(afm_font_files(base + ".afm", &out));
    EXPECT_EQ(out.size(), FONT_PATH_MAX);
    out = "kept";
    EXPECT_FALSE(afm_font_files(base + "a.afm", &out));
    EXPECT_EQ(out, "kept");
    // The extension is what follows the last dot of the file name only.
    EXPECT_TRUE(afm_font_files(t.path("dir.v2/foo"), &out));
    EXPECT_EQ(out, t.path("dir.v2/foo"));
}

TEST(FontFind, FaceFamiliesAndTheFaceList)
{
    temp_folder t;
    fill_fixture(t);
    std::string fam = "unchanged";
    EXPECT_EQ(font_face_family(t.path("ARIALBD.TTF"), -1, &fam), 0);
    EXPECT_EQ(fam, "Arial");
    EXPECT_EQ(font_face_family(t.path("coll.ttc"), 2, &fam), 0);
    EXPECT_EQ(fam, "Coll Sans");
    fam = "unchanged";
    // A readable face without a usable name is a success that leaves the family alone, so a caller
    // must set fam beforehand. A face index past the collection or a missing file gives 198
    // instead.
    EXPECT_EQ(font_face_family(t.path("uni.ttf"), -1, &fam), 0);
    EXPECT_EQ(fam, "unchanged");
    EXPECT_EQ(font_face_family(t.path("coll.ttc"), 1000000, &fam), 198);
    EXPECT_EQ(font_face_family(t.path("none.ttc"), 0, &fam), 198);

    font_folders_set({t.dir.string()});
    std::string list;
    ASSERT_EQ(font_list_faces(&list, 10800), 0);
    // The order is part of the result: ARIALBD.TTF comes before arial.ttf because capitals sort
    // first, the subfolder follows the top folder, and the collection's faces come last in index
    // order. The AFM fonts and Uni Only do not appear.
    EXPECT_EQ(list, "|Arial;Bold|Arial;Regular|Arial Narrow;Regular|Arial Narrow;Bold|Arial;Italic"
                    "|Coll Sans;Bold|Coll Sans;Regular|Coll Sans;Italic");
    // The caller's capacity bounds the text: entries that would not fit are
    // left out, and the listing stops there.
    std::string small = "x";
    // The list is appended to what the caller's string holds. "x" and "|Arial;Bold" make 12
    // characters; "|Arial;Regular" would bring it to 26, past the 20 allowed.
    ASSERT_EQ(font_list_faces(&small, 20), 0);
    EXPECT_EQ(small, "x|Arial;Bold");

    // Many faces stop at the fixed limit.
    temp_folder many;
    for (int i = 0; i < 700; ++i) {
        char name[32];
        // The zero-padded file names and the four-digit family numbers keep name order equal to
        // number order and make all entries the same length, which the size check below depends
        // on.
        std::snprintf(name, sizeof name, "f%04d.ttf", i);
        write_file(many.dir / name, make_face(win_names("Family " + std::to_string(1000 + i), "Bold Italic"), 0));
    }
    font_folders_set({many.dir.string()});
    std::string big;
    // The capacity of 1048576 is far above the 700 * 24 = 16800 characters the faces need, so it
    // is FONT_FACE_LIST_MAX that ends the list.
    ASSERT_EQ(font_list_faces(&big, 1u << 20), 0);
    const size_t entry = std::string("|Family 1000;Bold Italic").size();
    // An entry is 24 characters long. Integer division followed by multiplication rounds the limit
    // down to whole entries, as an entry is never cut in the middle.
    EXPECT_EQ(big.size(), FONT_FACE_LIST_MAX / entry * entry);
    EXPECT_EQ(big.substr(0, entry), "|Family 1000;Bold Italic");

    font_folders_set({});
    EXPECT_EQ(font_list_faces(&big, 10800), 198);
    // Without folders and without an earlier scan the scan fails; RegistersRealFacesOnce shows the
    // same call succeeding after a completed scan.
    EXPECT_EQ(font_scan_system(), 198);
}

// A collection that claims a million faces none of which can be named:
// the listing heeds Break between the faces instead of opening the file a
// million times, and what it listed before stays.
TEST(FontFind, FaceListHeedsBreak)
{
    temp_folder t;
    write_file(t.dir / "a.ttf", make_face(win_names("Arial", "Regular"), 0));
    const uint32_t faces = 1000000;
    // The 12-byte header is followed by a million offsets, all left at 0, so each face would begin
    // at the "ttcf" tag itself, where no name can be read.
    bytes ttc(12 + 4 * size_t{faces}, 0);
    std::memcpy(ttc.data(), "ttcf", 4);
    set32(ttc, 8, faces);
    write_file(t.dir / "z.ttc", ttc);
    font_folders_set({t.dir.string()});
    // Static, so that the lambda below can count without capturing anything. It is set to 0
    // separately because a static keeps its value if the test is repeated in the same process.
    static int asked;
    asked = 0;
    const font_hooks saved = font_hook;
    // Answers no five times and yes on the sixth call. The count of 6 checked below shows that the
    // listing stops at the first yes and does not ask again.
    font_hook.stop = [] { return ++asked > 5; };
    std::string list;
    const int rc = font_list_faces(&list, 10800);
    // The hook is put back before the checks, so it is restored whatever they find.
    font_hook = saved;
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(list, "|Arial;Regular");
}

namespace {

const char *const dejavu_dir = "/usr/share/fonts/truetype/dejavu";

// Ranges are stored flat as first, last, first, last, with both ends included. The condition k + 1
// < size passes over a last number that has no partner.
bool covers(const font_registry_entry &e, int32_t cp)
{
    for (size_t k = 0; k + 1 < e.ranges.size(); k += 2)
        if (e.ranges[k] <= cp && cp <= e.ranges[k + 1]) return true;
    return false;
}

// The offset of a table of a TrueType file.
size_t table_offset(const bytes &f, const char *tag)
{
    // The table count is at bytes 4 and 5 and the 16-byte entries start at byte 12, with the
    // table's offset 8 bytes into its entry. Nothing is checked against the size of f, so this is
    // for intact files with a single font. 0 means the table is absent, which no real table can
    // have as its offset.
    const size_t n = (f[4] << 8) | f[5];
    for (size_t i = 0; i < n; ++i) {
        const size_t e = 12 + 16 * i;
        if (std::equal(tag, tag + 4, f.begin() + static_cast<long>(e)))
            return (size_t{f[e + 8]} << 24) | (size_t{f[e + 9]} << 16) | (size_t{f[e + 10]} << 8) | f[e + 11];
    }
    return 0;
}

bytes read_file(const std::string &p)
{
    // A file that cannot be opened reads as an empty vector.
    std::ifstream in(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(FontScan, RegistersRealFacesOnce)
{
    const std::string sans = std::string(dejavu_dir) + "/DejaVuSans.ttf";
    const std::string bold = std::string(dejavu_dir) + "/DejaVuSans-Bold.ttf";
    const std::string mono = std::string(dejavu_dir) + "/DejaVuSansMono.ttf";
    if (!fs::exists(sans) || !fs::exists(bold) || !fs::exists(mono)) GTEST_SKIP() << "fonts-dejavu-core missing";
    temp_folder t;
    pdf_font_registry_clear();
    // The bold face comes first in name order; the regular face met later
    // takes the family's entry (path, index and ranges together).
    fs::create_directories(t.dir / "a");
    fs::create_directories(t.dir / "b");
    fs::copy_file(bold, t.dir / "a" / "DejaVuSans-Bold.ttf");
    fs::copy_file(sans, t.dir / "b" / "DejaVuSans.ttf");
    // A face whose licence restricts embedding is not registered.
    bytes restricted = read_file(mono);
    const size_t os2 = table_offset(restricted, "OS/2");
    ASSERT_GT(os2, 0u);
    // Bytes 8 and 9 of the OS/2 table are the embedding permissions, and the value 2 means
    // restricted licence. Without this change the mono face would be registered under its own
    // family and the count of one entry below would fail.
    restricted[os2 + 8] = 0;
    restricted[os2 + 9] = 2;
    write_file(t.dir / "b" / "Restricted.ttf", restricted);
    // This face has a name but no character map, so it must not add an entry either.
    write_file(t.dir / "b" / "names-only.ttf", make_face(win_names("Names Only", "Regular"), 0));
    font_folders_set({t.dir.string()});

    ASSERT_EQ(font_scan_system(), 0);
    const auto &reg = font_registry();
    ASSERT_EQ(reg.size(), 1u);
    const font_registry_entry &e = reg.at("DejaVu Sans");
    EXPECT_EQ(e.file, t.path("b/DejaVuSans.ttf"));
    EXPECT_EQ(e.face_index, -1);
    // Ranges come in pairs, each with first not above last, and each pair starts later than the
    // one before.
    ASSERT_EQ(e.ranges.size() % 2, 0u);
    for (size_t k = 0; k + 1 < e.ranges.size(); k += 2) {
        EXPECT_LE(e.ranges[k], e.ranges[k + 1]);
        if (k >= 2) EXPECT_GT(e.ranges[k], e.ranges[k - 1]);
    }
    for (int32_t cp : {0x20, 0x41, 0x7E, 0xE9, 0x03A9, 0x0416}) EXPECT_TRUE(covers(e, cp)) << cp;
    for (int32_t cp : {0x4E2D, 0xAC00}) EXPECT_FALSE(covers(e, cp)) << cp;
    // Every segment's ends map to glyphs in FreeType's own reading.
    std::vector<int32_t> glyphs;
    ASSERT_TRUE(font_file_coverage(sans, -1, &glyphs));
    // The check goes one way: every code point FreeType finds must be in the registered ranges,
    // but the ranges may hold more.
    for (int32_t cp : glyphs) EXPECT_TRUE(covers(e, cp)) << cp;

    // A second scan reads nothing: with no folder known it still succeeds.
    font_folders_set({});
    EXPECT_EQ(font_scan_system(), 0);
    EXPECT_EQ(font_registry().size(), 1u);
}

TEST(FontScan, CollectionFacesGetTheirIndex)
{
    temp_folder t;
    write_file(t.dir / "names.ttc", make_ttc({{"Coll Sans", "Bold"}, {"Coll Sans", "Regular"}}));
    // Faces without a character map are not registered.
    font_register_file(t.path("names.ttc"), 2);
    EXPECT_TRUE(font_registry().empty());
    std::vector<int32_t> r;
    EXPECT_FALSE(font_cmap_ranges(t.path("names.ttc"), 0, &r));
}

TEST(FontRegistry, ChoosesAFontForACodePoint)
{
    pdf_font_registry_clear();
    std::string path;
    int32_t face = -1;
    // With an empty registry the outputs stay as the caller set them, so an untouched path is how
    // a caller sees that no font was chosen.
    pdf_font_for_char(0x3042, &path, &face);
    EXPECT_EQ(path, "");
    EXPECT_EQ(face, -1);

    const int32_t cjk[] = {0x3000, 0x30FF, 0x4E00, 0x9FFF, 0x10000};
    const int32_t cjk2[] = {0x3040, 0x309F};
    const int32_t latin[] = {0x20, 0x7E};
    pdf_font_register("MS Gothic", 0, "/f/msgothic.ttc", 4, cjk);
    pdf_font_register("Arial Unicode MS", -1, "/f/arialuni.ttf", 2, cjk2);
    pdf_font_register("Arial Unicode MS", 3, "/f/other.ttc", 2, latin);  // kept: the first one stays
    EXPECT_EQ(font_registry().at("Arial Unicode MS").file, "/f/arialuni.ttf");

    // Both families cover 0x3042. Arial Unicode MS is expected although it was registered second,
    // so the choice does not follow the order of registration.
    pdf_font_for_char(0x3042, &path, &face);
    EXPECT_EQ(path, "/f/arialuni.ttf");
    EXPECT_EQ(face, -1);
    // Both outputs are reset so that a write would show. The call leaves them alone when a font
    // already in use covers the character, as Arial Unicode MS does with 0x3040 to 0x309F.
    path = "";
    face = -1;
    pdf_font_for_char(0x3043, &path, &face);  // the font in use covers it
    EXPECT_EQ(path, "");
    pdf_font_for_char(0x4E00, &path, &face);  // first number of a pair
    EXPECT_EQ(path, "/f/msgothic.ttc");
    EXPECT_EQ(face, 0);
    EXPECT_EQ(pdf_fonts_used(), (std::vector<std::string>{"Arial Unicode MS", "MS Gothic"}));
    EXPECT_TRUE(pdf_font_used_covers(0x9FFF));   // last number of a pair
    EXPECT_FALSE(pdf_font_used_covers(0x10000)); // an odd last number is no range
    // The Latin range came with the second registration of Arial Unicode MS, which was ignored, so
    // no font in use covers the letter A.
    EXPECT_FALSE(pdf_font_used_covers(0x41));
    // A name in use without an entry is passed over.
    pdf_fonts_used().insert(pdf_fonts_used().begin(), "Loaded Elsewhere");
    // 0x3000 is covered by MS Gothic, the last name in the list, so the search must get past the
    // unknown first name and past Arial Unicode MS.
    EXPECT_TRUE(pdf_font_used_covers(0x3000));
    pdf_font_registry_clear();
    EXPECT_TRUE(pdf_fonts_used().empty());
}

TEST(FontFind, InstalledDejaVu)
{
    if (!fs::exists(std::string(dejavu_dir) + "/DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core missing";
    // Goes back to the default folders, as this test is about the installed fonts and not a
    // fixture.
    font_folders_reset();
    const auto folders = font_folders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders[0], "/usr/share/fonts");
    std::string path;
    int32_t kind = -1, face = 0;
    ASSERT_EQ(font_file_find("DejaVu Serif Bold Italic", &path, &kind, &face), 0);
    EXPECT_EQ(fs::path(path).filename(), "DejaVuSerif-BoldItalic.ttf");
    EXPECT_EQ(kind, FONT_FILE_TTF);
    EXPECT_EQ(face, -1);
}

namespace {

// The offset of a table's directory entry in a single-font file.
size_t entry_offset(const bytes &f, const char *tag)
{
    const size_t n = (size_t{f[4]} << 8) | f[5];
    for (size_t i = 0; i < n; ++i)
        if (std::equal(tag, tag + 4, f.begin() + 12 + 16 * i)) return 12 + 16 * i;
    return 0;
}

uint32_t get32(const bytes &b, size_t at)
{
    // Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

}  // namespace

TEST(FontCheck, InstalledFacesAreSound)
{
    size_t seen = 0;
    std::error_code ec;
    // With the error_code a missing folder gives an empty iteration and no exception, so seen
    // stays 0 and the test is skipped.
    for (const auto &e : fs::recursive_directory_iterator("/usr/share/fonts/truetype", ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".ttf") continue;
        EXPECT_TRUE(ttf_face_sound(e.path().string(), -1)) << e.path();
        ++seen;
    }
    if (seen == 0) GTEST_SKIP() << "no TrueType fonts installed";
}

// Damaged forms of a real face: each is refused by the check that comes
// before libharu loads a face, and the character-map reader refuses
// encoding records whose offsets are near 2^32 (they wrapped round to a
// small offset and read 4 GB past the table).
TEST(FontCheck, DamagedFacesAreRefused)
{
    const std::string sans = std::string(dejavu_dir) + "/DejaVuSans.ttf";
    if (!fs::exists(sans)) GTEST_SKIP() << "fonts-dejavu-core missing";
    temp_folder t;
    const bytes good = read_file(sans);
    ASSERT_TRUE(ttf_face_sound(sans, -1));
    const size_t head = table_offset(good, "head"), maxp = table_offset(good, "maxp");
    const size_t hhea = table_offset(good, "hhea"), cmap = table_offset(good, "cmap");
    const size_t name = table_offset(good, "name"), loca = table_offset(good, "loca");
    // An offset of 0 means the table is missing. Going on with it would patch bytes near the start
    // of the file, and the face could then be refused for another reason than the one named.
    ASSERT_TRUE(head && maxp && hhea && cmap && name && loca);
    struct damage {
        const char *what;
        size_t at;
        std::vector<unsigned char> bytes_there;
    };
    // The first format 4 map of the character maps.
    size_t map4 = 0;
    for (size_t i = 0; i < ((size_t{good[cmap + 2]} << 8) | good[cmap + 3]); ++i) {
        // The cmap header takes 4 bytes and each encoding record 8, the last 4 of them being the
        // map's offset from the start of the cmap table. For record 1 that offset is read at cmap
        // + 16.
        const size_t off = cmap + get32(good, cmap + 4 + 8 * i + 4);
        if (good[off] == 0 && good[off + 1] == 4) {
            map4 = off;
            break;
        }
    }
    ASSERT_GT(map4, 0u);
    // Each case overwrites one field of the good face. For example, the first name record starts 6
    // bytes into its table and has its string offset at byte 10, so FF F0 there points 65520 bytes
    // into the string area; the last case sets the table's length in the directory, 12 bytes into
    // its entry.
    const damage cases[] = {
        {"em size 0", head + 18, {0, 0}},
        {"glyph-index format 7", head + 50, {0, 7}},
        {"no glyphs", maxp + 4, {0, 0}},
        {"more metrics than glyphs", hhea + 34, {0xFF, 0xFF}},
        {"format 4 map shorter than its segments", map4 + 2, {0, 20}},
        {"name record past the table", name + 6 + 10, {0xFF, 0xF0}},
        {"second glyph before the first", loca, {0xFF, 0xFF, 0xFF, 0xF0}},
        {"name table past the file", entry_offset(good, "name") + 12, {0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (const damage &d : cases) {
        // Starts from a fresh copy each time, so a refusal can come only from this case's damage.
        bytes f = good;
        std::copy(d.bytes_there.begin(), d.bytes_there.end(), f.begin() + static_cast<long>(d.at));
        write_file(t.dir / "bad.ttf", f);
        EXPECT_FALSE(ttf_face_sound(t.path("bad.ttf"), -1)) << d.what;
    }
    // A face missing from a collection, and a single font asked for as a
    // collection face.
    write_file(t.dir / "coll.ttc", make_ttc({{"Coll Sans", "Regular"}}));
    // The collection holds face 0 alone. A single font is asked for with -1, so index 0 on it must
    // be refused too.
    EXPECT_FALSE(ttf_face_sound(t.path("coll.ttc"), 3));
    EXPECT_FALSE(ttf_face_sound(sans, 0));

    bytes far = good;
    const size_t maps = (size_t{far[cmap + 2]} << 8) | far[cmap + 3];
    // Every record is changed, so that no good map is left to fall back on. In 32 bits cmap +
    // 0xFFFFFFFE comes out as cmap - 2, a place inside the file, so a check made after such an
    // addition would let it pass.
    for (size_t i = 0; i < maps; ++i) set32(far, cmap + 4 + 8 * i + 4, 0xFFFFFFFEu);
    write_file(t.dir / "far.ttf", far);
    std::vector<int32_t> r;
    EXPECT_FALSE(font_cmap_ranges(t.path("far.ttf"), -1, &r));
}
