// The added-font lists of the PDF translators.
#include "kernel/interp/parse/syntax_ctx.h"
#include "kernel/graphics/export/pdf_font_table.h"

#include <algorithm>
#include <vector>

#include "kernel/graphics/export/pdf_export.h"
#include "kernel/graphics/export/pdf_graph_device.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/parse/opt_lookup.h"
#include "kernel/interp/core/text_trim.h"
#include "platform/fonts.h"

namespace {

// Checks, finds and loads the fonts that a comma-separated list adds to a PDF document, and loads
// single faces by name and style. Reading the option only checks the list and keeps its text;
// pdf_fonts_load later normalizes that text, finds each name again and loads it. Both steps split
// the list here, where empty pieces are dropped, and resolve names through pdf_find_font, so they
// follow the same rules. Families of loaded TrueType fonts are gathered in the shared
// pdf_fonts_used list.
std::vector<std::string> pdf_split(const std::string &list)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A font of a list: a file (kinds of font_file_find) or a standard font.
struct pdf_found_font {
    // When true, path holds the name of a standard font and not a file path.
    bool standard = false;
    std::string path;
    int32_t kind = 0, face = -1;
    int standard_index = -1;
};

// Font discovery is asked first, so an installed file is preferred to a standard font of the same
// name. On false, the fields of f carry no usable font.
bool pdf_find_font(const std::string &name, pdf_found_font *f)
{
    if (font_file_find(name, &f->path, &f->kind, &f->face) == 0 && !f->path.empty()) {
        if (f->kind != FONT_FILE_STANDARD) return true;
        // Font discovery names the standard font ("Times-Bold").
        f->standard_index = pdf_base14_index(f->path, 0);
        f->standard = f->standard_index >= 0;
        return f->standard;
    }
    // Names that discovery does not take for a standard font but the
    // graph text does: the PDF names with a hyphen ("Helvetica-Bold") and
    // the aliases ("Arial" when no Arial file is installed), also with a
    // style word after the family ("Arial Bold").
    f->standard_index = pdf_base14_index(name, 0);
    if (f->standard_index < 0) {
        // The longest ending comes first, because "Arial Bold Italic" also ends in " Italic". For
        // "Arial Bold" the second entry matches, and "Arial" is looked up with flag 0x10, the bold
        // bit; 0x08 is italic and 0x18 is both.
        const std::string words[] = {" Bold Italic", " Bold", " Italic"};
        const int flags[] = {0x18, 0x10, 0x08};
        for (int k = 0; k < 3 && f->standard_index < 0; ++k)
            if (name.size() > words[k].size() &&
                name.compare(name.size() - words[k].size(), words[k].size(), words[k]) == 0)
                f->standard_index = pdf_base14_index(name.substr(0, name.size() - words[k].size()), flags[k]);
    }
    f->standard = f->standard_index >= 0;
    if (f->standard) {
        f->kind = FONT_FILE_STANDARD;
        f->path = pdf_base14_name(f->standard_index);
    }
    return f->standard;
}

}  // namespace

// Adds the family of a TrueType file or collection face to the used list, once per family. Other
// kinds, and fonts whose family name cannot be read, are left out.
void pdf_font_record_family(const std::string &path, int32_t kind, int32_t face)
{
    std::string family;
    bool bold = false, italic = false;
    if (kind == FONT_FILE_TTF)
        ttf_read_names(path, 0, &family, &bold, &italic);
    else if (kind == FONT_FILE_TTC)
        font_face_family(path, face, &family);
    else
        return;
    if (family.empty()) return;
    std::vector<std::string> &used = pdf_fonts_used();
    if (std::find(used.begin(), used.end(), family) == used.end()) used.push_back(family);
}

namespace {

// The code points a standard or Type 1 font shows (its single-byte
// encoding).
std::vector<int32_t> pdf_latin_ranges() { return {32, 126, 160, 255}; }

}  // namespace

// Trims the names and drops repeats, keeping the first occurrence: "Arial, Times,Arial" becomes
// "Arial,Times". Names are compared exactly, including case.
std::string font_list_normalize(const std::string &text)
{
    std::string out;
    bool first = true;
    for (const std::string &piece : pdf_split(text)) {
        const std::string name = text_trim(piece);
        if (first) {
            out = name;
            first = false;
            continue;
        }
        if (font_list_lacks(out, name, false)) out += "," + name;
    }
    return out;
}

