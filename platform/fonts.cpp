// Font files by face name (fontconfig) and the code-point registry
// (FreeType).
#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

constexpr size_t FONT_NAME_MAX = 5287;

std::string lower(std::string s)
{
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool ends_with_ci(const std::string &s, const char *suffix)
{
    const std::string t = suffix;
    return s.size() >= t.size() && lower(s.substr(s.size() - t.size())) == t;
}

// Style names of fontconfig that count as each of the four faces.
int style_class(const std::string &style)
{
    const std::string s = lower(style);
    const bool bold = s.find("bold") != std::string::npos;
    const bool italic = s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos;
    if (bold && italic) return 3;
    if (bold) return s == "bold" ? 1 : -1;
    if (italic) return s == "italic" || s == "oblique" ? 2 : -1;
    if (s == "regular" || s == "book" || s == "normal" || s == "roman") return 0;
    return -1;
}

struct fc_set_deleter {
    void operator()(FcFontSet *s) const { FcFontSetDestroy(s); }
};

FcConfig *fc_config()
{
    static FcConfig *config = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return config;
}

// Every TrueType file fontconfig knows, with family, style and face index.
struct fc_face {
    std::string file, family, style;
    int32_t index;
};

std::vector<fc_face> fc_faces(const char *family)
{
    std::vector<fc_face> out;
    FcPattern *pat = family ? FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, nullptr) : FcPatternCreate();
    FcObjectSet *os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, nullptr);
    std::unique_ptr<FcFontSet, fc_set_deleter> set(FcFontList(fc_config(), pat, os));
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    if (!set) return out;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8 *file = nullptr, *fam = nullptr, *style = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam);
        const std::string path = reinterpret_cast<char *>(file);
        if (!ends_with_ci(path, ".ttf") && !ends_with_ci(path, ".ttc")) continue;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_STYLE, k, &style) == FcResultMatch; ++k)
            out.push_back({path, fam ? reinterpret_cast<char *>(fam) : "", reinterpret_cast<char *>(style), index});
    }
    std::sort(out.begin(), out.end(), [](const fc_face &a, const fc_face &b) {
        return a.file != b.file ? a.file < b.file : a.index < b.index;
    });
    return out;
}

}  // namespace

int font_file_find(const std::string &face, std::string *path, int32_t *kind, int32_t *face_index)
{
    if (face.empty() || face.size() > FONT_NAME_MAX) return 198;
    // Split off the trailing style words.
    std::string family = face;
    int want = 0;
    struct {
        const char *suffix;
        int style;
    } const tails[] = {{" bold italic", 3}, {" bolditalic", 3}, {" bold", 1}, {" italic", 2}, {" regular", 0}};
    for (const auto &t : tails)
        if (ends_with_ci(family, t.suffix)) {
            family.resize(family.size() - std::string(t.suffix).size());
            want = t.style;
            break;
        }
    const std::string lf = lower(family);
    if (lf == "times" || lf == "times new" || lf == "times roman") family = "Times New Roman";
    for (const fc_face &f : fc_faces(family.c_str())) {
        if (lower(f.family) != lower(family) || style_class(f.style) != want) continue;
        *path = f.file;
        if (ends_with_ci(f.file, ".ttc")) {
            *kind = FONT_FILE_TTC;
            *face_index = f.index;
        } else {
            *kind = FONT_FILE_TTF;
            *face_index = -1;
        }
        return 0;
    }
    return 198;
}

std::map<std::string, font_registry_entry> &font_registry()
{
    static std::map<std::string, font_registry_entry> registry;
    return registry;
}

void pdf_font_register(const std::string &name, int32_t face_index, const std::string &file, int32_t count,
                       const int32_t *ranges)
{
    auto &reg = font_registry();
    if (reg.count(name)) return;
    font_registry_entry e;
    e.file = file;
    e.face_index = face_index;
    if (count > 0 && ranges) e.ranges.assign(ranges, ranges + count);
    reg.emplace(name, std::move(e));
}

bool font_file_coverage(const std::string &file, int32_t face_index, std::vector<int32_t> *ranges)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    FT_Face face;
    bool ok = false;
    if (FT_New_Face(lib, file.c_str(), face_index < 0 ? 0 : face_index, &face) == 0) {
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
            ranges->clear();
            FT_UInt gid;
            FT_ULong c = FT_Get_First_Char(face, &gid);
            while (gid != 0) {
                const int32_t cp = static_cast<int32_t>(c);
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
    FT_Done_FreeType(lib);
    return ok;
}

void font_scan_system()
{
    for (const fc_face &f : fc_faces(nullptr)) {
        if (f.family.empty()) continue;
        const int cls = style_class(f.style);
        const std::string name = cls == 0 ? f.family : f.family + " " + f.style;
        if (font_registry().count(name)) continue;
        std::vector<int32_t> ranges;
        const int32_t index = ends_with_ci(f.file, ".ttc") ? f.index : -1;
        if (!font_file_coverage(f.file, index, &ranges)) continue;
        pdf_font_register(name, index, f.file, static_cast<int32_t>(ranges.size()), ranges.data());
    }
}

void pdf_font_registry_clear() { font_registry().clear(); }
