// Type 42 fonts from TrueType faces, read with FreeType.
#include "kernel/graphics/export/ps_type42.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// Builds a Type 42 PostScript font from the tables of a TrueType face. FreeType opens the face and
// hands over raw tables, which are checked, given a fresh sfnt directory and written as hex
// strings inside a font dictionary. The big-endian helpers serve both sides: be16 and be32 read
// the glyph offsets, put16 and put32 write the new directory. The glyph offsets collected early on
// are used again at the end, to cut the outline table between glyphs. The caller's name and
// program are assigned in the last step, so a failure leaves them untouched.
uint32_t be32(const unsigned char *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t be16(const unsigned char *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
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

// Adds the table up as big-endian 32-bit words, modulo 2^32, treating bytes past the end as zero.
// Five bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001, the same sum as the padded table.
uint32_t table_checksum(const bytes &t)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < t.size() ? t[i + k] : 0);
        sum += v;
    }
    return sum;
}

bool load_table(FT_Face face, const char *tag, bytes *out)
{
    const FT_ULong t = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
    FT_ULong len = 0;
    // With a null buffer and a zero length FreeType reports the table's size without copying it.
    // The second call then fills a buffer of exactly that size. An empty table counts as loaded.
    if (FT_Load_Sfnt_Table(face, t, 0, nullptr, &len) != 0) return false;
    out->resize(len);
    return len == 0 || FT_Load_Sfnt_Table(face, t, 0, out->data(), &len) == 0;
}

// Releases the FreeType handles on each return path of ps_type42_font. The face goes before the
// library, because closing the library destroys the faces it still owns.
struct ft_face {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~ft_face()
    {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// Keeps printable ASCII without PostScript delimiters, so that the result can stand after a slash
// as one name. A null pointer gives an empty string, which makes the caller try the next source
// for a name.
std::string ps_clean_name(const char *s)
{
    std::string out;
    for (; s && *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c > 32 && c < 127 && !std::strchr("()<>[]{}/%", c)) out += static_cast<char>(c);
    }
    return out;
}

// Hex strings of at most 65,534 bytes, cut at table boundaries and, in the
// glyph table, at glyph boundaries; each carries the trailing zero byte
// that tells readers its last byte is padding.
void hex_string(std::string *out, const unsigned char *p, size_t n, const char *eol)
{
    static const char digits[] = "0123456789ABCDEF";
    *out += "<";
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && i % 36 == 0) *out += eol;
        *out += digits[p[i] >> 4];
        *out += digits[p[i] & 15];
    }
    *out += "00>";
    *out += eol;
}

}  // namespace