// An empty list answers false, as if the name were present, so callers have to handle the first
// entry themselves. With family_only both sides are cut at the first hyphen, so "Helvetica-Bold"
// matches an entry "Helvetica".
bool font_list_lacks(const std::string &list, const std::string &name, bool family_only)
{
    if (list.empty()) return false;
    const std::string key = family_only ? name.substr(0, name.find('-')) : name;
    for (const std::string &e : pdf_split(list)) {
        std::string entry = std::string(text_trim_left_view(e));
        if (family_only) entry = entry.substr(0, entry.find('-'));
        if (entry == key) return false;
    }
    return true;
}

int font_list_check(const char *list)
{
    const std::string norm = font_list_normalize(list ? list : "");
    int count = 0;
    for (const std::string &piece : pdf_split(norm)) {
        const std::string name = text_trim(piece);
        if (name.empty() || name[0] == '"') return 0;
        pdf_found_font f;
        if (!pdf_find_font(name, &f)) {
            err_print("font " + name + " does not exist\n");
            return 198;
        }
        ++count;
    }
    // Counted after normalizing, so a name given twice uses one place.
    if (count > PDF_ADDFONTS_COUNT) {
        err_print("only 16 different fonts can be specified.\n");
        return 198;
    }
    return 0;
}

// Leaves the field unchanged and returns 0 when the option was not given.
int pdf_addfonts_option(std::string *field)
{
    std::string buf(PDF_ADDFONTS_MAX + 1, '\0');
    parse_ctx tok{};
    syntax_ctx *sc = &syntax_global;
    const char *r = opt_string_arg_raw(&tok, sc, "addfonts", 8, buf.data(), PDF_ADDFONTS_MAX + 1);
    const int idx = interp.opt_last_matched;
    // The matched option number starts at 1 and 0 means none, so it is tested before idx - 1 is
    // used as an index.
    if (!r || idx == 0 || !(sc->option_flags[idx - 1] & OPT_USED)) return 0;
    std::string t = buf.c_str();
    // A quoted list is the list inside the quotes.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    // Checked before the field is assigned, so a rejected list does not replace the earlier one.
    if (int rc = font_list_check(t.c_str())) return rc;
    *field = t;
    return 0;
}

const char *pdf_translator_name(int kind)
{
    switch (kind) {
    case 6: return "kmcl2pdf";
    case 7: return "log2pdf";
    case 8: return "txt2pdf";
    case 17: return "Viewer2pdf";
    case 18: return "Results2pdf";
    case 25: return "Graph2pdf";
    default: return "";
    }
}

