// Font files by the names users give them, the list of installed faces,
// and the code-point registry filled from the fonts' character maps.
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>


namespace {

namespace fs = std::filesystem;

// Works byte by byte. The cast matters because tolower is undefined for the negative values a
// plain char above 127 can give.
std::string lower(std::string s)
{
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool same_ci(const std::string &a, const std::string &b) { return lower(a) == lower(b); }

// Only s is put in lower case, so suffix must be given in lower case: ".ttf" matches "A.TTF", but
// ".TTF" would match nothing.
bool ends_with_ci(const std::string &s, const char *suffix)
{
    const std::string t = suffix;
    return s.size() >= t.size() && lower(s.substr(s.size() - t.size())) == t;
}

// A file opened read-only in byte mode, closed on every way out.
struct font_file {
    FILE *f = nullptr;
    explicit font_file(const std::string &path) : f(std::fopen(path.c_str(), "rb")) {}
    ~font_file()
    {
        if (f) std::fclose(f);
    }
    font_file(const font_file &) = delete;
    font_file &operator=(const font_file &) = delete;
    explicit operator bool() const { return f != nullptr; }
    // All n bytes or false: a short read counts as failure, so callers never look at a half-filled
    // buffer. Each call seeks first, so it does not matter where the last one left the file.
    bool read_at(uint64_t offset, void *buf, size_t n)
    {
        // off_t is signed; a larger offset would turn negative in the cast.
        if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
        if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        return std::fread(buf, 1, n, f) == n;
    }
    // Gives 0 when the size cannot be learned, which makes the callers' bounds tests fail rather
    // than pass. It leaves the position at the end of the file.
    uint64_t size()
    {
        if (fseeko(f, 0, SEEK_END) != 0) return 0;
        const off_t n = ftello(f);
        return n < 0 ? 0 : static_cast<uint64_t>(n);
    }
    bool u32_at(uint64_t offset, uint32_t *v)
    {
        unsigned char b[4];
        if (!read_at(offset, b, 4)) return false;
        *v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
        return true;
    }
};

uint16_t be16(const unsigned char *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t be32(const unsigned char *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Tests that the file can be opened for reading, not merely that the name exists.
bool file_exists(const std::string &path) { return static_cast<bool>(font_file(path)); }

// The search minds case, so "Demibold" with its small b needs its own test; "DemiBold" is already
// found through "Bold".
bool style_bold(const std::string &s)
{
    return s.find("Bold") != std::string::npos || s.find("Demibold") != std::string::npos;
}
bool style_italic(const std::string &s)
{
    return s.find("Italic") != std::string::npos || s.find("Oblique") != std::string::npos;
}

// The folder list in use: fontconfig's unless a caller set one.
std::optional<std::vector<std::string>> &folder_override()
{
    // No value means fontconfig's folders. A set but empty list is still an override and leaves no
    // folder to search.
    static std::optional<std::vector<std::string>> folders;
    return folders;
}

// The slash test keeps "/usr/share/fonts2" from counting as a folder inside "/usr/share/fonts".
bool under(const std::string &path, const std::string &folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// Lists the folders that exist, leaving out one that lies in a folder already kept, since
// walk_folder enters subfolders and would deliver its files twice.
std::vector<std::string> fontconfig_folders()
{
    std::vector<std::string> dirs = {"/usr/share/fonts"};
    FcInit();
    FcStrList *list = FcConfigGetFontDirs(FcConfigGetCurrent());
    if (list) {
        // The strings belong to the list, so they are copied before FcStrListDone releases it.
        for (FcChar8 *d; (d = FcStrListNext(list)) != nullptr;) dirs.emplace_back(reinterpret_cast<char *>(d));
        FcStrListDone(list);
    }
    std::vector<std::string> out;
    for (std::string d : dirs) {
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        std::error_code ec;
        if (!fs::is_directory(d, ec)) continue;
        bool nested = false;
        for (const std::string &o : out) nested = nested || under(d, o);
        if (!nested) out.push_back(d);
    }
    return out;
}

}  // namespace

// Gives the names that fontconfig's rules put in place of a family, in their order and without
// repeats. The empty result also stands for an empty name or a fontconfig that did not start.
std::vector<std::string> font_family_substitutes(const std::string &family)
{
    std::vector<std::string> out;
    if (family.empty() || !FcInit()) return out;
    FcPattern *p = FcPatternCreate();
    if (!p) return out;
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcValue v;
    FcValueBinding binding = FcValueBindingWeak;
    for (int i = 0; FcPatternGetWithBinding(p, FC_FAMILY, i, &v, &binding) == FcResultMatch; ++i) {
        // Weakly bound names are loose fallbacks that the configuration adds to a request; only
        // the closer bindings count as substitutes.
        if (binding == FcValueBindingWeak || v.type != FcTypeString) continue;
        const std::string name = reinterpret_cast<const char *>(v.u.s);
        // The pattern still holds the requested family itself, which is no substitute for itself.
        if (name == family || std::find(out.begin(), out.end(), name) != out.end()) continue;
        out.push_back(name);
    }
    FcPatternDestroy(p);
    return out;
}

namespace {

// Every file below a folder, depth first with the entries of each folder in
// name order. Linked folders are not entered, so a loop cannot trap the walk.
void walk_folder(const fs::path &dir, std::vector<std::string> *files, int depth)
{
    // Bounds the recursion; files more than 64 folders down are left out.
    if (depth > 64) return;
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    // The error_code forms do not throw: an unreadable folder gives no entries, and an error on
    // the way ends the loop with those already read.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    // Directory order differs between file systems. Sorting makes the choices that depend on walk
    // order, such as which of two equal faces is found first, repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry &e : entries) {
        std::error_code sec;
        // This looks at the link itself, so a linked folder fails the directory test. The
        // regular-file test below follows links, so a linked font file is still taken.
        const fs::file_status ls = e.symlink_status(sec);
        if (sec) continue;
        if (fs::is_directory(ls)) {
            walk_folder(e.path(), files, depth + 1);
        } else if (fs::is_regular_file(e.status(sec)) && !sec) {
            files->push_back(e.path().string());
        }
    }
}

std::vector<std::string> with_ext(const std::vector<std::string> &all, const char *ext)
{
    std::vector<std::string> out;
    for (const std::string &f : all)
        if (ends_with_ci(fs::path(f).filename().string(), ext)) out.push_back(f);
    return out;
}

std::vector<std::string> folder_files(const std::string &folder, const char *ext)
{
    std::vector<std::string> all;
    walk_folder(folder, &all, 0);
    return with_ext(all, ext);
}

const char *style_name(bool bold, bool italic)
{
    return bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
}

// The standard PDF fonts by family: regular, bold, italic, bold italic.
bool standard_font(const std::string &family, bool bold, bool italic, std::string *name)
{
    static const struct {
        const char *family;
        const char *faces[4];
    } table[] = {
        {"courier", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
        {"courier new", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
        {"helvetica", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
        {"symbol", {"Symbol", "Symbol", "Symbol", "Symbol"}},
        {"times", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
        {"times new", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
        {"times roman", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
        {"times new roman", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
        {"zapfdingbats", {"ZapfDingbats", "ZapfDingbats", "ZapfDingbats", "ZapfDingbats"}},
    };
    // The table's family names are in lower case, so the request must be too before the
    // comparison. The face index adds 1 for bold and 2 for italic: bold italic gives 3, the last
    // column.
    const std::string lf = lower(family);
    for (const auto &t : table)
        if (lf == t.family) {
            *name = t.faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
            return true;
        }
    return false;
}

std::vector<std::string> split_blanks(const std::string &text)
{
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) words.push_back(std::move(w));
            // A moved-from string has no promised content; clearing it makes the next word start
            // empty.
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(std::move(w));
    return words;
}

bool is_style_word(const std::string &w)
{
    const std::string l = lower(w);
    return l == "regular" || l == "bold" || l == "italic" || l == "oblique";
}

// The face offsets of a collection, in face order, as far as they can be read.
bool ttc_offset(font_file &f, uint32_t index, uint32_t *offset)
{
    // The offsets follow a 12-byte header, four bytes each: that of face 2 stands at byte 20. A
    // failed read is how callers notice an index past the end of the file.
    return f.u32_at(12 + uint64_t{4} * index, offset);
}

// The count is what the file claims and is not checked against its size, so loops over it must
// stop at the first face they cannot read.
bool ttc_header(font_file &f, uint32_t *count)
{
    unsigned char tag[4];
    if (!f.read_at(0, tag, 4) || std::memcmp(tag, "ttcf", 4) != 0) return false;
    return f.u32_at(8, count);
}

// The segments of a Unicode character map (cmap table bytes).
bool cmap_segments(const std::vector<unsigned char> &t, std::vector<int32_t> *ranges)
{
    // Fills ranges with pairs of first and last code point, both inclusive. The table's bytes come
    // straight from a font file, so every offset and count is compared with t.size() before use.
    if (t.size() < 4) return false;
    const size_t n = be16(&t[2]);
    size_t best4 = 0, best12 = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t r = 4 + 8 * i;
        // The directory claims more records than there are bytes; those read so far still count.
        if (r + 8 > t.size()) break;
        const uint16_t pid = be16(&t[r]), eid = be16(&t[r + 2]);
        // Widened before the sum: an offset near 2^32 must not wrap
        // round to a small one.
        const size_t off = be32(&t[r + 4]);
        if (off + 2 > t.size()) continue;
        // Platform 0 is Unicode throughout; platform 3 is so for encoding 1 (the basic plane) and
        // 10 (the full range).
        const bool unicode = pid == 0 || (pid == 3 && (eid == 1 || eid == 10));
        if (!unicode) continue;
        const uint16_t format = be16(&t[off]);
        // The first usable map of each format is kept. Zero can mean none because the table's own
        // header lies at offset 0.
        if (format == 12 && !best12) best12 = off;
        if (format == 4 && !best4) best4 = off;
    }
    ranges->clear();
    // Format 12 is preferred, as it can name characters above 65535, which the 16-bit fields of
    // format 4 cannot.
    if (best12) {
        const size_t o = best12;
        if (o + 16 > t.size()) return false;
        const uint32_t groups = be32(&t[o + 12]);
        for (uint32_t g = 0; g < groups; ++g) {
            const size_t p = o + 16 + size_t{12} * g;
            // Also ends the loop for an absurd group count: the first group past the table's end
            // rejects the map.
            if (p + 12 > t.size()) return false;
            ranges->push_back(static_cast<int32_t>(be32(&t[p])));
            ranges->push_back(static_cast<int32_t>(be32(&t[p + 4])));
        }
        return true;
    }
    if (best4) {
        const size_t o = best4;
        if (o + 14 > t.size()) return false;
        // The field holds twice the number of segments.
        const size_t segs = be16(&t[o + 6]) / 2;
        // Two padding bytes stand between the end codes and the start codes. With 3 segments the
        // ends begin at o + 14 and take 6 bytes, and the starts begin at o + 22.
        const size_t ends = o + 14, starts = o + 16 + 2 * segs;
        if (starts + 2 * segs > t.size()) return false;
        for (size_t s = 0; s < segs; ++s) {
            ranges->push_back(be16(&t[starts + 2 * s]));
            ranges->push_back(be16(&t[ends + 2 * s]));
        }
        return true;
    }
    return false;
}

// Reads one face's character map into ranges. False covers a file FreeType cannot open, a
// restricted licence, a missing or damaged map and an empty one.
bool face_cmap_ranges(FT_Library lib, const std::string &file, int32_t face_index, std::vector<int32_t> *ranges)
{
    FT_Face face;
    // A negative index marks a file that is no collection; its only face is number 0 to FreeType.
    if (FT_New_Face(lib, file.c_str(), face_index < 0 ? 0 : face_index, &face)) return false;
    bool ok = false;
    // The PDF writers load these faces for embedding: a face whose licence
    // restricts embedding is left out.
    if (!(FT_Get_FSType_Flags(face) & FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING)) {
        FT_ULong len = 0;
        // With a null buffer the call only reports the table's length; the second call fetches the
        // bytes into a buffer of that size.
        if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, nullptr, &len) == 0 && len > 0) {
            std::vector<unsigned char> table(len);
            if (FT_Load_Sfnt_Table(face, TTAG_cmap, 0, table.data(), &len) == 0) ok = cmap_segments(table, ranges);
        }
    }
    FT_Done_Face(face);
    return ok && !ranges->empty();
}

void register_face(FT_Library lib, const std::string &path, uint32_t offset, int32_t face_index)
{
    std::string family;
    bool bold = false, italic = false;
    // The family name is the registry's key, so a face without a readable one cannot be entered.
    if (!ttf_read_names(path, offset, &family, &bold, &italic)) return;
    // The PDF writers refuse to load a damaged face; registered, it would
    // be handed out for the characters its map claims and they would be
    // shown by no font at all, where an intact face could show them.
    if (!ttf_face_sound(path, face_index)) return;
    auto &reg = font_registry();
    auto it = reg.find(family);
    if (it != reg.end()) {
        // A regular face met after another face of its family becomes the
        // family's entry: path, face index and ranges always come together.
        if (bold || italic) return;
        std::vector<int32_t> ranges;
        // The ranges are read into a local first, so a face that fails here leaves the family's
        // entry whole. A later regular face replaces an earlier regular one as well.
        if (!face_cmap_ranges(lib, path, face_index, &ranges)) return;
        it->second.file = path;
        it->second.face_index = face_index;
        it->second.ranges = std::move(ranges);
        return;
    }
    std::vector<int32_t> ranges;
    if (!face_cmap_ranges(lib, path, face_index, &ranges)) return;
    // The count passed is the number of values, two for each range.
    pdf_font_register(family, face_index, path, static_cast<int32_t>(ranges.size()), ranges.data());
}

// Type 1 is a file with a single face, at offset 0 with index -1; any other type is read as a
// collection.
void register_file(FT_Library lib, const std::string &path, int type)
{
    if (type == 1) {
        register_face(lib, path, 0, -1);
        return;
    }
    font_file f(path);
    uint32_t count = 0;
    if (!f || !ttc_header(f, &count)) return;
    // The second limit keeps the index within int32_t when the claimed count is larger.
    for (uint32_t i = 0; i < count && i < 0x7fffffff; ++i) {
        // The return does not tell a Break from the end of the file; font_scan_system asks the
        // hook again afterwards.
        if (font_hook.stop && font_hook.stop()) return;
        uint32_t offset = 0;
        std::string family;
        bool b, it;
        // The names are read here only to see that the face is there: the first one that cannot be
        // read ends the collection, however many the header claims.
        if (!ttc_offset(f, i, &offset) || !ttf_read_names(path, offset, &family, &b, &it)) return;
        register_face(lib, path, offset, static_cast<int32_t>(i));
    }
}

// Holds FreeType for one operation; lib is null when it failed to start, which each user tests.
// Faces must be released before this goes out of scope.
struct ft_library {
    FT_Library lib = nullptr;
    ft_library()
    {
        if (FT_Init_FreeType(&lib)) lib = nullptr;
    }
    ~ft_library()
    {
        if (lib) FT_Done_FreeType(lib);
    }
};

}  // namespace

std::vector<std::string> font_folders()
{
    if (folder_override()) return *folder_override();
    // Fontconfig is asked once per process; folders added to its configuration later are not seen.
    // An override is looked at on every call and can be set or dropped at any time.
    static const std::vector<std::string> folders = fontconfig_folders();
    return folders;
}

void font_folders_set(const std::vector<std::string> &folders) { folder_override() = folders; }

void font_folders_reset() { folder_override().reset(); }

std::vector<std::string> font_folder_files(const std::string &folder, const char *ext) { return folder_files(folder, ext); }

// Reduces a stored name to printable ASCII, with runs of blanks made one and those at either end
// dropped. It serves two-byte text too, because the zero bytes vanish: 00 41 00 20 00 42 becomes
// "A B".
std::string font_name_clean(const char *raw, size_t n)
{
    std::string out;
    bool blank = false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c >= '!' && c <= '~') {
            if (blank && !out.empty()) out += ' ';
            blank = false;
            out += static_cast<char>(c);
        } else if (c == ' ' || c == '\t' || c == '\n') {
            blank = true;
        }
    }
    return out;
}

// Reads family and style from the name table of the face whose table directory starts at offset.
// The three results are written only when it returns true.
bool ttf_read_names(const std::string &path, uint32_t offset, std::string *family, bool *bold, bool *italic)
{
    font_file f(path);
    if (!f) return false;
    unsigned char head[12];
    if (!f.read_at(offset, head, 12)) return false;
    // Only TrueType outlines pass: version 1.0 or the tag "true". A font with another tag is
    // refused whatever its file extension.
    if (be32(head) != 0x00010000u && std::memcmp(head, "true", 4) != 0) return false;
    const uint16_t tables = be16(head + 4);
    uint32_t name_at = 0, name_len = 0;
    bool found = false;
    for (uint16_t i = 0; i < tables && !found; ++i) {
        unsigned char e[16];
        // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap round to the
        // start of the file.
        if (!f.read_at(uint64_t{offset} + 12 + uint64_t{16} * i, e, 16)) return false;
        if (std::memcmp(e, "name", 4) == 0) {
            // Table offsets count from the start of the file, also within a collection, so the
            // face's own offset is not added.
            name_at = be32(e + 8);
            name_len = be32(e + 12);
            found = true;
        }
    }
    // A table said to reach past the end of the file is not read at all.
    if (!found || name_len < 6 || uint64_t{name_at} + name_len > f.size()) return false;
    // The whole table is read at once: a record whose string reaches past
    // the table is skipped, never read from outside it.
    std::vector<unsigned char> t(name_len);
    if (!f.read_at(name_at, t.data(), t.size())) return false;
    const size_t count = be16(&t[2]), strings = be16(&t[4]);
    // Indexed by name number, 1 for the family and 2 for the style; element 0 stays unused.
    std::string names[3];
    bool have[3] = {false, false, false};
    for (size_t r = 0; r < count; ++r) {
        const size_t at = 6 + 12 * r;
        if (at + 12 > t.size()) break;
        const uint16_t pid = be16(&t[at]), lang = be16(&t[at + 4]), nid = be16(&t[at + 6]);
        const size_t len = be16(&t[at + 8]), soff = be16(&t[at + 10]);
        if (pid != 1 && pid != 3) continue;
        // The low byte holds the primary language: 9 is English, as in 0x0409, and 0 takes in the
        // Macintosh code for English.
        if ((lang & 0xFF) != 0 && (lang & 0xFF) != 9) continue;
        if ((nid != 1 && nid != 2) || have[nid]) continue;
        if (strings + soff + len > t.size()) continue;
        names[nid] = font_name_clean(reinterpret_cast<const char *>(&t[strings + soff]), len);
        // The first fitting record of each kind wins, even if nothing printable was left of it; an
        // empty family is then refused below.
        have[nid] = true;
        if (have[1] && have[2]) break;
    }
    // A missing style name is no failure: it stays empty and the face counts as regular.
    if (!have[1] || names[1].empty()) return false;
    *family = names[1];
    *bold = style_bold(names[2]);
    *italic = style_italic(names[2]);
    return true;
}

// Looks for the FullName line in the header of a font metrics file and judges the style by the
// words in it. The results are written only on success.
bool afm_read_fullname(const std::string &path, std::string *name, bool *bold, bool *italic)
{
    font_file f(path);
    if (!f) return false;
    bool first = true;
    for (;;) {
        std::string line;
        int c;
        bool any = false;
        while ((c = std::fgetc(f.f)) != EOF) {
            any = true;
            if (c == '\n') break;
            if (c == '\r') {
                // A carriage return ends the line alone or together with a line feed; any other
                // character belongs to the next line and is put back.
                const int d = std::fgetc(f.f);
                if (d != '\n' && d != EOF) std::ungetc(d, f.f);
                break;
            }
            // The rest of an overlong line is read and dropped, so memory stays bounded and the
            // next line still starts in the right place.
            if (line.size() < 512) line += static_cast<char>(c);
        }
        // Not one character was left, not even a line end: this is the end of the file, while an
        // empty line sets any and goes on.
        if (!any) return false;
        size_t p = 0;
        auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r'; };
        while (p < line.size() && blank(line[p])) ++p;
        size_t q = p;
        while (q < line.size() && !blank(line[q])) ++q;
        const std::string key = line.substr(p, std::min<size_t>(q - p, 127));
        while (q < line.size() && blank(line[q])) ++q;
        const std::string value = line.substr(q);
        if (first) {
            // The first line identifies the format, so another kind of file is given up after one
            // line.
            if (!same_ci(key, "StartFontMetrics")) return false;
            first = false;
            continue;
        }
        // The header ends where the character metrics begin; reading on through them would be
        // wasted.
        if (same_ci(key, "StartCharMetrics")) return false;
        if (same_ci(key, "FullName")) {
            *name = value;
            *bold = style_bold(value);
            *italic = style_italic(value);
            return true;
        }
        // Tested only now so that a last line without a line end is still examined.
        if (c == EOF) return false;
    }
}

// Joins a metrics file with the outline file beside it: "/f/x.afm" gives "/f/x.afm;/f/x.pfa" if
// that file opens, else the .pfb, else the metrics path alone.
bool afm_font_files(const std::string &afm, std::string *out)
{
    const size_t dot = afm.rfind('.');
    const size_t sep = afm.find_last_of("/:\\");
    // A dot counts as the start of the extension only after the last separator; in "/fonts.d/cour"
    // the dot belongs to the folder.
    const std::string stem = dot != std::string::npos && (sep == std::string::npos || dot > sep) ? afm.substr(0, dot) : afm;
    std::string text = afm;
    for (const char *ext : {".pfa", ".pfb"})
        if (file_exists(stem + ext)) {
            text = afm + ";" + stem + ext;
            break;
        }
    if (text.size() > FONT_PATH_MAX) return false;
    *out = text;
    return true;
}

// Compares whole words, so "Boldoni" does not contain the word "Bold".
bool font_has_word(const std::string &text, const std::string &word)
{
    for (const std::string &w : split_blanks(text))
        if (same_ci(w, word)) return true;
    return false;
}

// Splits a request into family and style: "Times New Roman Bold" gives "Times New Roman" with bold
// set. Blank text is accepted and leaves the family empty, so a caller that needs a name must
// check for it.
int font_request_parse(const std::string &request, std::string *family, bool *bold, bool *italic)
{
    *bold = *italic = false;
    family->clear();
    if (font_has_word(request, "Regular") &&
        (font_has_word(request, "Bold") || font_has_word(request, "Italic") || font_has_word(request, "Oblique")))
        return 198;
    const std::vector<std::string> words = split_blanks(request);
    if (words.empty()) return 0;
    // A request must begin with the family; "Bold Arial" is refused.
    if (is_style_word(words[0])) return 198;
    *family = words[0];
    // Style words need not come last: "Arial Bold Narrow" gives the family "Arial Narrow" in bold.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string l = lower(words[i]);
        if (l == "regular") {
            *bold = *italic = false;
            // Anything after "regular" is ignored.
            break;
        }
        if (l == "bold") {
            *bold = true;
        } else if (l == "italic" || l == "oblique") {
            *italic = true;
        } else {
            *family += " " + words[i];
        }
    }
    return 0;
}

// Picks the face of the family with the wanted style, else its last regular face, else its last
// face of another style; -1 when the family is absent or a Break came.
int32_t ttc_find_face(const std::string &path, const std::string &family, bool bold, bool italic)
{
    font_file f(path);
    uint32_t count = 0;
    if (!f || !ttc_header(f, &count)) return -1;
    int32_t regular = -1, any = -1;
    for (uint32_t i = 0; i < count && i < 0x7fffffff; ++i) {
        if (font_hook.stop && font_hook.stop()) return -1;
        uint32_t offset = 0;
        std::string fam;
        bool b = false, it = false;
        // An unreadable face ends the search but keeps the fallbacks found before it.
        if (!ttc_offset(f, i, &offset) || !ttf_read_names(path, offset, &fam, &b, &it)) break;
        if (!same_ci(fam, family)) continue;
        if (b == bold && it == italic) return static_cast<int32_t>(i);
        if (!b && !it) regular = static_cast<int32_t>(i);
        any = static_cast<int32_t>(i);
    }
    return regular >= 0 ? regular : any;
}

// Goes through the folders in order and returns at the first exact match, trying .ttf, then .ttc,
// then .afm files in each. Near matches are only remembered, and the standard PDF fonts are the
// last resort.
int font_file_find(const std::string &request, std::string *path, int32_t *kind, int32_t *face_index)
{
    std::string family;
    bool bold = false, italic = false;
    if (request.empty() || font_request_parse(request, &family, &bold, &italic)) return 198;
    const std::string lf = lower(family);
    // The short forms are turned into the name that installed files carry; standard_font knows the
    // long name as well, so its fallback still works.
    if (lf == "times" || lf == "times new" || lf == "times roman") family = "Times New Roman";
    std::string cand, regular;
    int32_t cand_kind = 0, regular_kind = 0;
    for (const std::string &folder : font_folders()) {
        // One walk of the folder serves the three passes.
        std::vector<std::string> all;
        walk_folder(folder, &all, 0);
        for (const std::string &file : with_ext(all, ".ttf")) {
            std::string fam;
            bool b, it;
            if (file.size() > FONT_PATH_MAX || !ttf_read_names(file, 0, &fam, &b, &it) || !same_ci(fam, family))
                continue;
            // Remembers the family in whatever style; a later file replaces it, so the last one
            // seen stands.
            cand = file;
            cand_kind = FONT_FILE_TTF;
            if (b == bold && it == italic) {
                *path = file;
                *kind = FONT_FILE_TTF;
                *face_index = -1;
                return 0;
            }
            if (!b && !it) {
                regular = file;
                regular_kind = FONT_FILE_TTF;
            }
        }
        for (const std::string &file : with_ext(all, ".ttc")) {
            if (file.size() > FONT_PATH_MAX) continue;
            const int32_t face = ttc_find_face(file, family, bold, italic);
            // ttc_find_face has its own fallbacks, so a collection holding the family in another
            // style also ends the search here.
            if (face >= 0) {
                *path = file;
                *kind = FONT_FILE_TTC;
                *face_index = face;
                return 0;
            }
        }
        for (const std::string &file : with_ext(all, ".afm")) {
            std::string full, text;
            bool b, it;
            if (!afm_read_fullname(file, &full, &b, &it)) continue;
            // A metrics file's full name may include the style, so "Courier Bold" is compared with
            // the whole request as well as with the bare family.
            if (!same_ci(full, family) && !same_ci(full, request)) continue;
            if (!afm_font_files(file, &text)) continue;
            cand = text;
            cand_kind = FONT_FILE_TYPE1;
            if (b == bold && it == italic) {
                *path = text;
                *kind = FONT_FILE_TYPE1;
                *face_index = -1;
                return 0;
            }
            if (!b && !it) {
                regular = text;
                regular_kind = FONT_FILE_TYPE1;
            }
        }
    }
    // An installed face of the family in the wrong style goes before a standard font in the right
    // one. The index is -1 because faces from collections have returned already.
    if (!regular.empty() || !cand.empty()) {
        *path = !regular.empty() ? regular : cand;
        *kind = !regular.empty() ? regular_kind : cand_kind;
        *face_index = -1;
        return 0;
    }
    std::string name;
    // No file stands behind a standard font: path receives the font's PDF name, and kind tells the
    // caller so.
    if (!standard_font(family, bold, italic, &name)) return 198;
    *path = name;
    *kind = FONT_FILE_STANDARD;
    *face_index = -1;
    return 0;
}

int font_face_family(const std::string &path, int32_t face_index, std::string *family)
{
    uint32_t offset = 0;
    // Only a collection's face needs its offset looked up; a single-face file starts at 0.
    if (face_index >= 0) {
        font_file f(path);
        if (!f || !ttc_offset(f, static_cast<uint32_t>(face_index), &offset)) return 198;
    }
    std::string fam;
    bool b, it;
    // When the names cannot be read, family keeps what the caller put there and the result is
    // still 0.
    if (ttf_read_names(path, offset, &fam, &b, &it)) *family = fam;
    return 0;
}

// Appends entries such as "|Arial;Bold" to out. The result is 0 when the list is complete or full,
// 1 after a Break and 198 without folders.
int font_list_faces(std::string *out, size_t capacity)
{
    const std::vector<std::string> folders = font_folders();
    if (folders.empty()) return 198;
    // One byte of the capacity is kept for a terminator; a capacity of 0 leaves room for nothing.
    const size_t limit = std::min(FONT_FACE_LIST_MAX, capacity > 0 ? capacity - 1 : 0);
    auto add = [&](const std::string &family, bool b, bool it) {
        const std::string entry = "|" + family + ";" + style_name(b, it);
        // An entry goes in whole or not at all, and text already in out counts towards the limit.
        if (out->size() + entry.size() > limit) return false;
        *out += entry;
        return true;
    };
    // A collection may claim any number of faces: Break is heeded between
    // files and between faces (what was listed so far stays).
    auto stopped = [] { return font_hook.stop && font_hook.stop(); };
    for (const std::string &folder : folders) {
        for (const std::string &file : folder_files(folder, ".ttf")) {
            if (stopped()) return 1;
            std::string fam;
            bool b, it;
            if (ttf_read_names(file, 0, &fam, &b, &it) && !add(fam, b, it)) return 0;
        }
        for (const std::string &file : folder_files(folder, ".ttc")) {
            font_file f(file);
            uint32_t count = 0;
            if (!f || !ttc_header(f, &count)) continue;
            for (uint32_t i = 0; i < count && i < 0x7fffffff; ++i) {
                if (stopped()) return 1;
                uint32_t offset = 0;
                std::string fam;
                bool b, it;
                if (!ttc_offset(f, i, &offset)) break;
                if (ttf_read_names(file, offset, &fam, &b, &it) && !add(fam, b, it)) return 0;
            }
        }
    }
    return 0;
}

void font_register_file(const std::string &path, int type)
{
    ft_library ft;
    if (ft.lib) register_file(ft.lib, path, type);
}

font_hooks font_hook;

// Fills the registry from the installed fonts. It gives 0 when done, 1 after a Break, 198 without
// folders and 691 when FreeType does not start.
int font_scan_system()
{
    // Any entry at all counts as a finished scan, including one registered by hand beforehand.
    if (!font_registry().empty()) return 0;
    ft_library ft;
    if (!ft.lib) {
        if (font_hook.report) font_hook.report("fail to load system font\n");
        return 691;
    }
    const std::vector<std::string> folders = font_folders();
    if (folders.empty()) return 198;
    // A collection may hold any number of faces: Break is heeded between
    // files and between faces, and a scan cut short leaves nothing behind.
    auto stopped = [] { return font_hook.stop && font_hook.stop(); };
    for (const std::string &folder : folders) {
        for (const char *ext : {".ttf", ".ttc"})
            for (const std::string &file : folder_files(folder, ext)) {
                // Leaves only the loop over files; the test after it does the clearing and
                // returns.
                if (stopped()) break;
                register_file(ft.lib, file, std::strcmp(ext, ".ttf") == 0 ? 1 : 2);
            }
        if (stopped()) {
            // A partial registry would pass for a finished scan at the next call, because of the
            // test at the top.
            font_registry().clear();
            return 1;
        }
    }
    return 0;
}

bool font_cmap_ranges(const std::string &file, int32_t face_index, std::vector<int32_t> *ranges)
{
    ft_library ft;
    return ft.lib && face_cmap_ranges(ft.lib, file, face_index, ranges);
}

std::map<std::string, font_registry_entry> &font_registry()
{
    // Made at first use, so it is ready even for code that runs during static initialisation. The
    // map is ordered by name, which decides the font that pdf_font_for_char meets first.
    static std::map<std::string, font_registry_entry> registry;
    return registry;
}

std::vector<std::string> &pdf_fonts_used()
{
    static std::vector<std::string> used;
    return used;
}

void pdf_font_register(const std::string &name, int32_t face_index, const std::string &file, int32_t count,
                       const int32_t *ranges)
{
    auto &reg = font_registry();
    // The first registration of a name stands; a later one is silently ignored.
    if (reg.count(name)) return;
    font_registry_entry e;
    e.file = file;
    e.face_index = face_index;
    // count is in values, not pairs: two ranges make 4.
    if (count > 0 && ranges) e.ranges.assign(ranges, ranges + count);
    reg.emplace(name, std::move(e));
}

namespace {

bool entry_has(const font_registry_entry &e, int32_t cp)
{
    // The k + 1 test passes over a last value without a partner. Both ends belong to the range:
    // the pair 32, 126 covers 126.
    for (size_t k = 0; k + 1 < e.ranges.size(); k += 2)
        if (e.ranges[k] <= cp && cp <= e.ranges[k + 1]) return true;
    return false;
}

}  // namespace

bool pdf_font_used_covers(int32_t cp)
{
    const auto &reg = font_registry();
    for (const std::string &name : pdf_fonts_used()) {
        auto it = reg.find(name);
        // A used name may have no entry, since a scan cut short clears the registry but not this
        // list; it then covers nothing.
        if (it != reg.end() && entry_has(it->second, cp)) return true;
    }
    return false;
}

// Finds a font for a character that no used font can show, and marks it as used. Both results stay
// untouched when a used font already covers the character or when none does, so the caller must
// set them beforehand.
void pdf_font_for_char(int32_t cp, std::string *path, int32_t *face_index)
{
    if (pdf_font_used_covers(cp)) return;
    for (const auto &[name, e] : font_registry())
        if (entry_has(e, cp)) {
            *path = e.file;
            *face_index = e.face_index;
            // No duplicates arise here: had this font been in the list, the first test would have
            // returned.
            pdf_fonts_used().push_back(name);
            return;
        }
}

// Lists the characters that FreeType maps to a glyph, where face_cmap_ranges copies the ranges the
// table claims. It has no licence test, and it can return true with an empty list.
bool font_file_coverage(const std::string &file, int32_t face_index, std::vector<int32_t> *ranges)
{
    ft_library ft;
    if (!ft.lib) return false;
    FT_Face face;
    bool ok = false;
    if (FT_New_Face(ft.lib, file.c_str(), face_index < 0 ? 0 : face_index, &face) == 0) {
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            ranges->clear();
            FT_UInt gid;
            FT_ULong c = FT_Get_First_Char(face, &gid);
            // Glyph 0 marks the end of the map.
            while (gid != 0) {
                const int32_t cp = static_cast<int32_t>(c);
                // Characters come in ascending order, so neighbours join the last range: 65, 66,
                // 67 and 97 give the pairs 65, 67 and 97, 97.
                if (!ranges->empty() && ranges->back() + 1 == cp)
                    ranges->back() = cp;
                else {
                    ranges->push_back(cp);
                    ranges->push_back(cp);
                }
                c = FT_Get_Next_Char(face, c, &gid);
            }
            ok = true;
        }
        FT_Done_Face(face);
    }
    return ok;
}

// The used list holds registry keys, so the two are emptied together.
void pdf_font_registry_clear()
{
    font_registry().clear();
    pdf_fonts_used().clear();
}

// Checks a face's tables against the file and against each other without loading it, and refuses
// it at the first mismatch. Later steps rely on sizes proved by earlier ones, so their order
// matters.
bool ttf_face_sound(const std::string &path, int32_t face_index)
{
    font_file f(path);
    if (!f) return false;
    const uint64_t file_size = f.size();
    uint32_t at = 0;
    if (face_index >= 0) {
        uint32_t count = 0;
        if (!ttc_header(f, &count) || static_cast<uint32_t>(face_index) >= count ||
            !ttc_offset(f, static_cast<uint32_t>(face_index), &at))
            return false;
    }
    unsigned char head[12];
    if (!f.read_at(at, head, 12)) return false;
    const uint16_t tables = be16(head + 4);
    if (tables == 0) return false;
    struct entry {
        uint32_t off = 0, len = 0;
        bool found = false;
    };
    // The tables the loader reads, and what each must hold.
    static const char *const tags[] = {"head", "maxp", "hhea", "hmtx", "loca", "glyf", "cmap", "name"};
    // Filled in the order of tags: e[0] is "head", e[4] "loca", e[7] "name". The fixed indexes
    // below depend on that order.
    entry e[8];
    for (uint16_t i = 0; i < tables; ++i) {
        unsigned char d[16];
        if (!f.read_at(uint64_t{at} + 12 + uint64_t{16} * i, d, 16)) return false;
        const uint32_t off = be32(d + 8), len = be32(d + 12);
        // Holds for every table in the directory, also those not in the list above.
        if (uint64_t{off} + len > file_size) return false;
        for (size_t k = 0; k < 8; ++k) {
            // When a tag occurs twice, the first entry is the one examined.
            if (std::memcmp(d, tags[k], 4) == 0 && !e[k].found) e[k] = {off, len, true};
        }
    }
    for (const entry &t : e)
        if (!t.found) return false;
    // Loads a table of at least need bytes; that minimum is what keeps the fixed positions read
    // afterwards inside the buffer.
    auto table = [&](const entry &t, size_t need, std::vector<unsigned char> *out) {
        if (t.len < need) return false;
        out->resize(t.len);
        return t.len == 0 || f.read_at(t.off, out->data(), t.len);
    };
    std::vector<unsigned char> hd, mx, hh;
    if (!table(e[0], 54, &hd) || !table(e[1], 6, &mx) || !table(e[2], 36, &hh)) return false;
    // The em size divides every metric; the loca format is one of two.
    const uint16_t units_per_em = be16(&hd[18]);
    const uint16_t loca_format = be16(&hd[50]);
    if (units_per_em == 0 || loca_format > 1) return false;
    const uint32_t glyphs = be16(&mx[4]);
    const uint32_t metrics = be16(&hh[34]);
    // Later glyphs share the last advance width, so there may be fewer metrics than glyphs but not
    // more. The subtraction below would wrap round otherwise.
    if (glyphs == 0 || metrics == 0 || metrics > glyphs) return false;
    // A full metric takes 4 bytes and each remaining glyph 2: 100 glyphs with 98 metrics need 392
    // + 4 = 396 bytes.
    if (e[3].len < 4u * metrics + 2u * (glyphs - metrics)) return false;
    const uint32_t loca_entry = loca_format ? 4 : 2;
    // One entry more than there are glyphs, because a glyph ends where the next begins: 100 glyphs
    // in the short format need 202 bytes.
    if (e[4].len < loca_entry * (glyphs + 1)) return false;
    // Every glyph lies inside the glyph table, in order.
    std::vector<unsigned char> lc;
    if (!table(e[4], loca_entry * (glyphs + 1), &lc)) return false;
    uint64_t last = 0;
    for (uint32_t g = 0; g <= glyphs; ++g) {
        // The short format stores half the offset, so 150 stands for byte 300.
        const uint64_t off = loca_format ? be32(&lc[4 * g]) : 2u * uint64_t{be16(&lc[2 * g])};
        // Equal neighbours are allowed and mean a glyph without an outline.
        if (off < last || off > e[5].len) return false;
        last = off;
    }
    // Each character map of format 4 holds the arrays its segment count
    // gives (the loader sizes its glyph-index array from the rest).
    std::vector<unsigned char> cm;
    if (!table(e[6], 4, &cm)) return false;
    const size_t maps = be16(&cm[2]);
    if (4 + 8 * maps > cm.size()) return false;
    for (size_t m = 0; m < maps; ++m) {
        const uint32_t off = be32(&cm[4 + 8 * m + 4]);
        if (uint64_t{off} + 4 > cm.size()) return false;
        // Maps of other formats need only have their first four bytes inside the table.
        if (be16(&cm[off]) != 4) continue;
        if (uint64_t{off} + 14 > cm.size()) return false;
        const size_t len = be16(&cm[off + 2]), seg_x2 = be16(&cm[off + 6]);
        // Four arrays of seg_x2 bytes follow 14 bytes of header, with 2 bytes of padding among
        // them: 3 segments give seg_x2 = 6 and at least 16 + 24 = 40 bytes.
        if (off + len > cm.size() || len < 16 + 4 * seg_x2) return false;
    }
    // Every name record's text lies inside the name table.
    std::vector<unsigned char> nm;
    if (!table(e[7], 6, &nm)) return false;
    const size_t records = be16(&nm[2]), strings = be16(&nm[4]);
    if (6 + 12 * records > nm.size() || strings > nm.size()) return false;
    for (size_t r = 0; r < records; ++r) {
        const unsigned char *rec = &nm[6 + 12 * r];
        // Stricter than ttf_read_names, which skips such a record: here a single one that reaches
        // outside rejects the face.
        if (strings + be16(rec + 10) + size_t{be16(rec + 8)} > nm.size()) return false;
    }
    return true;
}