int ps_type42_font(const std::string &path, int32_t face_index, std::string *name, std::string *program,
                   const char *eol)
{
    ft_face f;
    if (FT_Init_FreeType(&f.lib)) return 1;
    if (FT_New_Face(f.lib, path.c_str(), face_index < 0 ? 0 : face_index, &f.face)) return 1;
    FT_Face face = f.face;
    if (!FT_IS_SFNT(face) || (FT_Get_FSType_Flags(face) & FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING)) return 1;
    // The tags stand in ascending order because an sfnt directory is sorted by tag. A table the
    // face lacks is skipped here, and the test further down rejects the face if a required one is
    // absent, so cvt, fpgm and prep are optional.
    static const char *const wanted[] = {"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};
    struct table {
        const char *tag;
        bytes data;
    };
    std::vector<table> tables;
    for (const char *tag : wanted) {
        bytes t;
        if (!load_table(face, tag, &t)) continue;
        tables.push_back({tag, std::move(t)});
    }
    auto find = [&](const char *tag) -> const bytes * {
        for (const table &t : tables)
            if (std::strcmp(t.tag, tag) == 0) return &t.data;
        return nullptr;
    };
    const bytes *head = find("head"), *loca = find("loca"), *glyf = find("glyf"), *maxp = find("maxp");
    if (!head || !loca || !glyf || !maxp || head->size() < 54 || maxp->size() < 6 || !find("hhea") || !find("hmtx"))
        return 1;
    // Byte 50 of head selects the format of loca: zero means 16-bit entries holding half the
    // offset, anything else 32-bit entries holding the offset itself. A short entry of 150 thus
    // means byte 300 of glyf.
    const bool long_loca = be16(&(*head)[50]) != 0;
    const size_t glyphs = be16(&(*maxp)[4]);
    std::vector<size_t> starts;
    // The loca table has one entry more than there are glyphs, the last marking the end of the
    // outlines. Offsets that decrease or pass the end of glyf are refused, since the cutting loop
    // subtracts neighbouring entries as unsigned numbers.
    for (size_t g = 0; g <= glyphs; ++g) {
        const size_t at = long_loca ? 4 * g : 2 * g;
        if (at + (long_loca ? 4 : 2) > loca->size()) return 1;
        const size_t off = long_loca ? be32(&(*loca)[at]) : 2u * be16(&(*loca)[at]);
        if (off > glyf->size() || (!starts.empty() && off < starts.back())) return 1;
        starts.push_back(off);
    }

    // The new sfnt: offset table, directory, then the tables, each padded
    // to four bytes.
    const uint16_t n = static_cast<uint16_t>(tables.size());
    // Finds the largest power of two not above the table count, for the search fields of the
    // header. With nine tables pow2 is 8 and log2 is 3, so the fields become 128, 3 and 144 - 128
    // = 16.
    uint16_t pow2 = 1, log2 = 0;
    while (pow2 * 2 <= n) {
        pow2 = static_cast<uint16_t>(pow2 * 2);
        ++log2;
    }
    bytes dir;
    put32(dir, 0x00010000);
    put16(dir, n);
    put16(dir, pow2 * 16u);
    put16(dir, log2);
    put16(dir, n * 16u - pow2 * 16u);
    // Table data begins after the 12-byte header and 16 bytes per directory entry, at 156 for nine
    // tables. The directory records the unpadded length while the offset advances by the padded
    // one: a table of 5 bytes moves it by 8.
    uint32_t offset = 12 + 16u * n;
    for (const table &t : tables) {
        dir.insert(dir.end(), t.tag, t.tag + 4);
        put32(dir, table_checksum(t.data));
        put32(dir, offset);
        put32(dir, static_cast<uint32_t>(t.data.size()));
        offset += static_cast<uint32_t>((t.data.size() + 3) / 4 * 4);
    }

    std::string p;
    FT_BBox bb = face->bbox;
    const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    std::string ps = ps_clean_name(FT_Get_Postscript_Name(face));
    if (ps.empty()) ps = ps_clean_name(face->family_name);
    if (ps.empty()) return 1;
    char buf[256];
    p += "%!PS-TrueTypeFont";
    p += eol;
    p += "11 dict begin";
    p += eol;
    p += "/FontName /" + ps + "-0 def";
    p += eol;
    p += "/FontType 42 def";
    p += eol;
    p += "/PaintType 0 def";
    p += eol;
    p += "/FontMatrix [1 0 0 1 0 0] def";
    p += eol;
    std::snprintf(buf, sizeof buf, "/FontBBox [%.4f %.4f %.4f %.4f] def", bb.xMin / em, bb.yMin / em, bb.xMax / em,
                  bb.yMax / em);
    p += buf;
    p += eol;
    // ISO-8859-1 codes to glyphs: code c is named by its number.
    p += "/Encoding 256 array";
    p += eol;
    p += "0 1 255 {1 index exch /.notdef put} for";
    p += eol;
    std::string chars;
    // Starts at one for .notdef, which is written separately below, so that the dictionary is
    // created large enough.
    int count = 1;
    for (int c = 32; c < 256; ++c) {
        if (c >= 127 && c < 160) continue;
        const FT_UInt g = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        if (g == 0) continue;
        std::snprintf(buf, sizeof buf, "dup %d /c%02X put", c, c);
        p += buf;
        p += eol;
        std::snprintf(buf, sizeof buf, "/c%02X %u def", c, g);
        chars += buf;
        chars += eol;
        ++count;
    }
    p += "readonly def";
    p += eol;
    std::snprintf(buf, sizeof buf, "/CharStrings %d dict dup begin", count);
    p += buf;
    p += eol;
    p += "/.notdef 0 def";
    p += eol;
    p += chars;
    p += "end readonly def";
    p += eol;
    p += "/sfnts [";
    p += eol;
    hex_string(&p, dir.data(), dir.size(), eol);
    // With the extra zero byte from hex_string a full piece holds 65,535 bytes, the longest string
    // PostScript allows.
    constexpr size_t limit = 65534;
    for (const table &t : tables) {
        bytes data = t.data;
        data.resize((data.size() + 3) / 4 * 4, 0);
        if (std::strcmp(t.tag, "glyf") != 0) {
            for (size_t at = 0; at < data.size(); at += limit)
                hex_string(&p, data.data() + at, std::min(limit, data.size() - at), eol);
            continue;
        }
        size_t from = 0;
        for (size_t g = 1; g < starts.size(); ++g) {
            // When the glyph ending at this offset no longer fits, the string is closed at the
            // glyph's start. With cuts possible at 0, 40,000 and 70,000, the first string ends at
            // 40,000 and the next one begins there.
            if (starts[g] - from > limit) {
                if (starts[g - 1] == from) return 1;   // one glyph longer than a string
                hex_string(&p, data.data() + from, starts[g - 1] - from, eol);
                from = starts[g - 1];
            }
        }
        if (data.size() > from) hex_string(&p, data.data() + from, data.size() - from, eol);
    }
    p += "] def";
    p += eol;
    p += "FontName currentdict end definefont pop";
    p += eol;
    *name = ps;
    *program = std::move(p);
    return 0;
}