// Loads the listed fonts into the document's fallbacks and hands back the first listed as head.
// For "A,B" the load order is B, A, so the fallbacks gain B and then A, and head is A. An empty
// list succeeds with a null head. On failure head is null too, but fonts loaded before the failure
// remain in the fallbacks.
int pdf_fonts_load(PdfDocument *doc, const std::string &addfonts, bool autofont, int translator_kind, HPDF_Font *head)
{
    *head = nullptr;
    // Starts a new record of used families; without autofont the earlier one is kept.
    if (autofont) pdf_fonts_used().clear();
    doc->auto_fonts = autofont;
    doc->program_fonts_in_use = true;
    const std::string list = font_list_normalize(addfonts);
    if (list.empty()) return 0;
    std::vector<std::string> names;
    for (const std::string &piece : pdf_split(list)) {
        const std::string name = text_trim(piece);
        if (!name.empty() && name[0] == '"') return 0;
        if (!name.empty()) names.push_back(name);
    }
    // Loaded from the last listed to the first, so that the first listed
    // font is tried first.
    std::string used;
    int count = 0;
    HPDF_Font chain = nullptr;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const std::string &name = *it;
        pdf_found_font f;
        if (!pdf_find_font(name, &f)) {
            err_print("font " + name + " does not exist. Type translator query " +
                      pdf_translator_name(translator_kind) + " to display added fonts\n");
            return 198;
        }
        HPDF_Font font = nullptr;
        std::string loaded;
        if (f.standard) {
            loaded = f.path;
            font = HPDF_GetFont(doc->hdoc, loaded.c_str(), "WinAnsiEncoding");
        } else {
            std::string path = f.path;
            if (f.kind == FONT_FILE_TYPE1) {
                path = std::string(text_trim_left_view(path));
                if (path.empty()) return 198;
            }
            // Turns the finder's kind into the loader's code: 1 for a TrueType file, 2 for a
            // collection, 3 for the rest.
            const int32_t layer_kind = f.kind == FONT_FILE_TTF ? 1 : f.kind == FONT_FILE_TTC ? 2 : 3;
            font = pdfd_load_resolved(doc, path, name, layer_kind, f.face);
            // The library's own name is used for the repeat test below, so two listed names that
            // lead to the same font are still recognized as one.
            const char *n = font ? HPDF_Font_GetFontName(font) : nullptr;
            loaded = n ? n : "";
        }
        // A library error was reported by the document's handler, which
        // ends the translation.
        if (pdf_export_error.raised) return 691;
        if (!font || loaded.empty()) {
            err_print("font " + name + " cannot be loaded\n");
            return 198;
        }
        // A font already in the chain is not linked again.
        if (count > 0 && !font_list_lacks(used, loaded, f.standard)) continue;
        used += (used.empty() ? "" : ",") + loaded;
        pdfd_fallback fb;
        fb.name = name;
        fb.font = font;
        // Coverage is read only from TrueType files. Standard and Type 1 fonts, and files whose
        // coverage cannot be read, get the pairs 32 to 126 and 160 to 255.
        if (f.standard || f.kind == FONT_FILE_TYPE1 || !font_file_coverage(f.path, f.face, &fb.ranges))
            fb.ranges = pdf_latin_ranges();
        doc->fallbacks.push_back(std::move(fb));
        if (autofont) pdf_font_record_family(f.path, f.kind, f.face);
        chain = font;
        ++count;
    }
    if (count > PDF_ADDFONTS_COUNT) {
        err_print("only 16 different fonts can be specified.\n");
        return 198;
    }
    *head = chain;
    return 0;
}

// Finds a face with its style words and loads it, falling back to Arial's file. Returns null for
// an empty name, when neither file is found, or when the load fails.
HPDF_Font pdf_font_load_face(PdfDocument *doc, const std::string &face_in, int flags, bool record_name)
{
    if (face_in.empty()) return nullptr;
    std::string face = face_in[0] == '@' ? face_in.substr(1) : face_in;
    // The limit applies before the style words are added, so the final name can reach 266
    // characters.
    if (face.size() > 254) face.resize(254);
    // A style word is added only if the name has none: "Arial" with 0x18 becomes "Arial Bold
    // Italic", while "Arial Bold" with 0x10 stays. "Demibold" needs its own test because its
    // "bold" is in lower case.
    if ((flags & 0x10) && face.find("Bold") == std::string::npos && face.find("Demibold") == std::string::npos)
        face += " Bold";
    if ((flags & 0x08) && face.find("Italic") == std::string::npos && face.find("Oblique") == std::string::npos)
        face += " Italic";
    std::string path;
    int32_t kind = 0, index = -1;
    // A standard font is no file: Arial's file serves instead.
    auto found = [&](const std::string &name) {
        return font_file_find(name, &path, &kind, &index) == 0 && !path.empty() && kind != FONT_FILE_STANDARD;
    };
    // Each search overwrites path, kind and index, so after the fallback they describe Arial's
    // file. The fallback asks for plain "Arial", without the style words.
    if (!found(face) && !found("Arial")) return nullptr;
    if (kind == FONT_FILE_TYPE1) {
        path = std::string(text_trim_left_view(path));
        if (path.empty()) return nullptr;
    }
    const int32_t layer_kind = kind == FONT_FILE_TTF ? 1 : kind == FONT_FILE_TTC ? 2 : 3;
    HPDF_Font font = pdfd_load_resolved(doc, path, face, layer_kind, index);
    // The family is recorded only for a font that did load, and only when the caller asks and the
    // document tracks its fonts.
    if (font && record_name && doc->auto_fonts) pdf_font_record_family(path, kind, index);
    return font;
}
